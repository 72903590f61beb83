/*
 * Files of both versions are built in memory as big-endian bytes, imported through a memory
 * stream, and the result code and the list of gradients are then checked. Import runs one file
 * into a list that the caller owns, so a test can import several files into the same list and see
 * what is replaced, appended or kept. ExpectStop then compares the stops by their sorted index.
 * The last test is a table of files that end the import early, each with the number of gradients
 * that must remain.
 */
#include "app/tools/gradient/photoshop_gradients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tools/gradient/gradient_test_support.h"
#include "framework/core/mem_file.h"

namespace {

using gradient_test::BeBytes;

ResultCode Import(const BeBytes& file, vCArray<CTNGradient>& list) {
  vCMemFile stream;
  gradient_test::Load(stream, file.bytes);
  return ImportPhotoshopGradients(&stream, list);
}

// A null stop ends only this helper: the failure is recorded and the calling test goes on. Colours
// get a tolerance of 1e-4 because they come out of a colour model conversion.
void ExpectStop(const CTNGradientPoint* stop, float location, int32_t kind, float r, float g, float b,
                const char* what) {
  ASSERT_NE(stop, nullptr) << what;
  EXPECT_FLOAT_EQ(stop->location, location) << what;
  EXPECT_EQ(stop->kind, kind) << what;
  EXPECT_NEAR(stop->red, r, 1e-4f) << what;
  EXPECT_NEAR(stop->green, g, 1e-4f) << what;
  EXPECT_NEAR(stop->blue, b, 1e-4f) << what;
}

// The copy makes EXPECT_EQ compare characters; two bare pointers would be compared by address.
std::u16string Name(const CTNGradient& gradient) { return std::u16string(gradient.GetName().c_str()); }

// The three imports share one list, so each check depends on the import before it.
TEST(PhotoshopGradients, Version3GradientsReplaceTheListWithTheirStopsInOrder) {
  using gradient_test::Gradient3;
  // Locations count in 4096ths (1024 is 0.25) and midpoints in percent. The stops stand out of
  // location order, so the index checks below also prove the sort.
  const Gradient3 sunset{
      "Sunset",
      {
          {4096, 50, 0, {0, 65535, 0, 0}, 0},          // RGB green at 1
          {0, 50, 1, {0, 65535, 65535, 0}, 0},         // HSB: red at 0
          {2048, 25, 2, {0, 0, 65535, 65535}, 1},      // CMYK stored inverted: blue, the foreground
          {1024, 50, 8, {2048, 0, 0, 0}, 5},           // grey 2048 / 4096, the background
          {8192, 500, 42, {65535, 65535, 65535, 0}, 0},  // past 1; an unknown model reads as RGB
      },
      {{0, 50, 255}, {4096, 50, 128}}};
  const Gradient3 unnamed{"", {}, {}};

  vCArray<CTNGradient> list;
  // One gradient is there beforehand: appending two would give 3, emptying first gives 2.
  ASSERT_EQ(kResultSuccess, list.SetCount(1));
  // Stop ids come from a shared counter; setting it makes the ids 10 and 11 below predictable.
  SetStopSerialCounter(10);
  ASSERT_EQ(kResultSuccess, Import(gradient_test::PhotoshopFile3({sunset, unnamed}), list));
  ASSERT_EQ(list.count, 2) << "version 3 empties the list first";
  const CTNGradient& g = list.data[0];
  EXPECT_EQ(Name(g), u"Sunset");
  EXPECT_EQ(g.GetSmoothness(), 1.0f);
  ASSERT_EQ(g.GetColourStopCount(), 5);
  ExpectStop(g.GetColourStopAt(0), 0.0f, kStopOwnColour, 1, 0, 0, "HSB");
  ExpectStop(g.GetColourStopAt(1), 0.25f, kStopBackground, 0.5f, 0.5f, 0.5f, "grey");
  ExpectStop(g.GetColourStopAt(2), 0.5f, kStopForeground, 0, 0, 1, "CMYK");
  EXPECT_FLOAT_EQ(g.GetColourStopAt(2)->midpoint, 0.25f);
  ExpectStop(g.GetColourStopAt(3), 1.0f, kStopOwnColour, 0, 1, 0, "RGB");
  // 8192 / 4096 is 2 and a midpoint of 500 percent is 5; both are held at 1. The green stop is
  // also at 1 and, being earlier in the file, stays before this one.
  ExpectStop(g.GetColourStopAt(4), 1.0f, kStopOwnColour, 1, 1, 1, "clamped to the end");
  EXPECT_EQ(g.GetColourStopAt(4)->midpoint, 1.0f);
  // Each stop has a new id, in the order the file gives them.
  EXPECT_EQ(g.GetColourStopAt(3)->id, 10);
  // The red stop is second in the file but first by location, so its id of 11 shows that sorting
  // leaves the ids alone.
  EXPECT_EQ(g.GetColourStopAt(0)->id, 11);
  ASSERT_EQ(g.GetOpacityStopCount(), 2);
  EXPECT_FLOAT_EQ(g.GetOpacityStopAt(1)->opacity, 128.0f / 255.0f);
  EXPECT_EQ(Name(list.data[1]), u"");
  EXPECT_EQ(list.data[1].GetColourStopCount(), 0);

  // A count of 0 leaves the list; a file cut short keeps what came before.
  EXPECT_EQ(kResultSuccess, Import(gradient_test::PhotoshopFile3({}), list));
  EXPECT_EQ(list.count, 2);
  BeBytes cut = gradient_test::PhotoshopFile3({sunset, sunset});
  // The bytes come off the end of the file, where the second gradient lies, so the first is still
  // read whole.
  cut.bytes.resize(cut.bytes.size() - 30);
  EXPECT_EQ(kResultFileReadWriteError, Import(cut, list));
  // At least one, not exactly one: the check leaves open whether the half-read second gradient
  // stays in the list.
  ASSERT_GE(list.count, 1);
  EXPECT_EQ(list.data[0].GetColourStopCount(), 5);
  list.Free();
}

TEST(PhotoshopGradients, Version5TakesCustomGradientsAndConvertsTheirColourModels) {
  using gradient_test::Gradient5;
  Gradient5 ocean;
  ocean.name = u"Ocean";
  ocean.smoothness = 2048;
  // Each model has its own scale: RGB to 255 (51 gives 0.2), hue in degrees, saturation,
  // brightness and inks in percent, while the grey of 0.25 is taken as it is. The location 5000 is
  // past 4096 and ends at 1.
  ocean.stops = {
      {"RGBC", {{"Rd  ", 255}, {"Grn ", 51}, {"Bl  ", 0}}, "UsrS", 4096, 50},
      {"HSBC", {{"H   ", 120, "#Ang"}, {"Strt", 100}, {"Brgh", 50}}, "FrgC", 0, 50},
      {"CMYC", {{"Cyn ", 0}, {"Mgnt", 100}, {"Ylw ", 100}, {"Blck", 0}}, "BckC", 2048, 30},
      {"Grsc", {{"Gry ", 0.25}}, "UsrS", 1024, 50},
      {"LbCl", {{"Lmnc", 100}, {"A   ", 0}, {"B   ", 0}}, "UsrS", 3072, 50},
      {"UnkC", {}, "UsrS", 5000, 50},
  };
  // A "#Prc" value is divided by 100, a "#Nne" value is not: 50 becomes 0.5 and 0.3 stays 0.3.
  ocean.opacities = {{50, "#Prc", 0, 50}, {100, "#Prc", 4096, 50}, {0.3, "#Nne", 2048, 50}};
  Gradient5 noise;
  noise.name = u"Static";
  noise.form = "ClNs";
  noise.noiseItems = true;
  // The noise gradient has a colour stop too, so an empty stop list cannot be what leaves it out.
  noise.stops = {{"RGBC", {{"Rd  ", 255}}, "UsrS", 0, 50}};
  // This one follows the noise gradient, so it reads correctly only if that gradient's items were
  // consumed to the last byte.
  Gradient5 plain;
  plain.named = false;
  plain.stops = {{"RGBC", {{"Bl  ", 255}}, "UsrS", 0, 50}};

  vCArray<CTNGradient> list;
  ASSERT_EQ(kResultSuccess, list.SetCount(1));
  list.data[0].SetName(vCString(u"mine"));
  ASSERT_EQ(kResultSuccess, Import(gradient_test::PhotoshopFile5({ocean, noise, plain}), list));
  ASSERT_EQ(list.count, 3) << "appended, the noise gradient left out";
  EXPECT_EQ(Name(list.data[0]), u"mine");
  const CTNGradient& g = list.data[1];
  EXPECT_EQ(Name(g), u"Ocean");
  EXPECT_FLOAT_EQ(g.GetSmoothness(), 0.5f);
  ASSERT_EQ(g.GetColourStopCount(), 6);
  ExpectStop(g.GetColourStopAt(0), 0.0f, kStopForeground, 0, 0.5f, 0, "HSB");
  ExpectStop(g.GetColourStopAt(1), 0.25f, kStopOwnColour, 0.25f, 0.25f, 0.25f, "grey");
  ExpectStop(g.GetColourStopAt(2), 0.5f, kStopBackground, 1, 0, 0, "CMYK");
  EXPECT_FLOAT_EQ(g.GetColourStopAt(2)->midpoint, 0.3f);
  ExpectStop(g.GetColourStopAt(3), 0.75f, kStopOwnColour, 1, 1, 1, "Lab white");
  ExpectStop(g.GetColourStopAt(4), 1.0f, kStopOwnColour, 1, 0.2f, 0, "RGB");
  ExpectStop(g.GetColourStopAt(5), 1.0f, kStopOwnColour, 0, 0, 0, "an unknown class without components");
  ASSERT_EQ(g.GetOpacityStopCount(), 3);
  EXPECT_FLOAT_EQ(g.GetOpacityStopAt(0)->opacity, 0.5f);
  EXPECT_FLOAT_EQ(g.GetOpacityStopAt(1)->opacity, 0.3f);
  EXPECT_FLOAT_EQ(g.GetOpacityStopAt(2)->opacity, 1.0f);
  EXPECT_EQ(Name(list.data[2]), u"");
  ExpectStop(list.data[2].GetColourStopAt(0), 0.0f, kStopOwnColour, 0, 0, 1, "after the noise gradient");
  list.Free();
}

TEST(PhotoshopGradients, RefusedFilesAndTheEndOfALongList) {
  using gradient_test::Gradient5;
  Gradient5 first;
  first.name = u"First";
  first.stops = {{"RGBC", {{"Rd  ", 255}}, "UsrS", 0, 50}};
  Gradient5 odd = first;
  odd.stops = {{"RGBC", {{"Zzzz", 1}}, "UsrS", 0, 50}};
  BeBytes v4 = gradient_test::PhotoshopFile5({first});
  // The signature fills bytes 0 to 3 and the version bytes 4 and 5, high byte first, so byte 5
  // turns version 5 into 4.
  v4.bytes[5] = 4;
  BeBytes signature = gradient_test::PhotoshopFile5({first});
  signature.bytes[0] = 'X';

  // A colour list longer than 32000 ends the import, keeping what was read.
  BeBytes longList;
  longList.Code("8BGR").U16(5).U32(16).Descriptor("null", 1).Item("GrdL", "VlLs").U32(2);
  longList.Object("Grdn", 1).Key("Grad").Append(gradient_test::GradientObject5(first));
  longList.Object("Grdn", 1).Key("Grad").Object("Grdn", 2);
  // The file ends right after this count, so a reader that went on to the entries would run out of
  // data instead of returning 0.
  longList.Item("Nm  ", "TEXT").Unicode(u"Long").Item("Clrs", "VlLs").U32(40000);

  // A value of a type nothing can skip refuses the file.
  BeBytes reference;
  reference.Code("8BGR").U16(5).U32(16).Descriptor("null", 1).Item("GrdL", "VlLs").U32(1);
  // The gradient is already in the list when its only item is refused, which is why this case
  // expects one gradient without a name.
  reference.Object("Grdn", 1).Key("Grad").Object("Grdn", 1).Item("Rfrn", "obj ").U32(1);

  const struct {
    BeBytes file;
    ResultCode code;
    int32_t gradients;
    const char* what;
  } cases[] = {
      {v4, kResultInvalidFile, 0, "version 4"},
      {signature, kResultInvalidFile, 0, "another signature"},
      {gradient_test::PhotoshopFile5({first, odd}), kResultInvalidFile, 2, "an unknown colour component"},
      {longList, kResultSuccess, 2, "a colour list of 40000"},
      {reference, kResultInvalidFile, 1, "a reference"},
  };
  for (const auto& c : cases) {
    vCArray<CTNGradient> list;
    EXPECT_EQ(Import(c.file, list), c.code) << c.what;
    EXPECT_EQ(list.count, c.gradients) << c.what;
    if (list.count > 0) {
      // Only the reference case leaves exactly one gradient, so the count picks the expected name.
      // A new case that leaves one named gradient needs another condition here.
      EXPECT_EQ(Name(list.data[0]), c.gradients == 1 ? u"" : u"First") << c.what;
    }
    list.Free();
  }
  vCArray<CTNGradient> list;
  EXPECT_EQ(ImportPhotoshopGradients(nullptr, list), kResultBadParameter);
}

}  // namespace
