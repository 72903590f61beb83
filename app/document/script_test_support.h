#pragma once
// For the script tests: the application strings a recording's head names,
// a file choice of the scripts folder that answers as a test says, a script
// language whose statements a test scripts, and the bytes of a file as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/document/script_manager.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "platform/clock.h"

namespace script_test {

// The application's string table holding the texts, while it lives.
class ScriptStrings {
 public:
  explicit ScriptStrings(const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
    vCMemFile file;
    for (const auto& [id, text] : texts) {
      file.WriteUInt32(id);
      file.WriteUInt32(0);
      const std::u16string name = u"s\r\n";
      const std::u16string line = text + u"\r\n";
      file.WriteRaw(name.data(), static_cast<int32_t>(2 * name.size()));
      file.WriteRaw(line.data(), static_cast<int32_t>(2 * line.size()));
    }
    file.Rewind();
    table_.LoadFromStream(&file, 0);
    SetGlobalStringTable(&table_);
  }
  ~ScriptStrings() {
    if (GetGlobalStringTable() == &table_) SetGlobalStringTable(nullptr);
  }
  ScriptStrings(const ScriptStrings&) = delete;
  ScriptStrings& operator=(const ScriptStrings&) = delete;

 private:
  vCStringTable table_;
};

// The file the user "chooses" in the scripts folder; answer other than 0 is
// answered instead (2 a cancel).
class ChosenScriptFile final : public CScriptManagerServices {
 public:
  ChosenScriptFile() { SetScriptManagerServices(this); }
  ~ChosenScriptFile() { SetScriptManagerServices(nullptr); }
  ChosenScriptFile(const ChosenScriptFile&) = delete;
  ChosenScriptFile& operator=(const ChosenScriptFile&) = delete;
  ResultCode ChooseScriptFile(int32_t save, const vCString& proposedName, vCFRef* out) override {
    asked.push_back({save, std::u16string(proposedName.c_str())});
    if (answer != kResultSuccess) return answer;
    out->SetPathText(vCString(path.c_str()));
    return kResultSuccess;
  }
  std::u16string path;
  ResultCode answer = kResultSuccess;
  std::vector<std::pair<int32_t, std::u16string>> asked;
};

// Each statement takes the whole current line, notes it and answers the
// next queued result (2 once the queue is empty), moving the headless clock
// on by advance milliseconds. A line "wait N" sets a wait of N ms and
// answers 0, as "Wait:" does. With keepLine set the line is never used up:
// a loop that never waits.
class ScriptedLanguage final : public CScriptLanguage {
 public:
  ScriptedLanguage() { SetScriptLanguage(this); }
  ~ScriptedLanguage() { SetScriptLanguage(nullptr); }
  ScriptedLanguage(const ScriptedLanguage&) = delete;
  ScriptedLanguage& operator=(const ScriptedLanguage&) = delete;
  ResultCode StepStatement(CScriptManager* manager) override;
  std::vector<std::u16string> lines;
  std::vector<ResultCode> results;
  uint32_t advance = 0;
  bool keepLine = false;
};

inline ResultCode ScriptedLanguage::StepStatement(CScriptManager* manager) {
  const std::u16string text(manager->line.text.c_str());
  lines.push_back(text);
  if (!keepLine) manager->line.text.Free();
  if (advance != 0) plat::ManualClock::Advance(advance);
  if (text.rfind(u"wait ", 0) == 0) {
    uint32_t ms = 0;
    for (size_t i = 5; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) ms = ms * 10 + (text[i] - u'0');
    manager->wait.length = ms;
    return kResultSuccess;
  }
  if (results.empty()) return kResultHandled;
  const ResultCode result = results.front();
  results.erase(results.begin());
  return result;
}

// The file's bytes as UTF-16 units (the byte-order mark among them).
inline std::u16string FileUnits(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  return units;
}

// A script file of the lines, as a recording writes one: the mark, CR LF.
inline void WriteScriptFile(const std::filesystem::path& file, const std::vector<std::u16string>& lines) {
  std::u16string text = u"\uFEFF";
  for (const std::u16string& line : lines) text += line + u"\r\n";
  std::ofstream out(file, std::ios::binary);
  for (char16_t unit : text) {
    out.put(static_cast<char>(unit & 0xFF));
    out.put(static_cast<char>(unit >> 8));
  }
}

inline std::u16string Text(const vCString& text) { return std::u16string(text.c_str()); }

// The author block a save puts in when the saver named nothing.
inline std::u16string EmptyAuthorBlock() {
  return u"    // === Author data\r\n    Author Name: \"\"\r\n    Script Name: \"\"\r\n    Comment: \"\"\r\n"
         u"    Script Type: \"\"\r\n    Script Feature Flags: 0x000000000\r\n";
}

// A recording as its save writes it: the author block before "</Header>".
inline std::u16string WithAuthorBlock(std::u16string recorded, const std::u16string& block = EmptyAuthorBlock()) {
  const size_t at = recorded.find(u"</Header>\r\n");
  if (at != std::u16string::npos) recorded.insert(at, block);
  return recorded;
}

}  // namespace script_test
