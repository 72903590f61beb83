// The author block a save puts into a recording, and the two playback
// queries the playback controls show: the share of the script read and the
// seconds left of a recorded pause.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/document/document_test_support.h"
#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Read in binary so that line ends stay as they are. A file that cannot be opened gives an empty
// string, not an error.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each unit is written low byte first, so "A" becomes 41 00. A character outside the basic plane
// stays as its two units.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

fs::path Native(const vCFRef* path) {
  const vCString program = path->GetPath();
  std::string text;
  // Turns the program's backslashes into slashes for the file system. The cast keeps just the low
  // byte of each character, so this works for plain ASCII paths.
  for (const char16_t* c = program.c_str(); *c != 0; ++c) text.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
  return text;
}

class ScriptAuthorBlockTest : public document_test::ReceiverFixture {
 protected:
  void SetUp() override {
    ReceiverFixture::SetUp();
    plat::ManualClock::Reset();
    fs::create_directories(folder_.root() / "tmp");
    // Temporary files are sent to a folder of the test's own, which must exist by then. That lets
    // TemporaryFiles count what a recording leaves there.
    environment_.Set("TMPDIR", (folder_.root() / "tmp").string().c_str());
  }

  // A recording with events enough to pass 25,000 bytes, its bytes.
  std::string Record(CScriptManager& manager) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(manager.StartRecording(0), kResultSuccess);
    for (int32_t i = 0; i < 300; ++i) {
      vCString event;
      manager.MakeEventPrefix(event);
      // The running number makes the lines differ, so a piece copied twice or out of order would
      // show in the comparison.
      EXPECT_EQ(manager.WriteEventLine(event + vCString(u"\tCommandID: Undo") + vCString(static_cast<int>(i))),
                kResultSuccess);
    }
    return FileBytes(Native(manager.GetRecordingPath()));
  }

  // The recording itself is one of these files. A count of 1 therefore means that no second copy
  // is lying about.
  size_t TemporaryFiles() const {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder_.root() / "tmp")) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }

  tintora_test::TempFolder folder_{"author_block"};
  tintora_test::ScopedEnvironment environment_;
  script_test::ScriptStrings strings_{{{100, u"Tintora|2.0"}, {200, u"Tintora 5"}, {292, u".tsc"}}};
};

// The recording is copied around the block in pieces of 10,000 bytes: an
// offset at a piece's end, either side of it and in the second piece all
// give the same file, byte for byte.
TEST_F(ScriptAuthorBlockTest, TheBlockGoesInAtTheOffsetByteForByte) {
  // Quotes, the percent sign, the tab and the line break from the header all come out with a
  // backslash, which keeps each value on one line. The flags 0x1034 are padded to nine digits.
  const std::u16string block =
      u"    // === Author data\r\n"
      u"    Author Name: \"Ann \\\"Q\\\" Lee\"\r\n"
      u"    Script Name: \"Sea 50\\%\"\r\n"
      u"    Comment: \"Two\\tlines\\n\"\r\n"
      u"    Script Type: \"Lesson\"\r\n"
      u"    Script Feature Flags: 0x000001034\r\n";
  // The offsets are bytes and all even, so the block never lands between the two bytes of a
  // character.
  for (const int64_t offset : {int64_t{10000}, int64_t{9998}, int64_t{10002}, int64_t{20000}, int64_t{2}}) {
    SCOPED_TRACE(offset);
    CScriptManager manager;
    const std::string recorded = Record(manager);
    ASSERT_GT(recorded.size(), 25000u);
    manager.header.author = u"Ann \"Q\" Lee";
    manager.header.scriptName = u"Sea 50%";
    manager.header.comment = u"Two\tlines\n";
    manager.header.scriptType = u"Lesson";
    manager.header.featureFlags = 0x1034;
    // Taken before the insertion, since afterwards the manager names a different file.
    const fs::path before = Native(manager.GetRecordingPath());
    ASSERT_EQ(manager.InsertAuthorBlock(offset), kResultSuccess);
    const std::string expected = recorded.substr(0, static_cast<size_t>(offset)) + Utf16Bytes(block) +
                                 recorded.substr(static_cast<size_t>(offset));
    ASSERT_NE(manager.GetRecordingPath(), nullptr);
    EXPECT_EQ(FileBytes(Native(manager.GetRecordingPath())), expected);
    EXPECT_FALSE(fs::exists(before)) << "the copy took the recording's place";
    EXPECT_EQ(TemporaryFiles(), 1u);
    // The copy is the recording from here on: events go on at its end.
    vCString event;
    manager.MakeEventPrefix(event);
    ASSERT_EQ(manager.WriteEventLine(event + vCString(u"\tCommandID: Redo")), kResultSuccess);
    const std::string after = FileBytes(Native(manager.GetRecordingPath()));
    // The new event may add bytes just after the block and the old text. An event written from a
    // wrong position would overwrite part of them.
    EXPECT_EQ(after.substr(0, expected.size()), expected);
    EXPECT_NE(after.find(Utf16Bytes(u"CommandID: Redo\r\n")), std::string::npos);
  }
}

TEST_F(ScriptAuthorBlockTest, APreviewPictureFollowsAsDataLinesWithItsClosingLine) {
  ClearCodecTypeLists();
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CScriptManager manager;
  const std::string recorded = Record(manager);
  manager.previewImage = new CImage(6, 4);
  ASSERT_NE(manager.previewImage, nullptr);
  CImNav(manager.previewImage).Fill(0xFF336699u);
  // The expected data comes from the same encoder and line writer that are available to the
  // manager. The test therefore pins down where the picture goes and the lines around it, not how
  // it is encoded.
  vCMemFile png;
  ASSERT_EQ(WriteImage(&png, manager.previewImage, vCString(u"PNG"), nullptr), kResultSuccess);
  vCMemFile lines;
  ASSERT_EQ(WriteBinaryDataLines(lines, png.GetBlock()->data, png.GetLength()), kResultSuccess);
  const std::string data(reinterpret_cast<const char*>(lines.GetBlock()->data), static_cast<size_t>(lines.GetLength()));
  // No header field was set, so the text part is the empty author block. The picture follows it
  // directly, inside its own braces.
  const std::string block = Utf16Bytes(script_test::EmptyAuthorBlock()) + Utf16Bytes(u"    Preview Image: {\r\n") +
                            data + Utf16Bytes(u"    }    // End of preview image binary data.\r\n");
  ASSERT_EQ(manager.InsertAuthorBlock(manager.GetHeaderEnd()), kResultSuccess);
  // Read after the insertion and used to split the old bytes, so the header's end must still be
  // the place where the block begins.
  const size_t at = static_cast<size_t>(manager.GetHeaderEnd());
  EXPECT_EQ(FileBytes(Native(manager.GetRecordingPath())), recorded.substr(0, at) + block + recorded.substr(at));
  ClearCodecTypeLists();
}

TEST_F(ScriptAuthorBlockTest, AnOffsetOfNothingOrPastTheEndLeavesTheRecordingAsItWas) {
  // Zero and -4 mean that there is nothing to insert and count as success. The last offset, about
  // a million million, is far past the end and fails. It is shifted as int64_t because 1 << 40
  // does not fit a 32-bit int.
  for (const int64_t offset : {int64_t{0}, int64_t{-4}, int64_t{1} << 40}) {
    SCOPED_TRACE(offset);
    CScriptManager manager;
    const std::string recorded = Record(manager);
    const fs::path path = Native(manager.GetRecordingPath());
    const ResultCode code = manager.InsertAuthorBlock(offset);
    EXPECT_EQ(code, offset > 0 ? kResultOutOfMemory : kResultSuccess);
    EXPECT_EQ(Native(manager.GetRecordingPath()), path);
    EXPECT_EQ(FileBytes(path), recorded);
    EXPECT_EQ(TemporaryFiles(), 1u) << "no partial copy is left";
    // One more event shows that the recording is still open and grows in its old file, after a
    // failure as well as after a call that did nothing.
    vCString event;
    manager.MakeEventPrefix(event);
    ASSERT_EQ(manager.WriteEventLine(event + vCString(u"\tCommandID: Redo")), kResultSuccess);
    EXPECT_GT(FileBytes(path).size(), recorded.size()) << "the recording still takes events";
  }
}

// ---- what the playback controls ask ----

class ScriptPlaybackQueryTest : public ScriptAuthorBlockTest {
 protected:
  // A script of exactly the bytes, played.
  void Play(CScriptManager& manager, int32_t bytes, int32_t option) {
    std::u16string text = u"\uFEFF";
    while (static_cast<int32_t>(2 * text.size()) + 4 <= bytes) text += u"x";
    // The loop ends one unit too long, and this trims it to leave room for the line end. For 40000
    // bytes it stops at 19999 units, is cut to 19998, and the two of the line end make 20000.
    // bytes must be even.
    text.resize(static_cast<size_t>(bytes / 2 - 2));
    text += u"\r\n";
    {
      // The inner block closes the file before LoadScript opens it, so the script is read in full.
      std::ofstream out(folder_.root() / "long.tsc", std::ios::binary);
      const std::string raw = Utf16Bytes(text);
      out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
    }
    const vCFRef ref(vCString(folder_.Path("long.tsc").c_str()));
    ASSERT_EQ(manager.LoadScript(&ref), kResultSuccess);
    ASSERT_EQ(manager.Play(option), kResultSuccess);
    ASSERT_NE(manager.scriptFile, nullptr);
    // The tests compute shares from this length, so a byte more or less would shift their limits.
    ASSERT_EQ(manager.scriptFile->GetLength(), bytes);
  }
};

TEST_F(ScriptPlaybackQueryTest, TheShareReadStaysBelowAllUntilTheLastTenBytes) {
  CScriptManager manager;
  EXPECT_EQ(manager.PlaybackProgress(), 0.0f) << "no script";
  Play(manager, 40000, 1);
  struct Case {
    int64_t position;
    float expected;
  };
  // Position 39800 is really 0.995 but is shown as 0.99, and so is 39990, with ten bytes left.
  // From 39991, with nine left, the true share is given.
  const Case cases[] = {
      {0, 0.0f}, {20000, 0.5f}, {39800, 0.99f}, {39990, 0.99f}, {39991, 39991.0f / 40000.0f}, {40000, 1.0f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(manager.scriptFile->Seek(c.position), kResultSuccess);
    EXPECT_FLOAT_EQ(manager.PlaybackProgress(), c.expected) << c.position;
  }
}

TEST_F(ScriptPlaybackQueryTest, ThePauseLeftCountsOnlyWhilePlayingWithThePlayOption) {
  for (const int32_t option : {1, 0}) {
    CScriptManager manager;
    Play(manager, 400, option);
    // Start and length are in milliseconds and the answer is in seconds: 10000 less the 2500
    // passed leaves 7.5. After another 7500 the time passed equals the length and nothing is left.
    manager.wait.start = plat::MillisecondClock();
    manager.wait.length = 10000;
    plat::ManualClock::Advance(2500);
    EXPECT_FLOAT_EQ(manager.PlaybackWaitRemaining(), option != 0 ? 7.5f : 0.0f);
    plat::ManualClock::Advance(7500);
    EXPECT_FLOAT_EQ(manager.PlaybackWaitRemaining(), 0.0f) << "the pause is over";
    if (option == 0) continue;
    // The wait starts anew with its full ten seconds to go, so the zero that follows can come just
    // from the pausing. With option 0 the answer is zero anyway, which is why that round stops
    // before this.
    manager.wait.start = plat::MillisecondClock();
    manager.SetPaused(1);
    EXPECT_FLOAT_EQ(manager.PlaybackWaitRemaining(), 0.0f) << "paused";
  }
}

}  // namespace
