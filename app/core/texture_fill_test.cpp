/*
 * Checks the fill texture record and its manager against files held in memory. A small JPEG
 * encoded in SetUp is loaded, written out as chunks, read back and passed through the manager's
 * messages. The fixture points TMPDIR at a folder of its own, so counting the files there shows
 * when a temporary copy appears and when it goes. Helpers cut written bytes back into tag, size
 * and payload, so a test can check the stored form itself and not just that reading undoes
 * writing.
 */
#include "app/core/texture_fill.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Copies the block from its start whatever the file's position is, so it works right after
// writing, when the position stands at the end.
std::vector<uint8_t> BytesOf(vCMemFile& file) {
  return std::vector<uint8_t>(file.OwnedBlockData(), file.OwnedBlockData() + file.GetLength());
}

// The inner chunks of a texture payload: tag, size and bytes.
struct Chunk {
  uint32_t tag;
  // The payload without its header; its length is the size field that was read.
  std::vector<uint8_t> bytes;
};

// Walks the list from offset at: a header is 4 bytes of tag and 8 bytes of size, then the payload.
// A name payload of 30 bytes thus moves the walk on by 42. A rest shorter than a header ends it.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& data, size_t at = 0) {
  std::vector<Chunk> chunks;
  while (at + 12 <= data.size()) {
    uint32_t tag;
    uint64_t size;
    // Copied out instead of read through a cast pointer: after a payload of odd length the next
    // header is not aligned.
    std::memcpy(&tag, data.data() + at, 4);
    std::memcpy(&size, data.data() + at + 4, 8);
    chunks.push_back({tag, std::vector<uint8_t>(data.begin() + static_cast<long>(at + 12),
                                                data.begin() + static_cast<long>(at + 12 + size))});
    at += 12 + size;
  }
  return chunks;
}

class TextureFillTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    // Built before the picture below is encoded, since saving and loading go through the codecs;
    // TearDown clears the lists again.
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    std::filesystem::create_directories(root_ / "tmp");
    const char* old = getenv("TMPDIR");
    had_tmp_ = old != nullptr;
    // Copied now, because the pointer from getenv may no longer hold the old value after setenv.
    if (old != nullptr) old_tmp_ = old;
    setenv("TMPDIR", (root_ / "tmp").string().c_str(), 1);
    // A small picture as JPEG bytes.
    CImage picture(16, 8);
    CImNav nav(&picture);
    // Green grows with x and blue with y, and neither leaves its byte: the last pixel, x 15 and y
    // 7, has green 240 and blue 210, which gives 0xFF00F0D2.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 16; ++x) nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 16 << 8 | y * 30);
    vCMemFile encoded;
    ASSERT_EQ(kResultSuccess, SaveImageToStream(&encoded, &picture, vCString(u"JPEG"), nullptr));
    jpeg_ = BytesOf(encoded);
  }
  void TearDown() override {
    // A variable that was not set is removed again rather than set to empty, so later tests find
    // the environment as it was.
    if (had_tmp_) {
      setenv("TMPDIR", old_tmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    ClearCodecTypeLists();
    CoreFolderTest::TearDown();
  }
  ResultCode LoadJpeg(TextureFillTexture& texture) {
    vCMemFile file;
    file.WriteRaw(jpeg_.data(), static_cast<int32_t>(jpeg_.size()));
    // Load reads from the position to the end; without the rewind it would start behind the bytes
    // just written.
    file.Seek(0);
    return texture.Load(&file);
  }
  // Counts whatever lies in the folder, with no look at names, so a leftover under another name
  // would show too.
  size_t TempFiles() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "tmp")) {
      (void)entry;
      ++n;
    }
    return n;
  }

  core_test::TestApp app;
  std::vector<uint8_t> jpeg_;
  bool had_tmp_ = false;
  std::string old_tmp_;
};

TEST_F(TextureFillTest, AJpegTextureIsWrittenBackAsTheSameBytes) {
  TextureFillTexture texture;
  ASSERT_EQ(kResultSuccess, LoadJpeg(texture));
  ASSERT_NE(nullptr, texture.image);
  EXPECT_EQ(16, texture.image->GetWidth());
  ASSERT_NE(nullptr, texture.tempCopy);
  EXPECT_EQ(1u, TempFiles());
  texture.name = u"Canvas weave";
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, texture.Write(out));
  const std::vector<Chunk> chunks = Chunks(BytesOf(out));
  ASSERT_EQ(2u, chunks.size());
  EXPECT_EQ(kTagTextureName, chunks[0].tag);
  // "Canvas weave" has 12 characters: 24 bytes of text, 4 for CR LF and 2 for the NUL make 30.
  EXPECT_EQ(2u * 12 + 6, chunks[0].bytes.size());
  EXPECT_EQ(kTagTexturePicture, chunks[1].tag);
  // JPEG loses detail, so encoding the image afresh would not be expected to give these bytes;
  // equality shows that the copy was passed through.
  EXPECT_EQ(jpeg_, chunks[1].bytes);
  // The record's end takes its temporary copy with it.
  texture.Destroy();
  EXPECT_EQ(0u, TempFiles());
}

TEST_F(TextureFillTest, WithoutItsTemporaryCopyTheImageIsWrittenAsPng) {
  TextureFillTexture texture;
  ASSERT_EQ(kResultSuccess, LoadJpeg(texture));
  // Deletes the file but leaves the reference in the record, so Write meets a copy it can't read
  // and has to fall back on the image.
  ASSERT_EQ(kResultSuccess, DeleteFileRef(*texture.tempCopy));
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, texture.Write(out));
  const std::vector<Chunk> chunks = Chunks(BytesOf(out));
  ASSERT_EQ(2u, chunks.size());
  EXPECT_EQ(0u, chunks[0].bytes.size());  // no name
  ASSERT_GE(chunks[1].bytes.size(), 8u);
  // 0x89 and 'P' are the first two bytes of the PNG signature.
  EXPECT_EQ(0x89, chunks[1].bytes[0]);
  EXPECT_EQ('P', chunks[1].bytes[1]);
  // Two headers of 12 bytes and the picture account for the whole output, as the empty name adds
  // no payload.
  EXPECT_EQ(out.GetLength(), static_cast<int64_t>(12 + 12 + chunks[1].bytes.size()));
}

TEST_F(TextureFillTest, TheChoiceChunkReadsBackWithItsNameTrimmed) {
  CTextureFillManager manager;
  ASSERT_EQ(kResultSuccess, LoadJpeg(manager.GetTexture()));
  manager.GetTexture().name = u"  Linen \t";
  vCMemFile out;
  ASSERT_EQ(kResultSuccess, manager.WriteTexture(out));
  const std::vector<Chunk> outer = Chunks(BytesOf(out));
  ASSERT_EQ(1u, outer.size());
  EXPECT_EQ(kTagTextureChoice, outer[0].tag);

  CTextureFillManager other;
  // Steps over the outer header: ReadTexture takes the payload alone, so the size passed is 12
  // less than the file too.
  ASSERT_EQ(kResultSuccess, out.Seek(12));
  ASSERT_EQ(kResultSuccess, other.ReadTexture(out, out.GetLength() - 12));
  EXPECT_TRUE(other.GetTexture().name == u"Linen");
  ASSERT_NE(nullptr, other.GetTexture().image);
  EXPECT_EQ(8, other.GetTexture().image->GetHeight());
  EXPECT_GT(other.GetPyramid().GetLevelCount(), 0);
  EXPECT_EQ(out.GetLength(), out.GetPosition());
}

TEST_F(TextureFillTest, ARegionShorterThanItsChunksStopsAtTheFirstThatOverruns) {
  // A name chunk, then a picture chunk that claims more than the region holds.
  vCMemFile region;
  region.WriteUInt32(kTagTextureName);
  region.WriteUInt64(0);
  region.WriteUInt32(kTagTexturePicture);
  region.WriteUInt64(1000);
  region.WriteRaw("junk", 4);
  region.WriteRaw("after", 5);
  TextureFillTexture texture;
  // A name from before, to show that a name chunk of size 0 empties it.
  texture.name = u"Old";
  ASSERT_EQ(kResultSuccess, region.Seek(0));
  // 28 is 12 for the empty name chunk, 12 for the picture's header and 4 for "junk". The picture
  // claims 1000 bytes with 4 left, so it is not loaded, and the position ends at 28, before
  // "after".
  ASSERT_EQ(kResultSuccess, texture.ReadChunks(region, 28));
  EXPECT_TRUE(texture.name.IsEmpty());
  EXPECT_EQ(nullptr, texture.image);
  EXPECT_EQ(28, region.GetPosition());
  // A region longer than the stream is refused.
  ASSERT_EQ(kResultSuccess, region.Seek(0));
  // The file holds 33 bytes, fewer than the 100 asked for.
  EXPECT_EQ(kResultFileReadWriteError, texture.ReadChunks(region, 100));
}

TEST_F(TextureFillTest, ANameWithoutItsEndStaysInsideItsChunk) {
  vCMemFile region;
  region.WriteUInt32(kTagTextureName);
  region.WriteUInt64(4);
  region.WriteRaw(u"Ab", 4);
  region.WriteRaw(u"cdef", 8);  // past the chunk, no NUL anywhere
  TextureFillTexture texture;
  ASSERT_EQ(kResultSuccess, region.Seek(0));
  // The region is the header of 12 and 4 bytes of text. A reader that looked for the NUL would run
  // on into "cdef".
  ASSERT_EQ(kResultSuccess, texture.ReadChunks(region, 16));
  EXPECT_TRUE(texture.name == u"Ab");
}

TEST_F(TextureFillTest, TheChoiceMessageAnswersTakesAndTellsTheBackbone) {
  core_test::RecordingBackbone backbone;
  CTextureFillManager manager;
  TextureFillTexture* held = nullptr;
  EXPECT_EQ(kResultBadParameter, manager.HandleMessage(kMessageTextureChoice, nullptr, 0, 0, 0));
  ASSERT_EQ(kResultSuccess, manager.HandleMessage(kMessageTextureChoice, nullptr, ParamLow(ParamFromPointer(&held)),
                                                  ParamHigh(ParamFromPointer(&held)), 0));
  EXPECT_EQ(&manager.GetTexture(), held);

  TextureFillTexture chosen;
  ASSERT_EQ(kResultSuccess, LoadJpeg(chosen));
  chosen.name = u"Burlap";
  CImage* image = chosen.image;
  TextureFillTexture* pointer = &chosen;
  // The parameter is the address of a pointer to the texture, not of the texture, and travels as
  // two 32-bit halves.
  const int64_t param = ParamFromPointer(&pointer);
  ASSERT_EQ(kResultSuccess, manager.HandleMessage(kMessageTextureChoice, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(image, manager.GetTexture().image);
  EXPECT_EQ(nullptr, chosen.image);
  EXPECT_EQ(nullptr, chosen.tempCopy);
  EXPECT_TRUE(manager.GetTexture().name == u"Burlap");
  ASSERT_EQ(1, backbone.Count(kMessageTextureChanged));
  CImageBase* level = manager.GetPyramid().GetLevel(0);
  ASSERT_NE(nullptr, level);

  // The same image again: the pyramid stays as it was built.
  TextureFillTexture same;
  // Both records now name one image; the message has to leave the manager as its one holder,
  // without deleting it on the way.
  same.image = image;
  TextureFillTexture* again = &same;
  const int64_t param2 = ParamFromPointer(&again);
  ASSERT_EQ(kResultSuccess, manager.HandleMessage(kMessageTextureChoice, nullptr, ParamLow(param2), ParamHigh(param2), 1));
  EXPECT_EQ(image, manager.GetTexture().image);
  // An unchanged level address shows that the pyramid was not built again, while the backbone is
  // still told a second time.
  EXPECT_EQ(level, manager.GetPyramid().GetLevel(0));
  EXPECT_EQ(2, backbone.Count(kMessageTextureChanged));

  // The settings writer's request.
  vCMemFile settings;
  ASSERT_EQ(kResultSuccess, manager.HandleMessage(kMessageWriteSettings, nullptr, ParamLow(ParamFromPointer(&settings)),
                                                  ParamHigh(ParamFromPointer(&settings)), 1));
  EXPECT_EQ(kTagTextureChoice, Chunks(BytesOf(settings))[0].tag);
}

TEST_F(TextureFillTest, WhileRecordingTheChoiceIsRecorded) {
  class Recorder : public CFillTextureRecorder {
   public:
    int32_t IsRecording() override { return recording; }
    ResultCode RecordCurrentFillTexture(const vCString& name, CImage* image) override {
      names.push_back(name);
      images.push_back(image);
      return answer;
    }
    int32_t recording = 1;
    ResultCode answer = kResultSuccess;
    std::vector<vCString> names;
    std::vector<CImage*> images;
  } recorder;
  CTextureFillManager manager;
  manager.SetRecorder(&recorder);
  TextureFillTexture chosen;
  ASSERT_EQ(kResultSuccess, LoadJpeg(chosen));
  chosen.name = u"Silk";
  TextureFillTexture* pointer = &chosen;
  const int64_t param = ParamFromPointer(&pointer);
  ASSERT_EQ(kResultSuccess, manager.HandleMessage(kMessageTextureChoice, nullptr, ParamLow(param), ParamHigh(param), 1));
  ASSERT_EQ(1u, recorder.names.size());
  EXPECT_TRUE(recorder.names[0] == u"Silk");
  // The recorder is given the very image that the manager holds after the move.
  EXPECT_EQ(manager.GetTexture().image, recorder.images[0]);
  // With recording off, an empty choice still goes through, and the count of recorded names stays
  // at 1.
  recorder.recording = 0;
  TextureFillTexture none;
  pointer = &none;
  ASSERT_EQ(kResultSuccess, manager.HandleMessage(kMessageTextureChoice, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(1u, recorder.names.size());
}

TEST_F(TextureFillTest, APictureThatDoesNotDecodeKeepsItsCopyAndAnEmptyImage) {
  TextureFillTexture texture;
  vCMemFile file;
  file.WriteRaw("not a picture", 13);
  file.Seek(0);
  EXPECT_NE(kResultSuccess, texture.Load(&file));
  ASSERT_NE(nullptr, texture.tempCopy);
  ASSERT_NE(nullptr, texture.image);
  EXPECT_FALSE(texture.image->HasPixels());
  // A null stream clears the picture, and the temporary file of the failed load goes with it.
  EXPECT_EQ(kResultSuccess, texture.Load(nullptr));
  EXPECT_EQ(nullptr, texture.image);
  EXPECT_EQ(0u, TempFiles());
}

}  // namespace
