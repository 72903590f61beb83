// The damage survey: a six-layer painting made into its damaged copies (cut
// at every chunk boundary and inside every chunk, a byte or a bit flipped in
// the head, in every chunk header and in 1,500 payload bytes), each opened as
// the program opens a file, and counted by what the painter is told and what
// opens. Not one of the tests: run it by hand (build/test/app/document/
// painting_damage_survey) to measure the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/document/painting_damage_fixture.h"

namespace {

using painting_damage::Copy;
using painting_damage::DamagedPaintingTest;
using painting_damage::Region;

class PaintingDamageSurvey : public DamagedPaintingTest {};

TEST_F(PaintingDamageSurvey, CountsHowTheDamagedCopiesOfASixLayerPaintingOpen) {
  MakePainting(6);
  const std::vector<uint8_t> original = SavedBytes("original.ptg");
  const Opened whole = Open(original, "original.ptg");
  ASSERT_EQ(whole.code, kResultSuccess);
  ASSERT_EQ(whole.messages, 0u);
  ASSERT_TRUE(whole.namesTheFile);

  // TINTORA_SURVEY_NESTED=1 flips the bytes of the nested chunk headers
  // instead: damage inside the records the layers and the document read.
  const char* nested = std::getenv("TINTORA_SURVEY_NESTED");
  const std::vector<Copy> copies = nested != nullptr && nested[0] == '1'
                                       ? painting_damage::NestedHeaderCopies(original, painting_damage::kFileHead)
                                       : painting_damage::DamagedCopies(original, painting_damage::kFileHead, 1500);
  struct Count {
    int refused = 0;           // the open failed
    int toldUnderItsName = 0;  // a message, and the painting open under the file's name
    int toldRecovered = 0;     // a message, and an untitled changed painting
    int harmless = 0;          // no message, and the painting whole
    int silentlyWrong = 0;     // no message, and the painting not what was saved
  };
  Count all;
  std::map<std::string, Count> byRegion;
  std::map<std::string, int> silentExamples;
  for (const Copy& copy : copies) {
    const Opened opened = Open(copy.bytes, "copy.ptg");
    Count& region = byRegion[painting_damage::RegionName(copy.region)];
    int Count::*slot = &Count::harmless;
    if (opened.code != kResultSuccess) {
      slot = &Count::refused;
    } else if (opened.messages > 0) {
      slot = opened.namesTheFile ? &Count::toldUnderItsName : &Count::toldRecovered;
    } else if (opened.written != whole.written || !opened.namesTheFile) {
      slot = &Count::silentlyWrong;
      if (copy.region != Region::kCells) silentExamples[copy.what] = static_cast<int>(copy.region);
    }
    ++(all.*slot);
    ++(region.*slot);
  }
  std::printf("%zu damaged copies of a painting of %zu bytes\n", copies.size(), original.size());
  std::printf("%-22s %8s %12s %10s %9s %10s\n", "damage in", "refused", "told, named", "recovered", "harmless",
              "silently");
  for (const auto& [name, c] : byRegion) {
    std::printf("%-22s %8d %12d %10d %9d %10d\n", name.c_str(), c.refused, c.toldUnderItsName, c.toldRecovered,
                c.harmless, c.silentlyWrong);
  }
  std::printf("%-22s %8d %12d %10d %9d %10d\n", "all", all.refused, all.toldUnderItsName, all.toldRecovered,
              all.harmless, all.silentlyWrong);
  for (const auto& [what, region] : silentExamples) {
    std::printf("  silently wrong: %s (%s)\n", what.c_str(), painting_damage::RegionName(static_cast<Region>(region)));
  }
}

}  // namespace
