// The reference record: what a record keeps comes back, values from outside
// are held to what a pane shows, and a damaged record fails without reading
// past its chunks.
#include "app/document/reference_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The content of a picture reference: the image chunk, and what else the
// record handed over.
class RecordedPicture : public CReferenceContent {
 public:
  // Owns the image, whether a test put it there for writing or the reader decoded it.
  ~RecordedPicture() {
    if (image != nullptr) image->destroy(1);
  }
  // Without an image no chunk is written and the record is still valid.
  ResultCode WriteReferenceContent(vCStream* stream) override {
    return image != nullptr ? WriteReferenceImage(stream, image) : kResultSuccess;
  }
  ResultCode ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) override {
    // Noted before the tag is looked at, so the list holds each tag the reader handed over, the
    // image's included.
    others.push_back(tag);
    if (tag != reference_tag::kImage) return kResultSuccess;
    if (image != nullptr) image->destroy(1);
    // Cleared before the read, because ReadReferenceImage can return without touching the pointer,
    // and the destructor would then destroy the old image a second time.
    image = nullptr;
    return ReadReferenceImage(stream, size, &image);
  }
  CImage* image = nullptr;
  std::vector<uint32_t> others;
};

// Red follows x and blue follows y, so shifted or swapped rows and columns show up in a
// comparison: the pixel at (3, 2) is 0xFF1B000A, from 27 and 10. The caller owns the image.
CImage* RefPicture(int32_t width, int32_t height) {
  auto* image = new CImage(width, height);
  CImNav nav(image);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>((x * 9) & 255) << 16 | static_cast<uint32_t>(y * 5 & 255);
  return image;
}

// A record of the fields the writer gives, one chunk at a time.
template <typename Chunks>
void RefRecordOf(vCMemFile* out, uint32_t tag, Chunks chunks) {
  // Goes through the chunk helpers and not WriteReferenceRecord, so that a test can leave fields
  // out or write chunks the writer would not. The result goes out through the pointer because
  // ASSERT_EQ needs a function that returns void. The stream is left at its start, ready to read.
  int64_t start = 0;
  ASSERT_EQ(BeginChunk(out, tag, &start), kResultSuccess);
  chunks(out);
  ASSERT_EQ(EndChunk(out, start), kResultSuccess);
  ASSERT_EQ(out->Rewind(), kResultSuccess);
}

TEST(ReferenceRecord, EveryFieldAndThePictureComeBack) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  RecordedPicture written;
  written.image = RefPicture(30, 20);
  ReferencePlacement placement;
  // Each value differs from its default and lies within its limits, so neither a field that was
  // lost nor one that was clamped could pass the comparisons below.
  placement.serial = 77;
  placement.rotation = -0.031f;
  placement.areaWidth = 300;
  placement.areaHeight = 200;
  placement.positionX = 0.4f;
  placement.positionY = 0.6f;
  placement.zoom = 2.5f;
  placement.offsetX = -3.5f;
  placement.offsetY = 7.25f;
  vCMemFile stream;
  ASSERT_EQ(WriteReferenceRecord(&stream, reference_tag::kPicture, placement, &written), kResultSuccess);
  const int64_t length = stream.GetLength();
  // The tag takes the first 4 bytes and the size the next 8; the size counts neither, hence the
  // length less 12.
  ASSERT_EQ(stream.Seek(4), kResultSuccess);
  int64_t declared = 0;
  ASSERT_EQ(stream.ReadInt64(declared), kResultSuccess);
  EXPECT_EQ(declared, length - 12) << "the outer size patched after the payload";

  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  RecordedPicture read;
  ReferencePlacement back;
  ASSERT_EQ(ReadReferenceRecord(&stream, length, &back, &read), kResultSuccess);
  EXPECT_EQ(stream.GetPosition(), length);
  EXPECT_EQ(back.serial, 77u);
  EXPECT_FLOAT_EQ(back.rotation, -0.031f);
  EXPECT_EQ(back.areaWidth, 300);
  EXPECT_EQ(back.areaHeight, 200);
  EXPECT_FLOAT_EQ(back.positionX, 0.4f);
  EXPECT_FLOAT_EQ(back.positionY, 0.6f);
  EXPECT_FLOAT_EQ(back.zoom, 2.5f);
  EXPECT_FLOAT_EQ(back.offsetX, -3.5f);
  EXPECT_FLOAT_EQ(back.offsetY, 7.25f);
  ASSERT_NE(read.image, nullptr);
  ASSERT_EQ(read.image->GetWidth(), 30);
  ASSERT_EQ(read.image->GetHeight(), 20);
  CImNav a(written.image);
  CImNav b(read.image);
  // PNG keeps pixels exactly, so the rows must match byte for byte: 30 pixels of 4 bytes each.
  for (int32_t y = 0; y < 20; ++y) ASSERT_EQ(std::memcmp(a.GetRow(y), b.GetRow(y), 30 * 4), 0) << y;
  // The list must be exactly this one tag; a placement field passed to the content would add
  // another.
  EXPECT_EQ(read.others, std::vector<uint32_t>{reference_tag::kImage}) << "the placement's own fields stay its";

  // A view's record holds no content: only the placement.
  vCMemFile view;
  ASSERT_EQ(WriteReferenceRecord(&view, reference_tag::kView, placement, nullptr), kResultSuccess);
  ASSERT_EQ(view.Rewind(), kResultSuccess);
  // The placement still holds the first record's values, but the reader starts by setting it to
  // the defaults, so the 300 below has to come from the view's own record.
  ASSERT_EQ(ReadReferenceRecord(&view, view.GetLength(), &back, nullptr), kResultSuccess);
  EXPECT_EQ(back.areaWidth, 300);
  // This is none of the three outer tags, so the writer refuses it before it writes anything.
  EXPECT_EQ(WriteReferenceRecord(&view, 0xFF003800u, placement, nullptr), kResultBadParameter);
}

TEST(ReferenceRecord, ValuesFromOutsideAreHeldToWhatAPaneShows) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each row gives the values written and then those wanted back. The negative side shows the
  // order of the steps: -5 is at most 10, so both sides become 340, and the valid 300 beside it is
  // lost as well.
  struct Case {
    const char* what;
    int32_t width, height;
    float zoom;
    float rotation;
    int32_t wantWidth, wantHeight;
    float wantZoom;
    float wantRotation;
  } cases[] = {
      {"a zoom of 0", 200, 100, 0.0f, 0.0f, 200, 100, 1.0f, 0.0f},
      {"a huge zoom", 200, 100, 5000.0f, 0.0f, 200, 100, 100.0f, 0.0f},
      {"no number", 200, 100, nan, inf, 200, 100, 1.0f, 0.0f},
      {"sides of 10 or less", 8, 400, 2.0f, 0.1f, 340, 340, 2.0f, 0.1f},
      {"a side of 0", 0, 0, 1.0f, 0.0f, 340, 340, 1.0f, 0.0f},
      {"small sides", 12, 14, 1.0f, 0.0f, 16, 16, 1.0f, 0.0f},
      {"no upper bound", 100000, 9000, 1.0f, 0.0f, 4096, 4096, 1.0f, 0.0f},
      {"negative sides", -5, 300, 1.0f, 0.0f, 340, 340, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    vCMemFile stream;
    // An ASSERT_EQ that fails in here leaves only the lambda; the test goes on to the read below
    // with what was written so far.
    RefRecordOf(&stream, reference_tag::kPicture, [&](vCMemFile* out) {
      ASSERT_EQ(WriteChunkUInt32Pair(out, reference_tag::kArea, static_cast<uint32_t>(c.width),
                                     static_cast<uint32_t>(c.height)),
                kResultSuccess);
      ASSERT_EQ(WriteChunkFloat(out, reference_tag::kZoom, c.zoom), kResultSuccess);
      ASSERT_EQ(WriteChunkFloat(out, reference_tag::kRotation, c.rotation), kResultSuccess);
      // One bad and one finite number in the same chunk, to show that the two halves of a pair are
      // judged separately.
      ASSERT_EQ(WriteChunkFloatPair(out, reference_tag::kPosition, nan, 7.0f), kResultSuccess);
    });
    ReferencePlacement back;
    ASSERT_EQ(ReadReferenceRecord(&stream, stream.GetLength(), &back, nullptr), kResultSuccess) << c.what;
    EXPECT_EQ(back.areaWidth, c.wantWidth) << c.what;
    EXPECT_EQ(back.areaHeight, c.wantHeight) << c.what;
    EXPECT_FLOAT_EQ(back.zoom, c.wantZoom) << c.what;
    EXPECT_FLOAT_EQ(back.rotation, c.wantRotation) << c.what;
    EXPECT_FLOAT_EQ(back.positionX, 0.25f) << c.what << ": a position that is no number keeps its default";
    EXPECT_FLOAT_EQ(back.positionY, 1.0f) << c.what << ": a centre off the window comes back to its edge";
  }
}

TEST(ReferenceRecord, ADamagedRecordFailsWithinItsChunks) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  RecordedPicture written;
  written.image = RefPicture(16, 16);
  vCMemFile good;
  ASSERT_EQ(WriteReferenceRecord(&good, reference_tag::kPicture, ReferencePlacement{}, &written), kResultSuccess);
  std::vector<uint8_t> bytes(static_cast<size_t>(good.GetLength()));
  ASSERT_EQ(good.Rewind(), kResultSuccess);
  ASSERT_EQ(good.ReadRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);

  // The limit is given apart from the data, so a test can promise more bytes than there are or
  // fewer. Each call has a stream and a placement of its own, so nothing carries over between the
  // cases.
  const auto readBytes = [](const std::vector<uint8_t>& data, int64_t limit, RecordedPicture* content) {
    vCMemFile stream;
    (void)stream.WriteRaw(data.data(), static_cast<int32_t>(data.size()));
    (void)stream.Rewind();
    ReferencePlacement back;
    return ReadReferenceRecord(&stream, limit, &back, content);
  };
  // The whole record reads; cut anywhere inside it, it fails with 17.
  RecordedPicture whole;
  // Comes first to show that the bytes are good, so that the failures after it are due to the cut
  // or the limit.
  ASSERT_EQ(readBytes(bytes, static_cast<int64_t>(bytes.size()), &whole), kResultSuccess);
  // The reader bounds its walk by the stream's real length, so the outer chunk's own size is
  // already too large for each cut. With 20 bytes, 8 are left after the 12-byte header. The
  // content is not asked for anything.
  for (size_t cut : {size_t{20}, bytes.size() / 2, bytes.size() - 3}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    RecordedPicture content;
    EXPECT_EQ(readBytes(part, static_cast<int64_t>(bytes.size()), &content), kResultInvalidFile) << cut;
  }
  // A limit shorter than the record is the record's end too.
  RecordedPicture limited;
  // A limit of 40 leaves 28 bytes after the outer header, less than the placement's chunks alone
  // take up.
  EXPECT_EQ(readBytes(bytes, 40, &limited), kResultInvalidFile);

  // A chunk of size 0 fails the read.
  vCMemFile empty;
  // The inner header is there in full, so it is the size of 0 that fails and not a lack of bytes.
  RefRecordOf(&empty, reference_tag::kPicture, [](vCMemFile* out) {
    ASSERT_EQ(out->WriteUInt32(reference_tag::kZoom), kResultSuccess);
    ASSERT_EQ(out->WriteInt64(0), kResultSuccess);
  });
  ReferencePlacement back;
  EXPECT_EQ(ReadReferenceRecord(&empty, empty.GetLength(), &back, nullptr), kResultInvalidFile);

  // A picture chunk whose bytes are no picture fails, and leaves none.
  vCMemFile garbage;
  RefRecordOf(&garbage, reference_tag::kPicture, [](vCMemFile* out) {
    // Twelve values are listed and the language fills the other twelve with zeros. The chunk's
    // size is right, so the walk accepts it and the failure comes from decoding the picture.
    const uint8_t noise[24] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(WriteChunkBytes(out, reference_tag::kImage, noise, 24), kResultSuccess);
  });
  RecordedPicture broken;
  // The code may be the decoder's own, so the test asks only that it is not success.
  EXPECT_NE(ReadReferenceRecord(&garbage, garbage.GetLength(), &back, &broken), kResultSuccess);
  EXPECT_EQ(broken.image, nullptr);

  // Tags the record does not know are passed over.
  vCMemFile unknown;
  RefRecordOf(&unknown, reference_tag::kPicture, [](vCMemFile* out) {
    const uint8_t some[5] = {1, 2, 3, 4, 5};
    // The content leaves these 5 bytes unread. The zoom after them is found only if the reader
    // moves on by the declared size, 12 + 5 = 17 bytes from this chunk's start.
    ASSERT_EQ(WriteChunkBytes(out, 0xFF0035EEu, some, 5), kResultSuccess);
    ASSERT_EQ(WriteChunkFloat(out, reference_tag::kZoom, 3.0f), kResultSuccess);
  });
  RecordedPicture skipping;
  ASSERT_EQ(ReadReferenceRecord(&unknown, unknown.GetLength(), &back, &skipping), kResultSuccess);
  EXPECT_FLOAT_EQ(back.zoom, 3.0f);
  // The stream ends behind the last chunk, though the content read nothing of the unknown one.
  EXPECT_EQ(unknown.GetPosition(), unknown.GetLength());
}

}  // namespace
