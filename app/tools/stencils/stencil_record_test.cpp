/*
 * Checks that a stencil record survives a round trip through memory and that damaged or
 * out-of-range records are handled predictably. Records come either from a real widget's
 * WriteRecord or from hand-written chunks framed by WriteRecordOf, and are then rewound and read
 * into a fresh widget. Bad values inside well-formed chunks must be limited or ignored while the
 * read succeeds, whereas bad chunk sizes must fail it. Reads that succeed are also checked to end
 * exactly at the stream's end, which shows that no chunk was left over or overrun.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/tools/stencils/stencil_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

using stencil_test::Bench;
using stencil_test::Picture;

// Copies the whole stream whatever its current position, so the bytes can be searched without
// moving it.
std::vector<uint8_t> Bytes(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return std::vector<uint8_t>(data, data + stream.GetLength());
}

// Looks at every byte offset instead of walking the chunks, so the same four bytes inside a
// payload would match too. Adding 4 to i, rather than taking it from size(), keeps the unsigned
// bound right for fewer than 4 bytes.
bool HasTag(const std::vector<uint8_t>& bytes, uint32_t tag) {
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    uint32_t word = 0;
    std::memcpy(&word, &bytes[i], 4);
    if (word == tag) return true;
  }
  return false;
}

// A record of the chunks given, framed by 0xFF003800.
template <typename Chunks>
void WriteRecordOf(vCMemFile* out, Chunks chunks) {
  // A failed ASSERT returns from this helper only; the calling test goes on.
  int64_t start = 0;
  ASSERT_EQ(BeginChunk(out, stencil_tag::kRecord, &start), kResultSuccess);
  chunks(out);
  ASSERT_EQ(EndChunk(out, start), kResultSuccess);
}

// Most fields get values unlike a fresh widget's, so a chunk that is not written or not read shows
// up. MirV is left alone to catch a mix-up with MirH.
TEST(StencilRecord, EveryFieldAndTheBitmapComeBack) {
  Bench bench;
  // The pattern wraps at 256, so pixel (23, 15) is (253 + 75) & 255 = 72. Varying along both axes,
  // it would show swapped or shifted rows.
  CFrisketWidget* w =
      bench.Place(Picture(24, 16, [](int32_t x, int32_t y) { return (x * 11 + y * 5) & 255; }), kStencilMaskAndEdge,
                  50, 40);
  ASSERT_NE(w, nullptr);
  w->Scale = 1.5f;
  w->Rot = 0.3f;
  w->Pin = Vec2{3.0f, -4.0f};
  w->Loc = Vec2{-7.5f, 2.25f};
  w->MirH = 1;
  w->Invert = 1;
  w->Len = 222.0f;
  w->UnitA = 3;
  w->UnitB = 2;
  w->Aspect = 2.0f;
  w->name = vCString(u"Leaf edge");
  vCMemFile stream;
  ASSERT_EQ(w->WriteRecord(&stream, 1), kResultSuccess);
  const std::vector<uint8_t> bytes = Bytes(stream);
  EXPECT_TRUE(HasTag(bytes, stencil_tag::kBitmap));

  CFrisketWidget back;
  // Writing left the position at the end; reading has to begin at the record's header.
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  ASSERT_EQ(back.ReadRecord(&stream, stream.GetLength()), kResultSuccess);
  EXPECT_EQ(stream.GetPosition(), stream.GetLength());
  EXPECT_FLOAT_EQ(back.Scale, 1.5f);
  EXPECT_FLOAT_EQ(back.Rot, 0.3f);
  EXPECT_FLOAT_EQ(back.Pin.x, 3.0f);
  EXPECT_FLOAT_EQ(back.Pin.y, -4.0f);
  EXPECT_FLOAT_EQ(back.Loc.x, -7.5f);
  EXPECT_FLOAT_EQ(back.Loc.y, 2.25f);
  EXPECT_EQ(back.MirH, 1);
  EXPECT_EQ(back.MirV, 0);
  EXPECT_EQ(back.Invert, 1);
  EXPECT_EQ(back.kind, kStencilBitmap);
  EXPECT_EQ(back.Mode, kStencilMaskAndEdge);
  EXPECT_EQ(back.fullOpacity, 200) << "the mode brings its look";
  EXPECT_FLOAT_EQ(back.Len, 222.0f);
  EXPECT_EQ(back.UnitA, 3);
  EXPECT_EQ(back.UnitB, 2);
  EXPECT_FLOAT_EQ(back.Aspect, 2.0f);
  EXPECT_EQ(back.name, vCString(u"Leaf edge"));
  EXPECT_EQ(back.storedId, w->Idx) << "the stored id, not the widget's own";
  EXPECT_NE(back.Idx, w->Idx);
  ASSERT_NE(back.GetBitmap(), nullptr);
  // PNG is lossless, so the pixels must match exactly. The size is asserted first because the loop
  // indexes both images by it.
  CImNav8 a(w->GetBitmap());
  CImNav8 b(back.GetBitmap());
  ASSERT_EQ(b.GetWidth(), 24);
  ASSERT_EQ(b.GetHeight(), 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 24; ++x) ASSERT_EQ(a.GetRow(y)[x], b.GetRow(y)[x]);

  // Without the image, and for a ruler, no bitmap chunk.
  vCMemFile plain;
  ASSERT_EQ(w->WriteRecord(&plain, 0), kResultSuccess);
  EXPECT_FALSE(HasTag(Bytes(plain), stencil_tag::kBitmap));
  // The bitmap is still there and the image is asked for, so the kind alone must keep the chunk
  // out.
  w->kind = kStencilRuler;
  vCMemFile ruler;
  ASSERT_EQ(w->WriteRecord(&ruler, 1), kResultSuccess);
  EXPECT_FALSE(HasTag(Bytes(ruler), stencil_tag::kBitmap));
  w->kind = kStencilBitmap;
}

// Each case writes its chunks into a record, which is read into a new widget and then checked. The
// read itself must succeed every time: a bad value is no reason to refuse the record.
TEST(StencilRecord, ValuesFromOutsideComeInWithinTheSettersLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    // Plain function pointers, so the lambdas in the table cannot capture anything.
    void (*chunks)(vCMemFile*);
    void (*check)(const CFrisketWidget&);
  };
  const Case cases[] = {
      {"units past 4 and below 0",
       [](vCMemFile* s) {
         // Units are clamped to the nearest end of 0 to 4, so 7 becomes 4 and -3 becomes 0.
         WriteChunkInt32(s, stencil_tag::kUnitA, 7);
         WriteChunkInt32(s, stencil_tag::kUnitB, -3);
       },
       [](const CFrisketWidget& w) {
         EXPECT_EQ(w.UnitA, 4);
         EXPECT_EQ(w.UnitB, 0);
       }},
      {"a mode of no look",
       [](vCMemFile* s) { WriteChunkInt32(s, stencil_tag::kMode, 5); },
       [](const CFrisketWidget& w) {
         uint32_t tint = 0;
         w.GetColour(&tint);
         // The number is kept as read; only the colour and opacity fall back to a default look.
         EXPECT_EQ(w.Mode, 5);
         EXPECT_EQ(tint, 0xFFFF0909u);
         EXPECT_EQ(w.fullOpacity, 180);
       }},
      {"an aspect of 0, a scale not a number, a huge length, a turn past one",
       [](vCMemFile* s) {
         WriteChunkFloat(s, stencil_tag::kAspect, 0.0f);
         // Asked for again here because a lambda without captures cannot use the local nan.
         WriteChunkFloat(s, stencil_tag::kScale, std::numeric_limits<float>::quiet_NaN());
         WriteChunkFloat(s, stencil_tag::kLen, 1e30f);
         // Whole turns are dropped rather than clamped: 2.75 becomes 0.75.
         WriteChunkFloat(s, stencil_tag::kRot, 2.75f);
         // The two coordinates are limited separately: the infinite x becomes 0 while y keeps its
         // 12.
         WriteChunkFloatPair(s, stencil_tag::kLoc, std::numeric_limits<float>::infinity(), 12.0f);
       },
       [](const CFrisketWidget& w) {
         EXPECT_FLOAT_EQ(w.Aspect, 0.1f);
         EXPECT_FLOAT_EQ(w.Scale, 1.0f);
         EXPECT_FLOAT_EQ(w.Len, kStencilMaxLength);
         EXPECT_FLOAT_EQ(w.Rot, 0.75f);
         EXPECT_FLOAT_EQ(w.Loc.x, 0.0f);
         EXPECT_FLOAT_EQ(w.Loc.y, 12.0f);
       }},
      {"a kind of no stencil",
       [](vCMemFile* s) { WriteChunkInt32(s, stencil_tag::kKind, 9); },
       [](const CFrisketWidget& w) { EXPECT_EQ(w.kind, kStencilKindNone); }},
      {"an unknown tag, a short value and then the rest",
       [](vCMemFile* s) {
         // Five bytes under an unknown tag are skipped by their size. The scale chunk after them
         // has 2 bytes where a float needs 4, so Scale keeps its 1.0. The last two chunks prove
         // that reading stayed in step.
         const uint8_t junk[5] = {1, 2, 3, 4, 5};
         WriteChunkBytes(s, 0xFF0038F0u, junk, 5);
         WriteChunkBytes(s, stencil_tag::kScale, junk, 2);
         WriteChunkInt32(s, stencil_tag::kMirV, 1);
         WriteChunkInt32(s, stencil_tag::kVisible, 0);
       },
       [](const CFrisketWidget& w) {
         EXPECT_FLOAT_EQ(w.Scale, 1.0f);
         EXPECT_EQ(w.MirV, 1);
         EXPECT_EQ(w.visibleAsLoaded, 0);
       }},
      {"a bitmap that does not decode",
       [](vCMemFile* s) {
         WriteChunkInt32(s, stencil_tag::kKind, 0);
         const uint8_t junk[16] = {0x89, 'P', 'N', 'G', 0, 0};
         WriteChunkBytes(s, stencil_tag::kBitmap, junk, 16);
       },
       [](const CFrisketWidget& w) {
         // The failed image is dropped without failing the record, and the kind read before it
         // stands.
         EXPECT_EQ(w.GetBitmap(), nullptr);
         EXPECT_EQ(w.kind, kStencilBitmap);
       }},
  };
  (void)nan;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vCMemFile stream;
    WriteRecordOf(&stream, c.chunks);
    ASSERT_EQ(stream.Rewind(), kResultSuccess);
    // A new widget for each case, so a field that was not read shows its starting value.
    CFrisketWidget w;
    ASSERT_EQ(w.ReadRecord(&stream, stream.GetLength()), kResultSuccess);
    EXPECT_EQ(stream.GetPosition(), stream.GetLength());
    c.check(w);
  }
}

TEST(StencilRecord, ASizePastTheRecordOrTheStreamIsRefused) {
  // One size is negative, one runs past the record, and one is far beyond what a stream could
  // hold.
  for (const int64_t size : {int64_t{-1}, int64_t{4000}, int64_t{1} << 62}) {
    vCMemFile stream;
    WriteRecordOf(&stream, [](vCMemFile* s) { WriteChunkFloat(s, stencil_tag::kScale, 2.0f); });
    // The scale chunk's size, 12 bytes into the record.
    ASSERT_EQ(stream.Seek(12 + 4), kResultSuccess);
    // Position 16 is past the record's 12-byte header and the chunk's 4-byte tag, so this
    // overwrites just the 8-byte size.
    ASSERT_EQ(stream.WriteInt64(size), kResultSuccess);
    ASSERT_EQ(stream.Rewind(), kResultSuccess);
    CFrisketWidget w;
    EXPECT_EQ(w.ReadRecord(&stream, stream.GetLength()), kResultInvalidFile) << size;
    // The size is refused before the payload is read, so the 2.0 never reaches Scale.
    EXPECT_FLOAT_EQ(w.Scale, 1.0f);
  }
  // A record cut inside a chunk's header.
  vCMemFile stream;
  WriteRecordOf(&stream, [](vCMemFile* s) { WriteChunkFloat(s, stencil_tag::kScale, 2.0f); });
  // The stream now ends after 18 bytes. The record still claims 16 bytes of payload, but only 6
  // follow its header, so its own size is already refused.
  ASSERT_EQ(stream.SetLength(12 + 6), kResultSuccess);
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  CFrisketWidget w;
  EXPECT_EQ(w.ReadRecord(&stream, stream.GetLength()), kResultInvalidFile);
}

}  // namespace
