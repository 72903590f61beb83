#pragma once
// For the command event tests: the event lines a recording holds, and a
// fixture over the logging backbone and user interface of
// document_test_support.h with a temporary folder of the test's own (the
// recordings' TMPDIR below it), the headless clock at its start, the
// playback scale put back at both ends and the line of an event played as
// the statements hand it over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "framework/core/path.h"
#include "platform/clock.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace script_test {

// The lines of a recording after "<Events>", without their line ends.
inline std::vector<std::u16string> RecordedEventLines(const CScriptManager& manager) {
  const vCString program = manager.GetRecordingPath()->GetPath();
  std::string native;
  for (const char16_t* c = program.c_str(); *c != 0; ++c) native.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
  const std::u16string units = FileUnits(native);
  std::vector<std::u16string> lines;
  bool events = false;
  size_t start = 0;
  for (size_t end = units.find(u"\r\n"); end != std::u16string::npos; end = units.find(u"\r\n", start)) {
    const std::u16string line = units.substr(start, end - start);
    if (events) lines.push_back(line);
    if (line == u"<Events>") events = true;
    start = end + 2;
  }
  return lines;
}

// The bytes as the data lines of a block, 200 bytes a line, each byte the
// character U+2500 + b.
inline std::vector<std::u16string> DataLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::u16string> lines;
  for (size_t at = 0; at < bytes.size(); at += 200) {
    std::u16string line = u"\t\t\t\t";
    for (size_t i = at; i < bytes.size() && i < at + 200; ++i) line.push_back(static_cast<char16_t>(0x2500 + bytes[i]));
    lines.push_back(line);
  }
  return lines;
}

// The prefix of an event line written at the recording's start.
inline constexpr const char16_t* kFirstEventPrefix = u"Wait: 0.000s\tEvType: Command\tCommandID: ";

// The backbone answers the current canvas with canvas (null: none) and
// every other message with 0; a test that needs more sets backbone.answer
// in its own SetUp after this one's.
class CommandEventFixture : public document_test::ReceiverFixture {
 protected:
  explicit CommandEventFixture(const char* folderName) : folder(folderName) {}
  void SetUp() override {
    ReceiverFixture::SetUp();
    plat::ManualClock::Reset();
    CurrentPlaybackScale = PlaybackScale();
    std::filesystem::create_directories(folder.root() / "tmp");
    environment.Set("TMPDIR", (folder.root() / "tmp").string().c_str());
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (set == 0 && record != nullptr && message == script_msg::kCurrentCanvas)
        *static_cast<CCanvas**>(record) = currentCanvas;
      return kResultSuccess;
    };
  }
  void TearDown() override {
    CurrentPlaybackScale = PlaybackScale();
    ReceiverFixture::TearDown();
  }
  // The manager plays the line from "CommandID:" on (the whole line when it
  // has none), as the statements hand it over.
  static ResultCode PlayEvent(CScriptManager& manager, const std::u16string& line) {
    const size_t at = line.find(u"CommandID:");
    manager.line.text = vCString(line.substr(at == std::u16string::npos ? 0 : at).c_str());
    manager.line.copy = manager.line.text;
    return manager.ReadCommandEvent();
  }
  // A data block's lines as the playback hands them over after the event
  // that opened it, then its closing line: EndBinaryData's result, or the
  // first line's failure.
  static ResultCode PlayDataBlock(CScriptManager& manager, const std::vector<std::u16string>& lines) {
    for (const std::u16string& data : lines) {
      manager.line.text = vCString(data.c_str());
      const ResultCode read = manager.ReadBinaryDataLine();
      if (read != kResultHandled) return read;
    }
    return manager.EndBinaryData();
  }
  // The lines as a script file of the test's folder, loaded and played by
  // the manager line by line as the statements would: each event line from
  // "CommandID:" on, the lines of a data block, a point list or a list it
  // opens until the block's "}", at the playback scale given (loading a script sets it
  // back). The result of each event line, list item, failing point list
  // line and block end, in order.
  std::vector<ResultCode> PlayScriptLines(CScriptManager& manager, const std::vector<std::u16string>& lines,
                                          PlaybackScale scale = PlaybackScale()) {
    WriteScriptFile(folder.root() / "played.tsc", lines);
    const vCFRef script(vCString(folder.Path("played.tsc").c_str()));
    std::vector<ResultCode> results;
    int32_t outside = kBlockNeutral;  // the block kind the language's EndBlock goes back to
    if (manager.LoadScript(&script) != kResultSuccess || manager.Play(0) != kResultSuccess) return results;
    CurrentPlaybackScale = scale;
    while (manager.ReadNextLine() == kResultSuccess) {
      const std::u16string text = Text(manager.line.text);
      const size_t first = text.find_first_not_of(u"\t ");
      const bool brace = first != std::u16string::npos && text[first] == u'}';
      const int32_t kind = manager.block.kind;
      if (kind == kBlockPointsArray) {
        if (brace) {
          manager.line.text = vCString(text.substr(first + 1).c_str());
          results.push_back(manager.EndPointsArray());
          manager.block.kind = outside;
        } else if (const ResultCode read = manager.ReadPointsArrayLine(); read != kResultHandled) {
          results.push_back(read);
        }
        continue;
      }
      if (kind == kBlockBinaryData || kind == kBlockListItemBinary || kind == kBlockListItem) {
        if (brace) manager.line.text = vCString(text.substr(first + 1).c_str());
        if (kind == kBlockBinaryData && brace) {
          results.push_back(manager.EndBinaryData());
          manager.block.kind = outside;
        } else if (kind == kBlockListItemBinary && brace) {
          results.push_back(manager.ReadListItem(2));
          manager.block.kind = kBlockListItem;
        } else if (kind == kBlockListItem) {
          results.push_back(manager.ReadListItem(brace ? 3 : 1));
          if (brace) manager.block.kind = outside;
        } else if (manager.ReadBinaryDataLine() != kResultHandled) {
          results.push_back(kResultBadParameter);
        }
        continue;
      }
      const size_t at = text.find(u"CommandID:");
      if (at == std::u16string::npos) continue;
      manager.line.text = vCString(text.substr(at).c_str());
      outside = manager.block.kind;
      results.push_back(manager.ReadCommandEvent());
    }
    return results;
  }
  // The backbone's flagged messages, in order.
  std::vector<uint32_t> FlaggedToBackbone() const {
    std::vector<uint32_t> out;
    for (const document_test::Received& r : backbone.log)
      if (r.set != 0) out.push_back(r.message);
    return out;
  }

  tintora_test::TempFolder folder;
  tintora_test::ScopedEnvironment environment;
  CCanvas* currentCanvas = nullptr;
};

}  // namespace script_test
