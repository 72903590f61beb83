#include "app/document/script_manager.h"

#include <charconv>
#include <string>

#include "platform/clock.h"

namespace {

// The line's text from the index as 8-bit characters, blanks skipped; empty
// for an index outside the line.
std::string FieldText(const vCString& line, int32_t index) {
  std::string text;
  if (index < 0 || index >= line.GetLength()) return text;
  const char16_t* chars = line.c_str();
  int32_t i = index;
  while (i < line.GetLength() && (chars[i] == u' ' || chars[i] == u'\t')) ++i;
  for (; i < line.GetLength() && chars[i] != u'\t'; ++i) text.push_back(chars[i] < 0x80 ? static_cast<char>(chars[i]) : '?');
  return text;
}

// A number at the start of the text; the characters read in *used.
bool ParseNumber(const std::string& text, size_t from, float* out, size_t* used) {
  size_t i = from;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (error != std::errc()) return false;
  *out = value;
  if (used != nullptr) *used = static_cast<size_t>(end - text.data());
  return true;
}

}  // namespace

void CScriptManager::MakeEventPrefix(vCString& out) {
  const uint32_t now = plat::MillisecondClock();
  const uint32_t waited = lastEventTime_ == 0 ? 0 : now - lastEventTime_;
  lastEventTime_ = now;
  out = vCString(u"Wait: ") + vCString(static_cast<int>(waited)) + vCString(u"\tEvType: Command");
}

ResultCode CScriptManager::ReadIntegerField(int32_t* out, const vCString& line, int32_t index) const {
  const std::string text = FieldText(line, index);
  size_t i = text.size() > 0 && text[0] == '+' ? 1 : 0;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  (void)end;
  if (text.empty() || error != std::errc() || out == nullptr) return kResultFileReadWriteError;
  *out = value;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadNumberField(float* out, const vCString& line, int32_t index) const {
  const std::string text = FieldText(line, index);
  float value = 0.0f;
  if (out == nullptr || !ParseNumber(text, 0, &value, nullptr)) return kResultFileReadWriteError;
  *out = value;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadExpressionField(float* out, const vCString& line, int32_t index) const {
  if (out == nullptr) return kResultFileReadWriteError;
  std::string text = FieldText(line, index);
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (text.rfind("YES", 0) == 0 || text.rfind("TRUE", 0) == 0) {
    *out = 1.0f;
    return kResultSuccess;
  }
  if (text.rfind("NO", 0) == 0 || text.rfind("FALSE", 0) == 0) {
    *out = 0.0f;
    return kResultSuccess;
  }
  return ReadNumberField(out, line, index);
}

ResultCode CScriptManager::ReadPointField(Vec2* out, const vCString& line, int32_t index) const {
  const std::string text = FieldText(line, index);
  if (out == nullptr || text.empty() || text[0] != '(') return kResultFileReadWriteError;
  Vec2 point;
  size_t at = 0;
  if (!ParseNumber(text, 1, &point.x, &at)) return kResultFileReadWriteError;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size() || text[at] != ',') return kResultFileReadWriteError;
  if (!ParseNumber(text, at + 1, &point.y, &at)) return kResultFileReadWriteError;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size() || text[at] != ')') return kResultFileReadWriteError;
  *out = point;
  return kResultSuccess;
}

namespace {
constexpr uint32_t kMessageScriptState = 0xFF00117Au;
// What a wait that ended with the user's answer announces.
constexpr int32_t kWaitAnswered = 9;
}  // namespace

void CScriptManager::Pause() {
  if (state_ == kScriptWaitingForPane) return;
  pausedFrom_ = state_;
  state_ = kScriptWaitingForPane;
  SendToUIManagerFlagged(kMessageScriptState, this, kScriptWaitingForPane, 0);
}

void CScriptManager::Resume(int32_t flag) {
  if (flag != 0) {
    const ScriptState before = state_;
    state_ = pausedFrom_;
    if (state_ != before) SendToUIManagerFlagged(kMessageScriptState, this, state_, 0);
  } else {
    SendToUIManagerFlagged(kMessageScriptState, this, kWaitAnswered, 0);
  }
  pausedFrom_ = kScriptIdle;
}
