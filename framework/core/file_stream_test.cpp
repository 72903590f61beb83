/*
 * Exercises vCFile against real files in a temporary folder, checking result codes, stream
 * positions and the bytes on disk. The fixture makes a new folder for the test, turns names inside
 * it into vCFRef paths and deletes the folder afterwards. Tests change a file through the stream,
 * then read it a second way with a standard stream while vCFile still holds it open, so they see
 * what has reached the file and not what the stream remembers. Message boxes are recorded by the
 * headless dialogs, whose process-wide state is reset before and after the test.
 */
#include "framework/core/file_stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/relative_path.h"
#include "platform/dialogs.h"
#include "platform/native_path.h"
#include "platform/program_folder.h"

namespace {

namespace fs = std::filesystem;

// The length comes from GetLength, not from a search for the terminator, so a zero inside the text
// would show up in a comparison.
std::u16string Str(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// The program's form of a native path.
vCString ProgramText(const fs::path& path) {
  const std::string native = path.string();
  // UTF-8 text takes no more UTF-16 units than it has bytes, so one unit per byte plus one for the
  // terminator is room enough.
  std::u16string out(native.size() + 1, u'\0');
  EXPECT_GT(plat::FromNativePath(native.c_str(), -1, out.data(), static_cast<int32_t>(out.size())), 0);
  // Going through c_str() drops the unused zeros at the end of the buffer.
  return vCString(out.c_str());
}

// Test data in which misplaced blocks show. i * 7 alone repeats after 256 bytes; i / 251 breaks
// that up: byte 0 is 0, while byte 256 is 1792 + 1, which is 1 as a char. A block moved by a
// multiple of 256 would otherwise look right.
std::string Pattern(size_t n) {
  std::string data(n, '\0');
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  return data;
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tintora-file-XXXXXX").string();
    // mkdtemp replaces the X characters in place, hence the writable data(). A failure here ends
    // SetUp and the test body is not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Boxes recorded by an earlier test would upset the checks that count them.
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    plat::HeadlessDialogs::Reset();
    fs::remove_all(root_);
  }

  // The file need not exist; tests also use this to name missing files. A name may hold a
  // subfolder.
  vCFRef Ref(const std::string& name) const { return vCFRef(ProgramText(root_ / name)); }
  void Make(const std::string& name, const std::string& content) const {
    // The unnamed stream is destroyed at the end of the statement, so the content is flushed and
    // closed before Make returns. An existing file is replaced.
    std::ofstream(root_ / name, std::ios::binary) << content;
  }
  std::string Content(const std::string& name) const {
    // Opens the file separately from the vCFile under test. A missing file reads as empty text, so
    // existence has to be checked on its own.
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file holding the content, opened read-write.
  void OpenWith(vCFile& file, const std::string& content) const {
    Make("f", content);
    const vCFRef ref = Ref("f");
    // A failed ASSERT leaves this helper but not the calling test, which then goes on with a
    // closed file.
    ASSERT_EQ(file.Open(&ref, kFileAccessReadWrite), kResultSuccess);
  }
  // Leaves the position behind the bytes read. A read cut short by the end of the file still
  // answers success, and the missing bytes stay zero in the result.
  std::string Read(vCFile& file, int64_t position, int32_t count) const {
    std::string out(static_cast<size_t>(count), '\0');
    EXPECT_EQ(file.Seek(position), kResultSuccess);
    EXPECT_EQ(file.ReadRaw(out.data(), count), kResultSuccess);
    return out;
  }

  fs::path root_;
};

// ---- opening and closing ----

TEST_F(FileStreamTest, NewStreamHasNoFile) {
  vCFile file;
  EXPECT_EQ(file.GetKind(), kStreamDiskFile);
  EXPECT_EQ(file.GetByteSwap(), 0);
  EXPECT_EQ(file.GetTextMode(), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.GetPathText().IsEmpty());
  // Closing a stream that holds no file is a success, not an error.
  EXPECT_EQ(file.Close(), kResultSuccess);
}

// Runs through the access modes, first on a missing file and then on one holding "old", with one
// vCFile opened twice.
TEST_F(FileStreamTest, OpenModesCreateTruncateAndAppend) {
  struct Case {
    int32_t mode;
    // Also tells whether the stream is open and the file exists after the first attempt, since a
    // successful open creates the file and a failed one must not.
    ResultCode on_missing;
    std::string after_write;  // an existing "old" after writing "XY" at the start
  };
  // Read-write keeps the content and starts at 0, so "XY" over "old" gives "XYd". Write empties
  // the file first, append writes behind the old text, and read refuses the write and leaves
  // "old".
  const Case cases[] = {
      {kFileAccessReadWrite, kResultSuccess, "XYd"},
      {kFileAccessRead, kResultFileOpenError, "old"},
      {kFileAccessWrite, kResultSuccess, "XY"},
      {kFileAccessAppend, kResultSuccess, "oldXY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The round before left its file behind; without this the missing-file case would meet an
    // existing one.
    fs::remove(root_ / "f");
    const vCFRef ref = Ref("f");
    vCFile file;
    EXPECT_EQ(file.Open(&ref, c.mode), c.on_missing);
    EXPECT_EQ(file.IsOpen(), c.on_missing == kResultSuccess);
    EXPECT_EQ(fs::exists(root_ / "f"), c.on_missing == kResultSuccess);

    Make("f", "old");
    // The stream may still be open from the first attempt; Open is called again without a Close in
    // between.
    ASSERT_EQ(file.Open(&ref, c.mode), kResultSuccess);
    EXPECT_EQ(Str(file.GetPathText()), Str(ref.GetPath()));
    EXPECT_EQ(file.WriteRaw("XY", 2), c.mode == kFileAccessRead ? kResultFileReadWriteError : kResultSuccess);
    // Every write is in the file before it returns.
    EXPECT_EQ(Content("f"), c.after_write);
    EXPECT_EQ(file.Close(), kResultSuccess);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(FileStreamTest, BadOpensLeaveNoFileOpen) {
  Make("a", "aaaa");
  const vCFRef a = Ref("a");
  const vCFRef empty;
  vCFile file;
  // A null reference and one without a path are refused quietly; the unknown mode further down is
  // what brings up a message box.
  EXPECT_EQ(file.Open(nullptr, kFileAccessRead), kResultBadParameter);
  EXPECT_EQ(file.Open(&empty, kFileAccessRead), kResultBadParameter);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // An unknown mode is reported to the user; the file open before is closed.
  ASSERT_EQ(file.Open(&a, kFileAccessRead), kResultSuccess);
  EXPECT_EQ(file.Open(&a, 4), kResultBadParameter);
  EXPECT_FALSE(file.IsOpen());
  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  // ASSERT, because the next check indexes boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  // Searches for the ending, so the text in front of the line break is left open.
  EXPECT_NE(boxes[0].text.find(u"\nUnknown Access state passed to vCFile."), std::u16string::npos);

  // A failed open closes the file that was open.
  ASSERT_EQ(file.Open(&a, kFileAccessRead), kResultSuccess);
  const vCFRef missing = Ref("missing");
  EXPECT_EQ(file.Open(&missing, kFileAccessRead), kResultFileOpenError);
  EXPECT_FALSE(file.IsOpen());
  // A folder is not a file.
  const vCFRef folder(ProgramText(root_));
  EXPECT_EQ(file.Open(&folder, kFileAccessReadWrite), kResultFileOpenError);
}

// OpenPath resolves names against the program folder, which is pointed at the temporary folder
// here. Read-write must not create a missing file, unlike Open.
TEST_F(FileStreamTest, OpenPathOpensInsideTheProgramFolderAndNeverCreates) {
  fs::create_directories(root_ / "Resources");
  Make("Resources/Strings.vsf", "text");
  // The folder is given in the program's path form with its closing backslash.
  plat::SetProgramFolderForTesting((Str(ProgramText(root_)) + u"\\").c_str());
  vCFile file;
  // The colon separates folder and file name, so this names Resources/Strings.vsf below the
  // program folder.
  const vCFRelative strings(u"Resources:Strings.vsf", 0);
  EXPECT_EQ(file.OpenPath(&strings, kFileAccessRead), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 4);
  // Names differing only in case find the same file.
  const vCFRelative other_case(u"resources:STRINGS.vsf", 0);
  EXPECT_EQ(file.OpenPath(&other_case, kFileAccessReadWrite), kResultSuccess);
  // The path text follows the reference of the latest successful open, without a Close between the
  // two.
  EXPECT_EQ(Str(file.GetPathText()), Str(other_case.GetPath()));

  const vCFRelative missing(u"Resources:Missing.vsf", 0);
  EXPECT_EQ(file.OpenPath(&missing, kFileAccessReadWrite), kResultFileOpenError);
  EXPECT_FALSE(fs::exists(root_ / "Resources/Missing.vsf"));
  // Unlike Open, OpenPath answers an unknown mode with the code alone; the check for message boxes
  // below finds none.
  EXPECT_EQ(file.OpenPath(&strings, 4), kResultBadParameter);
  EXPECT_EQ(file.OpenPath(nullptr, kFileAccessRead), kResultBadParameter);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  // The override outlives the fixture, so it is dropped before TearDown deletes the folder. The
  // checks above are EXPECTs, which do not leave the test early, so this line is reached.
  plat::SetProgramFolderForTesting(nullptr);
}

// Pins down which code a closed stream gives: plain reads, writes and seeks answer
// kResultInvalidFile, while the length, range and copy operations answer kResultBadParameter.
TEST_F(FileStreamTest, EveryOperationWithoutAFileAnswersItsCode) {
  vCFile file;
  vCMemFile source;
  ASSERT_EQ(source.WriteRaw("abc", 3), kResultSuccess);
  // The start values are chosen to be recognisable. A refused call must leave its output alone,
  // which is checked below for the line and both positions.
  uint32_t u32 = 7;
  char byte = 'q';
  int64_t position = 5;
  uint32_t position32 = 5;
  int32_t count = 9;
  vCString line(u"keep");
  EXPECT_EQ(file.ReadUInt32(u32), kResultInvalidFile);
  EXPECT_EQ(file.ReadRaw(&byte, 1), kResultInvalidFile);
  EXPECT_EQ(file.ReadLine(line), kResultInvalidFile);
  EXPECT_EQ(file.ReadString(line), kResultInvalidFile);
  EXPECT_EQ(file.ReadLine8(line), kResultInvalidFile);
  EXPECT_EQ(Str(line), u"keep");
  EXPECT_EQ(file.WriteUInt32(1), kResultInvalidFile);
  EXPECT_EQ(file.WriteRaw("x", 1), kResultInvalidFile);
  EXPECT_EQ(file.WriteTextLine(line, 1), kResultInvalidFile);
  EXPECT_EQ(file.WriteLine8(line, 1), kResultInvalidFile);
  EXPECT_EQ(file.Rewind(), kResultInvalidFile);
  EXPECT_EQ(file.SeekToEnd(), kResultInvalidFile);
  EXPECT_EQ(file.Seek(0), kResultInvalidFile);
  // GetPosition returns the position itself and has no separate result, so 17 is its answer
  // without a file. GetPosition64 keeps result and value apart.
  EXPECT_EQ(file.GetPosition(), 17);
  EXPECT_EQ(file.GetPosition64(position), kResultInvalidFile);
  EXPECT_EQ(file.GetPosition32(position32), kResultInvalidFile);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(position32, 5u);
  // A closed stream counts as being at its end, so a loop that runs until the end stops at once.
  EXPECT_EQ(file.IsAtEnd(), 1);
  EXPECT_EQ(file.GetLength(), -1);
  EXPECT_EQ(file.SetLength(0), kResultBadParameter);
  EXPECT_EQ(file.RemoveRange(0, 1), kResultBadParameter);
  EXPECT_EQ(file.InsertAt(0, "x", 1), kResultBadParameter);
  EXPECT_EQ(file.ReplaceRange(0, 1, "x", 1), kResultBadParameter);
  EXPECT_EQ(file.ReadCounted(&byte, 1, count), kResultBadParameter);
  EXPECT_EQ(file.MoveBlock(0, 1, 1), kResultBadParameter);
  EXPECT_EQ(file.CopyFrom(source, 0, 3), kResultBadParameter);
  // Nothing to do answers 0 before the file is looked for.
  EXPECT_EQ(file.CopyFrom(source, 3, 3), kResultSuccess);
  // With a count of 0 there is nothing to remove or insert, and the missing file goes unnoticed.
  EXPECT_EQ(file.RemoveRange(0, 0), kResultSuccess);
  EXPECT_EQ(file.InsertAt(0, "x", 0), kResultSuccess);
  EXPECT_EQ(file.ReplaceRange(0, 1, "x", 0), kResultSuccess);
  // Raw reads and writes check for the file first, even for 0 bytes, in contrast to the range
  // operations above.
  EXPECT_EQ(file.ReadRaw(&byte, 0), kResultInvalidFile);
  EXPECT_EQ(file.WriteRaw("x", 0), kResultInvalidFile);
}

// ---- reading and writing ----

TEST_F(FileStreamTest, TypedValuesRoundTripInTheMachinesOrder) {
  vCFile file;
  OpenWith(file, "");
  ASSERT_EQ(file.WriteUInt32(0x01020304u), kResultSuccess);
  ASSERT_EQ(file.WriteInt16(-2), kResultSuccess);
  ASSERT_EQ(file.WriteUInt8(0x7F), kResultSuccess);
  ASSERT_EQ(file.WriteDouble(-2.0), kResultSuccess);
  // 4 + 2 + 1 + 8 bytes.
  EXPECT_EQ(file.GetPosition(), 15);
  // The length 15 is given because the text holds zeros. Values lie low byte first: -2 is FE FF,
  // and -2.0 is seven zeros and then C0. The expected bytes therefore assume a little-endian
  // machine.
  EXPECT_EQ(Content("f"), std::string("\x04\x03\x02\x01\xFE\xFF\x7F\0\0\0\0\0\0\0\xC0", 15));
  ASSERT_EQ(file.Rewind(), kResultSuccess);
  uint32_t u32 = 0;
  int16_t i16 = 0;
  uint8_t u8 = 0;
  double d = 0;
  EXPECT_EQ(file.ReadUInt32(u32), kResultSuccess);
  EXPECT_EQ(file.ReadInt16(i16), kResultSuccess);
  EXPECT_EQ(file.ReadUInt8(u8), kResultSuccess);
  EXPECT_EQ(file.ReadDouble(d), kResultSuccess);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u8, 0x7F);
  EXPECT_EQ(d, -2.0);
  EXPECT_EQ(file.IsAtEnd(), 1);
  // The big-endian reads of the base work over the file too.
  ASSERT_EQ(file.Rewind(), kResultSuccess);
  EXPECT_EQ(file.ReadUInt32BE(u32), kResultSuccess);
  // The same bytes 04 03 02 01, taken with the highest first.
  EXPECT_EQ(u32, 0x04030201u);
}

TEST_F(FileStreamTest, AReadRunningIntoTheEndKeepsWhatWasThere) {
  vCFile file;
  OpenWith(file, "abcdef");
  ASSERT_EQ(file.Seek(4), kResultSuccess);
  // The repeated 11 marks bytes that the read does not reach. Two bytes remain at position 4 of 6;
  // they fill the low half of the value, and the short read still counts as success.
  uint32_t value = 0x11111111;
  EXPECT_EQ(file.ReadUInt32(value), kResultSuccess);
  EXPECT_EQ(value, 0x11116665u);  // 'e', 'f', then the old bytes
  EXPECT_EQ(file.GetPosition(), 6);
  // With no byte left the read fails, and the value keeps what it had.
  EXPECT_EQ(file.ReadUInt32(value), kResultFileReadWriteError);
  EXPECT_EQ(value, 0x11116665u);

  char buffer[8] = {};
  int32_t count = -1;
  ASSERT_EQ(file.Seek(3), kResultSuccess);
  // Asks for 8 bytes with 3 left. ReadCounted reports the shortfall in count, and at the end it
  // answers success with 0 where ReadRaw gives an error.
  EXPECT_EQ(file.ReadCounted(buffer, 8, count), kResultSuccess);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(buffer, 3), "def");
  EXPECT_EQ(file.ReadCounted(buffer, 8, count), kResultSuccess);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(file.ReadRaw(buffer, 0), kResultSuccess);  // before the end test
  EXPECT_EQ(file.ReadRaw(buffer, 1), kResultFileReadWriteError);
  // Beyond the end is at the end.
  ASSERT_EQ(file.Seek(100), kResultSuccess);
  EXPECT_EQ(file.IsAtEnd(), 1);
  EXPECT_EQ(file.GetLength(), 6);
}

TEST_F(FileStreamTest, WritesOfNothingWriteNothing) {
  vCFile file;
  OpenWith(file, "abc");
  EXPECT_EQ(file.WriteRaw("x", 0), kResultSuccess);
  // A negative count is treated like 0, not as an error.
  EXPECT_EQ(file.WriteRaw("x", -5), kResultSuccess);
  EXPECT_EQ(file.GetPosition(), 0);
  EXPECT_EQ(Content("f"), "abc");
}

TEST_F(FileStreamTest, AFailedWriteAnswers16) {
  // /dev/full accepts an open but fails writes as a full disk would. Systems without the device
  // skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const vCFRef full(u"\\dev\\full");
  vCFile file;
  ASSERT_EQ(file.Open(&full, kFileAccessWrite), kResultSuccess);
  EXPECT_EQ(file.WriteUInt32(1), kResultFileReadWriteError);
  EXPECT_EQ(file.WriteTextLine(vCString(u"abc"), 1), kResultFileReadWriteError);
  vCMemFile source;
  ASSERT_EQ(source.WriteRaw("abc", 3), kResultSuccess);
  // The failure must come through the typed, text and copy paths alike, since CopyFrom passes on
  // what the write answered.
  EXPECT_EQ(file.CopyFrom(source, 0, 3), kResultFileReadWriteError);
}

TEST_F(FileStreamTest, PositionsAndLengths) {
  vCFile file;
  OpenWith(file, "0123456789");
  int64_t position = 0;
  uint32_t position32 = 0;
  EXPECT_EQ(file.SeekToEnd(), kResultSuccess);
  EXPECT_EQ(file.GetPosition64(position), kResultSuccess);
  EXPECT_EQ(position, 10);
  // A refused seek leaves the position where it was, at 10.
  EXPECT_EQ(file.Seek(-1), kResultFileReadWriteError);
  EXPECT_EQ(file.GetPosition(), 10);

  // Beyond the end: the length follows only a write.
  ASSERT_EQ(file.Seek(20), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 10);
  // The write at 20 makes the length 21; the gap from 10 to 19 reads as zeros.
  ASSERT_EQ(file.WriteUInt8('!'), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 21);
  EXPECT_EQ(Content("f"), std::string("0123456789") + std::string(10, '\0') + "!");
  EXPECT_EQ(file.GetPosition32(position32), kResultSuccess);
  EXPECT_EQ(position32, 21u);

  // SetLength grows with zeros and shrinks; the position ends at the new end.
  ASSERT_EQ(file.Seek(3), kResultSuccess);
  // The position goes to the new end, 30, although it stood at 3. Callers that need their old
  // position must seek back.
  EXPECT_EQ(file.SetLength(30), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 30);
  EXPECT_EQ(file.GetPosition(), 30);
  EXPECT_EQ(file.IsAtEnd(), 1);
  EXPECT_EQ(file.SetLength(4), kResultSuccess);
  EXPECT_EQ(file.GetPosition(), 4);
  EXPECT_EQ(Content("f"), "0123");
  EXPECT_EQ(Read(file, 2, 2), "23");
  // A refused length leaves the file at its 4 bytes.
  EXPECT_EQ(file.SetLength(-1), kResultFileReadWriteError);
  EXPECT_EQ(file.GetLength(), 4);
}

// Guards against positions and lengths being cut to 32 bits on the way to the file.
TEST_F(FileStreamTest, FilesBeyondFourGigabytesAreServedWhole) {
  // A sparse file: nothing but the bytes written takes room on the disk.
  const int64_t far = (int64_t{5} << 30) + 3;
  vCFile file;
  OpenWith(file, "head");
  ASSERT_EQ(file.Seek(far), kResultSuccess);
  // Some file systems cannot hold a file of this size, which says nothing about vCFile, so the
  // test is skipped there.
  if (file.WriteUInt32(0xCAFEF00Du) != kResultSuccess) GTEST_SKIP() << "the file system holds no such file";
  EXPECT_EQ(file.GetLength(), far + 4);
  EXPECT_EQ(file.GetPosition(), far + 4);
  EXPECT_EQ(file.IsAtEnd(), 1);

  uint32_t position32 = 0;
  ASSERT_EQ(file.Seek(far), kResultSuccess);
  EXPECT_EQ(file.GetPosition32(position32), kResultSuccess);
  // The 32-bit form keeps the low bits: 5 GiB + 3 becomes 1 GiB + 3, or 1073741827, and the call
  // still succeeds.
  EXPECT_EQ(position32, static_cast<uint32_t>(far));
  EXPECT_EQ(file.IsAtEnd(), 0);
  uint32_t value = 0;
  EXPECT_EQ(file.ReadUInt32(value), kResultSuccess);
  EXPECT_EQ(value, 0xCAFEF00Du);
  // Where the low 32 bits of a position would point into the file's head.
  ASSERT_EQ(file.Seek(int64_t{1} << 32), kResultSuccess);
  EXPECT_EQ(file.IsAtEnd(), 0);
  EXPECT_EQ(file.ReadUInt32(value), kResultSuccess);
  // The place lies in the unwritten gap and reads as zero. A position cut to 32 bits would be 0
  // and give the bytes of "head".
  EXPECT_EQ(value, 0u);
  // Writing past 2 GiB and reading back through SeekToEnd.
  EXPECT_EQ(file.SeekToEnd(), kResultSuccess);
  EXPECT_EQ(file.GetPosition(), far + 4);
  EXPECT_EQ(file.SetLength(4), kResultSuccess);
  EXPECT_EQ(Read(file, 0, 4), "head");
}

TEST_F(FileStreamTest, CopyFromMemoryAndFromAnotherFile) {
  const std::string data = Pattern(40000);
  vCMemFile memory;
  ASSERT_EQ(memory.WriteRaw(data.data(), static_cast<int32_t>(data.size())), kResultSuccess);
  vCFile file;
  OpenWith(file, "");
  // Start and count are cut to what the source holds.
  EXPECT_EQ(file.CopyFrom(memory, 100, 1000000), kResultSuccess);
  EXPECT_EQ(Content("f"), data.substr(100));
  EXPECT_EQ(memory.GetPosition(), 40000);  // the block is written directly

  // A file source is read in pieces from its start position.
  vCFile target;
  const vCFRef target_ref = Ref("g");
  ASSERT_EQ(target.Open(&target_ref, kFileAccessWrite), kResultSuccess);
  ASSERT_EQ(target.WriteRaw("<", 1), kResultSuccess);
  // The file starts at byte 100 of the data, so its position 7 is byte 107. The copy lands behind
  // the "<", which makes the end position 1 + 35000.
  EXPECT_EQ(target.CopyFrom(file, 7, 35000), kResultSuccess);
  EXPECT_EQ(target.GetPosition(), 35001);
  EXPECT_EQ(Content("g"), "<" + data.substr(107, 35000));
  EXPECT_EQ(target.CopyFrom(file, 39900, 10), kResultSuccess);  // past the source's end: nothing
  EXPECT_EQ(target.GetLength(), 35001);
  // A stream cannot be its own source; MoveBlock is the operation for moving bytes within one
  // file.
  EXPECT_EQ(file.CopyFrom(file, 0, 10), kResultBadParameter);
}

// ---- editing ranges ----

TEST_F(FileStreamTest, InsertRemoveAndReplaceRanges) {
  const std::string hundred = Pattern(100);
  vCFile file;
  OpenWith(file, hundred);
  EXPECT_EQ(file.InsertAt(10, "VWXYZ", 5), kResultSuccess);
  // An insertion leaves the position behind the new bytes, 10 + 5, while a removal leaves it at
  // the end of the file.
  EXPECT_EQ(file.GetPosition(), 15);
  EXPECT_EQ(Content("f"), hundred.substr(0, 10) + "VWXYZ" + hundred.substr(10));
  EXPECT_EQ(file.RemoveRange(10, 5), kResultSuccess);
  EXPECT_EQ(file.GetPosition(), 100);  // at the new end
  EXPECT_EQ(Content("f"), hundred);
  EXPECT_EQ(file.RemoveRange(0, 100), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_EQ(file.GetPosition(), 0);

  // An empty file takes the bytes at its start wherever the position is.
  ASSERT_EQ(file.Seek(7), kResultSuccess);
  EXPECT_EQ(file.InsertAt(0, "abcde", 5), kResultSuccess);
  EXPECT_EQ(Content("f"), "abcde");
  EXPECT_EQ(file.InsertAt(5, "!", 1), kResultSuccess);  // at the end
  EXPECT_EQ(Content("f"), "abcde!");

  // old_count bytes at position give way to data, and result is the whole file afterwards.
  struct Case {
    int64_t position, old_count;
    std::string data;
    std::string result;
  };
  // First row: "bc" at position 1 gives way to four bytes and "de!" moves up by two, giving
  // "aWXYZde!".
  const Case cases[] = {
      {1, 2, "WXYZ", "aWXYZde!"},  // grows
      {1, 4, "Q", "aQ!"},          // shrinks
      {0, 2, "xy", "xycde!"},      // same size
      {3, 0, "++", "abc++de!"},    // an insertion
  };
  for (const Case& c : cases) {
    // Starts again from the same text, so the rows do not build on each other.
    Make("f", "abcde!");
    const vCFRef ref = Ref("f");
    ASSERT_EQ(file.Open(&ref, kFileAccessReadWrite), kResultSuccess);
    EXPECT_EQ(file.ReplaceRange(c.position, c.old_count, c.data.data(), static_cast<int64_t>(c.data.size())),
              kResultSuccess);
    EXPECT_EQ(Content("f"), c.result) << c.result;
    EXPECT_EQ(file.GetPosition(), c.position + static_cast<int64_t>(c.data.size())) << c.result;
  }
  // The two old bytes stay as well. Taking bytes out without a replacement is the work of
  // RemoveRange.
  EXPECT_EQ(file.ReplaceRange(1, 2, "zz", 0), kResultSuccess);  // nothing new: nothing changes
  EXPECT_EQ(Content("f"), "abc++de!");
}

TEST_F(FileStreamTest, RangesBeyondTheEndAreRefused) {
  vCFile file;
  OpenWith(file, "abcdef");
  // Bytes 4 to 6 are asked for in a file that ends with byte 5. The request is refused whole, not
  // cut to fit.
  EXPECT_EQ(file.RemoveRange(4, 3), kResultBadParameter);
  EXPECT_EQ(file.RemoveRange(-1, 2), kResultBadParameter);
  EXPECT_EQ(file.RemoveRange(2, -1), kResultBadParameter);
  // Position 6, the length itself, would be accepted as an append; 7 is the first one refused.
  EXPECT_EQ(file.InsertAt(7, "x", 1), kResultBadParameter);
  EXPECT_EQ(file.InsertAt(2, "x", -1), kResultBadParameter);
  EXPECT_EQ(file.ReplaceRange(5, 2, "x", 1), kResultBadParameter);
  EXPECT_EQ(file.ReplaceRange(1, 1, "x", -1), kResultBadParameter);
  // The target comes first. Here the source runs past the end, and in the next call the target
  // does: a move does not lengthen the file.
  EXPECT_EQ(file.MoveBlock(0, 4, 3), kResultBadParameter);
  EXPECT_EQ(file.MoveBlock(4, 0, 3), kResultBadParameter);
  // Adding position and count would overflow, so the check must hold without relying on that sum.
  EXPECT_EQ(file.MoveBlock(INT64_MAX, 0, 2), kResultBadParameter);
  EXPECT_EQ(file.MoveBlock(4, 0, 0), kResultSuccess);
  EXPECT_EQ(Content("f"), "abcdef");
}

TEST_F(FileStreamTest, MovingLargeOverlappingBlocksKeepsEveryByte) {
  // 200,000 bytes take several pieces of the move buffer.
  const std::string data = Pattern(400000);
  // Source and target overlap in all four cases. A move upwards has to copy its last piece first
  // and a move downwards its first, or it would overwrite bytes still to be read.
  for (const int64_t shift : {int64_t{1000}, int64_t{-1000}, int64_t{70000}, int64_t{-70000}}) {
    SCOPED_TRACE(shift);
    vCFile file;
    OpenWith(file, data);
    const int64_t source = 100000;
    ASSERT_EQ(file.MoveBlock(source + shift, source, 200000), kResultSuccess);
    std::string expected = data;
    // Copies out of the untouched data, so the expected result does not depend on any handling of
    // overlap.
    std::memcpy(expected.data() + source + shift, data.data() + source, 200000);
    // Compared as a bool, so a failure does not print 400000 bytes twice.
    EXPECT_TRUE(Content("f") == expected);
  }
}

// ---- text lines ----

TEST_F(FileStreamTest, TextLinesOnDiskCarryNoNul) {
  vCFile file;
  OpenWith(file, "");
  ASSERT_EQ(file.WriteTextLine(vCString(u"abc"), 1), kResultSuccess);
  ASSERT_EQ(file.WriteTextLine(vCString(u"next"), 0), kResultSuccess);
  ASSERT_EQ(file.WriteTextLine(vCString(), 0), kResultSuccess);
  // Two bytes per character, low byte first: 6 for "abc", 4 for CR LF, which the argument 1 asks
  // for, and 8 for "next". The empty line adds nothing.
  EXPECT_EQ(Content("f"), std::string("a\0b\0c\0\r\0\n\0n\0e\0x\0t\0", 18));

  // ReadLine stops past the CR; the next one skips the LF.
  vCString line;
  ASSERT_EQ(file.Rewind(), kResultSuccess);
  ASSERT_EQ(file.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"abc");
  // 6 bytes of text and 2 of CR, so the stream stands between CR and LF. Code mixing line reads
  // with other reads must allow for that.
  EXPECT_EQ(file.GetPosition(), 8);
  ASSERT_EQ(file.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"next");
  // The end is reported by the result alone; the line keeps its last text.
  EXPECT_EQ(file.ReadLine(line), kResultFileReadWriteError);
  EXPECT_EQ(Str(line), u"next");

  // ReadString keeps one LF and stops past it.
  ASSERT_EQ(file.Rewind(), kResultSuccess);
  ASSERT_EQ(file.ReadString(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"abc\n");
  EXPECT_EQ(file.GetPosition(), 10);

  // 8-bit lines keep the first byte of their end.
  ASSERT_EQ(file.SetLength(0), kResultSuccess);
  ASSERT_EQ(file.WriteLine8(vCString(u"ab"), 1), kResultSuccess);
  ASSERT_EQ(file.WriteLine8(vCString(u"c\u00e9"), 0), kResultSuccess);
  // U+00E9 goes out as the single byte E9, and comes back as the same character below.
  EXPECT_EQ(Content("f"), "ab\r\nc\xE9");
  ASSERT_EQ(file.Rewind(), kResultSuccess);
  ASSERT_EQ(file.ReadLine8(line), kResultSuccess);
  // The CR stays in the line, while the position is already past the LF.
  EXPECT_EQ(Str(line), u"ab\r");
  EXPECT_EQ(file.GetPosition(), 4);
  ASSERT_EQ(file.ReadLine8(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"c\u00e9");
}

TEST_F(FileStreamTest, TextModeTurnsEveryLineOperationTo8Bits) {
  vCFile file;
  OpenWith(file, "");
  // From here on WriteTextLine, ReadLine and ReadString act like their 8-bit forms, which is why
  // the lines read back end in CR.
  file.SetTextMode(1);
  ASSERT_EQ(file.WriteTextLine(vCString(u"one"), 1), kResultSuccess);
  ASSERT_EQ(file.WriteTextLine(vCString(u"two"), 1), kResultSuccess);
  EXPECT_EQ(Content("f"), "one\r\ntwo\r\n");
  vCString line;
  ASSERT_EQ(file.Rewind(), kResultSuccess);
  ASSERT_EQ(file.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"one\r");
  ASSERT_EQ(file.ReadString(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"two\r");
  EXPECT_EQ(file.ReadString(line), kResultFileReadWriteError);
}

TEST_F(FileStreamTest, OutsideTextFilesReadLineByLine) {
  // The euro sign, U+20AC, has two different non-zero bytes, so a mix-up of the byte order would
  // show.
  const std::u16string first = u"Gr\u00fc\u00dfe \u20ac5";
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;    // ReadLine
    std::vector<std::u16string> strings;  // ReadString
  };
  const Case cases[] = {
      {"utf16le_crlf.txt", {first, u"second", u"", u"last"}, {first + u"\n", u"second\n", u"\n", u"last"}},
      {"utf16be_bom_crlf.txt", {first, u"second", u"", u"last"}, {first + u"\n", u"second\n", u"\n", u"last"}},
      // Longer than any piece the readers take at once.
      {"utf16be_bom_long.txt", {std::u16string(5000, u'x'), u"end"}, {std::u16string(5000, u'x') + u"\n", u"end"}},
  };
  for (const Case& c : cases) {
    const vCFRef ref(ProgramText(fs::path(TINTORA_TESTDATA_DIR) / "text_lines" / c.name));
    // Each reader gets a newly opened stream and so starts at the beginning of the file.
    for (bool strings : {false, true}) {
      vCFile file;
      ASSERT_EQ(file.Open(&ref, kFileAccessRead), kResultSuccess) << c.name;
      std::vector<std::u16string> lines;
      vCString line;
      while ((strings ? file.ReadString(line) : file.ReadLine(line)) == kResultSuccess) lines.push_back(Str(line));
      // The empty third line must arrive as a success with empty text; if it were taken for the
      // end, the loop would stop and "last" would be lacking.
      EXPECT_EQ(lines, strings ? c.strings : c.lines) << c.name;
    }
  }
}

}  // namespace
