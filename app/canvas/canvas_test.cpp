/*
 * Checks CCanvas from the outside: what SetUp accepts and makes, how dirty marks are clamped and
 * reset, how the view mapping is undone, and how busy guards count. Each test builds its own
 * canvas. Those that need images or spans call SetUp through Project first and stop at ASSERT_EQ
 * when it fails, since the lines after it read what it made.
 */
#include "app/canvas/canvas.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

CProjectInfo Project(int32_t w, int32_t h) {
  CProjectInfo project;
  project.width = w;
  project.height = h;
  return project;
}

TEST(CanvasSetUp, RefusesASizeBelowOneInEitherDirection) {
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 600}, std::pair{600, 0}, std::pair{-5, 40},
                             std::pair{40, -1}}) {
    CCanvas canvas;
    EXPECT_EQ(kResultBadParameter, canvas.SetUp(Project(w, h))) << w << " x " << h;
    EXPECT_EQ(0, canvas.layerManager.GetLayerCount());
    EXPECT_EQ(nullptr, canvas.displayImage);
  }
}

TEST(CanvasSetUp, MakesTheImagesAndCleanSpans) {
  CCanvas canvas;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(Project(9, 7)));
  EXPECT_EQ(9, canvas.displayImage->GetWidth());
  EXPECT_EQ(7, canvas.selectionMask->GetHeight());
  EXPECT_EQ(9 / 2 + 2, canvas.glowImage->GetWidth());
  EXPECT_EQ(7 / 2 + 2, canvas.glowBlurImage->GetHeight());
  EXPECT_EQ(1, canvas.layerManager.GetLayerCount());
  ASSERT_EQ(7, canvas.spanMin.size);
  // An untouched row has its minimum above its maximum, INT_MAX against -1, which marks the span
  // as empty.
  EXPECT_EQ(INT_MAX, canvas.spanMin.data[6]);
  EXPECT_EQ(-1, canvas.spanMax.data[0]);
  EXPECT_EQ(canvas.layerManager.GetLayer(0), canvas.GetCurrentLayer());
}

TEST(CanvasDirtyMarks, ClampIntoTheCanvasAndReset) {
  CCanvas canvas;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(Project(10, 8)));
  // Row -5 lands on row 0, and column 40 on 9, the last of the 10 columns.
  canvas.AddDirtySpan(-5, 3, 40);
  EXPECT_EQ(3, canvas.spanMin.data[0]);
  EXPECT_EQ(9, canvas.spanMax.data[0]);
  EXPECT_EQ(-1, canvas.dirtyRowMax);  // spans leave the rows to the caller
  canvas.AddDirtyRows(-2, 30);
  canvas.AddDirtyColumns(4, 2);
  EXPECT_EQ(0, canvas.dirtyRowMin);
  EXPECT_EQ(7, canvas.dirtyRowMax);
  EXPECT_EQ(2, canvas.dirtyColMax);
  canvas.ResetDirtySpans();
  EXPECT_EQ(INT_MAX, canvas.spanMin.data[0]);
  EXPECT_EQ(INT_MAX, canvas.dirtyRowMin);
  EXPECT_EQ(-1, canvas.dirtyColMax);
}

TEST(CanvasView, ViewToCanvasUndoesCanvasToView) {
  CCanvas canvas;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(Project(300, 200)));
  canvas.viewRect = Rect{40, 30, 640, 430};
  for (const float zoom : {0.25f, 1.0f, 2.0f}) {
    for (const float turns : {0.0f, 0.125f, 0.6f}) {
      // Bit 0 of the number is flipX and bit 1 is flipY, so 0 to 3 run through the four
      // mirrorings.
      for (const int32_t flips : {0, 1, 2, 3}) {
        canvas.zoom = zoom;
        canvas.SetRotation(turns);
        canvas.flipX = flips & 1;
        canvas.flipY = flips >> 1;
        Vec2 p{37.5f, 151.25f};
        canvas.CanvasToView(&p);
        canvas.ViewToCanvas(&p);
        EXPECT_NEAR(37.5f, p.x, 1e-3f);
        EXPECT_NEAR(151.25f, p.y, 1e-3f);
      }
    }
  }
}

TEST(CanvasView, RotationIsKeptWithinOneTurn) {
  CCanvas canvas;
  canvas.SetRotation(1.25f);
  EXPECT_FLOAT_EQ(0.25f, canvas.rotation);
  canvas.SetRotation(-0.25f);
  EXPECT_FLOAT_EQ(0.75f, canvas.rotation);
}

TEST(CanvasBusyGuard, MarksTheCanvasBusyWhileOneLives) {
  CCanvas canvas;
  {
    CanvasBusyGuard outer(&canvas);
    {
      // Guards nest: the global count reaches 2 here and falls by one as each scope ends, so the
      // canvas stays busy after the inner guard has gone.
      CanvasBusyGuard inner(&canvas);
      EXPECT_EQ(2, GetCanvasBusyCount());
    }
    EXPECT_EQ(1, canvas.busy);
  }
  EXPECT_EQ(0, canvas.busy);
  EXPECT_EQ(0, GetCanvasBusyCount());
}

}  // namespace
