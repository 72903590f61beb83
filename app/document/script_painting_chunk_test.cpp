// The recording a painting file keeps while it records: chunk 0xFF004280
// read from bytes laid down by hand and written back byte for byte, and
// the damaged forms a stranger's painting file may hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/script_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low bytes of the value, least significant first: Le(out, 0x1034, 4) adds 34 10 00
// 00. A width smaller than the value needs cuts off the high bytes without complaint.
void Le(Bytes& out, uint64_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 12-byte header is a 4-byte tag and an 8-byte size that counts the payload alone. The fixed
// offsets 4 and 12 used further down rest on this layout.
Bytes Chunk(uint32_t tag, const Bytes& payload) {
  Bytes out;
  Le(out, tag, 4);
  Le(out, payload.size(), 8);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Word(uint64_t value, int32_t bytes) {
  Bytes out;
  Le(out, value, bytes);
  return out;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A recording so far: the byte-order mark and three lines in UTF-16LE.
Bytes RecordingText() {
  Bytes out{0xFF, 0xFE};
  // Each ASCII character becomes its own code and a zero high byte, so the 31 characters and the
  // mark make 64 bytes.
  for (const char c : std::string("<Header>\r\n</Header>\r\n<Events>\r\n")) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}
// Counted in bytes, not characters: the mark takes 2 and the ten characters of "<Header>\r\n" take
// 20, which gives 22.
constexpr uint64_t kHeaderEnd = 2 + 10 * 2;  // where "</Header>" begins

// The chunk as a recording writes it, in its order.
Bytes Golden(int32_t paused) {
  // The order of the inner chunks is part of the expectation, since the written stream is compared
  // with these bytes as a whole. The presets chunk holds its count, 2, and then that many 4-byte
  // words.
  return Chunk(kTagRecordingChunk,
               Join({Chunk(kTagRecordingFile, RecordingText()), Chunk(kTagRecordingPaused, Word(paused, 4)),
                     Chunk(kTagRecordingHeaderEnd, Word(kHeaderEnd, 8)), Chunk(kTagRecordingFeatures, Word(0x1034, 4)),
                     Chunk(kTagRecordingPresets, Join({Word(2, 4), Word(0x51, 4), Word(0xB2DFA001u, 4)})),
                     Chunk(kTagRecordingFillTexture, Word(1, 4))}));
}

// Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
// calling test runs on. The rewind matters because writing leaves the stream at its end.
void Load(vCMemFile& stream, const Bytes& bytes) {
  if (!bytes.empty()) {
    ASSERT_EQ(stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
  }
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
}

// Rewinds first, so the result is the whole stream wherever its position stood before the call.
Bytes Contents(vCStream& stream) {
  Bytes out(static_cast<size_t>(stream.GetLength()));
  EXPECT_EQ(stream.Rewind(), kResultSuccess);
  if (!out.empty()) {
    EXPECT_EQ(stream.ReadRaw(out.data(), static_cast<int32_t>(out.size())), kResultSuccess);
  }
  return out;
}

// Reads the chunk of the bytes as the painting reader does: the stream at
// the payload, the payload size of the header.
ResultCode ReadChunk(CScriptManager& script, const Bytes& bytes, int64_t* left_at = nullptr) {
  vCMemFile stream;
  Load(stream, bytes);
  (void)stream.Seek(12);
  int64_t size = 0;
  // Builds the size from header bytes 11 down to 4, the highest first, so the bytes must hold at
  // least a full header. Taking the size from the header rather than from the vector lets a
  // damaged outer size reach the reader.
  for (int32_t i = 7; i >= 0; --i) size = (size << 8) | bytes[4 + i];
  const ResultCode code = script.ReadFromPainting(&stream, size);
  // Taken after a failed read as well; the stream is local, so this is the last chance to learn
  // where the reader stopped.
  if (left_at != nullptr) *left_at = stream.GetPosition();
  return code;
}

TEST(RecordingInPaintingTest, TheChunkReadGoesOnRecordingAndIsWrittenBackByteForByte) {
  // Both pause words go through the same round trip, as the word decides which state the manager
  // resumes in.
  for (const int32_t paused : {0, 1}) {
    CScriptManager script;
    int64_t left_at = 0;
    ASSERT_EQ(ReadChunk(script, Golden(paused), &left_at), kResultSuccess) << paused;
    // The reader must stop exactly behind the chunk, or whatever follows it in a painting would be
    // read from the wrong place.
    EXPECT_EQ(left_at, static_cast<int64_t>(Golden(paused).size()));
    EXPECT_EQ(script.GetState(), kScriptIdle) << "until the painting is loaded";
    // Reading only stores the recording; this second step puts it in force, so the state is
    // checked before and after it.
    ASSERT_EQ(script.ResumeFromPainting(), kResultSuccess);
    EXPECT_EQ(script.GetState(), paused != 0 ? kScriptRecordingPaused : kScriptRecording);
    EXPECT_EQ(script.GetHeaderEnd(), static_cast<int64_t>(kHeaderEnd));
    EXPECT_EQ(script.header.featureFlags, 0x1034u);
    ASSERT_EQ(script.presetList.count, 2);
    EXPECT_EQ(script.presetList.data[1], 0xB2DFA001u);
    EXPECT_EQ(script.fillTextureMark, 1);
    ASSERT_NE(script.GetRecordingPath(), nullptr);

    vCMemFile written;
    ASSERT_EQ(script.WriteToPainting(&written), kResultSuccess);
    // Compared while the manager is still recording, so resuming must not have added anything to
    // the recorded text.
    EXPECT_EQ(Contents(written), Golden(paused)) << paused;
    // The recording file is open at its end again: what comes next joins it.
    vCFile file;
    ASSERT_EQ(file.Open(script.GetRecordingPath(), kFileAccessRead), kResultSuccess);
    EXPECT_EQ(Contents(file), RecordingText());
    (void)file.Close();
    (void)script.EndRecording(0);
  }
}

TEST(RecordingInPaintingTest, ANotRecordingManagerWritesNothingAndAnEmptyListNoPresets) {
  CScriptManager idle;
  vCMemFile none;
  EXPECT_EQ(idle.WriteToPainting(&none), kResultSuccess);
  EXPECT_EQ(none.GetLength(), 0);

  // Without presets the count chunk is left out.
  CScriptManager script;
  // The same order as in Golden with the presets chunk missing, so an empty list written as a
  // chunk with count 0 would fail the comparison below.
  const Bytes bare = Chunk(kTagRecordingChunk, Join({Chunk(kTagRecordingFile, RecordingText()),
                                                     Chunk(kTagRecordingPaused, Word(0, 4)),
                                                     Chunk(kTagRecordingHeaderEnd, Word(kHeaderEnd, 8)),
                                                     Chunk(kTagRecordingFeatures, Word(0xFFFF, 4)),
                                                     Chunk(kTagRecordingFillTexture, Word(0, 4))}));
  ASSERT_EQ(ReadChunk(script, bare), kResultSuccess);
  ASSERT_EQ(script.ResumeFromPainting(), kResultSuccess);
  vCMemFile written;
  ASSERT_EQ(script.WriteToPainting(&written), kResultSuccess);
  EXPECT_EQ(Contents(written), bare);
  (void)script.EndRecording(0);
}

// Each case gives the expected result of the read and, for a successful one, the number of presets
// kept. The resume afterwards shows that a refused chunk leaves nothing to go on with.
TEST(RecordingInPaintingTest, DamagedChunksKeepNoRecording) {
  const Bytes file = Chunk(kTagRecordingFile, RecordingText());
  const Bytes pause = Chunk(kTagRecordingPaused, Word(0, 4));
  const Bytes end = Chunk(kTagRecordingHeaderEnd, Word(kHeaderEnd, 8));
  struct Case {
    const char* what;
    Bytes bytes;
    ResultCode expected;
    int32_t presets;
  };
  Bytes overlong = Chunk(kTagRecordingChunk, Join({file, pause, end}));
  // The payload is 76 + 16 + 20 = 112 bytes, so the low size byte becomes 152 and does not wrap.
  overlong[4] = static_cast<uint8_t>(overlong[4] + 40);  // the outer size past the stream
  // The recording stands last here, so its enlarged size runs past the end of the outer payload
  // and not into a neighbour.
  Bytes innerPast = Chunk(kTagRecordingChunk, Join({pause, end, file}));
  // Skips the outer header and the two chunks before the recording, then its tag: 12 + 16 + 20 + 4
  // = 52. The size there goes from 64 to 94.
  innerPast[12 + pause.size() + end.size() + 4] = static_cast<uint8_t>(RecordingText().size() + 30);
  // A recording and a header end within it are required: 0 and 65 for 64 bytes are both refused. A
  // missing pause word is accepted, but one cut to 2 bytes is not. A preset count larger than its
  // chunk can hold loses only the presets, and an unknown tag is passed over.
  const Case cases[] = {
      {"whole", Chunk(kTagRecordingChunk, Join({file, pause, end})), kResultSuccess, 0},
      {"outer past the stream", overlong, kResultFileReadWriteError, 0},
      {"inner past the outer", innerPast, kResultFileReadWriteError, 0},
      {"short", Chunk(kTagRecordingChunk, Bytes{1, 2, 3}), kResultFileReadWriteError, 0},
      {"empty", Chunk(kTagRecordingChunk, Bytes{}), kResultFileReadWriteError, 0},
      {"no recording", Chunk(kTagRecordingChunk, Join({pause, end})), kResultFileReadWriteError, 0},
      {"an empty recording", Chunk(kTagRecordingChunk, Join({Chunk(kTagRecordingFile, Bytes{}), pause, end})),
       kResultFileReadWriteError, 0},
      {"no header end", Chunk(kTagRecordingChunk, Join({file, pause})), kResultFileReadWriteError, 0},
      {"a header end of 0", Chunk(kTagRecordingChunk, Join({file, Chunk(kTagRecordingHeaderEnd, Word(0, 8))})),
       kResultFileReadWriteError, 0},
      {"a header end past the recording",
       Chunk(kTagRecordingChunk, Join({file, Chunk(kTagRecordingHeaderEnd, Word(RecordingText().size() + 1, 8))})),
       kResultFileReadWriteError, 0},
      {"a cut pause word", Chunk(kTagRecordingChunk, Join({file, end, Chunk(kTagRecordingPaused, Word(1, 2))})),
       kResultFileReadWriteError, 0},
      {"more presets than the chunk holds",
       Chunk(kTagRecordingChunk, Join({file, end, Chunk(kTagRecordingPresets, Join({Word(1000000, 4), Word(7, 4)}))})),
       kResultSuccess, 0},
      {"a count of 2 with 4 + 8 bytes",
       Chunk(kTagRecordingChunk,
             Join({file, end, Chunk(kTagRecordingPresets, Join({Word(2, 4), Word(7, 4), Word(8, 4)}))})),
       kResultSuccess, 2},
      {"a tag it does not know", Chunk(kTagRecordingChunk, Join({Chunk(0xFF004285u, Word(9, 4)), file, end})),
       kResultSuccess, 0},
  };
  for (const Case& c : cases) {
    // A new manager for each case, so that nothing kept from a good chunk can hide a bad one.
    CScriptManager script;
    int64_t left_at = 0;
    EXPECT_EQ(ReadChunk(script, c.bytes, &left_at), c.expected) << c.what;
    if (c.expected == kResultSuccess) {
      EXPECT_NE(script.GetRecordingPath(), nullptr) << c.what;
      EXPECT_EQ(script.presetList.count, c.presets) << c.what;
      EXPECT_EQ(left_at, static_cast<int64_t>(c.bytes.size())) << c.what;
    } else {
      EXPECT_EQ(script.GetRecordingPath(), nullptr) << c.what << ": nothing kept";
      EXPECT_EQ(script.presetList.count, 0) << c.what;
    }
    (void)script.ResumeFromPainting();
    // No successful case carries a pause word of 1, so each of them resumes as running, including
    // those without the word.
    EXPECT_EQ(script.GetState(), c.expected == kResultSuccess ? kScriptRecording : kScriptIdle) << c.what;
    (void)script.EndRecording(0);
  }
}

}  // namespace
