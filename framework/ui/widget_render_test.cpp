/*
 * Checks widget drawing by comparing pixels, draw logs and dirty regions. Most tests build a small
 * tree of solid panels on a backdrop, change or invalidate something, then look at what was drawn
 * and where. The strongest checks compare the composited image with a plain back-to-front
 * rendering of the same tree, so that hiding covered widgets or blitting moved ones may save work
 * but never change a pixel. Rectangles are given in the parent's coordinates, so the expected root
 * positions are sums along the chain of parents. Widgets and effects made with new pass to the
 * tree and are not deleted by the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::Count;
using tintora_test::DrawLog;
using tintora_test::FillImage;
using tintora_test::NewContainer;
using tintora_test::NewPanel;
using tintora_test::PixelsOf;
using tintora_test::Place;
using tintora_test::ScreenBackdrop;

// Fills its reach with a colour through the compositing function at the opacity.
class FillEffect : public CWidgetEffectBase {
 public:
  FillEffect(const Rect& reach, CPixel colour) : reach_(reach), colour_(colour) {}
  ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) override {
    // Counted before the navigator is checked, so a call that then fails still shows up in the
    // counters.
    ++renders;
    last_opacity = opacity;
    // Adds up over calls: an area that reaches the effect as several rectangles counts as the sum
    // of its parts, and the tests reset it before each measurement.
    pixels += static_cast<int64_t>(rect.Width()) * rect.Height();
    CImNav nav(target, &rect);
    if (!nav.IsValid()) return kResultOutOfMemory;
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      for (int32_t x = 0; x < nav.GetWidth(); ++x) CompositePixelAlpha(nav.GetRow(y) + x, opacity, colour_);
    }
    return kResultSuccess;
  }
  ResultCode UpdateFromContent(CImage*) override { return UpdateShape(); }
  ResultCode UpdateShape() override {
    // The reach is relative to the widget's top left corner and may start below zero, which is how
    // an effect gets outside the frame.
    SetRect(reach_);
    return kResultSuccess;
  }
  int32_t renders = 0;
  int32_t last_opacity = -1;
  int64_t pixels = 0;

 private:
  Rect reach_;
  CPixel colour_;
};

// Reads at absolute image coordinates: the origin is set to zero for the read and put back
// afterwards, so that looking at a pixel does not shift later drawing into the same image.
CPixel PixelAt(CImage* image, int32_t x, int32_t y) {
  const Point origin = image->GetOrigin();
  image->SetOrigin({0, 0});
  CImNav nav(image);
  const CPixel p = nav.GetRow(y)[x];
  image->SetOrigin(origin);
  return p;
}

// Everything drawn back to front with no occlusion: what compositing must match.
std::vector<CPixel> PlainRender(CWidget* root, const Rect& clip, int32_t width, int32_t height) {
  CImage image(width, height);
  FillImage(&image, 0xFF102030);
  EXPECT_EQ(root->Render(clip, &image, 255), kResultSuccess);
  return PixelsOf(&image);
}

// Starts from the same fill colour as PlainRender, so the two results can be compared over the
// whole image: pixels outside the clip must still hold that colour in both.
std::vector<CPixel> Composited(CWidget* root, const Rect& clip, int32_t width, int32_t height) {
  CImage image(width, height);
  FillImage(&image, 0xFF102030);
  EXPECT_EQ(root->Composite(clip, root, &image), kResultSuccess);
  return PixelsOf(&image);
}

TEST(WidgetRender, OpacityPropagatesToChildrenUnlessSwitchedOff) {
  ScreenBackdrop root(100, 100);
  CCoWidget* parent = NewPanel(&root, {0, 0, 50, 50}, 0xFFFFFFFF);
  CCoWidget* child = NewPanel(parent, {10, 10, 20, 20}, 0xFFFFFFFF);
  DrawLog parent_log, child_log;
  Count(parent, &parent_log);
  Count(child, &child_log);
  parent->SetOpacity(128, 0);
  root.InvalidateRect({0, 0, 100, 100}, 1);
  EXPECT_EQ(parent_log.alphas, (std::vector<int32_t>{128}));
  EXPECT_EQ(child_log.alphas, (std::vector<int32_t>{128}));

  // The last argument of 1 redraws at once, so the child's log grows without an InvalidateRect.
  // Only the newest entry is looked at, as the earlier 128 is still in the log.
  parent->SetPropagateOpacity(0, 1);
  EXPECT_EQ(child_log.alphas.back(), 255);
}

TEST(WidgetRender, ChildrenStayInsideTheParentFrameAndEffectsReachTheExtent) {
  ScreenBackdrop root(100, 100);
  CCoWidget* parent = NewPanel(&root, {10, 10, 30, 30}, 0xFF0000FF);
  // In root coordinates the child is {15, 15, 50, 50}, of which the parent's frame leaves {15, 15,
  // 30, 30}. That is why the point 25,25 shows the child and 12,12 still shows the parent.
  NewPanel(parent, {5, 5, 40, 40}, 0xFF00FF00);
  FillEffect* glow = new FillEffect({-5, -5, 25, 25}, 0xFFFF0000);
  ASSERT_EQ(parent->SetEffect0(glow, 0, 0), kResultSuccess);
  // The frame's corner 10,10 plus the reach of -5 to 25 gives 5 to 35 on both axes, which already
  // contains the frame.
  EXPECT_EQ(parent->GetExtent(), (Rect{5, 5, 35, 35}));
  root.InvalidateRect({0, 0, 100, 100}, 1);
  CImage* image = root.GetWindowImage();
  EXPECT_EQ(PixelAt(image, 25, 25), 0xFF00FF00u) << "the child inside the parent";
  EXPECT_EQ(PixelAt(image, 40, 40), CBackdropBackground::kDefaultColour) << "the child cut at the parent's frame";
  EXPECT_EQ(PixelAt(image, 7, 7), 0xFFFF0000u) << "the effect outside the frame, inside the extent";
  EXPECT_EQ(PixelAt(image, 12, 12), 0xFF0000FFu) << "list 0 lies under the content";

  // With no effects left the extent shrinks back to the frame once it is computed again.
  parent->DeleteAllEffects();
  parent->ComputeExtent();
  EXPECT_EQ(parent->GetExtent(), parent->GetFrame());
}

// An effect whose shape cannot be rebuilt.
class FailingEffect : public FillEffect {
 public:
  // Starts out working, so that SetEffect2 can take it; the test switches the failure on only
  // after a valid extent exists.
  FailingEffect() : FillEffect({0, 0, 80, 80}, 0xFF000000) {}
  ResultCode UpdateShape() override { return fail ? kResultOutOfMemory : FillEffect::UpdateShape(); }
  bool fail = false;
};

TEST(WidgetRender, AnEffectUpdateFailureIsAnsweredAndTheExtentKept) {
  CCoWidget widget;
  Place(&widget, {10, 10, 40, 40});
  FailingEffect* effect = new FailingEffect;
  ASSERT_EQ(widget.SetEffect2(effect, 0, 0), kResultSuccess);
  const Rect extent = widget.GetExtent();
  // The frame's corner 10,10 plus the reach of 80 ends at 90, beyond the frame's own 40.
  EXPECT_EQ(extent, (Rect{10, 10, 90, 90}));
  effect->fail = true;
  EXPECT_EQ(widget.EffectChanged(effect, 0), kResultOutOfMemory);
  EXPECT_EQ(widget.UpdateEffects(), kResultOutOfMemory);
  // A failed update must leave the last good extent in place, not an empty or half-joined one.
  EXPECT_EQ(widget.GetExtent(), extent);
  EXPECT_EQ(widget.SetSize(20, 20, 0), kResultOutOfMemory) << "the layout answers the effects' failure";
}

TEST(WidgetRender, EffectsSkipMissedAndExcludedAreas) {
  CImage image(50, 50);
  CCoWidget widget;
  Place(&widget, {0, 0, 40, 40});
  FillEffect* effect = new FillEffect({0, 0, 10, 10}, 0xFFFF0000);
  ASSERT_EQ(widget.SetEffect1(effect, 2, 0), kResultSuccess);
  EXPECT_EQ(widget.GetEffect1(2), effect);
  EXPECT_EQ(widget.FindEffect(CWidgetEffectBase::kTypeTag), effect);
  // Lives on the stack, so the refused call must leave ownership here; a widget that kept it would
  // be left with a pointer to a dead object.
  FillEffect stray({}, 0);
  EXPECT_EQ(widget.SetEffect1(&stray, 4, 0), kResultBadParameter) << "index outside 0..3: not taken";

  ASSERT_EQ(widget.RenderEffects1({20, 20, 30, 30}, &image, 255), kResultSuccess);
  EXPECT_EQ(effect->renders, 0) << "bounds missing the pass rectangle";
  ASSERT_EQ(effect->SetOpacity(100, 0), kResultSuccess);
  ASSERT_EQ(widget.RenderEffects1({0, 0, 40, 40}, &image, 127), kResultSuccess);
  EXPECT_EQ(effect->last_opacity, 50) << "(127 + 1) x 100 >> 8";
  // The excluded strip is 5 by 10, which leaves 5 x 10 = 50 of the effect's 100 pixels.
  ASSERT_EQ(effect->AddExcludedRect({0, 0, 5, 10}, 0), kResultSuccess);
  effect->pixels = 0;
  ASSERT_EQ(widget.RenderEffects1({0, 0, 40, 40}, &image, 255), kResultSuccess);
  EXPECT_EQ(effect->pixels, 50) << "only the part outside the excluded rectangle";
  effect->renders = 0;
  // Exclusions add up: this one covers the whole reach, so nothing is left and Render is not
  // called at all.
  ASSERT_EQ(effect->AddExcludedRect({0, 0, 10, 10}, 0), kResultSuccess);
  ASSERT_EQ(widget.RenderEffects1({0, 0, 40, 40}, &image, 255), kResultSuccess);
  EXPECT_EQ(effect->renders, 0) << "fully excluded";
}

TEST(WidgetRender, AnOpaqueWidgetHidesWhatLiesBehindIt) {
  ScreenBackdrop root(100, 100);
  CCoWidget* back = NewPanel(&root, {0, 0, 100, 100}, 0xFF202020);
  CCoWidget* opaque = NewPanel(&root, {10, 10, 90, 90}, 0xFF808080);
  opaque->SetOpaque(1);
  CCoWidget* front = NewPanel(&root, {40, 40, 50, 50}, 0x80FF0000);
  DrawLog back_log, opaque_log, front_log;
  Count(back, &back_log);
  Count(opaque, &opaque_log);
  Count(front, &front_log);
  // Rendered before the logs are reset below, since this plain pass also runs through the counted
  // widgets and would spoil the numbers.
  const std::vector<CPixel> expected = PlainRender(&root, {0, 0, 100, 100}, 100, 100);

  root.InvalidateRect({0, 0, 100, 100}, 1);
  EXPECT_EQ(PixelsOf(root.GetWindowImage()), expected);
  back_log = {};
  opaque_log = {};
  front_log = {};

  // Entirely covered: nothing behind is drawn, the front widget is drawn over.
  root.InvalidateRect({20, 20, 60, 60}, 1);
  // The dirty square 20 to 60 lies inside the opaque widget's 10 to 90, so the back panel has
  // nothing to draw. The front panel adds its own 10 x 10 on top.
  EXPECT_EQ(back_log.pixels, 0);
  EXPECT_EQ(opaque_log.pixels, 40 * 40);
  EXPECT_EQ(front_log.pixels, 10 * 10);
  EXPECT_EQ(PixelsOf(root.GetWindowImage()), expected);

  // Half covered: the covered part once by the opaque widget, the rest by the split.
  back_log = {};
  opaque_log = {};
  root.InvalidateRect({0, 20, 60, 60}, 1);
  // The dirty area is 60 x 40. The opaque widget starts at x 10 and takes 50 x 40 = 2000 pixels,
  // the back panel the remaining 10 x 40 = 400; together they make 2400, so no pixel of the two is
  // drawn twice.
  EXPECT_EQ(opaque_log.pixels, 50 * 40);
  EXPECT_EQ(back_log.pixels, 10 * 40);
  EXPECT_EQ(PixelsOf(root.GetWindowImage()), expected);
  EXPECT_EQ(PixelsOf(&root.screen), expected) << "what was shown is the image";
}

// Nested panels, opaque and translucent, containers, opaque areas, effects,
// children sticking out of their parents: compositing gives the pixels of
// plain back-to-front drawing, whatever the dirty rectangle.
TEST(WidgetRender, CompositingDrawsThePixelsOfPlainRendering) {
  ScreenBackdrop root(160, 120);
  NewPanel(&root, {0, 0, 160, 120}, 0xFF303050);
  CCoWidget* pane = NewPanel(&root, {10, 10, 110, 100}, 0xFFE0E0E0);
  pane->SetOpaque(1);
  CCoWidget* shadowed = NewPanel(pane, {5, 5, 60, 50}, 0xFF4060A0);
  shadowed->SetOpaque(1);
  ASSERT_EQ(shadowed->SetEffect0(new FillEffect({-4, -4, 62, 52}, 0x60000000), 0, 0), kResultSuccess);
  // In root coordinates it starts at 55,45 and would run to 105,95, but the frame above it ends at
  // 70,60. Its opaque flag may hide only what lies in the part that is left, {55, 45, 70, 60}.
  CCoWidget* sticking_out = NewPanel(shadowed, {40, 30, 90, 80}, 0xFFFF8000);  // beyond shadowed's frame
  sticking_out->SetOpaque(1);
  CCoWidget* glass = NewPanel(pane, {30, 40, 95, 85}, 0x8000FF00);
  NewPanel(glass, {10, 10, 30, 30}, 0xFF0000FF)->SetOpaque(1);
  CCoWidget* faded = NewPanel(&root, {90, 20, 150, 70}, 0xFFFFFFFF);
  faded->SetOpaque(1);
  faded->SetOpacity(100, 0);  // opaque flag, but drawn translucent: it covers nothing
  NewPanel(faded, {5, 5, 25, 25}, 0xFFFF0000)->SetOpaque(1);
  CWidget* container = NewContainer(&root, {100, 60, 160, 120});
  NewPanel(container, {0, 0, 30, 30}, 0xC0FFFF00);
  CCoWidget* half_opaque = NewPanel(container, {20, 20, 60, 60}, 0xFFFF00FF);
  // Only the left 20 of its 40 columns are declared opaque, so what lies behind the right half may
  // not be skipped on the strength of this rectangle.
  half_opaque->AddOpaqueRect({0, 0, 20, 40});
  CCoWidget* dimmed = NewPanel(&root, {0, 90, 60, 120}, 0xFF00A0A0);
  dimmed->SetOpaque(1);
  // The opacity of 200 stays with this widget alone. Its opaque child is drawn at full strength
  // and may still hide what is behind it, although the parent may not.
  dimmed->SetPropagateOpacity(0, 0);
  dimmed->SetOpacity(200, 0);
  NewPanel(dimmed, {10, 5, 30, 25}, 0xFF000000)->SetOpaque(1);

  // The clips include the whole image, partial cuts through overlaps, the container alone, and a
  // single pixel at 61,47 within the visible corner of the panel that sticks out.
  const Rect clips[] = {{0, 0, 160, 120}, {12, 12, 70, 60}, {35, 35, 140, 110}, {95, 15, 155, 75},
                        {0, 85, 70, 120}, {100, 60, 160, 120}, {61, 47, 62, 48}, {5, 5, 100, 30}};
  for (const Rect& clip : clips) {
    SCOPED_TRACE(::testing::Message() << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom);
    const std::vector<CPixel> got = Composited(&root, clip, 160, 120);
    const std::vector<CPixel> want = PlainRender(&root, clip, 160, 120);
    int32_t shown = 0;
    // At most five wrong pixels are listed for each clip, so that one misplaced rectangle does not
    // flood the log with thousands of failures.
    for (size_t i = 0; i < got.size() && shown < 5; ++i) {
      if (got[i] != want[i]) {
        ADD_FAILURE() << "pixel " << i % 160 << "," << i / 160 << ": " << std::hex << got[i] << " for " << want[i];
        ++shown;
      }
    }
  }
}

TEST(WidgetRender, InvalidationClimbsTheChainAndSkipsEmptyContainers) {
  ScreenBackdrop root(200, 200);
  CWidget* container = NewContainer(&root, {20, 20, 180, 180});
  CWidget* inner = NewContainer(container, {0, 0, 100, 100});
  CCoWidget* a = NewPanel(inner, {10, 10, 20, 20}, 0xFF000000);
  CCoWidget* b = NewPanel(container, {100, 100, 110, 120}, 0xFF000000);
  root.ClearDirtyRegion();

  // The containers draw nothing themselves, so the dirt is their panels: 20 + 0 + 10 = 30 for the
  // first, 20 + 100 = 120 for the second.
  container->InvalidateExtent(0);
  CRegion expected;
  expected.AddRect({30, 30, 40, 40});
  expected.AddRect({120, 120, 130, 140});
  ASSERT_EQ(root.GetDirtyRegion().GetCount(), 2) << "only where the children lie";
  for (int32_t i = 0; i < 2; ++i) {
    const Rect r = root.GetDirtyRegion().GetRect(i);
    // The order of rectangles in a region is not part of what is tested, so each is compared with
    // both expected ones.
    EXPECT_TRUE(r == expected.GetRect(0) || r == expected.GetRect(1));
  }

  root.ClearDirtyRegion();
  a->InvalidateRect({-5, -5, 100, 100}, 0);
  EXPECT_EQ(root.GetDirtyRegion().GetBounds(), (Rect{30, 30, 40, 40})) << "clipped to the extent on the way up";

  root.ClearDirtyRegion();
  b->SetVisible(0, 0);
  // Cleared again after the hiding, so that anything the hiding itself marks is not mistaken for
  // the invalidation below.
  root.ClearDirtyRegion();
  const int32_t refreshes = root.GetRefreshCount();
  b->InvalidateRect({0, 0, 10, 10}, 1);
  EXPECT_TRUE(root.GetDirtyRegion().IsEmpty()) << "an invisible widget adds nothing";
  EXPECT_EQ(root.GetRefreshCount(), refreshes + 1) << "but the window still refreshes";

  // A container with an effect draws something itself: its whole area is dirty.
  root.ClearDirtyRegion();
  ASSERT_EQ(inner->SetEffect2(new FillEffect({0, 0, 50, 50}, 0xFF00FF00), 0, 0), kResultSuccess);
  root.ClearDirtyRegion();
  inner->InvalidateFrame(0);
  // The whole 100 x 100 frame is dirty, shifted by the container's 20, and not just the effect's
  // 50 x 50 or the panel inside.
  EXPECT_EQ(root.GetDirtyRegion().GetBounds(), (Rect{20, 20, 120, 120}));
}

TEST(WidgetRender, ABlitMoveKeepsTheWindowImageAndTheScreenTheSame) {
  ScreenBackdrop root(120, 80);
  NewPanel(&root, {0, 0, 120, 80}, 0xFF202040);
  CCoWidget* list = NewPanel(&root, {10, 10, 50, 40}, 0xFF8080FF);
  list->SetOpaque(1);
  list->SetBlitMove(1);
  NewPanel(list, {5, 5, 15, 15}, 0xFFFFFF00)->SetOpaque(1);
  NewPanel(&root, {30, 30, 60, 60}, 0xC0FF0000);  // in front, partly over the list
  root.InvalidateRect({0, 0, 120, 80}, 1);
  ASSERT_EQ(PixelsOf(root.GetWindowImage()), PixelsOf(&root.screen));

  // The last argument of 0 holds the refresh back, so the pending blit and the dirty region can be
  // looked at before Refresh uses them up.
  ASSERT_EQ(list->MoveBy(7, 3, 0), kResultSuccess);
  ASSERT_GT(root.GetScrollList().count, 0) << "the uncovered part moves by a blit";
  // Where the list's uncovered top lands is copied, not redrawn.
  for (int32_t i = 0; i < root.GetDirtyRegion().GetCount(); ++i) {
    // The list lands on {17, 13, 57, 43}. The front panel starts at row 30, so the landing area
    // above that row is free of it and should be filled by the copy alone.
    const Rect r = ClipRectToRect(root.GetDirtyRegion().GetRect(i), {17, 13, 57, 30});
    EXPECT_TRUE(r.IsEmpty()) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  root.Refresh();
  const std::vector<CPixel> expected = PlainRender(&root, {0, 0, 120, 80}, 120, 80);
  EXPECT_EQ(PixelsOf(root.GetWindowImage()), expected) << "the image holds the moved pixels";
  EXPECT_EQ(PixelsOf(&root.screen), expected) << "and the screen shows the image";

  // A change not yet shown moves with the blit and is redrawn where it lands.
  list->SetColour(0xFF00C000, 0);
  ASSERT_EQ(list->MoveBy(-4, 2, 0), kResultSuccess);
  root.Refresh();
  const std::vector<CPixel> after = PlainRender(&root, {0, 0, 120, 80}, 120, 80);
  EXPECT_EQ(PixelsOf(root.GetWindowImage()), after);
  EXPECT_EQ(PixelsOf(&root.screen), after);
  // Refresh must use up the pending blits; one left over would shift pixels a second time at the
  // next refresh.
  EXPECT_EQ(root.GetScrollList().count, 0);
}

TEST(WidgetRender, ABlitMoveStaysInsideWhatItsAncestorsShow) {
  ScreenBackdrop root(200, 100);
  NewPanel(&root, {0, 0, 200, 100}, 0xFF00FF00);  // shows right of the group
  CWidget* group = NewContainer(&root, {0, 0, 100, 100});
  CCoWidget* strip = NewPanel(group, {50, 0, 150, 100}, 0xFF404040);  // cut at the group's right edge
  CCoWidget* item = NewPanel(strip, {0, 10, 40, 40}, 0xFFFF0000);
  item->SetOpaque(1);
  item->SetBlitMove(1);
  root.InvalidateRect({0, 0, 200, 100}, 1);
  // The item shows at columns 50 to 90 and moves to 70 to 110, but the group ends at 100. Copying
  // the source columns 80 to 90 as well would paint red over the green panel at 100 to 110.
  ASSERT_EQ(item->MoveBy(20, 0, 1), kResultSuccess);
  const std::vector<CPixel> expected = PlainRender(&root, {0, 0, 200, 100}, 200, 100);
  EXPECT_EQ(PixelsOf(root.GetWindowImage()), expected) << "nothing copied past the group's edge";
  EXPECT_EQ(PixelsOf(&root.screen), expected);
}

TEST(WidgetRender, ScrollingCopiesOnlyUncoveredPixels) {
  ScreenBackdrop root(100, 100);
  CCoWidget* view = NewPanel(&root, {0, 0, 100, 100}, 0xFF000000);
  NewPanel(&root, {0, 0, 100, 20}, 0xFFFFFFFF);  // a bar in front of the top rows
  // Empties the dirty region left by adding the panels, so that what is measured below comes from
  // the scroll alone.
  root.Refresh();
  CRegion area;
  area.AddRect({0, 0, 100, 100});
  ASSERT_EQ(view->ScrollArea(area, {0, 10}), kResultSuccess);
  ASSERT_EQ(root.GetScrollList().count, 1);
  // Source and destination both below the bar: rows 20..90 move to 30..100.
  EXPECT_EQ(root.GetScrollList().data[0].rect, (Rect{0, 20, 100, 90}));
  EXPECT_EQ(root.GetDirtyRegion().GetBounds(), (Rect{0, 0, 100, 30})) << "the rest is redrawn";
}

TEST(WidgetRender, RefreshWaitsForTheWindowAndReportsNothingDrawnTwice) {
  // A plain CBackdrop, as the test needs one whose window has not been declared ready.
  CBackdrop root;
  ASSERT_EQ(root.SetSize(50, 50, 0), kResultSuccess);
  EXPECT_EQ(root.IsVisible(), 1) << "the new window image makes the backdrop visible";
  NewPanel(&root, {0, 0, 10, 10}, 0xFF112233);
  root.Refresh();
  EXPECT_EQ(root.GetRefreshCount(), 0) << "not ready: nothing happens";
  EXPECT_FALSE(root.GetDirtyRegion().IsEmpty());
  ASSERT_EQ(root.RenderDirtyRegion(), kResultSuccess);
  EXPECT_EQ(PixelAt(root.GetWindowImage(), 5, 5), 0xFF112233u);
  EXPECT_FALSE(root.GetDirtyRegion().IsEmpty()) << "rendering alone keeps the region";
  // From here on a refresh may reach the window, and only then is the region given up.
  root.SetReady();
  root.Refresh();
  EXPECT_TRUE(root.GetDirtyRegion().IsEmpty());
  EXPECT_EQ(root.GetRefreshCount(), 2);
}

bool Covers(const CRegion& region, Point p) {
  for (int32_t i = 0; i < region.GetCount(); ++i) {
    const Rect& r = region.GetRect(i);
    // Right and bottom edges are outside, so a point on the border of two touching rectangles
    // belongs to just one of them.
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
  }
  return false;
}

TEST(WidgetRender, ARingIsInvalidatedWithoutItsMiddle) {
  ScreenBackdrop root(200, 200);
  CCoWidget* view = NewPanel(&root, {0, 0, 200, 200}, 0xFF000000);
  root.ClearDirtyRegion();
  view->InvalidateRing(100.0f, 100.0f, 40.0f, 4.0f, 0);
  const CRegion& dirty = root.GetDirtyRegion();
  for (int32_t angle = 0; angle < 360; angle += 5) {
    const float radians = static_cast<float>(angle) * 3.14159265f / 180.0f;
    // Samples the ring's radius and 2.4 to either side of it, every five degrees: 72 directions
    // with three points each. A gap between the rectangles that make up the ring would show as a
    // missed point.
    for (float r : {37.6f, 40.0f, 42.4f}) {
      const Point p{static_cast<int32_t>(100.0f + r * std::cos(radians)),
                    static_cast<int32_t>(100.0f + r * std::sin(radians))};
      EXPECT_TRUE(Covers(dirty, p)) << angle << " at " << r;
    }
  }
  EXPECT_FALSE(Covers(dirty, {100, 100})) << "the middle stays clean";
  // This point is about 22 from the centre, well inside the ring, so covering the ring by its
  // bounding square would fail here too.
  EXPECT_FALSE(Covers(dirty, {120, 110}));
}

TEST(WidgetRender, TheOverFunctionsBuildUpAlphaWhileGuarded) {
  CImage image(4, 1);
  CCoWidget widget;
  Place(&widget, {0, 0, 4, 1});
  widget.SetColour(0x80FF0000, 0);
  {
    // The guard works by its lifetime: the inner braces end it before the second Draw, which has
    // to run with the usual functions again.
    OverCompositingGuard guard;
    ASSERT_EQ(widget.Draw({0, 0, 2, 1}, &image, 255), kResultSuccess);
  }
  ASSERT_EQ(widget.Draw({2, 0, 4, 1}, &image, 255), kResultSuccess);
  EXPECT_EQ(PixelAt(&image, 0, 0), 0x80FF0000u) << "over: the transparent pixel takes the source alpha";
  EXPECT_EQ(PixelAt(&image, 3, 0) >> 24, 0u) << "opaque again after the guard: the alpha stays";
}

}  // namespace
