#include "app/canvas/region_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/region_test_support.h"
#include "framework/imaging/row_targets.h"

namespace {

using region_test::Random;
using region_test::RowTargetSetting;

// A byte that is often one of the ends of its range.
uint8_t EdgyByte(Random& random) {
  const uint32_t v = random.Next();
  switch (v & 7) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 254;
    case 3: return 255;
    default: return static_cast<uint8_t>(v >> 8);
  }
}

// Cells of every alpha and then some, over levels from 0 to 256; a row of
// whole vectors and an end.
constexpr int32_t kCount = 256 + 21;

std::vector<CPaintCell> Cells(Random& random) {
  std::vector<CPaintCell> cells(kCount);
  for (int32_t i = 0; i < kCount; ++i) {
    const uint32_t alpha = i < 256 ? static_cast<uint32_t>(i) : EdgyByte(random);
    const uint32_t v = random.Next();
    const auto height = static_cast<uint16_t>((v & 3) == 0 ? 0xFFFF : v >> 16);
    cells[i] = CPaintCell{(alpha << 24) | (random.Next() & 0x00FFFFFFu), height, EdgyByte(random), EdgyByte(random)};
  }
  return cells;
}

// Lays the cells over the pixels, moving the shine words too unless
// withShine is false, in the plain row and in each vector row the processor
// has, and counts the pixels and the words in which a vector row differs; and
// the same over a row of the first pixel and word alone laid as a row beneath
// (into rows holding something else), in every row, against the plain row
// laid in place over it.
void CountDifferences(const std::vector<CPaintCell>& cells, const std::vector<CPixel>& under,
                      const std::vector<ShineWord>& words, bool withShine, uint32_t level, int32_t* wrongPixels,
                      int32_t* wrongWords) {
  const auto count = static_cast<int32_t>(cells.size());
  auto lay = [&](const std::vector<CPixel>& pixels, const std::vector<ShineWord>& shine, std::vector<CPixel>* laid,
                 std::vector<ShineWord>* laidWords) {
    *laid = pixels;
    *laidWords = shine;
    region_rows::OverCellsRow(cells.data(), laid->data(), withShine ? laidWords->data() : nullptr, count, level);
  };
  auto count_wrong = [&](const std::vector<CPixel>& pixels, const std::vector<ShineWord>& shine,
                         const std::vector<CPixel>& expected, const std::vector<ShineWord>& expectedWords) {
    for (int32_t i = 0; i < count; ++i) {
      *wrongPixels += pixels[i] != expected[i] ? 1 : 0;
      *wrongWords += shine[i] != expectedWords[i] ? 1 : 0;
    }
  };
  const std::vector<CPixel> one(under.size(), under[0]);
  const std::vector<ShineWord> oneWord(words.size(), words[0]);
  ASSERT_TRUE(SetRowTarget(kRowPlain));
  std::vector<CPixel> expected;
  std::vector<ShineWord> expectedWords;
  lay(under, words, &expected, &expectedWords);
  std::vector<CPixel> expectedOverOne;
  std::vector<ShineWord> expectedWordsOverOne;
  lay(one, oneWord, &expectedOverOne, &expectedWordsOverOne);
  for (const RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
    if (!SetRowTarget(target)) continue;
    if (target != kRowPlain) {
      std::vector<CPixel> pixels;
      std::vector<ShineWord> shine;
      lay(under, words, &pixels, &shine);
      count_wrong(pixels, shine, expected, expectedWords);
    }
    std::vector<CPixel> pixels(under.size(), 0xDEADBEEFu);
    std::vector<ShineWord> shine = withShine ? std::vector<ShineWord>(words.size(), 0xA5A5A5A5u) : oneWord;
    region_rows::OverCellsRow(cells.data(), one.data(), oneWord.data(), pixels.data(),
                              withShine ? shine.data() : nullptr, nullptr, count, level, 0);
    count_wrong(pixels, shine, expectedOverOne, expectedWordsOverOne);
  }
}

// Shine words move toward each cell's gloss and metal, and colours lay over
// the row, in the vector rows as in the plain one: over shine words of any
// bits (the bytes of gloss and metal at their ends among them) and pixels of
// no, partial and full alpha.
TEST(RegionRowsCells, VectorRowsLayColoursAndMoveShineAsThePlainRow) {
  RowTargetSetting restore;
  Random random;
  int32_t wrongPixels = 0;
  int32_t wrongWords = 0;
  for (uint32_t level = 0; level <= 256; ++level) {
    const std::vector<CPaintCell> cells = Cells(random);
    std::vector<CPixel> under(kCount);
    std::vector<ShineWord> words(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
      const uint32_t alpha = EdgyByte(random);
      under[i] = (alpha << 24) | (random.Next() & 0x00FFFFFFu);
      const uint32_t v = random.Next();
      words[i] = (v & 1) != 0 ? v : (static_cast<uint32_t>(EdgyByte(random)) << 16) | EdgyByte(random);
    }
    ASSERT_NO_FATAL_FAILURE(CountDifferences(cells, under, words, true, level, &wrongPixels, &wrongWords));
  }
  EXPECT_EQ(0, wrongPixels);
  EXPECT_EQ(0, wrongWords);
}

// Over opaque pixels every partly covered cell takes the move in linear
// light; rows of every length to two chunks and then some end a chunk at
// every lane, of cells of many colours and of one (a stroke of one paint),
// over pixels of many colours and of one (plain paper), at full opacity (a
// level of 256, which the vector rows take apart) and below it, with shine
// words and without.
TEST(RegionRowsCells, VectorRowsLayColoursOverOpaquePixelsAsThePlainRowAtEveryLength) {
  RowTargetSetting restore;
  Random random;
  int32_t wrongPixels = 0;
  int32_t wrongWords = 0;
  for (int32_t count = 1; count <= 140; ++count) {
    for (int32_t kind = 0; kind < 16; ++kind) {
      const bool onePaint = (kind & 1) != 0;
      const bool onePaper = (kind & 2) != 0;
      const bool fullLevel = (kind & 4) != 0;
      const bool withShine = (kind & 8) != 0;
      const uint32_t paint = random.Next() & 0x00FFFFFFu;
      const uint32_t paper = 0xFF000000u | (random.Next() & 0x00FFFFFFu);
      const uint32_t level = fullLevel ? 256 : 1 + random.Next() % 255;
      std::vector<CPaintCell> cells(count);
      std::vector<CPixel> under(count);
      std::vector<ShineWord> words(count);
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t colour = onePaint ? paint : random.Next() & 0x00FFFFFFu;
        cells[i] = CPaintCell{(static_cast<uint32_t>(EdgyByte(random)) << 24) | colour, 0, EdgyByte(random),
                              EdgyByte(random)};
        under[i] = onePaper ? paper : 0xFF000000u | (random.Next() & 0x00FFFFFFu);
        words[i] = random.Next();
      }
      ASSERT_NO_FATAL_FAILURE(CountDifferences(cells, under, words, withShine, level, &wrongPixels, &wrongWords));
    }
  }
  EXPECT_EQ(0, wrongPixels);
  EXPECT_EQ(0, wrongWords);
}

// A painting's strokes: runs of opaque paint long enough to fill whole
// vectors, between soft edges and gaps over plain paper, with pixels of
// other colours under the opaque runs alone (where the paper looks varied
// only under paint that hides it), or over the layers below, pixels of any
// colour and alpha under every cell. The vector rows lay the runs whole,
// and the eights of cells with no soft edge over an opaque pixel without
// the rule, and must lay every cell as the plain row does, at full opacity
// (where they take the runs apart) and below it.
TEST(RegionRowsCells, VectorRowsLayOpaqueRunsAndSoftEdgesAsThePlainRow) {
  RowTargetSetting restore;
  Random random;
  int32_t wrongPixels = 0;
  int32_t wrongWords = 0;
  for (int32_t trial = 0; trial < 400; ++trial) {
    const int32_t count = 64 + static_cast<int32_t>(random.Next() % 220);
    const uint32_t level = trial % 4 == 3 ? 1 + random.Next() % 255 : 256;
    const bool withShine = (trial & 8) == 0;
    const uint32_t paper = 0xFF000000u | (random.Next() & 0x00FFFFFFu);
    const uint32_t paint = random.Next() & 0x00FFFFFFu;
    std::vector<CPaintCell> cells(count);
    std::vector<CPixel> under(count, paper);
    std::vector<ShineWord> words(count);
    for (int32_t i = 0; i < count;) {
      const uint32_t kind = random.Next() % 3;
      const int32_t run = kind == 0 ? 8 + static_cast<int32_t>(random.Next() % 41)
                                    : 1 + static_cast<int32_t>(random.Next() % 12);
      for (int32_t k = 0; k < run && i < count; ++k, ++i) {
        const uint32_t alpha = kind == 0 ? 255u : kind == 1 ? 1u + random.Next() % 254u : 0u;
        const uint32_t colour = (random.Next() & 1) != 0 ? paint : random.Next() & 0x00FFFFFFu;
        cells[i] = CPaintCell{(alpha << 24) | colour, 0, EdgyByte(random), EdgyByte(random)};
        if (kind == 0 && (trial & 4) != 0) under[i] = 0xFF000000u | (random.Next() & 0x00FFFFFFu);
        if ((trial & 16) != 0) under[i] = (static_cast<uint32_t>(EdgyByte(random)) << 24) | (random.Next() & 0x00FFFFFFu);
        words[i] = random.Next();
      }
    }
    ASSERT_NO_FATAL_FAILURE(CountDifferences(cells, under, words, withShine, level, &wrongPixels, &wrongWords));
  }
  EXPECT_EQ(0, wrongPixels);
  EXPECT_EQ(0, wrongWords);
}

// Where no partly covered cell lies over an opaque pixel the vector rows lay
// each pixel as they split the cells: cells of no or full alpha over pixels
// of any, and cells of any alpha over pixels short of opaque, the empty
// cells keeping the pixel under them, at every length.
TEST(RegionRowsCells, VectorRowsLayCellsOverNoOpaqueMixAsThePlainRowAtEveryLength) {
  RowTargetSetting restore;
  Random random;
  int32_t wrong = 0;
  for (int32_t count = 1; count <= 140; ++count) {
    for (int32_t kind = 0; kind < 4; ++kind) {
      const bool edgeCells = (kind & 1) != 0;
      const uint32_t level = (kind & 2) != 0 ? 256 : 1 + random.Next() % 255;
      std::vector<CPaintCell> cells(count);
      std::vector<CPixel> under(count);
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t v = random.Next();
        const uint32_t alpha = edgeCells ? ((v & 1) != 0 ? 255u : 0u) : EdgyByte(random);
        cells[i] = CPaintCell{(alpha << 24) | (random.Next() & 0x00FFFFFFu), 0, 0, 0};
        const uint32_t destAlpha = edgeCells ? EdgyByte(random) : EdgyByte(random) % 255u;
        under[i] = (destAlpha << 24) | (random.Next() & 0x00FFFFFFu);
      }
      ASSERT_TRUE(SetRowTarget(kRowPlain));
      std::vector<CPixel> expected = under;
      region_rows::OverCellsRow(cells.data(), expected.data(), nullptr, count, level);
      for (const RowTarget target : {kRowAvx2, kRowAvx512}) {
        if (!SetRowTarget(target)) continue;
        std::vector<CPixel> pixels = under;
        region_rows::OverCellsRow(cells.data(), pixels.data(), nullptr, count, level);
        for (int32_t i = 0; i < count; ++i) wrong += pixels[i] != expected[i] ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(0, wrong);
}

// Every byte of paint over every byte of an opaque pixel, in each channel,
// at alphas from nearly none to nearly full: the vector rows look the linear
// values of both up without the table, and each must come out as its entry.
TEST(RegionRowsCells, VectorRowsLayEveryByteOverEveryByteAsThePlainRow) {
  RowTargetSetting restore;
  constexpr int32_t kPairs = 256 * 256;
  std::vector<CPaintCell> cells(kPairs);
  std::vector<CPixel> under(kPairs);
  for (const uint32_t alpha : {1u, 77u, 128u, 203u, 254u}) {
    for (int32_t i = 0; i < kPairs; ++i) {
      const uint32_t s = static_cast<uint32_t>(i) & 0xFFu;
      const uint32_t d = static_cast<uint32_t>(i) >> 8;
      // Each channel takes the pair in a different order.
      cells[i] = CPaintCell{(alpha << 24) | (s << 16) | (d << 8) | (s ^ d), 0, 0, 0};
      under[i] = 0xFF000000u | (d << 16) | (s << 8) | (255u - s);
    }
    ASSERT_TRUE(SetRowTarget(kRowPlain));
    std::vector<CPixel> expected = under;
    region_rows::OverCellsRow(cells.data(), expected.data(), nullptr, kPairs, 256);
    for (const RowTarget target : {kRowAvx2, kRowAvx512}) {
      if (!SetRowTarget(target)) continue;
      std::vector<CPixel> pixels = under;
      region_rows::OverCellsRow(cells.data(), pixels.data(), nullptr, kPairs, 256);
      int32_t wrong = 0;
      for (int32_t i = 0; i < kPairs; ++i) wrong += pixels[i] != expected[i] ? 1 : 0;
      EXPECT_EQ(0, wrong) << "alpha " << alpha << ", form " << target;
    }
  }
}

// Each bump mode merges the cells' weighted heights in the vector rows as in
// the plain one, over heights of every sign and size; in every row form the
// colour row that merges them as it lays the colours merges the same heights
// and lays the same pixels as the two rows apart.
TEST(RegionRowsCells, VectorRowsMergeHeightsAsThePlainRowInEveryBumpModeAloneOrWithTheColours) {
  RowTargetSetting restore;
  Random random;
  int32_t wrong = 0;
  for (const int32_t bump : {0, 1, 2}) {
    for (uint32_t level = 0; level <= 256; level += (level < 8 || level > 248) ? 1 : 7) {
      const std::vector<CPaintCell> cells = Cells(random);
      std::vector<int32_t> heights(kCount);
      for (int32_t i = 0; i < kCount; ++i) {
        const uint32_t v = random.Next();
        heights[i] = static_cast<int32_t>((v & 3) == 0 ? v : v >> (8 + (v & 7)));
      }
      ASSERT_TRUE(SetRowTarget(kRowPlain));
      std::vector<int32_t> expected = heights;
      region_rows::HeightCellsRow(cells.data(), expected.data(), kCount, level, bump);
      for (const RowTarget target : {kRowAvx2, kRowAvx512}) {
        if (!SetRowTarget(target)) continue;
        std::vector<int32_t> merged = heights;
        region_rows::HeightCellsRow(cells.data(), merged.data(), kCount, level, bump);
        for (int32_t i = 0; i < kCount; ++i) wrong += merged[i] != expected[i] ? 1 : 0;
      }
      std::vector<CPixel> under(kCount);
      for (CPixel& pixel : under) pixel = random.Next() | ((random.Next() & 1) != 0 ? 0xFF000000u : 0u);
      std::vector<ShineWord> words(kCount);
      for (ShineWord& word : words) word = random.Next() & 0x00FF00FFu;
      for (const RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
        if (!SetRowTarget(target)) continue;
        std::vector<CPixel> apart = under;
        std::vector<ShineWord> apartWords = words;
        region_rows::OverCellsRow(cells.data(), apart.data(), apartWords.data(), kCount, level);
        std::vector<CPixel> together = under;
        std::vector<ShineWord> togetherWords = words;
        std::vector<int32_t> merged = heights;
        region_rows::OverCellsRow(cells.data(), together.data(), togetherWords.data(), merged.data(), kCount, level,
                                  bump);
        for (int32_t i = 0; i < kCount; ++i) {
          wrong += merged[i] != expected[i] ? 1 : 0;
          wrong += together[i] != apart[i] || togetherWords[i] != apartWords[i] ? 1 : 0;
        }
      }
    }
  }
  EXPECT_EQ(0, wrong);
}

}  // namespace
