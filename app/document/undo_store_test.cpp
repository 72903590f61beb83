#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/cells/scratch_folder_test_support.h"
#include "app/document/undo_test_support.h"
#include "platform/native_path.h"

namespace {

namespace fs = std::filesystem;

std::string Native(const vCString& text) {
  char out[4096];
  if (text.IsEmpty() || plat::ToNativePath(text.c_str(), -1, out, sizeof(out)) == 0) return std::string();
  return out;
}

std::vector<uint8_t> Bytes(const vCString& name) {
  std::ifstream in(Native(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Put32(std::vector<uint8_t>& out, int32_t value) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k)));
}

void Patch32(const vCString& name, int64_t offset, int32_t value) {
  std::fstream file(Native(name), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  for (int k = 0; k < 4; ++k) file.put(static_cast<char>(static_cast<uint32_t>(value) >> (8 * k)));
}

class UndoStoreTest : public undo_test::UndoFixture {
 protected:
  // A record of the type whose payload is its number and filler bytes.
  void Write(int32_t number, int32_t filler, int32_t type = kUndoLayerMoved) {
    vCStream* stream = undo().BeginRecord(type, number, -number);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(kResultSuccess, stream->WriteInt32(number));
    for (int32_t i = 0; i < filler; ++i) ASSERT_EQ(kResultSuccess, stream->WriteUInt8(static_cast<uint8_t>(i)));
    ASSERT_EQ(kResultSuccess, undo().CommitRecord());
  }
  // The number of the record the step reaches, or -1 when it reaches none.
  int32_t Step(int32_t undoing) {
    vCStream* stream = nullptr;
    if (undo().SeekRecord(&stream, undoing) != kResultSuccess) return -1;
    int32_t number = -1;
    EXPECT_EQ(kResultSuccess, stream->ReadInt32(number));
    return number;
  }
};

TEST_F(UndoStoreTest, ARecordIsItsHeaderItsPayloadAndTheHeaderAgain) {
  EXPECT_EQ(undo().CanUndo(), 0);
  EXPECT_EQ(undo().GetChainFileCount(), 0);
  vCStream* stream = undo().BeginRecord(kUndoLayerMoved, 7, -3);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(kResultSuccess, stream->WriteRaw("abc", 3));
  ASSERT_EQ(kResultSuccess, undo().CommitRecord());

  std::vector<uint8_t> expected;
  for (int copy = 0; copy < 2; ++copy) {
    Put32(expected, 5);
    Put32(expected, 7);
    Put32(expected, -3);
    Put32(expected, 3);
    if (copy == 0) expected.insert(expected.end(), {'a', 'b', 'c'});
  }
  ASSERT_EQ(undo().GetChainFileCount(), 1);
  EXPECT_EQ(Bytes(undo().GetChainFileName(0)), expected);
  EXPECT_EQ(undo().GetRecordPosition(), 35);
  EXPECT_EQ(undo().GetSegmentEnd(0), 35);
  EXPECT_EQ(undo().CanUndo(), 1);
  EXPECT_EQ(undo().CanRedo(), 0);
  EXPECT_EQ(undo().GetLastRecordType(), kUndoLayerMoved);
  // Every commit tells the UI.
  EXPECT_EQ(ui.Of(kMessageUndoStateChanged).size(), 1u);

  // Element records count elements: a paint record of two blocks.
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
  canvas->SnapshotRegion(Rect{0, 0, 32, 16});
  canvas->CommitLayerSnapshot();
  const std::vector<uint8_t> bytes = Bytes(undo().GetChainFileName(0));
  ASSERT_EQ(bytes.size(), 35u + 32 + 2 * 2056);
  EXPECT_EQ(bytes[35 + 12], 2);
  EXPECT_EQ(bytes[bytes.size() - 4], 2);
}

TEST_F(UndoStoreTest, ChainFilesRollOverPastTheThresholdAndStepsCrossThem) {
  undo().SetRollOverBytesForTesting(100);
  // 92 bytes a record: the second still starts inside 100, the third not.
  for (int32_t n = 1; n <= 5; ++n) Write(n, 56);
  ASSERT_EQ(undo().GetChainFileCount(), 3);
  EXPECT_EQ(undo().GetSegmentEnd(0), 184);
  EXPECT_EQ(undo().GetSegmentEnd(1), 184);
  EXPECT_EQ(undo().GetSegmentEnd(2), 92);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(fs::file_size(Native(undo().GetChainFileName(i))), 184u - (i == 2 ? 92 : 0));

  for (int32_t n = 5; n >= 1; --n) EXPECT_EQ(Step(1), n);
  EXPECT_EQ(Step(1), -1);
  EXPECT_EQ(undo().GetFileIndex(), 0);
  for (int32_t n = 1; n <= 5; ++n) EXPECT_EQ(Step(0), n);
  EXPECT_EQ(Step(0), -1);

  // Back into the first file, then a new record: later files go, and the
  // first file goes on where the undo left it.
  for (int32_t n = 5; n >= 2; --n) EXPECT_EQ(Step(1), n);
  EXPECT_EQ(undo().GetFileIndex(), 0);
  const vCString later = undo().GetChainFileName(1);
  Write(9, 0);
  EXPECT_EQ(undo().GetChainFileCount(), 1);
  EXPECT_FALSE(fs::exists(Native(later)));
  EXPECT_EQ(HeldTempFileCountForTesting(), 2);  // the scratch file and the first
  EXPECT_EQ(undo().GetSegmentEnd(0), 92 + 36);
  EXPECT_EQ(undo().CanRedo(), 0);
  EXPECT_EQ(Step(1), 9);
  EXPECT_EQ(Step(1), 1);
  EXPECT_EQ(Step(1), -1);
}

TEST_F(UndoStoreTest, ADamagedTrailerGivesUpTheFilesHistory) {
  const struct {
    const char* label;
    int32_t size;
  } cases[] = {{"size past the file's start", 1000}, {"negative size", -5}};
  for (const auto& c : cases) {
    undo().Reset(width_, height_, canvas);
    Write(1, 4);
    Write(2, 4);
    // The second record's trailer size.
    Patch32(undo().GetChainFileName(0), 2 * 40 - 4, c.size);
    EXPECT_EQ(Step(1), -1) << c.label;
    EXPECT_EQ(undo().CanUndo(), 0) << c.label;
    EXPECT_EQ(undo().CanRedo(), 0) << c.label;
    EXPECT_EQ(undo().GetSegmentEnd(0), 0) << c.label;
  }
}

TEST_F(UndoStoreTest, PopRecordDropsTheLastRecordFromUndoAndRedo) {
  Write(1, 4);
  Write(2, 4);
  undo().PopRecord();
  EXPECT_EQ(undo().GetLastRecordType(), -1);
  EXPECT_EQ(undo().GetRecordPosition(), 40);
  EXPECT_EQ(undo().CanRedo(), 0);
  EXPECT_EQ(Step(1), 1);
  EXPECT_EQ(Step(0), 1);
  EXPECT_EQ(Step(0), -1);
  undo().PopRecord();
  EXPECT_EQ(undo().CanUndo(), 0);
  undo().PopRecord();  // nothing left: nothing happens
  EXPECT_EQ(undo().CanUndo(), 0);
  Write(3, 0);
  EXPECT_EQ(Step(1), 3);
}

TEST_F(UndoStoreTest, ARecordWhosePayloadFailedIsDroppedAndTheNextTakesItsPlace) {
  Write(1, 4);
  vCStream* stream = undo().BeginRecord(kUndoLayerMoved, 2, 0);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(kResultSuccess, stream->WriteInt32(2));
  EXPECT_NE(kResultSuccess, stream->Seek(-4));  // a write step that fails
  EXPECT_NE(kResultSuccess, undo().CommitRecord());
  EXPECT_EQ(undo().GetLastRecordType(), -1) << "no record of that type is there";
  EXPECT_EQ(undo().GetRecordPosition(), 40);
  EXPECT_EQ(undo().CanRedo(), 0);
  Write(3, 4);
  EXPECT_EQ(undo().GetRecordPosition(), 80);
  EXPECT_EQ(Step(1), 3);
  EXPECT_EQ(Step(1), 1);
}

TEST_F(UndoStoreTest, CloseDeletesEveryFileTheManagerMade) {
  EXPECT_EQ(FileCount(), 1);  // the scratch file
  undo().SetRollOverBytesForTesting(10);
  Write(1, 20);
  Write(2, 20);
  SurfaceSettings surface;
  ASSERT_EQ(kResultSuccess, undo().RecordBackgroundImage(surface, 0));
  EXPECT_EQ(FileCount(), 5);  // scratch, three chain files, one side file
  EXPECT_EQ(HeldTempFileCountForTesting(), 5);
  undo().Close();
  EXPECT_EQ(FileCount(), 0);
  EXPECT_EQ(HeldTempFileCountForTesting(), 0);
  EXPECT_EQ(undo().CanUndo(), 0);
  EXPECT_EQ(undo().IsScratchOpen(), 0);
  // Opened again it works as before.
  ASSERT_EQ(kResultSuccess, undo().Open(width_, height_));
  Write(4, 0);
  EXPECT_EQ(Step(1), 4);
}

// Killed runs that began where this one begins left a thousand names taken:
// the history still gets its scratch file and its chain files.
TEST_F(UndoStoreTest, TheHistorysFilesAreMadePastAThousandLeftovers) {
  undo().Close();
  cell_test::TakeFirstTempNames(Scratch(), 1000);
  ASSERT_EQ(kResultSuccess, undo().Open(width_, height_));
  EXPECT_EQ(undo().IsScratchOpen(), 1);
  undo().SetRollOverBytesForTesting(10);
  Write(1, 20);
  Write(2, 20);
  EXPECT_EQ(undo().GetChainFileCount(), 2);
  EXPECT_EQ(FileCount(), 1003);
  EXPECT_EQ(Step(1), 2);
  EXPECT_EQ(Step(1), 1);
  undo().Close();
  EXPECT_EQ(FileCount(), 1000);
}

TEST_F(UndoStoreTest, AScratchFolderThatCannotTakeFilesIsGivenUpForTheSystemsFolder) {
  undo().Close();
  // The backbone names a folder below a file: nothing can be made there.
  std::ofstream(Scratch() / "plain") << "x";
  backbone.folder = tintora_test::ProgramPath((Scratch() / "plain" / "below").string());
  ResetUndoTempNamingForTesting();
  const char* tmpdir = getenv("TMPDIR");
  const std::string saved = tmpdir != nullptr ? tmpdir : "";
  fs::create_directory(folder_.root() / "system");
  setenv("TMPDIR", (folder_.root() / "system").c_str(), 1);
  EXPECT_EQ(kResultSuccess, undo().Open(width_, height_));
  EXPECT_EQ(undo().IsScratchOpen(), 1);
  EXPECT_EQ(fs::path(Native(undo().GetScratchFileName())).parent_path(), folder_.root() / "system");
  undo().Close();
  if (tmpdir != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

class LargeCanvasUndoTest : public undo_test::UndoFixture {
 protected:
  LargeCanvasUndoTest() : UndoFixture(64, 64) {}
};

TEST_F(LargeCanvasUndoTest, TheScratchFileOfAHugeCanvasIsSparse) {
  // 32000 x 32000 cells: 2,000 x 2,000 blocks of 2,056 bytes, about 8 GB.
  ASSERT_EQ(kResultSuccess, undo().Open(32000, 32000));
  const std::string name = Native(undo().GetScratchFileName());
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(static_cast<int64_t>(info.st_size), 2000LL * 2000 * 2056);
  // What the file really takes on disk: nothing is written yet.
  const int64_t used = static_cast<int64_t>(info.st_blocks) * 512;
  EXPECT_LT(used, 1 << 20) << "bytes on disk: " << used;
  RecordProperty("scratch_bytes_on_disk", std::to_string(used));
}

}  // namespace
