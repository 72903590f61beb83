/*
 * Checks a light's derived integers against worked values and its record format byte for byte. The
 * early tests drive setters and copying; the later ones write to a memory file and then inspect
 * the raw words or read them into a second light. Hand-built records cover foreign tags, unknown
 * sub-records and damaged sizes. Since the background light is shared by the whole program, the
 * fixture puts it back after each test, and new tests that change it need the same fixture.
 */
#include "framework/imaging/light_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/mem_file_test_support.h"

namespace {

// The background light is program-wide; every test leaves it at its defaults.
class LightTest : public ::testing::Test {
 protected:
  // GoogleTest calls this even after a failed ASSERT has left the test body early, so changed
  // background values do not leak into the next test.
  void TearDown() override {
    SetBackgroundLightColour(0xFFFFFFFFu);
    SetBackgroundLightStrength(0.2f);
  }
};

void ExpectTriple(const int32_t* v, int32_t x, int32_t y, int32_t z) {
  EXPECT_EQ(v[0], x);
  EXPECT_EQ(v[1], y);
  EXPECT_EQ(v[2], z);
}

TEST_F(LightTest, DefaultLightAndBackground) {
  // Before any test changes it, the background light has its start-up values.
  EXPECT_EQ(GetBackgroundLightColour(), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(GetBackgroundLightStrength(), 0.2f);
  // Alpha 255 gives a factor of 256 x 0.2 = 51.2, and 255 x 51.2 = 13056.
  ExpectTriple(GetBackgroundLightChannels(), 13056, 13056, 13056);

  CLight light;
  float x, y, z;
  light.GetDirection(x, y, z);
  EXPECT_NEAR(x, -0.6155f, 1e-4f);
  EXPECT_NEAR(y, 0.6155f, 1e-4f);
  EXPECT_NEAR(z, 0.4924f, 1e-4f);
  // Adding 1 to z turns 0.4924 into 1.4924, and the sum has a length of about 1.7277. So z becomes
  // 0.8638 x 65536 = 56611, and x becomes -0.3562 x 65536 = -23347.
  ExpectTriple(light.GetHalfVector(), -23347, 23347, 56611);
  ExpectTriple(light.GetScaledDirection(), -40335, 40335, 32268);
  // 0.8 x 65536 is 52428.8, so this also shows that the value is rounded and not cut off.
  EXPECT_EQ(light.GetSpecularFixed(), 52429);
  EXPECT_EQ(light.GetSpecularExponent(), 42);
  ExpectTriple(light.GetColourChannels(), 255, 255, 255);
  EXPECT_EQ(light.GetColour(), 0xFFFFFFFFu);
  EXPECT_EQ(light.GetMetallic(), 1);
  EXPECT_EQ(light.GetActive(), 1);
  EXPECT_EQ(light.GetFurtherFlag(), 0);
  // Compared exactly: 1.0f - 0.6f in single precision lands just below 0.4f, and the default must
  // be that very difference.
  EXPECT_EQ(light.GetSpecularSizeComplement(), 0.39999998f);
}

TEST_F(LightTest, DirectionsWithoutLength) {
  CLight light;
  light.SetDirection(0.0f, 0.0f, 0.0f);
  float x, y, z;
  light.GetDirection(x, y, z);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(z, 0.0f);
  // With no direction only the view vector is left, which is already of length 1.
  ExpectTriple(light.GetHalfVector(), 0, 0, 65536);
  ExpectTriple(light.GetScaledDirection(), 0, 0, 0);
  // Straight away from the viewer: the half vector has no length.
  light.SetDirection(0.0f, 0.0f, -2.0f);
  light.GetDirection(x, y, z);
  EXPECT_EQ(z, -1.0f);
  ExpectTriple(light.GetHalfVector(), 0, 0, 0);
  ExpectTriple(light.GetScaledDirection(), 0, 0, -65536);
}

TEST_F(LightTest, DerivedValuesFollowTheirSettings) {
  CLight light;
  struct ColourCase {
    uint32_t argb;
    int32_t r, g, b;
  };
  // Half alpha gives (129 x 255) >> 8 = 128. Alpha 0 still has a weight of 1, but 255 >> 8 is 0.
  // Opaque colours keep their channels unchanged.
  const ColourCase colours[] = {
      {0x80FF0000u, 128, 0, 0}, {0x00FFFFFFu, 0, 0, 0}, {0xFF102030u, 0x10, 0x20, 0x30}};
  for (const ColourCase& c : colours) {
    light.SetColour(c.argb);
    ExpectTriple(light.GetColourChannels(), c.r, c.g, c.b);
  }
  struct SizeCase {
    float size;
    int32_t exponent;
  };
  // The complements 0.4, 0 and 1 give 41.96, 1 and 257 before rounding, so both ends of the size
  // range are covered.
  for (const SizeCase& c : {SizeCase{0.6f, 42}, SizeCase{1.0f, 1}, SizeCase{0.0f, 257}}) {
    light.SetSpecularSize(c.size);
    EXPECT_EQ(light.GetSpecularExponent(), c.exponent) << c.size;
  }
  light.SetDirection(1.0f, 0.0f, 0.0f);
  // Set after the direction, so the strength setter has to rescale by itself: 1.0 x 65536 x 0.5 =
  // 32768.
  light.SetDiffuseStrength(0.5f);
  ExpectTriple(light.GetScaledDirection(), 32768, 0, 0);
  light.SetSpecularStrength(0.25f);
  EXPECT_EQ(light.GetSpecularFixed(), 16384);

  SetBackgroundLightColour(0x7F102030u);
  SetBackgroundLightStrength(0.5f);
  // Alpha 0x7F plus 1 is 128, and 128 x 0.5 = 64 is the factor for every channel.
  ExpectTriple(GetBackgroundLightChannels(), 0x10 * 64, 0x20 * 64, 0x30 * 64);
}

TEST_F(LightTest, CopyFromTakesEverySetting) {
  CLight source;
  source.SetDiffuseStrength(0.5f);
  // Length 5, so the stored direction is (0, 0.6, 0.8).
  source.SetDirection(0.0f, 3.0f, 4.0f);
  source.SetColour(0x80FF8000u);
  source.SetSpecularStrength(0.3f);
  source.SetSpecularSize(0.1f);
  source.SetSpecularWeight(0.9f);
  source.SetMetallic(0);
  source.SetFurtherFlag(7);
  source.SetActive(0);
  CLight copy;
  copy.CopyFrom(source);
  float x, y, z;
  copy.GetDirection(x, y, z);
  EXPECT_FLOAT_EQ(y, 0.6f);
  EXPECT_FLOAT_EQ(z, 0.8f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.GetHalfVector()[i], source.GetHalfVector()[i]);
    EXPECT_EQ(copy.GetScaledDirection()[i], source.GetScaledDirection()[i]);
    EXPECT_EQ(copy.GetColourChannels()[i], source.GetColourChannels()[i]);
  }
  // 0.6 x 65536 x 0.5 = 19660.8 and 0.8 x 65536 x 0.5 = 26214.4. The copy began with strength 1.0;
  // scaling before the strength was taken over would give twice these values.
  ExpectTriple(copy.GetScaledDirection(), 0, 19661, 26214);
  EXPECT_EQ(copy.GetColour(), 0x80FF8000u);
  EXPECT_EQ(copy.GetDiffuseStrength(), 0.5f);
  EXPECT_EQ(copy.GetSpecularFixed(), source.GetSpecularFixed());
  EXPECT_EQ(copy.GetSpecularExponent(), source.GetSpecularExponent());
  EXPECT_EQ(copy.GetSpecularWeight(), 0.9f);
  EXPECT_EQ(copy.GetMetallic(), 0);
  EXPECT_EQ(copy.GetFurtherFlag(), 7);
  EXPECT_EQ(copy.GetActive(), 0);
}

using stream_test::WordAt;
using stream_test::SizeAt;
using stream_test::FloatAt;

TEST_F(LightTest, WritesTheSubRecordsInOrder) {
  CLight light;
  vCMemFile file;
  ASSERT_EQ(light.Write(&file), kResultSuccess);
  // Tags are spelled out as numbers, apart from the constants in the implementation, so a changed
  // tag or a changed order fails here.
  const uint32_t tags[] = {0x64726374, 0x636F6C72, 0x64667374, 0x70687374, 0x7068737A,
                           0x70687774, 0x6D65746C, 0x61637476, 0x616D636C, 0x616D7374};
  const uint64_t sizes[] = {12, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  EXPECT_EQ(WordAt(file, 0), CLight::kRecordTag);
  // The header takes 12 bytes, a 4-byte tag and an 8-byte size, and the size does not count the
  // header itself. Sub-records are laid out the same way.
  EXPECT_EQ(SizeAt(file, 4), static_cast<uint64_t>(file.GetLength() - 12));
  int64_t at = 12;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WordAt(file, at), tags[i]);
    EXPECT_EQ(SizeAt(file, at + 4), sizes[i]);
    if (tags[i] == 0x7068737A) {
      EXPECT_EQ(FloatAt(file, at + 12), 0.6f);  // the size, not its complement
    }
    // Steps over one header and its payload. Ten headers take 120 bytes and the payloads 48; with
    // the record's own header the file ends at 180.
    at += 12 + static_cast<int64_t>(SizeAt(file, at + 4));
  }
  EXPECT_EQ(at, file.GetLength());
  // Filling in the record size must leave the stream at the end of the record, or whatever is
  // written next would overwrite it.
  EXPECT_EQ(file.GetPosition(), at);
}

TEST_F(LightTest, RoundTripRestoresEveryPersistedSetting) {
  CLight original;
  original.SetDiffuseStrength(0.75f);
  original.SetDirection(1.0f, -2.0f, 2.0f);
  original.SetColour(0xC0336699u);
  original.SetSpecularStrength(0.55f);
  original.SetSpecularSize(0.2f);
  original.SetSpecularWeight(0.125f);
  original.SetMetallic(0);
  original.SetActive(0);
  SetBackgroundLightColour(0x80FF0000u);
  SetBackgroundLightStrength(0.4f);
  vCMemFile file;
  ASSERT_EQ(original.Write(&file), kResultSuccess);
  // A marker behind the record. The position check after Read shows that exactly the record was
  // consumed and these 4 bytes were not.
  file.WriteUInt32(0xFEEDFACE);
  file.Rewind();
  // Back to the defaults, so the background values checked at the end can only have come from the
  // record.
  SetBackgroundLightColour(0xFFFFFFFFu);
  SetBackgroundLightStrength(0.2f);

  CLight copy;
  ASSERT_EQ(copy.Read(&file), kResultSuccess);
  EXPECT_EQ(file.GetPosition(), file.GetLength() - 4);
  float a[3], b[3];
  original.GetDirection(a[0], a[1], a[2]);
  copy.GetDirection(b[0], b[1], b[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(copy.GetHalfVector()[i], original.GetHalfVector()[i]);
    EXPECT_EQ(copy.GetScaledDirection()[i], original.GetScaledDirection()[i]);
    EXPECT_EQ(copy.GetColourChannels()[i], original.GetColourChannels()[i]);
  }
  EXPECT_EQ(copy.GetColour(), 0xC0336699u);
  EXPECT_EQ(copy.GetDiffuseStrength(), 0.75f);
  EXPECT_EQ(copy.GetSpecularStrength(), 0.55f);
  EXPECT_EQ(copy.GetSpecularFixed(), original.GetSpecularFixed());
  // The complement was turned into a size for writing and back again on reading. Each subtraction
  // may round, so the comparison allows a few last-place units.
  EXPECT_FLOAT_EQ(copy.GetSpecularSizeComplement(), 0.8f);
  EXPECT_EQ(copy.GetSpecularExponent(), original.GetSpecularExponent());
  EXPECT_EQ(copy.GetSpecularWeight(), 0.125f);
  EXPECT_EQ(copy.GetMetallic(), 0);
  EXPECT_EQ(copy.GetActive(), 0);
  // The background light travels with the record.
  EXPECT_EQ(GetBackgroundLightColour(), 0x80FF0000u);
  EXPECT_FLOAT_EQ(GetBackgroundLightStrength(), 0.4f);
  // Alpha 0x80 gives 129 x 0.4 = 51.6, and 255 x 51.6 is about 13158. The product is grouped as in
  // the implementation, so single-precision rounding agrees.
  ExpectTriple(GetBackgroundLightChannels(), static_cast<int32_t>(std::lrint(255.0f * (129.0f * 0.4f))), 0, 0);
}

TEST_F(LightTest, ADirectionReadBackKeepsItsBits) {
  // Directions of every size, tiny ones too (their squares are no floats),
  // come out of a second read as they came out of the first.
  const float directions[][3] = {{3.775e-21f, 3.9e-21f, 1.4e-36f}, {1e30f, -2e30f, 3e30f},
                                 {0.3f, 0.3f, 0.3f},            {1.0f, -2.0f, 2.0f}};
  for (const auto& d : directions) {
    CLight first;
    first.SetDirection(d[0], d[1], d[2]);
    vCMemFile file;
    ASSERT_EQ(first.Write(&file), kResultSuccess);
    file.Rewind();
    CLight second;
    ASSERT_EQ(second.Read(&file), kResultSuccess);
    float a[3], b[3];
    first.GetDirection(a[0], a[1], a[2]);
    second.GetDirection(b[0], b[1], b[2]);
    // Compares bit patterns, which is stricter than ==: a zero that changed its sign would be
    // noticed.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << d[0];
    EXPECT_NEAR(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), 1.0f, 1e-6f) << d[0];
  }
}

TEST_F(LightTest, ForeignRecordsAndUnknownOrDamagedSubRecords) {
  // One light serves all the blocks below, so each block starts from the settings the previous one
  // left.
  CLight light;
  {
    vCMemFile file;
    file.WriteUInt32(0x6E6F6973);  // a noise record
    file.WriteUInt64(0);
    file.Rewind();
    EXPECT_EQ(light.Read(&file), kResultBadParameter);
    EXPECT_EQ(light.Read(nullptr), kResultBadParameter);
    EXPECT_EQ(light.Write(nullptr), kResultBadParameter);
  }
  // A record around the sub-records the body writes, rewound for reading.
  auto record = [](vCMemFile& file, auto&& body) {
    file.WriteUInt32(CLight::kRecordTag);
    // The size is only known once the body has run, so a 0 holds its place at offset 4, right
    // after the tag, and is overwritten below. The returned pointer refers to the caller's file,
    // which must outlive its use.
    file.WriteUInt64(0);
    body(file);
    const int64_t end = file.GetPosition();
    file.Seek(4);
    file.WriteUInt64(static_cast<uint64_t>(end - 12));
    file.Rewind();
    return &file;
  };
  {
    const uint8_t filler[40] = {};
    vCMemFile storage;
    vCMemFile* file = record(storage, [&](vCMemFile& f) {
      // An unknown tag in front: the two settings behind it are read correctly only if exactly its
      // 40 bytes are passed over.
      WriteChunkBytes(&f, 0x7A7A7A7A, filler, 40);
      WriteChunkInt32(&f, 0x6D65746C, 0);
      WriteChunkFloat(&f, 0x70687774, 0.25f);
    });
    EXPECT_EQ(light.Read(file), kResultSuccess);
    EXPECT_EQ(light.GetMetallic(), 0);
    EXPECT_EQ(light.GetSpecularWeight(), 0.25f);
  }
  {
    // drct needs three floats; the weight before it stays, the flag after it is not read.
    vCMemFile storage;
    vCMemFile* file = record(storage, [&](vCMemFile& f) {
      WriteChunkFloat(&f, 0x70687774, 0.75f);
      // Two floats make 8 bytes where 12 are needed, so the direction is refused as a whole, not
      // partly applied.
      WriteChunkFloatPair(&f, 0x64726374, 1.0f, 0.0f);
      WriteChunkInt32(&f, 0x61637476, 0);
    });
    EXPECT_EQ(light.Read(file), kResultFileReadWriteError);
    EXPECT_EQ(light.GetSpecularWeight(), 0.75f);
    EXPECT_EQ(light.GetActive(), 1);
    // Still the default half vector, which shows that the short direction changed nothing.
    ExpectTriple(light.GetHalfVector(), -23347, 23347, 56611);
  }
  {
    // A sub-record whose size runs past the record.
    vCMemFile storage;
    vCMemFile* file = record(storage, [&](vCMemFile& f) {
      WriteChunkFloat(&f, 0x70687774, 0.5f);
      f.WriteUInt32(0x61637476);
      // All bits set is the largest unsigned size and -1 when taken as signed; it must be refused
      // either way, and the 0 after it must not reach the active flag.
      f.WriteUInt64(~uint64_t{0});
      f.WriteInt32(0);
    });
    EXPECT_EQ(light.Read(file), kResultFileReadWriteError);
    EXPECT_EQ(light.GetActive(), 1);
  }
}

}  // namespace
