/*
 * Checks the frame that CTN5Pane builds around its content: title bar, button bar, resize grip,
 * shadow, colours and the controls bound to widgets. A test sets option fields on a FramePane,
 * calls Create, then reads positions, sizes and colours back from the widgets. Passing a parent
 * widget embeds the pane there, while a null parent gives it a window of its own. PaneFrameTest
 * supplies fake layouts and strings and installs one UI manager for the length of a test; the last
 * test runs against real resources instead. The option fields have to be set before Create, since
 * the parts are made there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/shadow_effects.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

using ui_test::kTestTitleHeight;
using ui_test::kTestTitleSectionWidth;

constexpr int32_t kFramePane = 124800;
// Same number as kFramePane without a clash: that one keys the pane layout, this one an entry in
// the string table.
constexpr uint32_t kTitleText = 124800;
constexpr uint32_t kAliasTitle = 124801;
constexpr uint32_t kEmptyTitle = 124802;

// Counts what the frame asks of it; answers the shade hook as told.
class FramePane : public CTN5Pane {
 public:
  // The id has to be in place before Create, because the fixture registers its layout under this
  // same number.
  FramePane() { paneId = kFramePane; }
  ResultCode OnShadeChanged(int32_t) override {
    ++shade_asks;
    return shade_answer;
  }
  ResultCode OnContentResizing(int32_t, int32_t) override {
    ++resizes;
    return kResultSuccess;
  }
  int32_t shade_asks = 0;
  // Success lets the frame recolour itself. With another value the pane's shade still changes but
  // the frame keeps its colours.
  ResultCode shade_answer = kResultSuccess;
  // Tells a SetSize that laid the frame out from one that returned early, which the result code
  // alone can't show.
  int32_t resizes = 0;
};

class PaneFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    plat::ManualClock::Reset();
    // The manager is a fixture member reached through a global pointer, so TearDown has to clear
    // that pointer before the member is destroyed.
    SetAppUIManager(&manager_);
    manager_.SetPaneAnimation(0);
    parent_.SetSize(800, 600, 0);
  }
  void TearDown() override {
    // Closed panes are flushed while the manager is still installed; clearing the pointer comes
    // last.
    manager_.FlushClosedPanes();
    SetAppUIManager(nullptr);
  }
  // Gives "(none)" when the title widget is missing or is no text widget, since dynamic_cast
  // yields null for both. That keeps a lost widget apart from a title that is present but empty.
  // The pane must have a title bar.
  static std::u16string TitleOf(CTN5Pane& pane) {
    auto* text = dynamic_cast<CTxWidget*>(pane.titleBar->FindById(kPaneTitleTextId));
    if (text == nullptr) return u"(none)";
    vCString shown;
    text->GetText(shown);
    return std::u16string(shown.c_str());
  }
  // The resource ids of the visible title sections' icons, right to left,
  // each with its frame's right edge.
  static std::vector<std::pair<int32_t, int32_t>> Sections(CTN5Pane& pane) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < pane.titleSections.count; ++i) {
      CWidget* section = pane.titleSections.data[i];
      // A section's icon is its first child, and the id is read from that child, not from the
      // section itself. Hidden sections are skipped, so an entry's place in the result can differ
      // from its index in titleSections.
      if (section->IsVisible() != 0) out.push_back({section->GetChild(0)->GetResourceId(), section->GetFrame().right});
    }
    return out;
  }
  // Counts direct children of the title bar without asking whether they are visible. A result of 0
  // therefore means the separators are gone from the bar, not merely hidden.
  static int32_t Separators(CTN5Pane& pane) {
    int32_t n = 0;
    for (int32_t i = 0; i < pane.titleBar->GetChildCount(); ++i) {
      n += pane.titleBar->GetChild(i)->GetResourceId() == kPaneSeparatorId ? 1 : 0;
    }
    return n;
  }

  // Members are built in this order and destroyed in reverse, so the backbone is there before the
  // manager, layouts, strings and parent widget, and outlives them.
  ui_test::FakeBackbone backbone_;
  CTN3UIManager manager_;
  ui_test::PaneResources layouts_{kFramePane};
  ui_test::AppStrings strings_{{{kTitleText, u"Layers"}, {kAliasTitle, u"%%Layers"}, {kEmptyTitle, u""}}};
  CWidget parent_;
};

// The sections stand from the right edge, a separator one unit wide between
// two, and the title's text keeps 10 clear of the last (or, with none, ends
// as far from the right as it starts from the left).
TEST_F(PaneFrameTest, TheTitleBarHoldsTheTitleAndItsButtonsFromTheRight) {
  // Right edges are worked out from a frame 200 wide. If a section were 20 wide, close would end
  // at 200, the separator would take one unit, options would end at 179 and start at 159, and the
  // text would end at 149.
  const int32_t s = kTestTitleSectionWidth;
  const struct {
    const char* name;
    int32_t close, options;
    uint32_t title;
    // The "%%Layers" string and the empty string both come out as an empty title, yet the text
    // widget is still made and laid out.
    std::u16string shown;
    std::vector<std::pair<int32_t, int32_t>> sections;
    int32_t separators, text_right;
  } kCases[] = {
      {"close", 1, 0, kTitleText, u"Layers", {{kPaneCloseButtonId, 200}}, 0, 200 - s - 10},
      {"close and options", 1, 1, kTitleText, u"Layers",
       {{kPaneCloseButtonId, 200}, {kPaneOptionsButtonId, 200 - s - 1}}, 1, 200 - 2 * s - 1 - 10},
      {"no buttons", 0, 0, kTitleText, u"Layers", {}, 0, 200 - 10},
      {"an alias", 1, 0, kAliasTitle, u"", {{kPaneCloseButtonId, 200}}, 0, 200 - s - 10},
      {"an empty text", 0, 1, kEmptyTitle, u"", {{kPaneOptionsButtonId, 200}}, 0, 200 - s - 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FramePane pane;
    pane.hasCloseButton = c.close;
    pane.hasOptionsButton = c.options;
    pane.titleStringId = static_cast<int32_t>(c.title);
    ASSERT_EQ(pane.Create(nullptr, &parent_, 0, 0), kResultSuccess);
    ASSERT_NE(pane.titleBar, nullptr);
    EXPECT_EQ(pane.titleBar->GetWidth(), 200);
    EXPECT_EQ(pane.GetContentWidget()->GetFrame().top, kTestTitleHeight) << "the content under the title bar";
    EXPECT_EQ(TitleOf(pane), c.shown);
    EXPECT_EQ(Sections(pane), c.sections);
    EXPECT_EQ(Separators(pane), c.separators);
    EXPECT_EQ(pane.titleBar->FindById(kPaneTitleTextId)->GetFrame().right, c.text_right);
    // The title is the sole registered text here. The shade test relies on this when it reads
    // textWidgets.data[0] as the title.
    ASSERT_EQ(pane.textWidgets.count, 1);
    EXPECT_EQ(pane.textWidgets.data[0], pane.titleBar->FindById(kPaneTitleTextId));
    auto* handle = dynamic_cast<CTN5BorderlessButton*>(pane.FindControl(kPaneDragHandleId));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetDetectDoubleClicks(), 1);
  }

  // Hidden sections take no room and no separator; a title set later lays
  // the bar out again.
  FramePane pane;
  pane.hasOptionsButton = 1;
  ASSERT_EQ(pane.Create(nullptr, &parent_, 0, 0), kResultSuccess);
  // Index 0 is the close section, the rightmost one, present without being asked for here. Once it
  // is hidden, the layout run by SetTitle moves options from 200 - s - 1 to 200 and drops the
  // separator.
  pane.titleSections.data[0]->SetVisible(0, 0);
  ASSERT_EQ(pane.SetTitle(vCString(u"Guides")), kResultSuccess);
  EXPECT_EQ(TitleOf(pane), u"Guides");
  EXPECT_EQ(Sections(pane), (std::vector<std::pair<int32_t, int32_t>>{{kPaneOptionsButtonId, 200}}));
  EXPECT_EQ(Separators(pane), 0);

  // Without a title bar the content stands at the top.
  FramePane bare;
  bare.hasTitleBar = 0;
  ASSERT_EQ(bare.Create(nullptr, &parent_, 0, 0), kResultSuccess);
  EXPECT_EQ(bare.titleBar, nullptr);
  EXPECT_EQ(bare.GetContentWidget()->GetFrame().top, 0);
  // With no title bar to hold it, a section can't be added and the caller gets null.
  EXPECT_EQ(bare.AddSection(0, kPaneCloseButtonId, 0, 1, -1), nullptr);
}

TEST_F(PaneFrameTest, TheFrameStacksTheTitleTheContentTheBarAndTheGripWithItsShadow) {
  // The button bar needs OK and Cancel widgets in its layout, which the fixture's own layouts_ is
  // not given.
  ui_test::PaneResources layouts({kFramePane}, {kPaneOkButtonId, kPaneCancelButtonId});
  FramePane pane;
  pane.resizable = 1;
  pane.hasButtonBar = 1;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  CWidget* root = pane.GetRootWidget();
  ASSERT_NE(pane.resizeGrip, nullptr);
  ASSERT_NE(pane.buttonBar, nullptr);
  // From top to bottom: title, 80 of content, button bar, grip. The bar's top is thus the title
  // height plus 80, and the grip's bottom equals the full height.
  const int32_t height = kTestTitleHeight + 80 + ui_test::kTestBarHeight + ui_test::kTestGripHeight;
  EXPECT_EQ(root->GetHeight(), height);
  EXPECT_EQ(pane.buttonBar->GetFrame().top, kTestTitleHeight + 80);
  EXPECT_EQ(pane.buttonBar->GetFrame().bottom, pane.resizeGrip->GetFrame().top) << "the bar stands on the grip";
  EXPECT_EQ(pane.resizeGrip->GetFrame().bottom, height);
  ASSERT_NE(pane.FindControl(kPaneResizeGripId), nullptr);
  // The window holds the frame with its margin, the frame the band behind
  // the title.
  EXPECT_EQ(pane.GetWindow()->GetClientScreenRect().Height(), height + 2 * kPaneWindowMargin);
  EXPECT_EQ(root->GetPosition(), (Point{kPaneWindowMargin, kPaneWindowMargin}));
  EXPECT_EQ(dynamic_cast<CRoRectWidget*>(root)->GetHeaderHeight(), kPaneTopBand);

  auto* shadow = dynamic_cast<CWidgetEffectShadow*>(root->GetEffect0(0));
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetRadius(), 3.0f);
  EXPECT_EQ(shadow->GetOffsetX(), 1);
  EXPECT_EQ(shadow->GetOffsetY(), 1);
  EXPECT_EQ(shadow->GetKnockOut(), 1);
  EXPECT_EQ(shadow->GetOpacity(), 128);
  // Changing the field does nothing until ApplyDropShadow runs. The effect stays attached to the
  // root at opacity 0, so the pointer fetched above can still be read.
  pane.dropShadow = 0;
  ASSERT_EQ(pane.ApplyDropShadow(), kResultSuccess);
  EXPECT_EQ(shadow->GetOpacity(), 0) << "kept, but drawn at no strength";

  FramePane plain;
  // Cleared before Create, the flag means no effect is attached at all, unlike the case above
  // where an existing one is faded out.
  plain.dropShadow = 0;
  ASSERT_EQ(plain.Create(nullptr, &parent_, 0, 0), kResultSuccess);
  EXPECT_EQ(plain.GetRootWidget()->GetEffect0(0), nullptr);
  EXPECT_EQ(plain.resizeGrip, nullptr);
}

// The content grows by 40 across and down; the flags say which edges stay.
TEST_F(PaneFrameTest, SetSizeKeepsTheEdgesTheAnchorFlagsName) {
  using namespace pane_anchor;
  // Content goes from 200 by 80 to 240 by 120, starting at (100, 100). Keeping the bottom moves
  // the top up by the full 40 to 60; keeping the centre moves it by half, to 80. Where a keep flag
  // is joined with the opposite edge, as in kKeepTop | kBottom, the keep flag wins and the
  // position stays 100.
  const struct {
    int32_t flags;
    Point at;
  } kCases[] = {
      {0, {100, 100}},
      {kBottom, {100, 60}},
      {kCentreY, {100, 80}},
      {kKeepTop | kBottom, {100, 100}},
      {kRight, {60, 100}},
      {kCentreX, {80, 100}},
      {kKeepLeft | kRight, {100, 100}},
      {kBottom | kRight, {60, 60}},
      {kCentreX | kCentreY, {80, 80}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.flags);
    FramePane pane;
    ASSERT_EQ(pane.Create(nullptr, &parent_, 0, 0), kResultSuccess);
    CWidget* root = pane.GetRootWidget();
    ASSERT_EQ(root->SetPosition(100, 100, 0), kResultSuccess);
    // SetSize takes the size of the content, not of the frame, so the root's height comes out as
    // 120 plus the title bar.
    ASSERT_EQ(pane.SetSize(240, 120, 0, c.flags), kResultSuccess);
    EXPECT_EQ(root->GetPosition(), c.at);
    EXPECT_EQ(root->GetWidth(), 240);
    EXPECT_EQ(root->GetHeight(), kTestTitleHeight + 120);
    EXPECT_EQ(pane.titleSections.data[0]->GetFrame().right, 240) << "the title bar follows the width";
  }

  // The size there is changes nothing; a -1 lays the frame out all the same.
  FramePane pane;
  ASSERT_EQ(pane.Create(nullptr, &parent_, 0, 0), kResultSuccess);
  // 200 by 80 is the size the content already has, so OnContentResizing is not called and the
  // counter stays 0.
  ASSERT_EQ(pane.SetSize(200, 80, 1, 0), kResultSuccess);
  EXPECT_EQ(pane.resizes, 0);
  ASSERT_EQ(pane.SetSize(-1, 80, 1, 0), kResultSuccess);
  EXPECT_EQ(pane.resizes, 1);

  // A floating pane's window moves: here its bottom edge stays.
  FramePane floating;
  ASSERT_EQ(floating.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  CPaletteWindow* window = floating.GetWindow();
  ASSERT_EQ(window->MoveTo(300, 300, 0), kResultSuccess);
  // Read before the resize, as the value to compare with afterwards. The content grows from 80 to
  // 150, so the window's top has to rise by 70, from 300 to 230.
  const int32_t bottom = window->GetClientScreenRect().bottom;
  ASSERT_EQ(floating.SetSize(-1, 150, 0, kBottom), kResultSuccess);
  EXPECT_EQ(window->GetClientScreenRect().top, 300 - 70);
  EXPECT_EQ(window->GetClientScreenRect().bottom, bottom);
  EXPECT_EQ(window->GetClientScreenRect().Height(), kTestTitleHeight + 150 + 2 * kPaneWindowMargin);
}

TEST_F(PaneFrameTest, TheShadeRecoloursTheFrameTheTitleAndTheTextsOnce) {
  // One pane with its own window and one inside a parent, because their outlines differ: the top
  // byte is 0xFE or 0xF0 with a window and 0xFF without, while the other bytes agree.
  FramePane floating;
  floating.hasOptionsButton = 1;
  ASSERT_EQ(floating.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  FramePane embedded;
  ASSERT_EQ(embedded.Create(nullptr, &parent_, 0, 0), kResultSuccess);
  const auto colours = [](CTN5Pane& pane) {
    auto* frame = dynamic_cast<CRoRectWidget*>(pane.GetRootWidget());
    uint32_t fill = 0;
    uint32_t outline = 0;
    frame->GetColour(&fill);
    frame->GetBorderColour(&outline);
    return std::pair<uint32_t, uint32_t>{fill, outline};
  };
  // The cast is unchecked, so pass only widgets derived from CCoWidget, as the section icons and
  // the title text are used here.
  const auto ink = [](CWidget* widget) {
    uint32_t colour = 0;
    static_cast<CCoWidget*>(widget)->GetColour(&colour);
    return colour;
  };
  // Shade 1 comes first and 0 last, and the order matters: the checks after the loop count on the
  // floating pane being left in shade 0 with its light colours.
  for (const auto& [shade, window_look, embedded_look, text] :
       {std::tuple<int32_t, std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>, uint32_t>{
            1, {0xFF404040u, 0xFE303030u}, {0xFF404040u, 0xFF303030u}, 0xFFFFFFFFu},
        {0, {0xFFF2F2F2u, 0xF0FFFFFFu}, {0xFFF2F2F2u, 0xFFFFFFFFu}, 0xFF000000u}}) {
    SCOPED_TRACE(shade);
    ASSERT_EQ(floating.SetShade(shade, 0), kResultSuccess);
    ASSERT_EQ(embedded.SetShade(shade, 0), kResultSuccess);
    EXPECT_EQ(colours(floating), window_look);
    EXPECT_EQ(colours(embedded), embedded_look);
    for (int32_t i = 0; i < floating.titleSections.count; ++i) {
      EXPECT_EQ(ink(floating.titleSections.data[i]->GetChild(0)), text) << "icon " << i;
    }
    EXPECT_EQ(ink(floating.textWidgets.data[0]), text);
  }
  EXPECT_EQ(floating.shade_asks, 2);
  ASSERT_EQ(floating.SetShade(0, 1), kResultSuccess);
  EXPECT_EQ(floating.shade_asks, 2) << "the same shade again changes nothing";

  // A pane that takes the shade itself keeps its frame as it is.
  floating.shade_answer = 3;
  ASSERT_EQ(floating.SetShade(1, 0), kResultSuccess);
  EXPECT_EQ(floating.shade, 1);
  EXPECT_EQ(colours(floating), (std::pair<uint32_t, uint32_t>{0xFFF2F2F2u, 0xF0FFFFFFu}));
}

TEST_F(PaneFrameTest, TheControlHelpersBindTheirWidgetOrLetItGo) {
  FramePane pane;
  ASSERT_EQ(pane.Create(nullptr, &parent_, 0, 0), kResultSuccess);
  CWidget* content = pane.GetContentWidget();
  // Create has already bound controls of its own, such as the drag handle, so later counts are
  // taken relative to this.
  const int32_t before = pane.controls.count;
  // Makes a small widget under the content with the given id, so a later FindById shows whether a
  // helper left it in place or removed it.
  const auto child = [&](int32_t id) {
    auto* widget = new CMaskWidget();
    widget->SetResourceId(id);
    widget->SetSize(10, 10, 0);
    EXPECT_EQ(content->AddChild(widget, 0), kResultSuccess);
    return widget;
  };

  CWidget* icon = child(700);
  CTN5BorderlessButton* button = pane.AddBorderlessButton(icon, 701, 1, 700);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetControlId(), 701);
  EXPECT_EQ(button->GetIconChildId(), 700);
  EXPECT_EQ(pane.FindControl(701), button);
  EXPECT_EQ(pane.controls.count, before + 1);

  // What cannot be made makes nothing, and the widget leaves only where the
  // helper says it does.
  EXPECT_EQ(pane.AddBorderlessButton(nullptr, -1, 1, -1), nullptr);
  CWidget* list = child(702);
  // The -1 call has to come before the one with 999999, since both use the same widget and the
  // second takes it out of the content.
  EXPECT_EQ(pane.AddTabControl(list, -1, -1), nullptr);
  EXPECT_EQ(content->FindById(702), list) << "no text list: nothing made, nothing removed";
  EXPECT_EQ(pane.AddTabControl(list, 999999, -1), nullptr);
  EXPECT_EQ(content->FindById(702), nullptr) << "a text list that is missing: the widget goes";
  CWidget* bar = child(703);
  EXPECT_EQ(pane.AddScrollBar(bar, nullptr, content, 1), nullptr);
  CWidget* view = child(704);
  EXPECT_EQ(pane.AddScrollBar(bar, view, child(705), 1), nullptr) << "no track or thumb to scroll with";
  // Looked up by id rather than through the view pointer, which is not used again once the helper
  // has removed the widget.
  EXPECT_EQ(content->FindById(704), nullptr) << "the view goes when asked";
  // Still one more than at the start: the failed calls left no half-made control behind in the
  // list.
  EXPECT_EQ(pane.controls.count, before + 1);
}

// The frame of the program's own resource file: every part is made, each
// icon with its picture, and nothing is reported.
class PaneFrameResourceTest : public control_test::ResourceControlTest {};

TEST_F(PaneFrameResourceTest, TheProgramsFrameMakesEveryPartWithItsPictures) {
  // Starts from an empty record, so that the check for no box texts after Create speaks for this
  // pane alone.
  plat::HeadlessDialogs::Reset();
  FramePane pane;
  pane.hasOptionsButton = 1;
  pane.hasButtonBar = 1;
  // Selects the alternative OK and Cancel buttons, which carry their own control ids and are
  // looked up by those below.
  pane.altButtonLabels = 1;
  pane.resizable = 1;
  ASSERT_EQ(pane.Create(nullptr, nullptr, 0, 0), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  ASSERT_NE(pane.titleBar, nullptr);
  ASSERT_NE(pane.resizeGrip, nullptr);
  EXPECT_NE(pane.FindControl(kPaneAltOkButtonId), nullptr);
  EXPECT_NE(pane.FindControl(kPaneAltCancelButtonId), nullptr);
  EXPECT_NE(pane.FindControl(kPaneDragHandleId), nullptr);
  EXPECT_NE(pane.titleBar->FindById(kPaneTitleTextId), nullptr);
  // Both locals are declared after the pane and so are destroyed before it. The Float call at the
  // end runs while host and side still exist.
  vCCmdTarget host;
  CWidget side;
  side.SetSize(300, 400, 0);
  // The pane is docked before the icons are checked, as the loop looks up the collapse and pin
  // buttons along with options.
  ASSERT_EQ(pane.DockInto(&host, &side, 0), kResultSuccess);
  for (int32_t icon : {kPaneOptionsButtonId, kPaneCollapseButtonId, kPanePinButtonId}) {
    CTN3Control* control = pane.FindControl(icon);
    ASSERT_NE(control, nullptr) << icon;
    // A section's first child is its icon, the same arrangement that Sections relies on.
    auto* mask = dynamic_cast<CMaskWidget*>(control->GetWidget()->GetChild(0));
    ASSERT_NE(mask, nullptr) << icon;
    EXPECT_NE(mask->GetImage(), nullptr) << icon;
  }
  auto* folding = dynamic_cast<CMaskWidget*>(pane.FindControl(kPaneCollapseButtonId)->GetWidget()->GetChild(0));
  ASSERT_NE(folding->GetImageList(), nullptr);
  EXPECT_EQ(folding->GetImageList()->GetCount(), 2) << "unfolded and folded";
  auto* closing = dynamic_cast<CMaskWidget*>(pane.FindControl(kPaneCloseButtonId)->GetWidget()->GetChild(0));
  EXPECT_NE(closing->GetImage(), nullptr);
  (void)pane.Float(1, 1);
}

}  // namespace
