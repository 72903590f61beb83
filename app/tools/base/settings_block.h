#pragma once
// A tool's own block of its settings record, read field group by field
// group: a group is read only while the stream is still inside the block,
// so an older, shorter block leaves the later fields as they are. Each read
// answers the stream's code and changes its field only when it succeeds.
//
// Most blocks are a fixed list of the tool's fields: a table of them writes
// the block and reads it back, so that the two keep the same order.
#include <cstdint>
#include <span>
#include <type_traits>

#include "framework/core/result_codes.h"
#include "framework/core/stream.h"

class SettingsBlockReader {
 public:
  SettingsBlockReader(vCStream* stream, int64_t length)
      : stream_(stream), start_(stream->GetPosition()), length_(length) {}

  // Whether the stream is still inside the block.
  bool More() const { return stream_->GetPosition() - start_ < length_; }

  ResultCode Float(float* into) {
    float value = 0.0f;
    const ResultCode code = stream_->ReadFloat(value);
    if (code == kResultSuccess) *into = value;
    return code;
  }
  // A float brought into 0..1 (a stored NaN reads as 0).
  ResultCode Fraction(float* into) {
    float value = 0.0f;
    const ResultCode code = stream_->ReadFloat(value);
    if (code == kResultSuccess) *into = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
    return code;
  }
  // A 4-byte switch made 0 or 1.
  ResultCode Switch(int32_t* into) {
    int32_t value = 0;
    const ResultCode code = stream_->ReadInt32(value);
    if (code == kResultSuccess) *into = value != 0 ? 1 : 0;
    return code;
  }
  ResultCode Word(int32_t* into) {
    int32_t value = 0;
    const ResultCode code = stream_->ReadInt32(value);
    if (code == kResultSuccess) *into = value;
    return code;
  }
  // A blend mode word: one outside the 28 modes reads as the normal mode.
  ResultCode BlendMode(int32_t* into) {
    int32_t value = 0;
    const ResultCode code = stream_->ReadInt32(value);
    if (code == kResultSuccess) *into = value >= 0 && value <= 27 ? value : 0;
    return code;
  }

 private:
  vCStream* stream_;
  int64_t start_;
  int64_t length_;
};

enum class SettingsField : uint8_t { kFloat, kFraction, kSwitch, kWord, kBlendMode };
// Whether a field opens a group: it and the fields after it up to the next
// group are read only while the block has more.
inline constexpr bool kNewGroup = true;

// One field of a tool's settings block, in the block's order: a float
// written as it is, or a 4-byte word; read as SettingsBlockReader reads its
// kind.
template <typename Tool>
struct SettingsFieldRow {
  SettingsField kind;
  float Tool::*value = nullptr;
  int32_t Tool::*word = nullptr;
  bool opensGroup = false;

  static constexpr SettingsFieldRow Float(float Tool::*field, bool group = false) {
    return {SettingsField::kFloat, field, nullptr, group};
  }
  static constexpr SettingsFieldRow Fraction(float Tool::*field, bool group = false) {
    return {SettingsField::kFraction, field, nullptr, group};
  }
  static constexpr SettingsFieldRow Switch(int32_t Tool::*field, bool group = false) {
    return {SettingsField::kSwitch, nullptr, field, group};
  }
  static constexpr SettingsFieldRow Word(int32_t Tool::*field, bool group = false) {
    return {SettingsField::kWord, nullptr, field, group};
  }
  static constexpr SettingsFieldRow BlendMode(int32_t Tool::*field, bool group = false) {
    return {SettingsField::kBlendMode, nullptr, field, group};
  }
};

template <typename Tool>
using SettingsFieldRows = std::span<const SettingsFieldRow<std::type_identity_t<Tool>>>;

// The fields in order; the first failure is answered.
template <typename Tool>
ResultCode WriteSettingsFields(vCStream* stream, const Tool* tool, SettingsFieldRows<Tool> rows) {
  ResultCode code = kResultSuccess;
  for (const auto& row : rows) {
    if (code != kResultSuccess) break;
    code = row.value != nullptr ? stream->WriteFloat(tool->*row.value) : stream->WriteInt32(tool->*row.word);
  }
  return code;
}

// The fields of the groups that the block of length bytes at the stream's
// position holds; the first failure ends the reading and is answered.
template <typename Tool>
ResultCode ReadSettingsFields(vCStream* stream, int64_t length, Tool* tool, SettingsFieldRows<Tool> rows) {
  SettingsBlockReader block(stream, length);
  bool reading = true;
  for (const auto& row : rows) {
    if (row.opensGroup) reading = block.More();
    if (!reading) continue;
    ResultCode code = kResultSuccess;
    switch (row.kind) {
      case SettingsField::kFloat: code = block.Float(&(tool->*row.value)); break;
      case SettingsField::kFraction: code = block.Fraction(&(tool->*row.value)); break;
      case SettingsField::kSwitch: code = block.Switch(&(tool->*row.word)); break;
      case SettingsField::kWord: code = block.Word(&(tool->*row.word)); break;
      case SettingsField::kBlendMode: code = block.BlendMode(&(tool->*row.word)); break;
    }
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}
