/*
 * Sends resize, activation and closing messages to a stencil manager and checks what they do to
 * the stencils it holds. A bench supplies the canvas, the backbone that answers for the current
 * canvas, and the manager. The resize test goes through a table of requests and then checks a
 * lower limit on scaling. The other test puts a second canvas in front, brings the first back and
 * then closes its document, reading the edge mask between the steps.
 */
#include <gtest/gtest.h>

#include "app/tools/stencils/stencil_test_support.h"

namespace {

using stencil_test::Bench;
using stencil_test::Solid;

// The resize record: new width and height, two words not used, whether the
// content is scaled, the anchor.
TEST(StencilManager, ACanvasResizeScalesOrMovesItsStencils) {
  struct Case {
    const char* what;
    int32_t request[7];
    float scale;
    Vec2 loc;
    Vec2 pin;
  };
  const Case cases[] = {
      {"scaled twice as wide and high", {240, 180, 0, 0, 1, 0, 0}, 2.0f, {20.0f, 10.0f}, {8.0f, -4.0f}},
      {"scaled wider only: the pin follows the width", {240, 90, 0, 0, 1, 0, 0}, 2.0f, {20.0f, 5.0f}, {8.0f, -4.0f}},
      {"cut wider about the middle", {160, 90, 0, 0, 0, 0, 0}, 1.0f, {-10.0f, 5.0f}, {4.0f, -2.0f}},
      {"cut wider and higher with the anchor moved", {160, 130, 0, 0, 0, 20, 20}, 1.0f, {10.0f, 5.0f}, {4.0f, -2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench(120, 90);
    // The place (70, 50) on a 120 by 90 canvas becomes a Loc of (10, 5), because Loc is counted
    // from the canvas's centre at (60, 45). In the third case the centre moves 20 cells right, so
    // 10 becomes -10; the fourth case's anchor of 20 brings it back to 10.
    CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 70, 50);
    ASSERT_NE(w, nullptr);
    w->Pin = Vec2{4.0f, -2.0f};
    // A message carries two 32-bit words, so the address of the request is split into halves; the
    // array has to outlive the call.
    const int64_t p = ParamFromPointer(c.request);
    ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kCanvasResized, nullptr, ParamLow(p), ParamHigh(p), 1),
              kResultSuccess);
    EXPECT_FLOAT_EQ(w->Scale, c.scale);
    EXPECT_FLOAT_EQ(w->Loc.x, c.loc.x);
    EXPECT_FLOAT_EQ(w->Loc.y, c.loc.y);
    EXPECT_FLOAT_EQ(w->Pin.x, c.pin.x);
    EXPECT_FLOAT_EQ(w->Pin.y, c.pin.y);
  }
  // A scale down never takes a bitmap's longer side under 20 cells.
  Bench bench(120, 90);
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 60, 45);
  ASSERT_NE(w, nullptr);
  const int32_t tiny[7] = {1, 1, 0, 0, 1, 0, 0};
  const int64_t p = ParamFromPointer(tiny);
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kCanvasResized, nullptr, ParamLow(p), ParamHigh(p), 1),
            kResultSuccess);
  // The factor 1/120 is held at 0.5, since 40 cells times 0.5 gives the 20 that must remain.
  EXPECT_FLOAT_EQ(w->Scale, 0.5f);
}

TEST(StencilManager, AnotherDocumentInFrontHidesTheStencilsUntilTheirsComesBack) {
  Bench bench(120, 90);
  CFrisketWidget* w = bench.Place(Solid(40, 30, 255), kStencilMaskAndEdge, 60, 45);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(bench.Edge(60, 45), 255u);

  // A second painting comes to the front: the backbone's current canvas.
  CCanvas other;
  CProjectInfo project;
  project.width = 120;
  project.height = 90;
  ASSERT_EQ(other.SetUp(project), kResultSuccess);
  other.viewRect = Rect{0, 0, 120, 90};
  other.zoom = 1.0f;
  alignas(16) unsigned char otherDocument[16] = {};
  other.document = reinterpret_cast<CDocument*>(otherDocument);
  bench.backbone.canvas = &other;
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kDocumentActivated, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(bench.manager.GetCurrentCanvas(), &other);
  EXPECT_EQ(w->IsVisible(), 0);
  EXPECT_EQ(w->shown, 1) << "it is still meant to show";
  EXPECT_EQ(bench.manager.CountCurrentStencils(), 0);
  EXPECT_EQ(bench.Edge(60, 45), 0u) << "the view's edge mask is the front painting's";

  bench.backbone.canvas = &bench.canvas;
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kDocumentActivated, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(w->IsVisible(), 1);
  EXPECT_EQ(bench.manager.CountCurrentStencils(), 1);
  EXPECT_EQ(bench.Edge(60, 45), 255u);

  // Its document closing takes the stencil away.
  stencil_test::Backbone documentTarget;
  // The closing message names the document by its sender, so the canvas must point to this target
  // before the message goes out.
  bench.canvas.documentTarget = &documentTarget;
  ASSERT_EQ(bench.manager.HandleMessage(stencil_msg::kDocumentClosing, &documentTarget, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(bench.manager.GetStencils().count, 0);
  // The target is destroyed before the bench, so the canvas must not keep its address.
  bench.canvas.documentTarget = nullptr;
}

}  // namespace
