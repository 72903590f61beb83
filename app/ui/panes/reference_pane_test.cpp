// Reference panes made by the reference manager from the program's own
// layouts: the picture's area and view, the regions of the card, zooming,
// panning and sampling, the record a painting keeps of a pane, and the
// manager's list following the painting in front.
#include "app/ui/panes/reference_pane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/core/backbone.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/references_pane.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/transform_widget.h"
#include "platform/clock.h"
#include "platform/input_state.h"

namespace {

CDocument* const kRefFront = reinterpret_cast<CDocument*>(static_cast<intptr_t>(0x1000));
CDocument* const kRefOther = reinterpret_cast<CDocument*>(static_cast<intptr_t>(0x2000));

TEST(ReferenceGeometry, NewAreasRegionsAndTheSmallestCard) {
  EXPECT_EQ(NewReferenceArea(640, 200), (Point{320, 100}));
  EXPECT_EQ(NewReferenceArea(300, 200), (Point{300, 200}));
  EXPECT_EQ(NewReferenceArea(200, 1000), (Point{64, 320}));

  using namespace reference_region;
  // A card of 120 by 100 with a strip of 34 under it: 124 high in all.
  const struct {
    Point at;
    int32_t region;
  } points[] = {{{2, 2}, kTopLeft},      {{60, 2}, kTop},           {{115, 3}, kTopRight}, {{115, 50}, kRight},
                {{115, 120}, kBottomRight}, {{60, 120}, kBottom},   {{3, 120}, kBottomLeft}, {{3, 50}, kLeft},
                {{60, 50}, kPicture},    {{60, 95}, kStripBand},    {{60, 124}, kOutside}, {{-1, 50}, kOutside}};
  for (const auto& p : points) EXPECT_EQ(ReferenceHitRegion(p.at, 120, 100, 34), p.region) << p.at.x << "," << p.at.y;

  EXPECT_EQ(KeepCardSize(Point{60, 30}, Point{200, 100}), (Point{240, 120})) << "the shorter side stops at 120";
  EXPECT_EQ(KeepCardSize(Point{400, 200}, Point{200, 100}), (Point{400, 200}));
}

class ReferencePaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == 0xFF00120Bu && set == 0 && param != 0)
        *reinterpret_cast<CDocument**>(static_cast<intptr_t>(param)) = front_;
      if (message == 0xFF001189u && set == 1 && param != 0) {
        const float* rgb = reinterpret_cast<const float*>(static_cast<intptr_t>(param));
        sampled_ = {rgb[0], rgb[1], rgb[2]};
      }
      if (message == 0xFF00003Bu && set == 0 && param != 0)
        *reinterpret_cast<int32_t*>(static_cast<intptr_t>(param)) = tool_;
      if (message == 0xFF00110Cu && set == 0 && param != 0)
        *reinterpret_cast<CToolBase**>(static_cast<intptr_t>(param)) = current_tool_;
      if (message == backbone_msg::kFindTool && set == 0 && param != 0) {
        auto* find = reinterpret_cast<FindToolRequest*>(static_cast<intptr_t>(param));
        if (find->id == 4923) find->tool = clone_;
      }
      return kResultSuccess;
    };
    references_ = ui_.GetReferenceManager();
    ASSERT_NE(references_, nullptr);
  }
  void TearDown() override {
    references_->DeleteAllReferences();
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // A PNG of the size: red growing to the right, green downwards, and a
  // transparent first column.
  void PictureFile(vCMemFile* file, int32_t width, int32_t height) {
    CImage image(width, height);
    CImNav nav(&image);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        nav.GetRow(y)[x] = x == 0 ? 0u
                                  : 0xFF000000u | static_cast<uint32_t>(x * 255 / width) << 16 |
                                        static_cast<uint32_t>(y * 255 / height) << 8;
    ASSERT_EQ(SaveImageToStream(file, &image, vCString(u"PNG"), nullptr), kResultSuccess);
    ASSERT_EQ(file->Rewind(), kResultSuccess);
  }
  CTN2Reference* Load(int32_t width, int32_t height) {
    vCMemFile file;
    PictureFile(&file, width, height);
    const int32_t before = references_->CountReferences();
    const int64_t param = ParamFromPointer(static_cast<vCStream*>(&file));
    EXPECT_EQ(references_->HandleMessage(0xFF0010C2u, nullptr, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
    if (references_->CountReferences() != before + 1) return nullptr;
    return references_->GetReferenceAt(before);
  }
  // A reference shown in a window of its own, its card in its frame; null
  // (with a failure) otherwise.
  CTN2Reference* LoadInWindow(int32_t width, int32_t height) {
    CTN2Reference* reference = Load(width, height);
    const bool framed = reference != nullptr && reference->window != nullptr && reference->GetFrame() != nullptr &&
                        reference->GetCard() != nullptr;
    EXPECT_TRUE(framed);
    return framed ? reference : nullptr;
  }
  uint32_t ViewPixel(CTN2Reference* reference, int32_t x, int32_t y) {
    CImNav nav(reference->GetViewImage());
    return nav.GetRow(y)[x];
  }

  ui_test::FakeBackbone backbone_;
  CTN3ReferenceManager* references_ = nullptr;
  CDocument* front_ = kRefFront;
  int32_t tool_ = 4900;
  CToolBase* current_tool_ = nullptr;
  CCloneBrush* clone_ = nullptr;
  std::vector<float> sampled_{-1.0f, -1.0f, -1.0f};
};

TEST_F(ReferencePaneTest, APictureFileShowsInAPaneOfItsAreaTiltedALittle) {
  CTN2Reference* wide = Load(640, 200);
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(wide->IsReferenceShown());
  EXPECT_EQ(wide->owner, kRefFront);
  EXPECT_EQ(wide->kind, reference_kind::kPicture);
  ASSERT_NE(wide->GetImageWidget(), nullptr);
  EXPECT_EQ(wide->GetImageWidget()->GetWidth(), 320);
  EXPECT_EQ(wide->GetImageWidget()->GetHeight(), 100);
  EXPECT_EQ(wide->GetCard()->GetWidth(), 340) << "a margin of 10 around the picture";
  EXPECT_LT(std::fabs(wide->rotation), 0.05f);
  EXPECT_EQ(backbone_.Notified(0xFF00000Du).size(), 1u) << "the painting is modified";

  // The whole picture fills the view at zoom 1: its right end is red, its
  // bottom green.
  const uint32_t corner = ViewPixel(wide, 318, 98);
  EXPECT_GT(PixelRed(corner), 240u);
  EXPECT_GT(PixelGreen(corner), 230u);
  // Panned past the picture's right end, the view stops a third of the way,
  // and what lies beyond shows the outside colour.
  wide->PanBy(100000, 0);
  ASSERT_EQ(wide->RenderView(0), kResultSuccess);
  EXPECT_EQ(ViewPixel(wide, 318, 50), reference_pane::kOutsideColour);
  EXPECT_NE(ViewPixel(wide, 100, 50), reference_pane::kOutsideColour);
  EXPECT_NEAR(wide->ClampedViewOffset().x, 640.0f - 2.0f * 640.0f / 3.0f, 0.01f);

  CTN2Reference* kept = Load(300, 200);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetImageWidget()->GetWidth(), 300);
  EXPECT_EQ(kept->GetImageWidget()->GetHeight(), 200);
  ASSERT_EQ(kept->ResetSize(), kResultSuccess);
  EXPECT_EQ(kept->rotation, 0.0f) << "resetting the size makes it straight";
  EXPECT_EQ(kept->GetImageWidget()->GetWidth(), 300);

  // Bytes that are no picture make no reference.
  vCMemFile noise;
  ASSERT_EQ(noise.WriteUInt32(0x12345678u), kResultSuccess);
  ASSERT_EQ(noise.Rewind(), kResultSuccess);
  const int64_t param = ParamFromPointer(static_cast<vCStream*>(&noise));
  EXPECT_EQ(references_->HandleMessage(0xFF0010C2u, nullptr, ParamLow(param), ParamHigh(param), 1),
            static_cast<ResultCode>(0xB2D05EF2u));
  EXPECT_EQ(references_->CountReferences(), 2);
}

TEST_F(ReferencePaneTest, ZoomingPanningAndSampling) {
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  // 50 pixels to the right raises the zoom by 1; leftwards never below 1.
  reference->ZoomBy(-50);
  EXPECT_NEAR(reference->zoom, 2.0f, 1e-5f);
  reference->ZoomBy(200);
  EXPECT_EQ(reference->zoom, 1.0f);
  // Turned by a quarter, a pan across the screen moves the view along the
  // picture's own axis.
  reference->viewOffset = Vec2{};
  reference->rotation = static_cast<float>(M_PI / 2.0);
  reference->PanBy(10, 0);
  EXPECT_NEAR(reference->viewOffset.x, 0.0f, 1e-4f);
  EXPECT_NEAR(reference->viewOffset.y, -10.0f, 1e-4f);
  reference->rotation = 0.0f;
  reference->viewOffset = Vec2{};

  // The card's point (10 + 150, 10 + 20) is the picture's (150, 20); its
  // colour becomes the brush's, and a transparent pixel gives none.
  const Vec2 at = reference->ContainerToSource(Point{160, 30});
  EXPECT_NEAR(at.x, 150.0f, 1e-3f);
  EXPECT_NEAR(at.y, 20.0f, 1e-3f);
  EXPECT_EQ(reference->SampleAt(at), 1);
  ASSERT_EQ(backbone_.Notified(0xFF001189u).size(), 1u);
  EXPECT_NEAR(sampled_[0], static_cast<float>(150 * 255 / 200) / 255.0f, 1e-4f);
  EXPECT_NEAR(sampled_[1], static_cast<float>(20 * 255 / 100) / 255.0f, 1e-4f);
  EXPECT_EQ(sampled_[2], 0.0f);
  EXPECT_EQ(reference->SampleAt(reference->ContainerToSource(Point{10, 30})), 0) << "a transparent pixel";
  EXPECT_EQ(reference->SampleAt(Vec2{-1.0f, 0.0f}), 0);
  EXPECT_EQ(reference->SampleAt(Vec2{200.0f, 0.0f}), 0);
  EXPECT_EQ(backbone_.Notified(0xFF001189u).size(), 1u);
}

TEST_F(ReferencePaneTest, TheCloneBrushPaintsFromThePictureUntilItsPaneGoes) {
  CCloneBrush clone;
  clone_ = &clone;
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  // Only the clone brush takes a source.
  EXPECT_EQ(reference->SetCloneSourceAt(Point{60, 30}), 0);
  current_tool_ = &clone;
  // The card's (10 + 50.4, 10 + 19.6) is the picture's (50, 20), rounded.
  const Vec2 at = reference->ContainerToSource(Point{60, 30});
  ASSERT_EQ(reference->SetCloneSourceAt(Point{60, 30}), 1);
  EXPECT_EQ(clone.GetSourceImage(), reference->GetImage());
  EXPECT_EQ(clone.sourcePoint.x, static_cast<int32_t>(std::lround(at.x)));
  EXPECT_EQ(clone.sourcePoint.y, static_cast<int32_t>(std::lround(at.y)));

  // Another pane going leaves the source; its own pane going takes it away
  // before the picture is freed.
  CTN2Reference* other = Load(40, 40);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(references_->DeleteReferences(other), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(clone.GetSourceImage(), reference->GetImage());
  ASSERT_EQ(references_->DeleteReferences(reference), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(clone.GetSourceImage(), nullptr);
  EXPECT_EQ(clone.sourcePoint.x, kCloneUnset);
  current_tool_ = nullptr;
  clone_ = nullptr;
}

TEST_F(ReferencePaneTest, TheCursorFollowsTheRegionUnderThePointer) {
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  CWidget* card = reference->GetCard();
  ASSERT_NE(card, nullptr);
  const int32_t w = card->GetWidth();
  const int32_t h = card->GetHeight();
  auto ask = [&](CWidget* about, Point local) {
    Point screen = local;
    card->LocalToScreen(&screen);
    app_.cursor = screen;
    int32_t answer = 12345;
    const int64_t param = ParamFromPointer(&answer);
    (void)reference->OnMessage(reference_msg::kCursorQuery, about, ParamLow(param), ParamHigh(param), 0);
    return answer;
  };
  using namespace reference_cursor;
  const struct {
    Point at;
    int32_t cursor;
  } cases[] = {{{2, 2}, kResizeFalling},      {{w - 3, 2}, kResizeRising}, {{w / 2, 2}, kTurn},
               {{2, h / 2}, kTurn},           {{w / 2, h / 2}, kHand},     {{w / 2, h + 30}, 4900},
               {{-5, h / 2}, 4900}};
  for (const auto& c : cases) EXPECT_EQ(ask(card, c.at), c.cursor) << c.at.x << "," << c.at.y;
  EXPECT_EQ(ask(reference->GetImageWidget(), Point{w / 2, h / 2}), kHand) << "the picture is the card's";
  EXPECT_EQ(ask(nullptr, Point{w / 2, h / 2}), 12345) << "another widget is not the pane's to answer";
  tool_ = 4909;
  EXPECT_EQ(ask(card, Point{2, 2}), kPainting) << "the sampler's own cursor everywhere";
  tool_ = 4900;

  // Over a scrap's picture the painting tool shows its own cursor.
  ASSERT_EQ(references_->AddScrap(kRefFront), kResultSuccess);
  CTN2Reference* scrap = references_->GetReferenceAt(references_->CountReferences() - 1);
  card = scrap->GetCard();
  reference = scrap;
  EXPECT_EQ(ask(card, Point{card->GetWidth() / 2, card->GetHeight() / 2}), kPainting);
  EXPECT_EQ(ask(card, Point{2, 2}), kResizeFalling);
}

// The handle, card and strip are drawn turned about the pane's centre: a
// point of the straight card shows where the turn takes it, the window grows
// to the turned bounds about the same centre, and over any pixel shown the
// cursor is that of the card's region the pixel belongs to.
TEST_F(ReferencePaneTest, TheCardIsDrawnTurnedAndItsRegionsTurnWithIt) {
  CTN2Reference* reference = LoadInWindow(200, 100);
  ASSERT_NE(reference, nullptr);
  CXFormWidget* frame = reference->GetFrame();
  CWidget* card = reference->GetCard();
  const Point size{card->GetWidth(), card->GetHeight()};
  const Point straight{frame->GetContainer()->GetWidth(), frame->GetContainer()->GetHeight()};
  auto centre = [&] {
    const Rect r = reference->window->GetClientScreenRect();
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const Point kept = centre();
  auto channel = [](uint32_t pixel, int shift) { return static_cast<int32_t>((pixel >> shift) & 0xFFu); };
  auto picture = [&](uint32_t p) { return channel(p, 24) == 255 && channel(p, 0) < 30; };
  auto white = [&](uint32_t p) { return channel(p, 24) == 255 && channel(p, 0) > 245 && channel(p, 8) > 245; };
  for (const float angle : {0.0f, 0.3f, static_cast<float>(M_PI / 2.0), 2.5f, -1.0f}) {
    reference->rotation = angle;
    ASSERT_EQ(reference->ResizeCard(size, 0), kResultSuccess);
    EXPECT_EQ(centre(), kept) << "the pane turns about its centre, " << angle;
    const double c = std::fabs(std::cos(angle));
    const double s = std::fabs(std::sin(angle));
    EXPECT_NEAR(reference->rootWidget->GetWidth(), straight.x * c + straight.y * s, 10.0) << angle;
    EXPECT_NEAR(reference->rootWidget->GetHeight(), straight.x * s + straight.y * c, 10.0) << angle;

    CImNav view(frame->GetImage());
    CImNav content(frame->GetContainer()->GetImage());
    ASSERT_TRUE(view.IsValid());
    ASSERT_TRUE(content.IsValid());
    // The picture's middle and a point off it, the card's margin and the
    // handle, each where the turn puts it.
    const Point at = card->GetPosition();
    CWidget* handle = frame->FindById(reference_pane::kHandle);
    ASSERT_NE(handle, nullptr);
    const Point handleMiddle{handle->GetPosition().x + handle->GetWidth() / 2,
                             handle->GetPosition().y + handle->GetHeight() / 2};
    for (const Point p : {Point{at.x + 110, at.y + 60}, Point{at.x + 40, at.y + 25}, Point{at.x + 4, at.y + 60},
                          handleMiddle}) {
      const Vec2 q = frame->ContentToView(Vec2{static_cast<float>(p.x), static_cast<float>(p.y)});
      const int32_t x = static_cast<int32_t>(std::lround(q.x));
      const int32_t y = static_cast<int32_t>(std::lround(q.y));
      ASSERT_TRUE(x >= 0 && y >= 0 && x < view.GetWidth() && y < view.GetHeight()) << angle;
      const uint32_t shown = view.GetRow(y)[x];
      const uint32_t drawn = content.GetRow(p.y)[p.x];
      for (const int shift : {0, 8, 16, 24})
        EXPECT_NEAR(channel(shown, shift), channel(drawn, shift), 6)
            << std::hex << shown << " for " << drawn << std::dec << " at " << p.x << "," << p.y << ", " << angle;
    }

    // What shows the picture is the picture's region; the card's white is
    // its margin, which resizes or turns (or its bottom band, which carries).
    int32_t pictures = 0;
    int32_t margins = 0;
    for (int32_t y = 1; y + 1 < view.GetHeight(); y += 5) {
      for (int32_t x = 1; x + 1 < view.GetWidth(); x += 5) {
        bool all_picture = true;
        bool all_white = true;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const uint32_t p = view.GetRow(y + dy)[x + dx];
            all_picture = all_picture && picture(p);
            all_white = all_white && white(p);
          }
        if (!all_picture && !all_white) continue;
        Point screen{x, y};
        frame->LocalToScreen(&screen);
        app_.cursor = screen;
        int32_t cursor = 12345;
        const int64_t param = ParamFromPointer(&cursor);
        (void)reference->OnMessage(reference_msg::kCursorQuery, card, ParamLow(param), ParamHigh(param), 0);
        using namespace reference_cursor;
        if (all_picture) {
          ++pictures;
          EXPECT_EQ(cursor, kHand) << x << "," << y << ", " << angle;
        } else {
          ++margins;
          EXPECT_TRUE(cursor == kResizeFalling || cursor == kResizeRising || cursor == kTurn || cursor == kHand)
              << cursor << " at " << x << "," << y << ", " << angle;
        }
      }
    }
    EXPECT_GT(pictures, 500) << angle;
    EXPECT_GT(margins, 20) << angle;
  }
}

// The card lies on the desk like a photograph: its shadow falls beside it
// and on the strip hanging out under it, and the strip casts none below
// itself.
TEST_F(ReferencePaneTest, TheCardCastsAShadowOnTheDeskAndTheStrip) {
  CTN2Reference* reference = LoadInWindow(200, 100);
  ASSERT_NE(reference, nullptr);
  CWidget* card = reference->GetCard();
  CWidget* strip = reference->GetStrip();
  CWidget* backdrop = card->GetRootBackdrop();
  ASSERT_NE(backdrop, nullptr);
  (void)backdrop->SetSize(reference->rootWidget->GetWidth() + 40, reference->rootWidget->GetHeight() + 40, 0);
  Point over{card->GetWidth() / 2, card->GetHeight() / 2};
  card->LocalToScreen(&over);
  app_.cursor = over;
  for (int step = 0; step < 10; ++step) {
    plat::ManualClock::Advance(100);
    (void)backdrop->DispatchHeartbeat();
  }
  const Point at = card->GetPosition();
  ASSERT_EQ(strip->GetPosition().y + strip->GetHeight(), at.y + card->GetHeight() + strip->GetHeight() - 10)
      << "the strip hangs out";
  (void)reference->GetFrame()->Refresh();
  CImNav content(reference->GetFrame()->GetContainer()->GetImage());
  ASSERT_TRUE(content.IsValid());
  auto alpha = [&](int32_t x, int32_t y) { return PixelAlpha(content.GetRow(y)[x]); };
  auto brightness = [&](int32_t x, int32_t y) {
    const uint32_t p = content.GetRow(y)[x];
    return PixelRed(p) + PixelGreen(p) + PixelBlue(p);
  };
  const int32_t middle_y = at.y + card->GetHeight() / 2;
  const int32_t right = at.x + card->GetWidth();
  EXPECT_GT(alpha(right + 2, middle_y), 20u) << "beside the card";
  EXPECT_EQ(alpha(at.x - 5 >= 0 ? at.x - 5 : 0, at.y - 12), 0u) << "none up and to the left";
  const int32_t middle_x = at.x + card->GetWidth() / 2;
  const int32_t bottom = at.y + card->GetHeight();
  EXPECT_LT(brightness(middle_x, bottom + 2), brightness(middle_x, bottom + 18)) << "on the strip, under the card";
  const int32_t strip_bottom = strip->GetPosition().y + strip->GetHeight();
  ASSERT_LT(strip_bottom + 3, content.GetHeight());
  EXPECT_EQ(alpha(middle_x, strip_bottom + 3), 0u) << "the strip casts none below itself";
}

// A press on the card's edge, reached through the turn the card lies at,
// turns it further by the angle the pointer goes round the card's centre;
// the pane stays where it is.
TEST_F(ReferencePaneTest, AnEdgeDragTurnsTheCard) {
  CTN2Reference* reference = LoadInWindow(200, 100);
  ASSERT_NE(reference, nullptr);
  CXFormWidget* frame = reference->GetFrame();
  CWidget* card = reference->GetCard();
  const Point size{card->GetWidth(), card->GetHeight()};
  const int32_t w = size.x;
  const int32_t h = size.y;
  constexpr float kStart = 0.4f;
  const struct {
    Point edge;
    float turn;  // radians round the centre, clockwise on the screen
  } cases[] = {{{w - 3, h / 2}, 0.6f}, {{w / 2, 3}, 0.5f}, {{3, h / 2}, -0.3f}};
  for (const auto& c : cases) {
    reference->rotation = kStart;
    ASSERT_EQ(reference->ResizeCard(size, 0), kResultSuccess);
    const Rect before = reference->window->GetClientScreenRect();
    Point middle{w / 2, h / 2};
    card->LocalToScreen(&middle);
    // The edge's point where the frame shows it.
    const Point at = card->GetPosition();
    const Vec2 shown = frame->ContentToView(Vec2{static_cast<float>(at.x + c.edge.x), static_cast<float>(at.y + c.edge.y)});
    const Point local{static_cast<int32_t>(std::lround(shown.x)), static_cast<int32_t>(std::lround(shown.y))};
    Point start = local;
    frame->LocalToScreen(&start);
    const double radius = std::hypot(start.x - middle.x, start.y - middle.y);
    const double a = std::atan2(start.y - middle.y, start.x - middle.x) + c.turn;
    const Point end{middle.x + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                    middle.y + static_cast<int32_t>(std::lround(radius * std::sin(a)))};
    const size_t told = backbone_.Notified(0xFF0010C1u).size();
    app_.cursor = start;
    app_.button_down = true;
    app_.release_after = 3;
    app_.hook = [&] { app_.cursor = end; };
    CWidget* out = nullptr;
    EXPECT_EQ(frame->DispatchLeftDown(&out, Point{local.x + frame->GetPosition().x, local.y + frame->GetPosition().y}), 1);
    app_.hook = nullptr;
    EXPECT_NEAR(reference->rotation, kStart + c.turn, 0.03f) << c.edge.x << "," << c.edge.y;
    const double turns = reference->rotation / (2.0 * M_PI) - frame->GetRotation();
    EXPECT_NEAR(turns - std::round(turns), 0.0, 1e-5) << "drawn at that turn";
    const Rect after = reference->window->GetClientScreenRect();
    EXPECT_EQ(after.left + after.right, before.left + before.right) << "turned, not carried";
    EXPECT_EQ(after.top + after.bottom, before.top + before.bottom);
    EXPECT_GT(backbone_.Notified(0xFF0010C1u).size(), told);

    // A busy program sees the button up before it sees the pointer go: the
    // card ends turned to where the button came up.
    reference->rotation = kStart;
    ASSERT_EQ(reference->ResizeCard(size, 0), kResultSuccess);
    app_.cursor = start;
    app_.button_down = true;
    app_.release_after = 1;
    plat::SetLastReleasePointForTesting(end.x, end.y);
    EXPECT_EQ(frame->DispatchLeftDown(&out, Point{local.x + frame->GetPosition().x, local.y + frame->GetPosition().y}), 1);
    plat::ResetInputStateForTesting();
    EXPECT_NEAR(reference->rotation, kStart + c.turn, 0.03f) << "released at " << c.edge.x << "," << c.edge.y;
  }
}

// A press on a corner of the turned card grows the card by how much farther
// from its centre the pointer goes, the centre kept; a busy program that
// sees the button up before the pointer's moves sizes it to where the
// button came up.
TEST_F(ReferencePaneTest, ACornerDragResizesTheCardAboutItsCentre) {
  CTN2Reference* reference = LoadInWindow(200, 100);
  ASSERT_NE(reference, nullptr);
  CXFormWidget* frame = reference->GetFrame();
  CWidget* card = reference->GetCard();
  const Point size{card->GetWidth(), card->GetHeight()};
  constexpr float kGrowth = 1.4f;
  const Point corners[] = {{size.x - 3, 3}, {3, 3}};
  for (const Point& corner : corners) {
    for (const bool busy : {false, true}) {
      reference->rotation = 0.4f;
      ASSERT_EQ(reference->ResizeCard(size, 0), kResultSuccess);
      const Rect before = reference->window->GetClientScreenRect();
      Point middle{size.x / 2, size.y / 2};
      card->LocalToScreen(&middle);
      const Point at = card->GetPosition();
      const Vec2 shown =
          frame->ContentToView(Vec2{static_cast<float>(at.x + corner.x), static_cast<float>(at.y + corner.y)});
      const Point local{static_cast<int32_t>(std::lround(shown.x)), static_cast<int32_t>(std::lround(shown.y))};
      Point start = local;
      frame->LocalToScreen(&start);
      const Point end{middle.x + static_cast<int32_t>(std::lround((start.x - middle.x) * kGrowth)),
                      middle.y + static_cast<int32_t>(std::lround((start.y - middle.y) * kGrowth))};
      app_.cursor = start;
      app_.button_down = true;
      if (busy) {
        app_.release_after = 1;
        plat::SetLastReleasePointForTesting(end.x, end.y);
      } else {
        app_.release_after = 3;
        app_.hook = [&] { app_.cursor = end; };
      }
      CWidget* out = nullptr;
      EXPECT_EQ(frame->DispatchLeftDown(&out, Point{local.x + frame->GetPosition().x, local.y + frame->GetPosition().y}),
                1);
      app_.hook = nullptr;
      plat::ResetInputStateForTesting();
      const char* how = busy ? "released there" : "dragged there";
      EXPECT_NEAR(card->GetWidth(), size.x * kGrowth, 3.0) << how << " from " << corner.x << "," << corner.y;
      EXPECT_NEAR(card->GetHeight(), size.y * kGrowth, 3.0) << how << " from " << corner.x << "," << corner.y;
      const Rect after = reference->window->GetClientScreenRect();
      EXPECT_NEAR(after.left + after.right, before.left + before.right, 1) << how << ": about its centre";
      EXPECT_NEAR(after.top + after.bottom, before.top + before.bottom, 1) << how;
    }
  }
}

// Panes move out of the way of the pen painting on the canvas, but not of
// a stroke on a pane's own picture: the pane painted on would lose the
// pointer, and one behind it, a reference or any other pane, would come
// back in front of it.
TEST_F(ReferencePaneTest, AStrokeOnAPaneHidesNoOtherPane) {
  CTN2Reference* painted = Load(80, 60);
  CTN2Reference* behind = Load(60, 40);
  ASSERT_NE(painted, nullptr);
  ASSERT_NE(behind, nullptr);
  ASSERT_EQ(ui_.OpenPane(references_pane::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
  CTN5Pane* list = ui_.GetPane(references_pane::kPaneId);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->window, nullptr);
  auto* backdrop = dynamic_cast<CBackdrop*>(painted->GetCard()->GetRootBackdrop());
  ASSERT_NE(backdrop, nullptr);
  // The panes' areas are kept within the main window's view.
  ui_.SetDelegate(root_);
  const int32_t before = ui_.GetHideAreas().count;
  CTN5Pane* const panes[] = {painted, behind, list};
  backdrop->PushModal(painted->GetCard());
  for (CTN5Pane* pane : panes) ASSERT_EQ(pane->QueueHideArea(root_), kResultSuccess);
  EXPECT_EQ(ui_.GetHideAreas().count, before) << "a stroke on a pane's picture";
  (void)backdrop->PopModal();
  for (CTN5Pane* pane : panes) ASSERT_EQ(pane->QueueHideArea(root_), kResultSuccess);
  EXPECT_EQ(ui_.GetHideAreas().count, before + 3) << "a stroke on the canvas";
  ui_.ShowHiddenPanels();
  ui_.SetDelegate(nullptr);
  ui_.ClosePane(list);
}

// The strip slides out from behind the card while the pointer is over the
// pane and back when it leaves, stepped on the pane's heartbeat; its title
// and buttons fade with it, and wherever it stands its top is where the
// slide's value puts it.
TEST_F(ReferencePaneTest, TheStripSlidesOutUnderThePointerAndBackWhenItLeaves) {
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  CWidget* card = reference->GetCard();
  CWidget* strip = reference->GetStrip();
  CWidget* content = reference->GetStripContent();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->FindById(reference_pane::kTitle), nullptr) << "the title fades with the strip";
  CWidget* backdrop = card->GetRootBackdrop();
  ASSERT_NE(backdrop, nullptr);
  // The headless window keeps its first size: the pane's backdrop takes the
  // size a shown window gives it.
  (void)backdrop->SetSize(reference->rootWidget->GetWidth() + 40, reference->rootWidget->GetHeight() + 40, 0);
  const int32_t h = strip->GetHeight();
  auto bottom = [&] { return card->GetPosition().y + card->GetHeight(); };
  auto beat = [&](uint32_t ms) {
    plat::ManualClock::Advance(ms);
    (void)backdrop->DispatchHeartbeat();
  };
  auto expect_placed = [&](const char* when) {
    const int32_t v = static_cast<int32_t>(content->GetOpacity());
    EXPECT_EQ(strip->GetPosition().y, bottom() - h + static_cast<int32_t>(std::lround(v * (h - 10) / 200.0)))
        << when << " at " << v;
    EXPECT_EQ(strip->GetPosition().x, card->GetPosition().x) << when;
  };
  Point over{card->GetWidth() / 2, card->GetHeight() / 2};
  card->LocalToScreen(&over);
  app_.cursor = Point{-5000, -5000};
  beat(500);
  EXPECT_EQ(content->GetOpacity(), 0u);
  EXPECT_EQ(strip->GetPosition().y, bottom() - h) << "behind the card while the pointer is away";

  app_.cursor = over;
  uint32_t last = 0;
  for (int step = 0; step < 3; ++step) {
    beat(50);
    const uint32_t now = content->GetOpacity();
    EXPECT_GE(now, last) << "out, never back, step " << step;
    EXPECT_LE(now, 200u);
    expect_placed("sliding out");
    last = now;
  }
  EXPECT_GT(last, 0u);
  EXPECT_LT(last, 200u) << "150 ms is not yet all the way";
  beat(400);
  EXPECT_EQ(content->GetOpacity(), 200u);
  EXPECT_EQ(strip->GetPosition().y, bottom() - 10) << "out, hanging under the card by all but 10";

  // A new size keeps the strip where the slide has it.
  ASSERT_EQ(reference->ResizeCard(Point{260, 180}, 0), kResultSuccess);
  EXPECT_EQ(strip->GetPosition().y, bottom() - 10);
  EXPECT_EQ(content->GetWidth(), 260);

  // Away, it lingers before it goes back.
  app_.cursor = Point{-5000, -5000};
  beat(10);
  beat(150);
  EXPECT_EQ(content->GetOpacity(), 200u) << "still out";
  beat(100);
  const uint32_t half = content->GetOpacity();
  EXPECT_LT(half, 200u);
  EXPECT_GT(half, 0u) << "on its way back";
  expect_placed("sliding back");
  beat(500);
  EXPECT_EQ(content->GetOpacity(), 0u);
  EXPECT_EQ(strip->GetPosition().y, bottom() - h);
}

TEST_F(ReferencePaneTest, APaneKeepsItsPlaceWhenTheWindowChangesSize) {
  CTN2Reference* reference = Load(60, 40);
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(reference->window, nullptr);
  auto centre = [&] {
    const Rect r = reference->window->GetClientScreenRect();
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const Rect r = reference->window->GetClientScreenRect();
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;
  ASSERT_EQ(reference->window->MoveTo(100 - w / 2, 90 - h / 2, 0), kResultSuccess);
  const Point before = centre();
  // The root twice as large: the centre twice as far from its corner.
  ASSERT_EQ(root_->SetSize(800, 600, 0), kResultSuccess);
  plat::SetClientRect(main_->GetWindowHandle(), {0, 0, 800, 600});
  ASSERT_EQ(references_->HandleMessage(reference_msg::kRootResized, nullptr, 400, 300, 1), kResultSuccess);
  EXPECT_NEAR(centre().x, before.x * 2, 1);
  EXPECT_NEAR(centre().y, before.y * 2, 1);
  // Back to a root smaller than the place: the pane stays inside it.
  ASSERT_EQ(reference->window->MoveTo(800 - w, 600 - h, 0), kResultSuccess);
  ASSERT_EQ(root_->SetSize(200, 150, 0), kResultSuccess);
  plat::SetClientRect(main_->GetWindowHandle(), {0, 0, 200, 150});
  reference->KeepPlacement(800, 600);
  const Rect inside = reference->window->GetClientScreenRect();
  EXPECT_GE(inside.left, 0);
  EXPECT_GE(inside.top, 0);
  EXPECT_LE(inside.right, std::max(200, w));
}

TEST_F(ReferencePaneTest, AGestureScalesThePaneWithinItsLimitsAndMovesIt) {
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  CWidget* card = reference->GetCard();
  ASSERT_NE(card, nullptr);
  ASSERT_NE(reference->window, nullptr);
  EXPECT_EQ(card->GetWidth(), 220);
  const Rect start = reference->window->GetClientScreenRect();
  GestureRecord g;
  ASSERT_EQ(reference->OnCardGesture(&g, 0), 1);
  const struct {
    float scale;
    Point card;
  } cases[] = {{2.0f, {440, 240}}, {0.2f, {220, 120}}, {10.0f, {1000, 545}}, {-3.0f, {220, 120}}};
  for (const auto& c : cases) {
    g.scale = c.scale;
    ASSERT_EQ(reference->OnCardGesture(&g, 1), 1);
    EXPECT_EQ(card->GetWidth(), c.card.x) << c.scale;
    EXPECT_EQ(card->GetHeight(), c.card.y) << c.scale;
  }
  // A quarter turn clockwise and a move; the end tells the painting.
  g.scale = 1.0f;
  g.rotation = 0.25f;
  g.dx = 30.0f;
  g.dy = -20.0f;
  const size_t told = backbone_.Notified(0xFF0010C1u).size();
  ASSERT_EQ(reference->OnCardGesture(&g, 2), 1);
  const Rect moved = reference->window->GetClientScreenRect();
  EXPECT_NEAR((moved.left + moved.right) / 2.0, (start.left + start.right) / 2.0 + 30.0, 1.5);
  EXPECT_NEAR((moved.top + moved.bottom) / 2.0, (start.top + start.bottom) / 2.0 - 20.0, 1.5);
  // A new picture lies askew by less than 0.05.
  EXPECT_NEAR(reference->rotation, static_cast<float>(1.5 * M_PI), 0.06f) << "a turn of -pi/2, kept in 0..2pi";
  EXPECT_GT(backbone_.Notified(0xFF0010C1u).size(), told);
  EXPECT_EQ(reference->OnCardGesture(&g, 1), 0) << "no gesture runs";
}

TEST_F(ReferencePaneTest, ARightPressCarriesThePaneWhenItMovesElseOpensTheMenu) {
  CTN2Reference* reference = Load(80, 60);
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(reference->window, nullptr);
  const Rect start = reference->window->GetClientScreenRect();
  const size_t menus = TrackedMenus().size();
  // Held still: the menu.
  app_.cursor = Point{start.left + 40, start.top + 60};
  app_.button_down = true;
  app_.release_after = 3;
  EXPECT_EQ(reference->OnCardRightPress(Point{40, 40}), 1);
  EXPECT_EQ(TrackedMenus().size(), menus + 1);
  EXPECT_EQ(reference->window->GetClientScreenRect().left, start.left);
  // Moved by 6 pixels the press is still a click; by 7 it carries.
  for (const int32_t moved : {6, 7}) {
    app_.cursor = Point{start.left + 40, start.top + 60};
    app_.button_down = true;
    app_.release_after = 4;
    app_.hook = [&, moved] { app_.cursor = Point{start.left + 40 + moved, start.top + 60}; };
    const size_t before = TrackedMenus().size();
    EXPECT_EQ(reference->OnCardRightPress(Point{40, 40}), 1);
    app_.hook = nullptr;
    const int32_t left = reference->window->GetClientScreenRect().left;
    if (moved == 6) {
      EXPECT_EQ(TrackedMenus().size(), before + 1) << moved;
      EXPECT_EQ(left, start.left) << moved;
    } else {
      EXPECT_EQ(TrackedMenus().size(), before) << moved;
      EXPECT_EQ(left, start.left + 7) << "the pane follows the pointer";
    }
  }
  // The middle button always opens the menu.
  const size_t before = TrackedMenus().size();
  EXPECT_EQ(reference->OnCardMiddlePress(Point{40, 40}), 1);
  EXPECT_EQ(TrackedMenus().size(), before + 1);
}

TEST_F(ReferencePaneTest, APaneDrawsItsOwnGridWhenAskedTo) {
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  CCanvasGridManager* grid = reference->GetOwnGrid();
  ASSERT_NE(grid, nullptr) << "a picture reference has a grid of its own";
  EXPECT_EQ(grid->visible, 0);
  auto lit = [&] {
    // Pixels that are neither the picture's red and green ramp nor its
    // transparent column: the grid's lines.
    int32_t n = 0;
    CImNav nav(reference->GetViewImage());
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
      for (int32_t x = 1; x < nav.GetWidth(); ++x) n += PixelBlue(nav.GetRow(y)[x]) > 40 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lit(), 0);
  ASSERT_EQ(reference->OnMenuChoice(reference_pane::kPictureMenu, reference_pane::kShowGrid), kResultSuccess);
  EXPECT_EQ(grid->visible, 1);
  const int32_t lines = lit();
  EXPECT_GT(lines, 200) << "the grid's lines over the picture";
  // The grid's settings reach it: a wider spacing draws fewer lines.
  int32_t spacing = 50;
  const int64_t param = ParamFromPointer(&spacing);
  ASSERT_EQ(reference->OnMessage(kMessageGridSpacing, nullptr, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
  EXPECT_LT(lit(), lines);
  ASSERT_EQ(reference->OnMenuChoice(reference_pane::kPictureMenu, reference_pane::kShowGrid), kResultSuccess);
  EXPECT_EQ(lit(), 0) << "hidden again";
}

TEST_F(ReferencePaneTest, ARecordBringsThePaneBackAndADamagedOneAddsNothing) {
  CTN2Reference* reference = Load(120, 80);
  ASSERT_NE(reference, nullptr);
  reference->zoom = 3.0f;
  reference->viewOffset = Vec2{5.0f, 6.0f};
  reference->rotation = 0.02f;
  vCMemFile record;
  ASSERT_EQ(reference->WritePaintingRecord(&record), kResultSuccess);
  const uint32_t serial = reference->serial;

  ASSERT_EQ(record.Rewind(), kResultSuccess);
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(record.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(record.ReadInt64(size), kResultSuccess);
  EXPECT_EQ(tag, reference_tag::kPicture);
  ASSERT_EQ(record.Rewind(), kResultSuccess);
  const int32_t modified = static_cast<int32_t>(backbone_.Notified(0xFF00000Du).size());
  ASSERT_EQ(references_->HandleMessage(0xFF0010C0u, reinterpret_cast<vCCmdTarget*>(static_cast<vCStream*>(&record)),
                                       ParamLow(size + 12), ParamHigh(size + 12), 1),
            kResultSuccess);
  ASSERT_EQ(references_->CountReferences(), 2);
  CTN2Reference* back = references_->GetReferenceAt(1);
  EXPECT_EQ(back->storedSerial, serial);
  EXPECT_NE(back->serial, serial);
  EXPECT_EQ(references_->FindByStoredSerial(serial), back);
  EXPECT_EQ(references_->FindBySerial(serial), reference);
  EXPECT_FLOAT_EQ(back->zoom, 3.0f);
  EXPECT_FLOAT_EQ(back->viewOffset.x, 5.0f);
  EXPECT_FLOAT_EQ(back->rotation, 0.02f);
  EXPECT_EQ(back->GetImageWidget()->GetWidth(), 120);
  ASSERT_NE(back->GetImage(), nullptr);
  EXPECT_EQ(back->GetImage()->GetWidth(), 120);
  EXPECT_EQ(static_cast<int32_t>(backbone_.Notified(0xFF00000Du).size()), modified)
      << "reading a painting does not modify it";

  // The record cut short: a failure, nothing added.
  vCMemFile cut;
  ASSERT_EQ(cut.CopyFrom(record, 0, record.GetLength() / 2), kResultSuccess);
  ASSERT_EQ(cut.Rewind(), kResultSuccess);
  EXPECT_EQ(references_->HandleMessage(0xFF0010C0u, reinterpret_cast<vCCmdTarget*>(static_cast<vCStream*>(&cut)),
                                       ParamLow(size + 12), ParamHigh(size + 12), 1),
            kResultInvalidFile);
  EXPECT_EQ(references_->CountReferences(), 2);

  // The writer's questions: the count, and the reference at an index (an
  // index at the count leaves the answer alone).
  int32_t count = -1;
  const int64_t countParam = ParamFromPointer(&count);
  ASSERT_EQ(references_->HandleMessage(0xFF0010BCu, nullptr, ParamLow(countParam), ParamHigh(countParam), 0),
            kResultSuccess);
  EXPECT_EQ(count, 2);
  for (int32_t index : {1, 2}) {
    ReferenceLookup lookup{index, nullptr};
    const int64_t p = ParamFromPointer(&lookup);
    ASSERT_EQ(references_->HandleMessage(0xFF0010BFu, nullptr, ParamLow(p), ParamHigh(p), 0), kResultSuccess);
    EXPECT_EQ(lookup.reference, index == 1 ? static_cast<CPaintingReference*>(back) : nullptr) << index;
  }
}

TEST_F(ReferencePaneTest, TheListFollowsThePaintingInFront) {
  CTN2Reference* first = Load(50, 50);
  CTN2Reference* second = Load(60, 40);
  front_ = kRefOther;
  CTN2Reference* other = Load(40, 40);
  front_ = kRefFront;
  CTN2Reference* third = Load(30, 30);
  ASSERT_TRUE(first != nullptr && second != nullptr && other != nullptr && third != nullptr);
  references_->OnDocumentActivated(kRefFront);
  EXPECT_FALSE(other->IsReferenceShown()) << "another painting's reference hides";
  EXPECT_TRUE(first->IsReferenceShown());

  // "Hide All References" hides only the front painting's; back and forth,
  // those that were shown show again, a hidden one stays hidden.
  ASSERT_EQ(references_->ShowReference(0, -1), kResultSuccess);
  EXPECT_FALSE(first->IsReferenceShown());
  EXPECT_FALSE(third->IsReferenceShown());
  ASSERT_EQ(references_->ShowReference(1, 1), kResultSuccess);
  EXPECT_TRUE(second->IsReferenceShown()) << "the index counts every painting's references";
  front_ = kRefOther;
  references_->OnDocumentActivated(kRefOther);
  EXPECT_TRUE(other->IsReferenceShown());
  EXPECT_FALSE(second->IsReferenceShown());
  front_ = kRefFront;
  references_->OnDocumentActivated(kRefFront);
  EXPECT_FALSE(other->IsReferenceShown());
  EXPECT_TRUE(second->IsReferenceShown());
  EXPECT_FALSE(first->IsReferenceShown());

  // Closing a painting deletes its references; the others keep their order.
  references_->OnDocumentClosed(reinterpret_cast<vCCmdTarget*>(kRefOther));
  ASSERT_EQ(references_->CountReferences(), 3);
  EXPECT_EQ(references_->GetReferenceAt(0), first);
  EXPECT_EQ(references_->GetReferenceAt(1), second);
  EXPECT_EQ(references_->GetReferenceAt(2), third);
  EXPECT_EQ(references_->CountReferencesOfOwner(kRefFront), 3);

  // One deleted, then every one; a reference not listed removes nothing.
  const size_t modified = backbone_.Notified(0xFF00000Du).size();
  const int64_t one = ParamFromPointer(second);
  ASSERT_EQ(references_->HandleMessage(0xFF0010BDu, nullptr, ParamLow(one), ParamHigh(one), 1), kResultSuccess);
  ui_.FlushClosedPanes();
  ASSERT_EQ(references_->CountReferences(), 2);
  EXPECT_EQ(references_->GetReferenceAt(1), third);
  EXPECT_EQ(backbone_.Notified(0xFF00000Du).size(), modified + 1);
  ASSERT_EQ(references_->HandleMessage(0xFF0010BDu, nullptr, 0, 0, 1), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(references_->CountReferences(), 0);
  EXPECT_EQ(backbone_.Notified(0xFF00000Du).size(), modified + 2);
  ASSERT_EQ(references_->HandleMessage(0xFF0010BDu, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(backbone_.Notified(0xFF00000Du).size(), modified + 2) << "nothing to remove, no notice";
}

// "Add to Toolbox" keeps an item of the pane by its serial; the item draws
// the pane's picture fitted and centred, a click hides or shows the pane, its
// menu is the pane's own; once the pane goes the item finds nothing.
TEST_F(ReferencePaneTest, AToolboxItemStandsForThePaneUntilItGoes) {
  if (ui_.GetToolbox() == nullptr) ui_.SetToolbox(new CTN4Toolbox());
  CTN4Toolbox* toolbox = ui_.GetToolbox();
  ASSERT_NE(toolbox, nullptr);
  CTN2Reference* reference = Load(200, 100);
  ASSERT_NE(reference, nullptr);
  const int32_t kept = toolbox->GetOrder().count;
  ASSERT_EQ(reference->OnMenuChoice(reference_pane::kPictureMenu, reference_pane::kAddToToolbox), kResultSuccess);
  ASSERT_EQ(reference->OnMenuChoice(reference_pane::kPictureMenu, reference_pane::kAddToToolbox), kResultSuccess);
  ASSERT_EQ(toolbox->GetOrder().count, kept + 1) << "one item however often it is added";
  auto* item = dynamic_cast<CTN4ToolboxRef*>(toolbox->GetOrder().data[kept]);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->reference_serial, reference->serial);
  EXPECT_EQ(item->FindReference(), reference);
  vCString name;
  item->GetDisplayName(&name);
  EXPECT_EQ(std::u16string(name.c_str()), std::u16string(toolbox::TextOf(0xB2D06019u).c_str()))
      << "a picture read from no file has no name";

  // The picture of 2 by 1 fills the preview's width, centred down it.
  CImWidget picture;
  constexpr uint32_t kBlank = 0x12345678u;
  auto* image = new CImage(40, 40);
  CImNav(image).Fill(kBlank);
  ASSERT_EQ(picture.SetImage(image, 0, 0), kResultSuccess);
  ASSERT_EQ(item->DrawPreview(&picture, 0), kResultSuccess);
  const auto pixel = [&](int32_t x, int32_t y) { return CImNav(picture.GetImage()).GetRow(y)[x]; };
  EXPECT_EQ(PixelAlpha(pixel(20, 2)), 0u) << "above the picture";
  EXPECT_EQ(PixelAlpha(pixel(20, 37)), 0u) << "below it";
  EXPECT_GT(PixelRed(pixel(38, 20)), 200u) << "its right end is red";
  EXPECT_GT(PixelAlpha(pixel(20, 20)), 200u);

  const auto ticked = [&] {
    vCArray<int32_t> on;
    vCArray<int32_t> off;
    item->GetMenuStates(&on, &off, nullptr);
    std::vector<int32_t> out(on.data, on.data + on.count);
    on.Free();
    off.Free();
    return out;
  };
  ASSERT_TRUE(reference->IsReferenceShown());
  EXPECT_TRUE(ticked().empty());
  ASSERT_EQ(item->Use(), kResultSuccess);
  EXPECT_FALSE(reference->IsReferenceShown()) << "a click hides the pane";
  EXPECT_EQ(reference->visible, 0);
  EXPECT_EQ(ticked(), std::vector<int32_t>{reference_pane::kHide});
  ASSERT_EQ(item->Use(), kResultSuccess);
  EXPECT_TRUE(reference->IsReferenceShown()) << "and the next shows it";

  CTextList menu;
  ASSERT_EQ(item->AddMenuEntries(&menu, nullptr, nullptr), kResultHandled);
  bool adds = false;
  for (int32_t i = 0; i < menu.GetCount(); ++i) adds = adds || menu.GetValue(i) == reference_pane::kAddToToolbox;
  EXPECT_TRUE(adds) << "the pane's own menu, with its entry that adds it";

  references_->DeleteReferences(reference);
  ui_.FlushClosedPanes();
  EXPECT_EQ(item->FindReference(), nullptr);
  CImNav(picture.GetImage()).Fill(kBlank);
  EXPECT_EQ(item->DrawPreview(&picture, 0), kResultSuccess);
  EXPECT_EQ(pixel(20, 20), kBlank) << "a pane that is gone draws nothing";
  EXPECT_EQ(item->Use(), kResultSuccess);
  CTextList none;
  EXPECT_EQ(item->AddMenuEntries(&none, nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace
