/*
 * Checks the widget's geometry, look, layout and fades directly through its setters and public
 * fields, on stencils that a bench places on its canvas. The setters that take an update argument
 * get 0, so the stored numbers are tested apart from the layout. Where a test writes fields
 * itself, it also sets `dirty` before asking for a layout. The fades run on a manual clock and
 * move on only when the test calls the heartbeat.
 */
#include "app/tools/stencils/stencil_widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/tools/stencils/stencil_test_support.h"
#include "platform/clock.h"

namespace {

using stencil_test::Bench;
using stencil_test::Solid;

TEST(StencilWidget, TurnsWrapIntoOneTurnAndScalesAndAspectsKeepTheirLimits) {
  Bench bench;
  CFrisketWidget* w = bench.Place(Solid(100, 40, 255), kStencilMask, 60, 45);
  ASSERT_NE(w, nullptr);
  struct Turn {
    float in;
    float stored;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The tiny negative turn is the hard case: -1e-9 plus 1 rounds to exactly 1 in a float, which
  // lies outside [0, 1) and has to end as 0.
  for (const Turn& t : {Turn{1.25f, 0.25f}, Turn{-0.25f, 0.75f}, Turn{1.0f, 0.0f}, Turn{-1e-9f, 0.0f},
                        Turn{nan, 0.0f}, Turn{3.5f, 0.5f}}) {
    ASSERT_EQ(w->SetRotation(t.in, 0, 0), kResultSuccess);
    EXPECT_FLOAT_EQ(w->Rot, t.stored) << t.in;
  }
  // The bitmap's longer side stays at least 20 cells long.
  ASSERT_EQ(w->SetScale(0.0001f, 0, 0), kResultSuccess);
  // The longer side is 100 pixels, so the least scale is 20 / 100 = 0.2.
  EXPECT_FLOAT_EQ(w->Scale, 0.2f);
  ASSERT_EQ(w->SetScale(nan, 0, 0), kResultSuccess);
  // 0.2 is both the scale before and the least one, so this shows that NaN is not stored, not
  // which of the two is taken.
  EXPECT_FLOAT_EQ(w->Scale, 0.2f);
  ASSERT_EQ(w->SetAspect(20.0f, 0), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Aspect, 10.0f);
  ASSERT_EQ(w->SetAspect(0.0f, 0), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Aspect, 0.1f);
  ASSERT_EQ(w->SetAspect(nan, 0), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Aspect, 0.1f);

  CFrisketWidget* ruler = bench.manager.AddStencil(nullptr, kStencilRuler, kStencilMaskAndEdge, vCString(),
                                                   &bench.canvas, 30, 30);
  ASSERT_NE(ruler, nullptr);
  ASSERT_EQ(ruler->SetScale(0.0001f, 0, 0), kResultSuccess);
  EXPECT_FLOAT_EQ(ruler->Scale, 0.001f) << "without a bitmap the least scale is 0.001";
  // A stencil becomes a bitmap by getting an image, not by this setter, which refuses and leaves
  // the kind alone.
  EXPECT_EQ(ruler->SetShapeKind(kStencilBitmap), kResultBadParameter);
  EXPECT_EQ(ruler->kind, kStencilRuler);
}

TEST(StencilWidget, TurnsScalesAndFlipsKeepThePinPoint) {
  Bench bench;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 60, 45);
  ASSERT_NE(w, nullptr);
  // The pin point is Loc + Pin = (10, 0). A quarter turn takes the offset (10, 0) to (0, 10), so
  // Loc must become (10, 0) - (0, 10) = (10, -10).
  w->Loc = Vec2{0, 0};
  w->Pin = Vec2{10, 0};
  ASSERT_EQ(w->SetRotation(0.25f, 1, 0), kResultSuccess);
  EXPECT_NEAR(w->Loc.x, 10.0f, 1e-4f);
  EXPECT_NEAR(w->Loc.y, -10.0f, 1e-4f);
  EXPECT_NEAR(w->Pin.x, 0.0f, 1e-4f);
  EXPECT_NEAR(w->Pin.y, 10.0f, 1e-4f);
  // Doubling the scale doubles the offset to (0, 20), and Loc moves to (10, -20) to hold the pin
  // point at (10, 0).
  ASSERT_EQ(w->SetScale(2.0f, 1, 0), kResultSuccess);
  EXPECT_NEAR(w->Loc.x + w->Pin.x, 10.0f, 1e-4f) << "the pin point stays";
  EXPECT_NEAR(w->Loc.y + w->Pin.y, 0.0f, 1e-4f);
  EXPECT_NEAR(w->Pin.y, 20.0f, 1e-4f);

  const Vec2 loc = w->Loc;
  const Vec2 pin = w->Pin;
  const float rot = w->Rot;
  ASSERT_EQ(w->SetFlipHorizontal(1), kResultSuccess);
  // A mirror image is turned the other way, so 0.25 becomes -0.25; flipping back restores it.
  EXPECT_FLOAT_EQ(w->Rot, -rot);
  EXPECT_FLOAT_EQ(w->Loc.x + w->Pin.x, loc.x + pin.x) << "mirrored about the line through the pin";
  ASSERT_EQ(w->SetFlipHorizontal(0), kResultSuccess);
  ASSERT_EQ(w->SetFlipVertical(1), kResultSuccess);
  ASSERT_EQ(w->SetFlipVertical(0), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Loc.x, loc.x);
  EXPECT_FLOAT_EQ(w->Loc.y, loc.y);
  EXPECT_FLOAT_EQ(w->Pin.x, pin.x);
  EXPECT_FLOAT_EQ(w->Pin.y, pin.y);
  EXPECT_FLOAT_EQ(w->Rot, rot);

  // The whole canvas turned: a turn that reaches one whole turn wraps to 0.
  w->Rot = 0.75f;
  // A clockwise quarter turn takes (x, y) to (-y, x), so (5, 7) goes to (-7, 5) while the turn
  // goes from 0.75 to 1, stored as 0. The half turn below then negates both coordinates.
  w->Loc = Vec2{5, 7};
  ASSERT_EQ(w->TurnQuarter(1), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Rot, 0.0f);
  EXPECT_FLOAT_EQ(w->Loc.x, -7.0f);
  EXPECT_FLOAT_EQ(w->Loc.y, 5.0f);
  w->Rot = 0.5f;
  ASSERT_EQ(w->TurnHalf(), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Rot, 0.0f);
  EXPECT_FLOAT_EQ(w->Loc.x, 7.0f);
  EXPECT_FLOAT_EQ(w->Loc.y, -5.0f);
}

TEST(StencilWidget, ModesTintAndAStencilOutOfTheViewKeepsASmallBox) {
  Bench bench;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMask, 60, 45);
  ASSERT_NE(w, nullptr);
  uint32_t tint = 0;
  struct Look {
    int32_t mode;
    uint32_t tint;
    uint32_t opacity;
  };
  // Mode 0 comes last on purpose: its tint is the one that the unknown mode 5 must leave in place
  // below.
  for (const Look& look : {Look{1, 0xFFFFFFFFu, 200}, Look{2, 0xFF4CADFFu, 180}, Look{0, 0xFFFF0909u, 180}}) {
    w->SetMode(look.mode);
    w->GetColour(&tint);
    EXPECT_EQ(tint, look.tint);
    EXPECT_EQ(w->GetOpacity(), look.opacity);
    EXPECT_EQ(w->fullOpacity, static_cast<int32_t>(look.opacity));
  }
  w->SetMode(5);
  w->GetColour(&tint);
  EXPECT_EQ(tint, 0xFFFF0909u) << "an unknown mode keeps the look";

  w->Loc = Vec2{5000.0f, 4000.0f};
  // Loc was written past the setters, so the layout has to be told that something changed.
  w->dirty = 1;
  ASSERT_EQ(w->UpdateOutline(0), kResultSuccess);
  EXPECT_EQ(w->GetWidth(), 2);
  EXPECT_EQ(w->GetHeight(), 2);
  EXPECT_LE(w->GetFrame().left, bench.host.GetWidth() + 200);

  // A bitmap too narrow for a second level is never laid out.
  CFrisketWidget* thin = bench.Place(Solid(7, 100, 255), kStencilMask, 30, 45);
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(thin->GetLevelCount(), 1);
  EXPECT_EQ(thin->GetWidth(), 0);
}

TEST(StencilWidget, AShownStencilFadesInOverASecondAndItsPinOutOverThreeAndAHalf) {
  // Reset before the bench is built, so that nothing in it starts from an earlier test's time.
  plat::ManualClock::Reset();
  Bench bench;
  CFrisketWidget* w = bench.Place(Solid(40, 40, 255), kStencilMaskAndEdge, 60, 45);
  ASSERT_NE(w, nullptr);
  // Hidden first, since the fade is to follow a real change from hidden to shown.
  ASSERT_EQ(w->ShowStencil(0, 0, 0), kResultSuccess);
  EXPECT_EQ(w->IsVisible(), 0);
  EXPECT_EQ(w->shown, 0);
  ASSERT_EQ(w->ShowStencil(1, 1, 0), kResultSuccess);
  (void)w->OnHeartbeat();
  EXPECT_EQ(w->GetOpacity(), 255u) << "fully opaque first";
  // Just past the second that the fade takes; the opacity changes only in the heartbeat that
  // follows. Mode 1 settles at 200, not at the 180 of the other modes.
  plat::ManualClock::Advance(1040);
  (void)w->OnHeartbeat();
  EXPECT_EQ(w->GetOpacity(), 200u) << "then the mode's opacity";
  // A stencil can be without a pin widget, and then this part is skipped.
  if (w->pinWidget != nullptr) {
    EXPECT_EQ(w->pinWidget->IsVisible(), 1);
    plat::ManualClock::Advance(3600);
    (void)w->OnHeartbeat();
    EXPECT_EQ(w->pinWidget->IsVisible(), 0);
  }
}

}  // namespace
