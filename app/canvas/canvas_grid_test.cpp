/*
 * Exercises the grid through its public methods and fields, without a real window. Drawing tests
 * fill a small image with white, draw into it and compare single pixels with blends worked out by
 * hand. Record tests build the expected bytes with a small helper, or feed such bytes to the
 * reader from a memory file. Redraw tests count the calls that reach fake widgets, a fake updater
 * and a registered services object. The id counter and the services pointer are shared by the
 * whole program, so ids are compared relative to each other and the fixture clears its
 * registration.
 */
#include "app/canvas/canvas_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/mem_file_test_support.h"

namespace {

using view_test::FakeUpdater;
using view_test::FakeViewWidget;
using view_test::ViewFixture;

constexpr CPixel kWhite = 0xFFFFFFFFu;
// The default colour 0xFF8080FF at opacity 0.75 over white: the red and
// green of white moved toward 0x80 by the major, medium and minor alphas
// 150, 90 and 45.
constexpr CPixel kMajorOnWhite = 0xFFB4B4FFu;
// Alpha 90 keeps weight 90, and 127 x 90 / 256 is about 45, so 255 drops to 210, which is 0xD2.
// Blue is 0xFF in both colours and does not move.
constexpr CPixel kMediumOnWhite = 0xFFD2D2FFu;
// Weight 45 takes about 22 from 255 and leaves 233, which is 0xE9.
constexpr CPixel kMinorOnWhite = 0xFFE9E9FFu;

// A visible grid attached to a canvas of the given size. The size is set before SetCanvas, which
// derives the divisions from it at that moment, and visible is written directly so that no redraw
// is requested.
struct GridCanvas {
  GridCanvas(int32_t w, int32_t h, float zoom = 1.0f) {
    canvas.width = w;
    canvas.height = h;
    canvas.zoom = zoom;
    grid.SetCanvas(&canvas);
    grid.visible = 1;
  }
  CCanvas canvas;
  CCanvasGridManager grid;
};

// At 20 pixels a cell, 2000 gives 100 divisions, 40 gives 2 and is raised to 4, and 9000 gives 450
// and is lowered to 200.
TEST(CanvasGrid, DivisionsFollowTheFirstCanvasUnlessAlreadySet) {
  struct Case {
    int32_t w, h;
    bool withCanvas;
    int32_t x, y;
  } cases[] = {{2000, 1000, true, 100, 50}, {40, 40, true, 4, 4}, {9000, 30, true, 200, 4}, {0, 0, false, 16, 16}};
  for (const Case& c : cases) {
    CCanvas canvas;
    canvas.width = c.w;
    canvas.height = c.h;
    CCanvasGridManager grid;
    grid.SetCanvas(c.withCanvas ? &canvas : nullptr);
    EXPECT_EQ(c.x, grid.divisionsX) << c.w;
    EXPECT_EQ(c.y, grid.divisionsY) << c.h;
  }
  CCanvas canvas;
  canvas.width = 2000;
  canvas.height = 1000;
  CCanvasGridManager grid;
  // One chosen value is enough to stop the derivation for both axes, so the other stays at 1.
  grid.divisionsX = 7;
  grid.SetCanvas(&canvas);
  EXPECT_EQ(7, grid.divisionsX);
  EXPECT_EQ(1, grid.divisionsY);
}

TEST(CanvasGrid, EachGridTakesTheNextId) {
  CCanvasGridManager a;
  CCanvasGridManager b;
  // Only the difference is fixed, because grids made by other tests have already moved the
  // counter.
  EXPECT_EQ(a.id + 1, b.id);
}

TEST(CanvasGrid, MessagesClampWhatTheySetAndAnswerOnGet) {
  CCanvasGridManager grid;
  auto set = [&](uint32_t message, int32_t value) {
    EXPECT_EQ(kResultSuccess, grid.HandleMessage(message, &value, 0, 1));
  };
  auto get = [&](uint32_t message) {
    // An unlikely starting value, so a get that wrote nothing would show up.
    int32_t value = -99;
    EXPECT_EQ(kResultSuccess, grid.HandleMessage(message, &value, 0, 0));
    return value;
  };
  set(kMessageGridType, 3);
  EXPECT_EQ(2, get(kMessageGridType));
  set(kMessageGridType, -5);
  EXPECT_EQ(0, get(kMessageGridType));
  set(kMessageGridSpacing, 600);
  EXPECT_EQ(200, get(kMessageGridSpacing));
  set(kMessageGridSpacing, 1);
  EXPECT_EQ(4, get(kMessageGridSpacing));
  set(kMessageGridColour, 0x00123456);
  // The message keeps the alpha byte as given, unlike the file reader, which makes it opaque.
  EXPECT_EQ(0x00123456, get(kMessageGridColour));
  set(kMessageGridSnap, 1);
  EXPECT_EQ(1, get(kMessageGridSnap));
  // Sent with a null pointer to show that switching off needs no value.
  EXPECT_EQ(kResultSuccess, grid.HandleMessage(kMessageGridSnapOff, nullptr, 0, 1));
  EXPECT_EQ(0, get(kMessageGridSnap));

  int32_t divisions[2] = {2, 500};
  // One value below the range and one above it, so both limits are seen in a single message.
  grid.HandleMessage(kMessageGridDivisions, divisions, 0, 1);
  int32_t back[2] = {0, 0};
  grid.HandleMessage(kMessageGridDivisions, back, 0, 0);
  EXPECT_EQ(4, back[0]);
  EXPECT_EQ(200, back[1]);

  // Opacity is kept as given but answered within 0..1.
  float opacity = 3.0f;
  grid.HandleMessage(kMessageGridOpacity, &opacity, 0, 1);
  EXPECT_EQ(3.0f, grid.opacity);
  float answer = 0.0f;
  grid.HandleMessage(kMessageGridOpacity, &answer, 0, 0);
  EXPECT_EQ(1.0f, answer);

  // A message the grid does not know still answers success.
  EXPECT_EQ(kResultSuccess, grid.HandleMessage(0xFF001234, &opacity, 0, 1));
}

// Every source field differs from its default, so a field left out of the copy would be noticed.
TEST(CanvasGrid, CopyTakesSettingsButNotIdentity) {
  CCanvas canvas;
  CCanvasGridManager from;
  from.name = u"Fine";
  from.visible = 1;
  from.opacity = 0.5f;
  from.colour = 0xFF010203u;
  from.spacing = 33;
  from.divisionsX = 9;
  from.divisionsY = 8;
  from.floatA = 1.5f;
  from.floatB = 2.5f;
  from.snap = 1;
  from.centred = 1;
  from.type = 1;
  from.canvas = &canvas;
  CCanvasGridManager to;
  // Taken before the copy, because the grid's own id must survive it.
  const uint32_t id = to.id;
  EXPECT_EQ(kResultSuccess, to.CopyFrom(from));
  EXPECT_TRUE(to.name == vCString(u"Fine"));
  EXPECT_EQ(1, to.visible);
  EXPECT_EQ(0.5f, to.opacity);
  EXPECT_EQ(0xFF010203u, to.colour);
  EXPECT_EQ(33, to.spacing);
  EXPECT_EQ(9, to.divisionsX);
  EXPECT_EQ(8, to.divisionsY);
  EXPECT_EQ(2.5f, to.floatB);
  EXPECT_EQ(1, to.snap);
  EXPECT_EQ(1, to.centred);
  EXPECT_EQ(1, to.type);
  EXPECT_EQ(id, to.id);
  EXPECT_EQ(nullptr, to.canvas);
}

// In the first row 14 is 4 from the line at 10 and 33 is 3 from 30, both within 6. In the second,
// 9 is nearest to 0 but 9 pixels away, so only y snaps. At zoom 4, 11.4 is 1.4 from its line and
// snaps, while 12 is 2 away and does not.
TEST(CanvasGrid, SnapPointTable) {
  struct Case {
    int32_t spacing;
    float zoom;
    int32_t snap, visible, centred;
    Vec2 in, out;
    int32_t fx, fy;
  } cases[] = {
      {10, 1.0f, 1, 1, 0, {14.0f, 33.0f}, {10.0f, 30.0f}, 1, 1},
      {20, 1.0f, 1, 1, 0, {9.0f, 2.0f}, {9.0f, 0.0f}, 0, 1},
      {10, 1.0f, 1, 0, 0, {14.0f, 33.0f}, {14.0f, 33.0f}, 0, 0},  // hidden grid
      {10, 1.0f, 0, 1, 0, {14.0f, 33.0f}, {14.0f, 33.0f}, 0, 0},  // snapping off
      // At zoom 4 the 6 view pixels are 1.5 canvas pixels.
      {10, 4.0f, 1, 1, 0, {11.4f, 12.0f}, {10.0f, 12.0f}, 1, 0},
      // Centred on 101 x 81: lines at 50 + 10k and 40 + 10k.
      {10, 1.0f, 1, 1, 1, {12.0f, 38.0f}, {10.0f, 40.0f}, 1, 1},
  };
  for (const Case& c : cases) {
    GridCanvas g(101, 81, c.zoom);
    g.grid.spacing = c.spacing;
    g.grid.snap = c.snap;
    g.grid.visible = c.visible;
    g.grid.centred = c.centred;
    Vec2 out;
    // Neither 0 nor 1, so the rows that expect 0 prove that the flags are cleared even when
    // snapping is off.
    int32_t fx = -1;
    int32_t fy = -1;
    g.grid.SnapPoint(&out, c.in, &fx, &fy);
    EXPECT_EQ(c.out, out) << c.in.x << "," << c.in.y;
    EXPECT_EQ(c.fx, fx) << c.in.x;
    EXPECT_EQ(c.fy, fy) << c.in.y;
  }
}

TEST(CanvasGrid, SnapsToDivisionsOfTheCanvas) {
  GridCanvas g(300, 200);
  g.grid.type = 1;
  g.grid.divisionsX = 4;  // cells 75 wide
  g.grid.divisionsY = 8;  // 25 high
  g.grid.snap = 1;
  Vec2 out;
  int32_t fx = 0;
  int32_t fy = 0;
  // 146 lies 4 before the second line at 150, and 53 lies 3 past the one at 50.
  g.grid.SnapPoint(&out, Vec2{146.0f, 53.0f}, &fx, &fy);
  EXPECT_EQ((Vec2{150.0f, 50.0f}), out);
  EXPECT_EQ(1, fx);
  EXPECT_EQ(1, fy);
}

std::vector<CPixel> Column(CImage& image, int32_t x) {
  CImNav nav(&image);
  std::vector<CPixel> out;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) out.push_back(nav.GetRow(y)[x]);
  return out;
}

CPixel At(CImage& image, int32_t x, int32_t y) {
  CImNav nav(&image);
  return nav.GetRow(y)[x];
}

// Checks the thinning and the strengths together. Two view pixels are below the limit of 5, so the
// step becomes 10; a line at 20 is ten base steps from the origin and therefore major, one at 10
// is five steps and medium.
TEST(CanvasGrid, SmallStepsDrawEveryFifthLineWithMajorsEveryOther) {
  // Spacing 4 at zoom 0.5: a 2-pixel base step, drawn every 10 pixels.
  GridCanvas g(100, 100, 0.5f);
  g.grid.spacing = 4;
  CImage image(50, 50);
  CImNav(&image).Fill(kWhite);
  {
    CImNav nav(&image);
    ASSERT_EQ(kResultSuccess, g.grid.DrawGrid(Rect{0, 0, 50, 50}, &nav));
  }
  // Column 3 lies between the vertical lines, so it shows the horizontal ones without crossings.
  const std::vector<CPixel> column = Column(image, 3);
  for (int32_t y = 0; y < 50; ++y) {
    const CPixel want = y % 20 == 0 ? kMajorOnWhite : (y % 10 == 0 ? kMediumOnWhite : kWhite);
    EXPECT_EQ(want, column[y]) << y;
  }
  EXPECT_EQ(kMediumOnWhite, At(image, 10, 3));
  EXPECT_EQ(kMajorOnWhite, At(image, 20, 3));
  EXPECT_EQ(kWhite, At(image, 15, 3));
}

// Image pixels are relative to the area, so column 5 stands for x = 15 + 5. A grid that measured
// from the image's own corner would draw at 0 and 10 instead.
TEST(CanvasGrid, AreaOffsetInTheViewKeepsLinesInPlace) {
  GridCanvas g(200, 200);
  CImage image(30, 30);
  CImNav(&image).Fill(kWhite);
  {
    CImNav nav(&image);
    // The area starts at (15, 25) of the canvas's view rectangle.
    ASSERT_EQ(kResultSuccess, g.grid.DrawGrid(Rect{15, 25, 45, 55}, &nav));
  }
  EXPECT_EQ(kMinorOnWhite, At(image, 5, 0));   // x = 20
  EXPECT_EQ(kMinorOnWhite, At(image, 1, 5));   // y = 30
  EXPECT_EQ(kMediumOnWhite, At(image, 1, 25));  // y = 50
  // This pixel stands for (16, 26), where neither axis has a line.
  EXPECT_EQ(kWhite, At(image, 1, 1));
}

TEST(CanvasGrid, CentredAndMirroredGridsKeepTheirOrigin) {
  GridCanvas g(101, 50);
  g.grid.centred = 1;
  CImage image(101, 1);
  for (int32_t flip = 0; flip < 2; ++flip) {
    g.canvas.flipX = flip;
    CImNav(&image).Fill(kWhite);
    CImNav nav(&image);
    // The area is the single row y = 1. The horizontal lines run through 25 in steps of 10 and
    // miss it, so only vertical lines can colour it.
    ASSERT_EQ(kResultSuccess, g.grid.DrawGrid(Rect{0, 1, 101, 2}, &nav));
    // Origin at 50; mirrored, the canvas's x = 50 shows at 51.
    const int32_t major = flip == 0 ? 50 : 51;
    // The strongest line marks the origin, which shows that the strengths moved with it and not
    // just the line positions.
    EXPECT_EQ(kMajorOnWhite, nav.GetRow(0)[major]) << flip;
    EXPECT_EQ(kMinorOnWhite, nav.GetRow(0)[major + 10]) << flip;
    EXPECT_EQ(kWhite, nav.GetRow(0)[major + 5]) << flip;
  }
}

TEST(CanvasGrid, LinePaintingKeepsAlphaAndFollowsOpacity) {
  GridCanvas g(50, 50);
  g.grid.opacity = 1.0f;
  g.grid.colour = 0xFF000000u;
  CImage image(1, 50);
  // An alpha of 0x40 would be lost if the blend wrote the line's alpha into the image.
  CImNav(&image).Fill(0x40FFFFFFu);
  {
    CImNav nav(&image);
    // The area is column 5 of the view, halfway between two vertical lines, so only horizontal
    // lines reach it.
    ASSERT_EQ(kResultSuccess, g.grid.DrawGrid(Rect{5, 0, 6, 50}, &nav));
  }
  // Major alpha ((201 x 0xFF0000) >> 24) = 200, weight 201: 255 - 200.
  EXPECT_EQ(0x40373737u, At(image, 0, 0));
  EXPECT_EQ(0x40FFFFFFu, At(image, 0, 1));

  g.grid.opacity = 0.0f;
  CImNav(&image).Fill(kWhite);
  CImNav nav(&image);
  // Opacity 0 returns success and leaves the image as it was.
  ASSERT_EQ(kResultSuccess, g.grid.DrawGrid(Rect{5, 0, 6, 50}, &nav));
  EXPECT_EQ(kWhite, nav.GetRow(0)[0]);
}

// Hidden grids succeed and degenerate ones fail, but both must leave the image white.
TEST(CanvasGrid, HiddenOrDegenerateGridsDoNotDraw) {
  CImage image(10, 10);
  CImNav(&image).Fill(kWhite);
  CImNav nav(&image);
  GridCanvas hidden(10, 10);
  hidden.grid.visible = 0;
  EXPECT_EQ(kResultSuccess, hidden.grid.DrawGrid(Rect{0, 0, 10, 10}, &nav));
  EXPECT_EQ(kWhite, nav.GetRow(0)[0]);

  // A 10-pixel spacing at zoom 0.00005 is half a thousandth of a view pixel.
  GridCanvas tiny(10, 10, 0.00005f);
  EXPECT_EQ(kResultInvalidObject, tiny.grid.DrawGrid(Rect{0, 0, 10, 10}, &nav));
  tiny.grid.type = 1;
  // Written straight to the field to get past the clamp: one pixel in 5000 divisions is 0.0002
  // wide, below the smallest allowed cell.
  tiny.grid.divisionsX = 5000;
  EXPECT_EQ(kResultInvalidObject,
            tiny.grid.DrawGridTransformed(&image, Point{1, 10}, Rect{0, 0, 10, 10}, 1.0f, Vec2{}, nullptr));
  // A width of 0 has to be refused before the image size is divided by it.
  EXPECT_EQ(kResultBadParameter,
            tiny.grid.DrawGridTransformed(&image, Point{0, 10}, Rect{0, 0, 10, 10}, 1.0f, Vec2{}, nullptr));
  EXPECT_EQ(kWhite, nav.GetRow(0)[0]);
}

TEST(CanvasGrid, TransformedDrawingOfAThumbnail) {
  // A 40 x 40 thumbnail of a 100 x 100 canvas: lines every 10 canvas pixels
  // would be 4 pixels apart, so every 5th is drawn, 20 pixels apart.
  CCanvasGridManager grid;
  grid.visible = 1;
  CImage image(40, 40);
  CImNav(&image).Fill(kWhite);
  // No canvas is passed, so the scale comes from the sizes: 40 / 100 x 1 = 0.4.
  ASSERT_EQ(kResultSuccess,
            grid.DrawGridTransformed(&image, Point{100, 100}, Rect{0, 0, 40, 40}, 1.0f, Vec2{}, nullptr));
  // Pixel 20 shows canvas 50, the first drawn line after 0. Row 7 shows 17.5, away from any
  // horizontal line.
  EXPECT_NE(kWhite, At(image, 20, 7));
  EXPECT_NE(kWhite, At(image, 7, 20));
  EXPECT_EQ(kWhite, At(image, 10, 7));
  // Pixel 4 shows canvas 10, a grid line that the thinning leaves out.
  EXPECT_EQ(kWhite, At(image, 4, 7));
  // The major line at 0 is stronger than the medium one at 50.
  EXPECT_LT(At(image, 0, 7) & 0xFF0000, At(image, 20, 7) & 0xFF0000);
}

TEST(CanvasGrid, RotatedViewsDrawThroughTheViewMapping) {
  GridCanvas g(100, 100);
  g.canvas.viewRect = Rect{0, 0, 100, 100};
  // Any rotation other than 0 sends DrawGrid through DrawGridTransformed.
  g.canvas.rotation = 0.5f;  // the canvas's x shows at 100 - x
  CImage image(100, 100);
  CImNav(&image).Fill(kWhite);
  {
    CImNav nav(&image, nullptr);
    ASSERT_EQ(kResultSuccess, g.grid.DrawGrid(Rect{0, 0, 100, 100}, &nav));
  }
  // Column 90 shows the line at x = 10, and row 33 lies between two horizontal lines. Column 85
  // shows x = 15, where there is none.
  EXPECT_NE(kWhite, At(image, 90, 33));
  EXPECT_EQ(kWhite, At(image, 85, 33));
}

// ---- the record ----

struct Bytes {
  std::vector<uint8_t> b;
  // Low byte first, the order of every number in the record.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F(float f) {
    // Copying the bytes keeps the float's exact bit pattern, which a numeric conversion would
    // change.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // A chunk with one 32-bit value takes 16 bytes: tag 4, size 8, value 4.
  void Chunk32(uint32_t tag, uint32_t v) {
    U32(tag);
    U64(4);
    U32(v);
  }
};

// Fixes the order and layout of the chunks, on which stored paintings depend. The grid has no
// name, so no name chunk may appear.
TEST(CanvasGrid, RecordBytesAreExact) {
  CCanvasGridManager grid;
  grid.id = 0x01020304;
  grid.visible = 1;
  grid.spacing = 25;
  grid.opacity = 0.5f;
  grid.colour = 0xFF112233u;
  grid.snap = 1;
  grid.centred = 0;
  grid.type = 1;
  grid.divisionsX = 12;
  grid.divisionsY = 9;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, grid.Write(&file));

  Bytes want;
  want.U32(0xFF004680);
  // Eight chunks of 16 bytes and two of 20 make 168; the outer tag and size are not counted.
  want.U64(168);
  want.Chunk32(0xFF00468B, 0x01020304);
  want.Chunk32(0xFF004681, 1);
  want.Chunk32(0xFF004682, 25);
  want.U32(0xFF004683);
  want.U64(4);
  want.F(0.5f);
  want.Chunk32(0xFF004684, 0xFF112233u);
  want.Chunk32(0xFF004685, 1);
  want.Chunk32(0xFF004686, 0);
  want.Chunk32(0xFF004687, 1);
  want.U32(0xFF004688);
  want.U64(8);
  want.U32(12);
  want.U32(9);
  want.U32(0xFF004689);
  want.U64(8);
  // The two floats were not set above, so their defaults of 10 are expected.
  want.F(10.0f);
  want.F(10.0f);
  EXPECT_EQ(want.b, stream_test::Bytes(file));
}

TEST(CanvasGrid, RecordRoundTripsWithItsName) {
  CCanvasGridManager grid;
  grid.name = u"Squares";
  grid.visible = 1;
  // Beyond what a message would accept, yet inside the file's range, so it must come back
  // unchanged. The type of 3 below is such a value too.
  grid.spacing = 600;
  grid.opacity = 0.25f;
  grid.colour = 0xFF445566u;
  grid.snap = 1;
  grid.centred = 1;
  grid.type = 3;
  grid.divisionsX = 30;
  grid.divisionsY = 40;
  grid.floatA = 3.5f;
  grid.floatB = -1.0f;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, grid.Write(&file));
  // Writing leaves the position at the end, so the file is wound back before reading.
  file.Rewind();
  CCanvasGridManager back;
  ASSERT_EQ(kResultSuccess, back.ReadChunks(&file, 0));
  // The reader took an id of its own when it was made; the stored one has to replace it.
  EXPECT_EQ(grid.id, back.id);
  EXPECT_TRUE(back.name == vCString(u"Squares"));
  EXPECT_EQ(1, back.visible);
  EXPECT_EQ(600, back.spacing);  // a file may hold spacings up to 1000
  EXPECT_EQ(0.25f, back.opacity);
  EXPECT_EQ(0xFF445566u, back.colour);
  EXPECT_EQ(1, back.snap);
  EXPECT_EQ(1, back.centred);
  EXPECT_EQ(3, back.type);  // and type 3
  EXPECT_EQ(30, back.divisionsX);
  EXPECT_EQ(40, back.divisionsY);
  EXPECT_EQ(3.5f, back.floatA);
  EXPECT_EQ(-1.0f, back.floatB);
  // Reading stops exactly at the end, so no chunk was left over or read twice.
  EXPECT_EQ(file.GetLength(), file.GetPosition());
}

TEST(CanvasGrid, ReadingClampsOutsideValuesAndSkipsUnknownChunks) {
  Bytes in;
  in.U32(0xFF004680);
  // Six chunks with one 32-bit value each, plus the divisions chunk of 20 bytes.
  in.U64(6 * 16 + 20);
  // Far above any id the counter has handed out by now, so reading it must lift the counter.
  in.Chunk32(0xFF00468B, 0x7FFF0000);
  in.Chunk32(0xFF004682, 5000);
  in.U32(0xFF004683);
  in.U64(4);
  in.F(-2.0f);
  in.Chunk32(0xFF004684, 0x00ABCDEF);
  in.Chunk32(0xFF0046AA, 77);  // not a grid tag
  // Read as a signed number this is -1, which the clamp turns into 0. It follows the unknown
  // chunk, so that one's payload must have been stepped over correctly.
  in.Chunk32(0xFF004687, 0xFFFFFFFF);
  in.U32(0xFF004688);
  in.U64(8);
  in.U32(0xFFFFFFFF);
  in.U32(900);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, file.WriteRaw(in.b.data(), static_cast<int32_t>(in.b.size())));
  file.Rewind();
  CCanvasGridManager grid;
  ASSERT_EQ(kResultSuccess, grid.ReadChunks(&file, 0));
  EXPECT_EQ(0x7FFF0000u, grid.id);
  EXPECT_EQ(1000, grid.spacing);
  EXPECT_EQ(0.0f, grid.opacity);
  EXPECT_EQ(0xFFABCDEFu, grid.colour);
  EXPECT_EQ(0, grid.type);
  EXPECT_EQ(4, grid.divisionsX);
  EXPECT_EQ(200, grid.divisionsY);
  // New grids never reuse a stored id.
  CCanvasGridManager next;
  // Exactly one above the stored id, since the read moved the counter there.
  EXPECT_EQ(0x7FFF0001u, next.id);
}

TEST(CanvasGrid, TruncatedRecordFailsAsMalformed) {
  Bytes in;
  in.U32(0xFF004680);
  // Announces 64 bytes while only one chunk of 16 follows, so the data ends inside the record.
  in.U64(64);
  in.Chunk32(0xFF004682, 50);
  vCMemFile file;
  file.WriteRaw(in.b.data(), static_cast<int32_t>(in.b.size()));
  file.Rewind();
  CCanvasGridManager grid;
  EXPECT_EQ(kResultFileReadWriteError, grid.ReadChunks(&file, 0));
}

// ---- redrawing ----

struct RecordingServices final : CCanvasGridServices {
  // Keeps every rectangle in order, so a test can count the notices as well as check them.
  void UpdateReferences(CCanvas* c, const Rect& r) override {
    canvas = c;
    rects.push_back(r);
  }
  CCanvas* canvas = nullptr;
  std::vector<Rect> rects;
};

// Connects the grid to a canvas with a fake widget and updater. Both pointers must be set, because
// UpdateViews invalidates only when it finds the two of them.
struct GridView : ViewFixture {
  GridView() {
    SetCanvasGridServices(&services);
    canvas.width = 120;
    canvas.height = 80;
    canvas.viewWidget = &widget;
    canvas.viewUpdater = &updater;
    grid.SetCanvas(&canvas);
  }
  // Unregisters before the services member is destroyed, so later tests do not reach a dead
  // object.
  ~GridView() { SetCanvasGridServices(nullptr); }
  RecordingServices services;
  FakeViewWidget widget;
  FakeUpdater updater;
  CCanvas canvas;
  CCanvasGridManager grid;
};

TEST(CanvasGrid, ShowingAndHidingRedrawTheView) {
  GridView v;
  int32_t on = 1;
  v.grid.HandleMessage(kMessageGridVisible, &on, 0, 1);
  EXPECT_EQ(1, v.updater.invalidations);
  EXPECT_EQ(1, v.widget.refreshes);
  ASSERT_EQ(1u, v.services.rects.size());
  EXPECT_EQ((Rect{0, 0, 120, 80}), v.services.rects[0]);

  // A setting of a hidden grid tells the references but draws nothing.
  int32_t off = 0;
  v.grid.HandleMessage(kMessageGridVisible, &off, 0, 1);
  // UpdateViews skips the invalidation for a grid that is now hidden; this second one comes from
  // the message handler itself.
  EXPECT_EQ(2, v.updater.invalidations);  // the old lines are wiped
  int32_t spacing = 30;
  v.grid.HandleMessage(kMessageGridSpacing, &spacing, 0, 1);
  EXPECT_EQ(2, v.updater.invalidations);
  // One notice each for showing, hiding and the new spacing.
  EXPECT_EQ(3u, v.services.rects.size());

  // Snapping changes nothing on screen.
  const int32_t refreshes = v.widget.refreshes;
  int32_t snap = 1;
  v.grid.HandleMessage(kMessageGridSnap, &snap, 0, 1);
  EXPECT_EQ(refreshes, v.widget.refreshes);

  // A canvas without a project image leaves the reference panes alone.
  v.canvas.SetSkipProjectImage(1);
  v.grid.UpdateViews();
  // The direct call to UpdateViews would otherwise have added a fourth notice.
  EXPECT_EQ(3u, v.services.rects.size());
}

// With no canvas attached the only thing to redraw is the other view, which gets one frame
// invalidation and one refresh although the grid is hidden.
TEST(CanvasGrid, WithoutACanvasTheOtherViewIsRedrawn) {
  ViewFixture fixture;
  FakeViewWidget other;
  CCanvasGridManager grid;
  grid.otherView = &other;
  grid.UpdateViews();
  EXPECT_EQ(1u, other.frames.size());
  EXPECT_EQ(1, other.refreshes);
}

}  // namespace
