#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"
#include "app/cells/paint_cell_test_support.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace cell_test;


constexpr int32_t kKinds[] = {kCellFieldColour, kCellFieldHeight, kCellFieldFlag, kCellFieldGloss, kCellFieldMetal};

// The bytes a stream holds.
std::vector<uint8_t> Bytes(vCMemFile& file) {
  const uint8_t* data = file.GetBlock()->data;
  return std::vector<uint8_t>(data, data + file.GetLength());
}

// A stream over the given bytes, positioned at 0.
void Load(vCMemFile& file, const std::vector<uint8_t>& bytes) {
  file.Reset();
  if (!bytes.empty()) {
    ASSERT_EQ(kResultSuccess, file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  ASSERT_EQ(kResultSuccess, file.Rewind());
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Builds plane streams by hand.
struct PlaneBytes {
  std::vector<uint8_t> bytes;
  PlaneBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  PlaneBytes& Value(uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  PlaneBytes& Header(uint32_t width, uint32_t height, uint32_t kind, uint32_t runLength) {
    return U32(width).U32(height).U32(kind).U32(runLength);
  }
};

// Writes a plane as the layer writer does: the estimate picks the form and
// must be the number of bytes written.
std::vector<uint8_t> WriteAsEstimated(CPaintCellMap& map, CImNav16* mask, int32_t kind, int32_t* runLength) {
  const uint64_t estimate = map.EstimatePlaneSize(mask, kind, runLength);
  vCMemFile file;
  EXPECT_EQ(kResultSuccess, map.WritePlane(&file, mask, kind, *runLength == 0 ? 1 : 0));
  EXPECT_EQ(estimate, static_cast<uint64_t>(file.GetLength()));
  return Bytes(file);
}

// Paint with runs, noise, transparent cells of any RGB, relief-only cells
// and untouched tiles, so every kind of run and both forms occur.
void PaintRandom(CPaintCellMap& map, std::mt19937& random, int32_t noisePercent) {
  const Rect bounds = map.GetBounds();
  const CPaintCell palette[] = {Cell(0xFF336699, 1200, 0x97, 40), Cell(0x80102030, 5, 0x40, 0),
                                Cell(0x00ABCDEF), Cell(0x00123456, 9, 0x01, 3), Cell(0xFF336699, 0, 0x96, 40)};
  CPaintCell current = palette[0];
  for (int32_t y = 0; y < bounds.bottom; ++y) {
    for (int32_t x = 0; x < bounds.right; ++x) {
      // Leave a block of tile positions untouched on large maps.
      if (bounds.right >= 256 && x >= 128 && x < 256 && y < 128) continue;
      const uint32_t roll = random() % 100;
      if (roll < static_cast<uint32_t>(noisePercent)) {
        current = Cell(random(), static_cast<uint16_t>(random()), static_cast<uint8_t>(random()),
                       static_cast<uint8_t>(random()));
      } else if (roll < static_cast<uint32_t>(noisePercent) + 8) {
        current = palette[random() % std::size(palette)];
      }
      Paint(map, x, y, current);
    }
  }
}

// What the plane of a kind keeps of a cell.
uint32_t Stored(const CPaintCell& cell, int32_t kind) {
  switch (kind) {
    case kCellFieldColour: return cell.colour;
    case kCellFieldHeight: return cell.height;
    case kCellFieldFlag: return cell.GetFlag();
    case kCellFieldGloss: return cell.GetGlossValue();
    default: return cell.metal;
  }
}

TEST(CellPlanesTest, EstimateEqualsBytesWrittenAndPlanesReadBackIntoOneMap) {
  struct Case {
    int32_t width, height, noise;
    bool mask;
  };
  const Case cases[] = {
      {1, 1, 10, false},    {3, 9, 10, false},    {8, 8, 5, false},    {9, 9, 5, false},   {8, 200, 5, false},
      {200, 8, 5, false},   {9, 40, 0, false},    {130, 70, 5, false}, {300, 260, 3, false}, {150, 40, 100, false},
      {300, 260, 3, true},  {40, 30, 5, true},    {130, 70, 100, true},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " noise " << c.noise << " mask " << c.mask);
    CPaintCellMap source(c.width, c.height);
    PaintRandom(source, random, c.noise);

    // A mask over an inner rectangle, its levels varying along the row.
    CImage16 maskImage(c.width, c.height);
    Rect area = source.GetBounds();
    if (c.mask) {
      area = Rect{c.width / 5, c.height / 4, c.width - c.width / 6, c.height - 1};
      CImNav16 levels(&maskImage);
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) levels.GetRow(y)[x] = static_cast<uint16_t>(x % 7 == 0 ? random() : 0);
      }
    }
    CImNav16 maskNav(&maskImage, &area);

    CPaintCellMap copy;
    for (const int32_t kind : kKinds) {
      SCOPED_TRACE(kind);
      int32_t runLength = -1;
      const std::vector<uint8_t> plane = WriteAsEstimated(source, c.mask ? &maskNav : nullptr, kind, &runLength);
      ASSERT_GE(plane.size(), 16u);
      EXPECT_EQ(static_cast<uint32_t>(area.Width()), Word(plane, 0));
      EXPECT_EQ(static_cast<uint32_t>(area.Height()), Word(plane, 4));
      EXPECT_EQ(static_cast<uint32_t>(kind), Word(plane, 8));
      EXPECT_EQ(static_cast<uint32_t>(runLength), Word(plane, 12));
      if (c.width <= 8 || c.height <= 8 || c.noise == 100) {
        EXPECT_EQ(0, runLength);
      }
      if (c.noise <= 5 && c.width >= 130 && c.height > 8) {
        EXPECT_EQ(1, runLength);
      }

      // The plane is read whole and the stream left right behind it.
      std::vector<uint8_t> followed = plane;
      followed.push_back(0x5A);
      vCMemFile in;
      Load(in, followed);
      ASSERT_EQ(kResultSuccess, copy.ReadPlane(&in, kind));
      EXPECT_EQ(static_cast<int64_t>(plane.size()), in.GetPosition());
    }

    ASSERT_EQ(area.Width(), copy.GetBounds().right);
    ASSERT_EQ(area.Height(), copy.GetBounds().bottom);
    const uint16_t* levels = nullptr;
    for (int32_t y = 0; y < area.Height(); ++y) {
      if (c.mask) levels = maskNav.GetRow(y);
      for (int32_t x = 0; x < area.Width(); ++x) {
        const CPaintCell want = Read(source, area.left + x, area.top + y);
        const CPaintCell got = Read(copy, x, y);
        for (const int32_t kind : {kCellFieldHeight, kCellFieldFlag, kCellFieldGloss, kCellFieldMetal}) {
          ASSERT_EQ(Stored(want, kind), Stored(got, kind)) << "kind " << kind << " at " << x << ", " << y;
        }
        uint32_t colour = want.colour;
        if (levels != nullptr) {
          const uint32_t m = levels[x] >> 8;
          colour = (colour & 0x00FFFFFF) | (((colour >> 8) * (256 - m)) & 0xFF000000);
        }
        // Transparent colours are all alike; their RGB need not survive.
        if (colour > 0x00FFFFFF || got.colour > 0x00FFFFFF) {
          ASSERT_EQ(colour, got.colour) << x << ", " << y;
        }
      }
    }
  }
}

// Every cell of the map and which of its tiles are present.
std::vector<uint8_t> Snapshot(CPaintCellMap& map) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < map.GetTileCount(); ++i) {
    CPaintCellMap::CPaintCellTile* tile = map.GetTile(i, 1);
    out.push_back(tile != nullptr ? 1 : 0);
    if (tile == nullptr) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(tile->GetCells());
    out.insert(out.end(), bytes, bytes + kTileArea * sizeof(CPaintCell));
  }
  return out;
}

TEST(CellPlanesTest, RowsWriteAndReadThePlanesOfTheCellByCellWalk) {
  struct RowTargetReset {
    ~RowTargetReset() { SetRowTarget(BestRowTarget()); }
  } reset;
  // The cell-by-cell walk first, then every row form the processor runs.
  std::vector<RowTarget> forms = {kRowReference};
  for (const RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
    if (target <= BestRowTarget()) forms.push_back(target);
  }
  const int32_t formCount = static_cast<int32_t>(forms.size());
  std::mt19937 random(11);
  for (const int32_t noise : {2, 30}) {
    CPaintCellMap source(270, 150);
    PaintRandom(source, random, noise);
    CImage16 maskImage(270, 150);
    CImNav16 levels(&maskImage);
    for (int32_t y = 0; y < 150; ++y) {
      for (int32_t x = 0; x < 270; ++x) levels.GetRow(y)[x] = static_cast<uint16_t>(x % 5 == 0 ? random() : 0);
    }
    const Rect area{17, 9, 262, 141};
    CImNav16 maskNav(&maskImage, &area);
    for (CImNav16* mask : {static_cast<CImNav16*>(nullptr), &maskNav}) {
      uint64_t sizes[4][5];
      int32_t runLength[4][5];
      std::vector<uint8_t> planes[4][5][2];
      for (int32_t form = 0; form < formCount; ++form) {
        ASSERT_TRUE(SetRowTarget(forms[form]));
        source.EstimatePlaneSizes(mask, 5, sizes[form], runLength[form]);
        for (const int32_t kind : kKinds) {
          int32_t chosen = -1;
          EXPECT_EQ(sizes[form][kind], source.EstimatePlaneSize(mask, kind, &chosen));
          EXPECT_EQ(runLength[form][kind], chosen);
          planes[form][kind][0] = WriteAsEstimated(source, mask, kind, &chosen);
          vCMemFile raw;
          ASSERT_EQ(kResultSuccess, source.WritePlane(&raw, mask, kind, 1));
          planes[form][kind][1] = Bytes(raw);
        }
      }
      // All planes in one walk, each behind a tag and its size, after what
      // the stream held: the planes one by one in every form.
      std::vector<uint8_t> expected = {1, 2, 3};
      for (const int32_t kind : kKinds) {
        PlaneBytes chunk;
        chunk.U32(0xFF00308Au).U32(static_cast<uint32_t>(sizes[0][kind])).U32(static_cast<uint32_t>(sizes[0][kind] >> 32));
        expected.insert(expected.end(), chunk.bytes.begin(), chunk.bytes.end());
        expected.insert(expected.end(), planes[0][kind][0].begin(), planes[0][kind][0].end());
      }
      for (int32_t form = 0; form < formCount; ++form) {
        ASSERT_TRUE(SetRowTarget(forms[form]));
        vCMemFile file;
        ASSERT_EQ(kResultSuccess, file.WriteRaw(expected.data(), 3));
        ASSERT_EQ(kResultSuccess, source.WritePlanes(&file, mask, 5, sizes[0], runLength[0], 0xFF00308Au));
        EXPECT_EQ(static_cast<int64_t>(expected.size()), file.GetPosition());
        EXPECT_TRUE(Bytes(file) == expected) << "form " << form << " mask " << (mask != nullptr);
      }
      for (const int32_t kind : kKinds) {
        SCOPED_TRACE(testing::Message() << "noise " << noise << " mask " << (mask != nullptr) << " kind " << kind);
        for (int32_t form = 1; form < formCount; ++form) {
          EXPECT_EQ(sizes[0][kind], sizes[form][kind]) << "form " << forms[form];
          EXPECT_EQ(runLength[0][kind], runLength[form][kind]) << "form " << forms[form];
          EXPECT_TRUE(planes[0][kind][0] == planes[form][kind][0]) << "form " << forms[form];
          EXPECT_TRUE(planes[0][kind][1] == planes[form][kind][1]) << "form " << forms[form];
        }
      }
      // Read into a map that already holds other paint, with tiles missing:
      // the fields of other kinds stay, missing tiles come only for values.
      for (const int32_t encoded : {0, 1}) {
        std::vector<uint8_t> results[4];
        for (int32_t form = 0; form < formCount; ++form) {
          ASSERT_TRUE(SetRowTarget(forms[form]));
          CPaintCellMap into(area.Width(), area.Height());
          std::mt19937 same(5);
          PaintRandom(into, same, 20);
          for (const int32_t kind : kKinds) {
            vCMemFile in;
            Load(in, planes[0][kind][encoded]);
            ASSERT_EQ(kResultSuccess, into.ReadPlane(&in, kind));
          }
          results[form] = Snapshot(into);
        }
        for (int32_t form = 1; form < formCount; ++form) {
          EXPECT_TRUE(results[0] == results[form]) << "noise " << noise << " mask " << (mask != nullptr) << " raw "
                                                   << encoded << " form " << forms[form];
        }
        // The planes after the colours read together, from one stream, in
        // every row form (the walk takes them only in those).
        for (int32_t form = 1; form < formCount; ++form) {
          ASSERT_TRUE(SetRowTarget(forms[form]));
          CPaintCellMap into(area.Width(), area.Height());
          std::mt19937 same(5);
          PaintRandom(into, same, 20);
          std::vector<uint8_t> all;
          int64_t starts[4];
          int64_t expectedEnds[4];
          for (const int32_t kind : kKinds) {
            if (kind > 0) starts[kind - 1] = static_cast<int64_t>(all.size());
            all.insert(all.end(), planes[0][kind][encoded].begin(), planes[0][kind][encoded].end());
            if (kind > 0) expectedEnds[kind - 1] = static_cast<int64_t>(all.size());
          }
          vCMemFile in;
          Load(in, all);
          ASSERT_EQ(kResultSuccess, into.ReadPlane(&in, kCellFieldColour));
          int64_t ends[4] = {};
          int32_t together = 0;
          ASSERT_EQ(kResultSuccess, into.ReadPlanesTogether(&in, 1, 4, starts, ends, &together));
          EXPECT_EQ(1, together);
          for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(expectedEnds[i], ends[i]);
          EXPECT_TRUE(Snapshot(into) == results[0]) << "together, raw " << encoded << " form " << forms[form];
          // Planes of another size are left to be read in turn, which resizes.
          CPaintCellMap other(area.Width() + 1, area.Height());
          const std::vector<uint8_t> before = Snapshot(other);
          ASSERT_EQ(kResultSuccess, other.ReadPlanesTogether(&in, 1, 4, starts, ends, &together));
          EXPECT_EQ(0, together);
          EXPECT_TRUE(Snapshot(other) == before);
        }
      }
    }
  }
}

TEST(CellPlanesTest, EmptyMapPlaneSizesAndTheRawAlternative) {
  struct Case {
    int32_t kind;
    uint64_t runLength, raw;
  };
  // One repeat run of 100 per row: 16 + 100 x (4 + value size).
  const Case cases[] = {{kCellFieldColour, 816, 40016},
                        {kCellFieldHeight, 616, 20016},
                        {kCellFieldFlag, 616, 20016},
                        {kCellFieldGloss, 516, 10016},
                        {kCellFieldMetal, 516, 10016}};
  CPaintCellMap map(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    int32_t runLength = 0;
    EXPECT_EQ(c.runLength, map.EstimatePlaneSize(nullptr, c.kind, &runLength));
    EXPECT_EQ(1, runLength);
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, map.WritePlane(&file, nullptr, c.kind, 0));
    const std::vector<uint8_t> plane = Bytes(file);
    ASSERT_EQ(c.runLength, plane.size());
    EXPECT_EQ(100u, Word(plane, 16));  // the first row's repeat header
    vCMemFile raw;
    ASSERT_EQ(kResultSuccess, map.WritePlane(&raw, nullptr, c.kind, 1));
    EXPECT_EQ(c.raw, static_cast<uint64_t>(raw.GetLength()));
    EXPECT_EQ(0u, Word(Bytes(raw), 12));
  }
  // Eight cells wide or high is always stored raw.
  CPaintCellMap narrow(8, 100);
  int32_t runLength = 1;
  EXPECT_EQ(16u + 8 * 100 * 4, narrow.EstimatePlaneSize(nullptr, kCellFieldColour, &runLength));
  EXPECT_EQ(0, runLength);
}

TEST(CellPlanesTest, RunLengthIsChosenOnlyWhenItSavesMoreThanTenBytes) {
  // A 9 x 9 metal plane: raw 81 bytes. A row of one value costs 5 bytes,
  // A x 4 B x 5 costs 10, A x 7 B C costs 5 + 6 (the last two are a literal).
  struct Case {
    const char* name;
    int32_t splitRows, tailRows;
    uint64_t size;
    int32_t runLength;
  };
  const Case cases[] = {{"67 bytes", 0, 1, 67, 1}, {"71 = raw - 10", 2, 0, 16 + 81, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(9, 9);
    for (int32_t y = 0; y < c.splitRows; ++y) {
      for (int32_t x = 4; x < 9; ++x) Paint(map, x, y, Cell(0, 0, 0, 1));
    }
    for (int32_t y = 0; y < c.tailRows; ++y) {
      Paint(map, 7, y, Cell(0, 0, 0, 1));
      Paint(map, 8, y, Cell(0, 0, 0, 2));
    }
    int32_t runLength = -1;
    EXPECT_EQ(c.size, map.EstimatePlaneSize(nullptr, kCellFieldMetal, &runLength));
    EXPECT_EQ(c.runLength, runLength);
  }
}

TEST(CellPlanesTest, RunSplittingAndStoredValues) {
  // Row 0: A B C C C D gives literal 3, repeat 2, literal 1; row 1 is all
  // transparent with different RGB, one repeat run of the first colour.
  CPaintCellMap map(6, 2);
  const uint32_t row0[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000003, 0xFF000003, 0xFF000004};
  for (int32_t x = 0; x < 6; ++x) Paint(map, x, 0, Cell(row0[x]));
  for (int32_t x = 0; x < 6; ++x) Paint(map, x, 1, Cell(0x00111111u * static_cast<uint32_t>(x + 1), 7));
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, map.WritePlane(&file, nullptr, kCellFieldColour, 0));
  const std::vector<uint8_t> want = PlaneBytes{}
                                        .Header(6, 2, kCellFieldColour, 1)
                                        .U32(0x80000003).U32(0xFF000001).U32(0xFF000002).U32(0xFF000003)
                                        .U32(2).U32(0xFF000003)
                                        .U32(0x80000001).U32(0xFF000004)
                                        .U32(6).U32(0x00111111)
                                        .bytes;
  EXPECT_EQ(want, Bytes(file));

  // Transparent cells read back with the first cell's RGB where their tile exists.
  CPaintCellMap copy(6, 2);
  Paint(copy, 0, 0, Cell(0, 1));
  vCMemFile in;
  Load(in, want);
  ASSERT_EQ(kResultSuccess, copy.ReadPlane(&in, kCellFieldColour));
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(0x00111111u, Read(copy, x, 1).colour) << x;
  EXPECT_EQ(0xFF000003u, Read(copy, 4, 0).colour);
  EXPECT_EQ(1, Read(copy, 0, 0).height);  // only the colour field is set

  // The flag plane stores a set flag as 4095 raw and as 65535 in runs.
  CPaintCellMap flags(10, 10);
  Paint(flags, 0, 0, Cell(0, 0, 0x01));
  Paint(flags, 1, 0, Cell(0, 0, 0xFE));
  struct FlagCase {
    int32_t raw;
    uint32_t stored;
    size_t at;
  };
  for (const FlagCase& f : {FlagCase{1, 4095, 16}, FlagCase{0, 65535, 20}}) {
    vCMemFile plane;
    ASSERT_EQ(kResultSuccess, flags.WritePlane(&plane, nullptr, kCellFieldFlag, f.raw));
    const std::vector<uint8_t> bytes = Bytes(plane);
    EXPECT_EQ(f.stored, static_cast<uint32_t>(bytes[f.at] | (bytes[f.at + 1] << 8))) << f.raw;
    CPaintCellMap back(10, 10);
    Paint(back, 0, 0, Cell(0xFF00FF00, 0, 0x40));
    ASSERT_EQ(kResultSuccess, plane.Rewind());
    ASSERT_EQ(kResultSuccess, back.ReadPlane(&plane, kCellFieldFlag));
    EXPECT_EQ(0x41, Read(back, 0, 0).gloss) << f.raw;  // flag set, gloss kept
    EXPECT_EQ(0, Read(back, 1, 0).GetFlag()) << f.raw;
  }
}

// The splitter looks through blocks of sixteen keys before it goes cell by
// cell: a repeat that starts inside a block, and one that ends inside a
// later one, must still end the runs exactly where they end.
TEST(CellPlanesTest, RunsEndExactlyInsideTheSplittersBlocks) {
  // 30 different colours, 20 of one, 30 different again: the literal takes
  // the repeat's first cell (31), the repeat the other 19, the rest one literal.
  CPaintCellMap map(80, 1);
  std::vector<uint32_t> colours;
  for (int32_t x = 0; x < 80; ++x) {
    const uint32_t own = static_cast<uint32_t>(x);
    colours.push_back(x < 30 ? 0xFF000001u + own : x < 50 ? 0xFF000100u : 0xFF010000u + own);
    Paint(map, x, 0, Cell(colours.back()));
  }
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, map.WritePlane(&file, nullptr, kCellFieldColour, 0));
  PlaneBytes want;
  want.Header(80, 1, kCellFieldColour, 1).U32(0x80000000u | 31);
  for (int32_t x = 0; x < 31; ++x) want.U32(colours[x]);
  want.U32(19).U32(0xFF000100u).U32(0x80000000u | 30);
  for (int32_t x = 50; x < 80; ++x) want.U32(colours[x]);
  EXPECT_EQ(want.bytes, Bytes(file));
}

TEST(CellPlanesTest, MaskAttenuatesOnlyTheColourPlane) {
  CPaintCellMap map(12, 1);
  for (int32_t x = 0; x < 12; ++x) Paint(map, x, 0, Cell(0xFF102030, 300));
  CImage16 mask(12, 1);
  {
    CImNav16 levels(&mask);
    levels.Fill(0);
    levels.GetRow(0)[1] = 0x8000;  // alpha roughly halved
    levels.GetRow(0)[2] = 0xFF00;  // alpha 0
    levels.GetRow(0)[3] = 0x00FF;  // only the low byte: unchanged
  }
  const Rect area{1, 0, 4, 1};
  CImNav16 nav(&mask, &area);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, map.WritePlane(&file, &nav, kCellFieldColour, 1));
  EXPECT_EQ(PlaneBytes{}.Header(3, 1, 0, 0).U32(0x7F102030).U32(0x00102030).U32(0xFF102030).bytes, Bytes(file));
  vCMemFile heights;
  ASSERT_EQ(kResultSuccess, map.WritePlane(&heights, &nav, kCellFieldHeight, 1));
  EXPECT_EQ(PlaneBytes{}.Header(3, 1, 1, 0).Value(300, 2).Value(300, 2).Value(300, 2).bytes, Bytes(heights));
}

TEST(CellPlanesTest, HandMadePlanesThatAreAccepted) {
  // Small planes (as layer records write for a small selection), runs of 0
  // and 1 cells, and a literal header of zero cells, which sets nothing.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t width, height;
    uint32_t metal[3];  // cells 0..2 of row 0
  };
  const Case cases[] = {
      {"1 x 1 raw", PlaneBytes{}.Header(1, 1, 4, 0).Value(9, 1).bytes, 1, 1, {9, 0, 0}},
      {"3 x 2 runs", PlaneBytes{}.Header(3, 2, 4, 1).U32(0x80000000).U32(0).Value(5, 1).U32(1).Value(6, 1)
                         .U32(0x80000002).Value(7, 1).Value(8, 1).U32(3).Value(1, 1).bytes,
       3, 2, {6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map;
    vCMemFile in;
    Load(in, c.bytes);
    ASSERT_EQ(kResultSuccess, map.ReadPlane(&in, kCellFieldMetal));
    EXPECT_EQ(c.width, map.GetBounds().right);
    EXPECT_EQ(c.height, map.GetBounds().bottom);
    for (int32_t x = 0; x < c.width; ++x) EXPECT_EQ(c.metal[x], Read(map, x, 0).metal) << x;
  }
}

TEST(CellPlanesTest, MalformedPlanesAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool resizes;  // whether the header passed, so the map took the plane's size
  };
  const Case cases[] = {
      {"wrong kind", PlaneBytes{}.Header(10, 10, 1, 1).bytes, false},
      {"width 0", PlaneBytes{}.Header(0, 10, 4, 0).bytes, false},
      {"height 0", PlaneBytes{}.Header(10, 0, 4, 0).bytes, false},
      {"wider than a painting", PlaneBytes{}.Header(32001, 10, 4, 1).U32(32001).Value(0, 1).bytes, false},
      {"huge", PlaneBytes{}.Header(0xFFFFFFFF, 0xFFFFFFFF, 4, 0).bytes, false},
      {"short header", PlaneBytes{}.U32(10).U32(10).U32(4).bytes, false},
      {"repeat past the row", PlaneBytes{}.Header(10, 2, 4, 1).U32(11).Value(1, 1).bytes, true},
      {"literal past the row", PlaneBytes{}.Header(10, 2, 4, 1).U32(5).Value(1, 1).U32(0x80000006).bytes, true},
      {"huge literal", PlaneBytes{}.Header(10, 2, 4, 1).U32(0xFFFFFFFF).bytes, true},
      {"past the plane", PlaneBytes{}.Header(10, 2, 4, 1).U32(10).Value(1, 1).U32(9).Value(1, 1).U32(2).Value(1, 1)
                             .bytes, true},
      {"runs of nothing past the window",
       [] {
         PlaneBytes p;
         p.Header(10, 2, 4, 1);
         for (int i = 0; i < 200; ++i) p.U32(0);
         return p.U32(10).Value(1, 1).U32(10).Value(1, 1).bytes;
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintCellMap map(20, 20);
    Paint(map, 0, 0, Cell(0, 0, 0, 3));
    vCMemFile in;
    Load(in, c.bytes);
    EXPECT_EQ(kResultFileReadWriteError, map.ReadPlane(&in, kCellFieldMetal));
    // A refused header leaves the map and the planes it holds untouched.
    EXPECT_EQ(c.resizes ? 10 : 20, map.GetBounds().right);
    if (!c.resizes) {
      EXPECT_EQ(3, Read(map, 0, 0).metal);
    }
  }
  CPaintCellMap map;
  vCMemFile in;
  EXPECT_EQ(kResultBadParameter, map.ReadPlane(&in, 5));
  EXPECT_EQ(kResultBadParameter, map.ReadPlane(nullptr, 0));
  EXPECT_EQ(kResultBadParameter, map.WritePlane(&in, nullptr, 5, 1));
  CImage16 noPixels;
  CImNav16 invalid(&noPixels);
  EXPECT_EQ(kResultBadParameter, map.WritePlane(&in, &invalid, 0, 1));
  EXPECT_EQ(0, in.GetLength());
}

TEST(CellPlanesTest, TruncatedPlanesAreErrorsAtEveryCut) {
  std::mt19937 random(11);
  CPaintCellMap source(20, 12);
  PaintRandom(source, random, 10);
  for (const int32_t kind : kKinds) {
    for (const int32_t raw : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " raw " << raw);
      vCMemFile file;
      ASSERT_EQ(kResultSuccess, source.WritePlane(&file, nullptr, kind, raw));
      const std::vector<uint8_t> plane = Bytes(file);
      // One map for all cuts: it keeps its size and tiles between reads.
      CPaintCellMap map;
      for (size_t cut = 0; cut < plane.size(); ++cut) {
        vCMemFile in;
        Load(in, std::vector<uint8_t>(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(cut)));
        ASSERT_EQ(kResultFileReadWriteError, map.ReadPlane(&in, kind)) << "cut at " << cut << " of " << plane.size();
      }
    }
  }
}

// Planes written to sizes that leave one plane short of room fail, in a
// memory stream (written in place) as through a buffer, rather than run into
// the next plane's chunk.
TEST(CellPlanesTest, APlaneLargerThanItsPlannedSizeFailsAndLeavesTheNextChunk) {
  std::mt19937 random(9);
  CPaintCellMap source(300, 40);
  PaintRandom(source, random, 10);
  uint64_t sizes[5];
  int32_t runLength[5];
  source.EstimatePlaneSizes(nullptr, 5, sizes, runLength);
  sizes[kCellFieldFlag] -= 1;
  const int64_t next = 3 * 12 + static_cast<int64_t>(sizes[0] + sizes[1] + sizes[2]);
  vCMemFile file;
  EXPECT_EQ(kResultFileReadWriteError, source.WritePlanes(&file, nullptr, 5, sizes, runLength, 0x12345678u));
  const std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_GE(static_cast<int64_t>(bytes.size()), next + 12);
  PlaneBytes chunk;
  chunk.U32(0x12345678u).U32(static_cast<uint32_t>(sizes[3])).U32(static_cast<uint32_t>(sizes[3] >> 32));
  EXPECT_TRUE(std::equal(chunk.bytes.begin(), chunk.bytes.end(), bytes.begin() + next));
}

TEST(CellPlanesTest, PlanesGoThroughADiskFile) {
  // Removed however the test ends.
  const tintora_test::TempFolder folder("planes");
  ASSERT_FALSE(folder.root().empty());
  const std::string native = (folder.root() / "plane").string();
  const vCFRef ref{vCString(folder.Path("plane").c_str())};

  // Large enough for several windows of rows.
  std::mt19937 random(5);
  CPaintCellMap source(300, 100);
  PaintRandom(source, random, 10);
  std::vector<uint8_t> plane;
  {
    vCFile out;
    ASSERT_EQ(kResultSuccess, out.Open(&ref, kFileAccessWrite));
    ASSERT_EQ(kResultSuccess, source.WritePlane(&out, nullptr, kCellFieldColour, 0));
    ASSERT_EQ(kResultSuccess, out.WriteUInt32(0xDEADBEEF));
    ASSERT_EQ(kResultSuccess, out.Close());
    std::ifstream in(native, std::ios::binary);
    plane.assign(std::istreambuf_iterator<char>(in), {});
  }
  // All five planes in one walk, each written at its own place of the file.
  {
    uint64_t sizes[5];
    int32_t runLength[5];
    source.EstimatePlaneSizes(nullptr, 5, sizes, runLength);
    vCFile out;
    ASSERT_EQ(kResultSuccess, out.Open(&ref, kFileAccessWrite));
    ASSERT_EQ(kResultSuccess, source.WritePlanes(&out, nullptr, 5, sizes, runLength, 0x12345678u));
    ASSERT_EQ(kResultSuccess, out.WriteUInt32(0xDEADBEEF));
    ASSERT_EQ(kResultSuccess, out.Close());
    std::ifstream in(native, std::ios::binary);
    const std::vector<uint8_t> all{std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> expected;
    for (const int32_t kind : kKinds) {
      vCMemFile one;
      ASSERT_EQ(kResultSuccess, one.WriteUInt32(0x12345678u));
      ASSERT_EQ(kResultSuccess, one.WriteUInt64(sizes[kind]));
      ASSERT_EQ(kResultSuccess, source.WritePlane(&one, nullptr, kind, runLength[kind] == 0 ? 1 : 0));
      const std::vector<uint8_t> bytes = Bytes(one);
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    PlaneBytes trailer;
    trailer.U32(0xDEADBEEF);
    expected.insert(expected.end(), trailer.bytes.begin(), trailer.bytes.end());
    EXPECT_TRUE(all == expected);
  }
  for (const size_t cut : {plane.size(), plane.size() / 2, size_t{40}}) {
    SCOPED_TRACE(cut);
    std::ofstream(native, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(plane.data()), static_cast<std::streamsize>(cut));
    vCFile in;
    ASSERT_EQ(kResultSuccess, in.Open(&ref, kFileAccessRead));
    CPaintCellMap copy;
    if (cut < plane.size()) {
      EXPECT_EQ(kResultFileReadWriteError, copy.ReadPlane(&in, kCellFieldColour));
      continue;
    }
    ASSERT_EQ(kResultSuccess, copy.ReadPlane(&in, kCellFieldColour));
    uint32_t trailer = 0;
    ASSERT_EQ(kResultSuccess, in.ReadUInt32(trailer));
    EXPECT_EQ(0xDEADBEEFu, trailer);
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 300; ++x) {
        const uint32_t want = Read(source, x, y).colour;
        if (want > 0x00FFFFFF) {
          ASSERT_EQ(want, Read(copy, x, y).colour) << x << ", " << y;
        }
      }
    }
  }
}

TEST(CellPlanesTest, PagedOutMapsAreBroughtInForAPlaneAndSentOutAgain) {
  std::mt19937 random(9);
  CPaintCellMap map(300, 140);
  PaintRandom(map, random, 5);
  std::vector<uint8_t> planes[2];
  for (int32_t kind = 0; kind < 2; ++kind) {
    int32_t runLength = 0;
    planes[kind] = WriteAsEstimated(map, nullptr, kind, &runLength);
  }

  // Writing: the same bytes and the same estimate, and the map is out again.
  ASSERT_EQ(kResultSuccess, map.PageOut());
  ASSERT_EQ(1, map.IsPagedOut());
  for (int32_t kind = 0; kind < 2; ++kind) {
    int32_t runLength = 0;
    EXPECT_EQ(planes[kind], WriteAsEstimated(map, nullptr, kind, &runLength));
    EXPECT_EQ(1, map.IsPagedOut());
  }

  // Reading: a plane of the same size lands in the paged-out cells.
  CPaintCellMap copy;
  vCMemFile in;
  Load(in, planes[0]);
  ASSERT_EQ(kResultSuccess, copy.ReadPlane(&in, kCellFieldColour));
  ASSERT_EQ(kResultSuccess, copy.PageOut());
  Load(in, planes[1]);
  ASSERT_EQ(kResultSuccess, copy.ReadPlane(&in, kCellFieldHeight));
  EXPECT_EQ(1, copy.IsPagedOut());
  ASSERT_EQ(kResultSuccess, copy.PageIn());
  ASSERT_EQ(kResultSuccess, map.PageIn());
  for (int32_t y = 0; y < 140; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      const CPaintCell want = Read(map, x, y);
      const CPaintCell got = Read(copy, x, y);
      ASSERT_EQ(want.height, got.height) << x << ", " << y;
      if (want.colour > 0x00FFFFFF) {
        ASSERT_EQ(want.colour, got.colour) << x << ", " << y;
      }
    }
  }
}

}  // namespace
