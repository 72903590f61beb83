#include "framework/core/tagged_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/text_lines.h"
#include "framework/core/mem_file_test_support.h"

namespace {

using stream_test::Bytes;

void PutHeader(vCMemFile& s, uint32_t tag, uint64_t size) {
  ASSERT_EQ(s.WriteUInt32(tag), kResultSuccess);
  ASSERT_EQ(s.WriteUInt64(size), kResultSuccess);
}

// A chunk whose payload bytes count up from a seed, so that a handler reading
// the wrong place is seen.
void PutChunk(vCMemFile& s, uint32_t tag, int32_t payload_size, uint8_t seed = 0) {
  PutHeader(s, tag, static_cast<uint64_t>(payload_size));
  for (int32_t i = 0; i < payload_size; ++i) ASSERT_EQ(s.WriteUInt8(static_cast<uint8_t>(seed + i)), kResultSuccess);
}

struct Call {
  int32_t tag;
  int64_t size;
  int64_t position;
};

// Records every chunk it is handed; reads `read_bytes` of each payload and
// answers `answer`.
class Recorder : public vCPersistencyUtils {
 public:
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override {
    calls.push_back({tag, payload_size, stream->GetPosition()});
    if (read_bytes > 0) {
      std::vector<uint8_t> sink(static_cast<size_t>(read_bytes));
      stream->ReadRaw(sink.data(), read_bytes);
    }
    return answer;
  }
  std::vector<Call> calls;
  int32_t read_bytes = 0;
  ResultCode answer = kResultSuccess;
};

// Stands in for a disk file where the writers differ: kind 1, and text lines
// without the NUL that memory streams add.
class DiskLikeStream : public vCMemFile {
 public:
  DiskLikeStream() { kind_ = kStreamDiskFile; }
  ResultCode WriteTextLine(const vCString& text, int32_t add_line_end) override {
    if (GetTextMode() != 0) return WriteLine8(text, add_line_end);
    return WriteTextLine16(*this, text, add_line_end, LineTail::kNone);
  }
  ResultCode WriteLine8(const vCString& text, int32_t add_line_end) override {
    return WriteTextLine8(*this, text, add_line_end, LineTail::kNone);
  }
};

// A memory stream whose writes fail with 16 once `budget` bytes have gone in.
class ShortStream : public vCMemFile {
 public:
  explicit ShortStream(int32_t budget) : budget_(budget) {}
  ResultCode WriteRaw(const void* data, int32_t count) override {
    if (count > budget_) return kResultFileReadWriteError;
    budget_ -= count;
    return vCMemFile::WriteRaw(data, count);
  }

 private:
  int32_t budget_;
};

TEST(TaggedChunksTest, ListSizeBelowTwentyOrBeyondTheStreamIsRefused) {
  struct Case {
    int32_t payload;
    int64_t list_size;
    ResultCode expected;
    size_t calls;
  };
  for (const Case& c : {Case{4, 16, kResultFileReadWriteError, 0}, Case{8, 20, kResultSuccess, 1},
                        Case{8, 21, kResultFileReadWriteError, 0}, Case{8, 19, kResultFileReadWriteError, 0}}) {
    vCMemFile s;
    PutChunk(s, 0x41424344, c.payload);
    ASSERT_EQ(s.Rewind(), kResultSuccess);
    Recorder r;
    EXPECT_EQ(r.ReadChunks(&s, c.list_size), c.expected) << c.payload << " " << c.list_size;
    EXPECT_EQ(r.calls.size(), c.calls);
    EXPECT_EQ(s.GetLength(), 12 + c.payload);
  }
}

TEST(TaggedChunksTest, ChunksAreFoundByTheirSizesWhateverTheHandlerReads) {
  // Behind a prefix, so that positions are counted from the list's start; a
  // trailer after the list shows that the walk stops at the list's end.
  vCMemFile s;
  PutChunk(s, 0x11111111, 5);
  PutChunk(s, 0x7A7A7A7A, 100, 0x10);  // unknown to the handler
  PutChunk(s, 0x22222222, 4, 0x80);
  PutChunk(s, 0x33333333, 8);
  PutChunk(s, 0x44444444, 8);  // trailer
  const int64_t start = 17;
  const int64_t list_size = 112 + 16 + 20;

  for (int32_t read_bytes : {0, 30}) {
    ASSERT_EQ(s.Seek(start), kResultSuccess);
    Recorder r;
    r.read_bytes = read_bytes;                 // nothing, or well past the small payloads
    r.answer = kResultFileReadWriteError;      // a failing handler does not stop the list
    EXPECT_EQ(r.ReadChunks(&s, list_size), kResultSuccess);
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].tag, 0x7A7A7A7A);
    EXPECT_EQ(r.calls[0].size, 100);
    EXPECT_EQ(r.calls[0].position, start + 12);
    EXPECT_EQ(r.calls[1].tag, 0x22222222);
    EXPECT_EQ(r.calls[1].position, start + 112 + 12);
    EXPECT_EQ(r.calls[2].tag, 0x33333333);
    EXPECT_EQ(r.calls[2].position, start + 112 + 16 + 12);
    EXPECT_EQ(s.GetPosition(), start + list_size);
  }
}

TEST(TaggedChunksTest, FramedListReadsItsHeaderFirst) {
  vCMemFile s;
  PutHeader(s, 0x4C495354, 16 + 20);
  PutChunk(s, 1, 4);
  PutChunk(s, 2, 8);
  PutChunk(s, 3, 8);  // after the list
  for (int64_t given : {int64_t{0}, int64_t{-5}}) {
    ASSERT_EQ(s.Rewind(), kResultSuccess);
    Recorder r;
    EXPECT_EQ(r.ReadChunks(&s, given), kResultSuccess);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].tag, 1);
    EXPECT_EQ(r.calls[0].position, 24);
    EXPECT_EQ(r.calls[1].tag, 2);
    EXPECT_EQ(s.GetPosition(), 12 + 36);
  }

  // A framed size beyond the signed range is a negative list size.
  vCMemFile huge;
  PutHeader(huge, 0x4C495354, 0x8000000000000000ull);
  PutChunk(huge, 1, 8);
  ASSERT_EQ(huge.Rewind(), kResultSuccess);
  Recorder r;
  EXPECT_EQ(r.ReadChunks(&huge, 0), kResultFileReadWriteError);
  EXPECT_TRUE(r.calls.empty());
}

TEST(TaggedChunksTest, ChunkThatDoesNotFitTheRestOfTheListEndsItAtTheListEnd) {
  // One good chunk, then a chunk with the given size field, inside a list of
  // 20 + 20 bytes, followed by 40 more bytes of stream.
  struct Case {
    const char* what;
    uint64_t size;
  };
  for (const Case& c : {Case{"4 bytes past the list, within the stream", 12},
                        Case{"past the end of the stream", 200},
                        Case{"minus the header: would stand still for ever", 0xFFFFFFFFFFFFFFF4ull},
                        Case{"wraps the offset round", 0xFFFFFFFFFFFFFFFFull},
                        Case{"beyond the signed range", 0x8000000000000000ull}}) {
    vCMemFile s;
    PutChunk(s, 1, 8);
    PutHeader(s, 2, c.size);
    for (int32_t i = 0; i < 48; ++i) ASSERT_EQ(s.WriteUInt8(0), kResultSuccess);
    const int64_t length = s.GetLength();
    ASSERT_EQ(s.Rewind(), kResultSuccess);
    Recorder r;
    EXPECT_EQ(r.ReadChunks(&s, 40), kResultFileReadWriteError) << c.what;
    ASSERT_EQ(r.calls.size(), 1u) << c.what;
    EXPECT_EQ(s.GetPosition(), 40) << c.what;
    EXPECT_EQ(s.GetLength(), length) << c.what;
  }

  // What remains of a list after its last chunk is too short for a header.
  vCMemFile s;
  PutChunk(s, 1, 8);
  PutChunk(s, 2, 8);
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  Recorder r;
  EXPECT_EQ(r.ReadChunks(&s, 25), kResultFileReadWriteError);
  EXPECT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(s.GetPosition(), 25);
}

TEST(TaggedChunksTest, FailuresOfTheStreamArePassedOn) {
  Recorder r;
  EXPECT_EQ(r.ReadChunks(nullptr, 20), kResultBadParameter);

  vCMemFile empty;
  EXPECT_EQ(r.ReadChunks(&empty, 0), kResultFileReadWriteError);  // no framing header to read

  CMemBlock no_data;
  vCMemFile without_storage(&no_data);
  EXPECT_EQ(r.ReadChunks(&without_storage, 20), kResultInvalidFile);
  EXPECT_TRUE(r.calls.empty());
}

TEST(TaggedChunksTest, WritersPutHeaderAndPayloadInMachineOrder) {
  using Writer = std::function<ResultCode(vCStream*)>;
  struct Case {
    const char* name;
    Writer write;
    std::vector<uint8_t> payload;
  };
  const uint8_t data[3] = {7, 8, 9};
  const std::vector<Case> cases = {
      {"bytes", [&](vCStream* s) { return WriteChunkBytes(s, 0x6C617972, data, 3); }, {7, 8, 9}},
      {"no bytes", [&](vCStream* s) { return WriteChunkBytes(s, 0x6C617972, data, 0); }, {}},
      {"int32", [](vCStream* s) { return WriteChunkInt32(s, 0x6C617972, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"uint32", [](vCStream* s) { return WriteChunkUInt32(s, 0x6C617972, 0x01020304u); }, {4, 3, 2, 1}},
      {"float", [](vCStream* s) { return WriteChunkFloat(s, 0x6C617972, 1.0f); }, {0, 0, 0x80, 0x3F}},
      {"uint32 pair",
       [](vCStream* s) { return WriteChunkUInt32Pair(s, 0x6C617972, 1, 0x80000000u); },
       {1, 0, 0, 0, 0, 0, 0, 0x80}},
      {"float pair",
       [](vCStream* s) { return WriteChunkFloatPair(s, 0x6C617972, 1.0f, -2.0f); },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
      {"float3",
       [](vCStream* s) { return WriteChunkFloat3(s, 0x6C617972, 1.0f, -2.0f, 0.5f); },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F}},
      {"float4",
       [](vCStream* s) { return WriteChunkFloat4(s, 0x6C617972, 1.0f, -2.0f, 0.5f, 0.0f); },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0, 0}},
      {"uint64",
       [](vCStream* s) { return WriteChunkUInt64(s, 0x6C617972, 0x0102030405060708ull); },
       {8, 7, 6, 5, 4, 3, 2, 1}},
      {"int64",
       [](vCStream* s) { return WriteChunkInt64(s, 0x6C617972, -2); },
       {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    vCMemFile s;
    ASSERT_EQ(c.write(&s), kResultSuccess) << c.name;
    // The four-character code 'layr' appears reversed; the size is 8 bytes.
    std::vector<uint8_t> expected = {'r', 'y', 'a', 'l', static_cast<uint8_t>(c.payload.size()), 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    EXPECT_EQ(Bytes(s), expected) << c.name;
    EXPECT_EQ(s.GetPosition(), s.GetLength()) << c.name;
  }

  // Null streams and null data write nothing.
  for (const Case& c : cases) EXPECT_EQ(c.write(nullptr), kResultBadParameter) << c.name;
  EXPECT_EQ(WriteChunkString(nullptr, 1, vCString(u"abc")), kResultBadParameter);
  vCMemFile s;
  EXPECT_EQ(WriteChunkBytes(&s, 1, nullptr, 4), kResultBadParameter);
  EXPECT_EQ(WriteChunkBytes(&s, 1, data, -1), kResultBadParameter);
  EXPECT_EQ(s.GetLength(), 0);
}

TEST(TaggedChunksTest, WrittenChunksReadBackAsAList) {
  vCMemFile s;
  ASSERT_EQ(WriteChunkUInt32(&s, 0x80000001u, 5), kResultSuccess);
  ASSERT_EQ(WriteChunkFloatPair(&s, 0x706F696E, 1.5f, 2.5f), kResultSuccess);
  ASSERT_EQ(WriteChunkString(&s, 0x6E616D65, vCString(u"brush")), kResultSuccess);
  ASSERT_EQ(WriteChunkInt64(&s, 0x73697A65, -7), kResultSuccess);
  const int64_t list_size = s.GetLength();

  struct Reader : vCPersistencyUtils {
    ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t) override {
      switch (tag) {
        case static_cast<int32_t>(0x80000001u): return stream->ReadUInt32(word);
        case 0x706F696E: return stream->ReadFloatPair(point);
        case 0x6E616D65: {
          ResultCode code = stream->ReadLine(name);
          if (name.GetLength() > 0) name.Delete(name.GetLength() - 1, 1);  // the LF the memory stream adds
          return code;
        }
        case 0x73697A65: return stream->ReadInt64(size);
        default: return kResultSuccess;
      }
    }
    uint32_t word = 0;
    Vec2 point{};
    vCString name;
    int64_t size = 0;
  } reader;
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  EXPECT_EQ(reader.ReadChunks(&s, list_size), kResultSuccess);
  EXPECT_EQ(reader.word, 5u);
  EXPECT_EQ(reader.point.x, 1.5f);
  EXPECT_EQ(reader.point.y, 2.5f);
  EXPECT_TRUE(reader.name == u"brush");
  EXPECT_EQ(reader.size, -7);
  EXPECT_EQ(s.GetPosition(), list_size);
}

TEST(TaggedChunksTest, TextChunkDeclaresExactlyTheBytesItHolds) {
  struct Case {
    bool disk;
    int32_t text_mode;
    const char16_t* text;
    uint64_t size;
  };
  std::u16string long_text(5000, u'x');
  const Case cases[] = {
      {true, 0, u"abc", 10},
      {false, 0, u"abc", 12},
      {true, 1, u"abc", 5},
      {false, 1, u"abc", 6},
      {false, 0, u"", 6},
      {true, 1, u"", 2},
      // A character outside the code page pair takes one byte for its two units.
      {false, 1, u"a\U0001F600b", 6},
      {true, 1, u"caf\u00E9 \u20AC", 8},
      // Longer than any shared conversion buffer.
      {false, 1, long_text.c_str(), 5003},
      {true, 0, long_text.c_str(), 10004},
  };
  for (const Case& c : cases) {
    DiskLikeStream disk;
    vCMemFile memory;
    vCMemFile& s = c.disk ? disk : memory;
    s.SetTextMode(c.text_mode);
    ASSERT_EQ(WriteChunkString(&s, 0x74657874, vCString(c.text)), kResultSuccess);
    ASSERT_GE(s.GetLength(), 12);
    uint64_t declared = 0;
    std::memcpy(&declared, s.GetBlock()->data + 4, 8);
    EXPECT_EQ(declared, c.size) << c.disk << c.text_mode << " " << vCString(c.text).GetLength();
    EXPECT_EQ(static_cast<uint64_t>(s.GetLength() - 12), declared);
    EXPECT_EQ(s.GetPosition(), s.GetLength());
  }

  // The bytes themselves: UTF-16 text, CR LF, then the memory stream's NUL unit.
  vCMemFile s;
  ASSERT_EQ(WriteChunkString(&s, 0x74657874, vCString(u"ab")), kResultSuccess);
  const std::vector<uint8_t> expected = {'t', 'x', 'e', 't', 10, 0, 0, 0, 0, 0, 0, 0,
                                         'a', 0,   'b', 0,   13, 0, 10, 0, 0, 0};
  EXPECT_EQ(Bytes(s), expected);

  // In 8-bit mode on a memory stream: ANSI bytes, CR LF and one zero byte.
  vCMemFile narrow;
  narrow.SetTextMode(1);
  ASSERT_EQ(WriteChunkString(&narrow, 0x74657874, vCString(u"\u00E9")), kResultSuccess);
  const std::vector<uint8_t> expected_narrow = {'t', 'x', 'e', 't', 4, 0, 0, 0, 0, 0, 0, 0, 0xE9, 13, 10, 0};
  EXPECT_EQ(Bytes(narrow), expected_narrow);
}

TEST(TaggedChunksTest, WritersStopAtTheFirstFailingWrite) {
  // Room for the header and two of the four floats.
  ShortStream s(12 + 8);
  EXPECT_EQ(WriteChunkFloat4(&s, 1, 1.0f, 2.0f, 3.0f, 4.0f), kResultFileReadWriteError);
  EXPECT_EQ(s.GetLength(), 20);

  ShortStream no_room(4);
  EXPECT_EQ(WriteChunkString(&no_room, 1, vCString(u"abc")), kResultFileReadWriteError);
  EXPECT_EQ(no_room.GetLength(), 4);
  ShortStream no_room8(12);
  no_room8.SetTextMode(1);
  EXPECT_EQ(WriteChunkString(&no_room8, 1, vCString(u"abc")), kResultFileReadWriteError);
  EXPECT_EQ(no_room8.GetLength(), 12);
}

}  // namespace
