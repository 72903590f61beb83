// The menu bar built from the program's own layouts: what its readouts show,
// which titles a width leaves, the size drag and the typed values, the
// drop-downs handing a click on to the next button, and the documents menu.
#include "app/ui/menu_bar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace menu_bar;

// A null widget, or one that is not a CTxWidget, makes the cast yield null and leaves the text as
// constructed. A missing readout therefore fails the comparison in the test instead of stopping
// the run.
std::u16string BarText(const CWidget* widget) {
  vCString text;
  if (const auto* caption = dynamic_cast<const CTxWidget*>(widget)) caption->GetText(text);
  return std::u16string(text.c_str());
}

// What the backbone answers the bar, and what the bar sets.
struct MenuBarWorld {
  // The fields are read at the moment a query arrives, not when the bar is built. A test changes
  // one and then sends a notice or calls an update to make the bar ask again.
  int32_t has_size = 1;
  float size = 1.0f;
  float zoom = 1.0f;
  int32_t tool_id = 4900;
  int32_t can_undo = 1;
  int32_t can_redo = 0;
  uint32_t colour = 0xFF123456u;
  int32_t auto_trace = 0;
  CImage* tracing = nullptr;
  int32_t documents = 1;
  std::vector<std::u16string> names{u"Sketch"};
  std::vector<float> sizes_sent;
  std::vector<float> zooms_sent;
  std::vector<int64_t> activated;

  // The returned function holds a pointer to this world, so the world must stay at its address for
  // as long as the backbone may call it. With set 0 the parameter points to a record to fill, and
  // with set 1 it carries what the bar sets. A message without a case still succeeds but writes
  // nothing, so the asker keeps its own starting value.
  std::function<ResultCode(uint32_t, int64_t, int32_t)> Answer() {
    return [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      // The parameter is a pointer for some messages and a plain number for others: 0xFF001208
      // carries a painting's index. The cast alone does no harm, but the record may be read only
      // once the message is known.
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (set == 0 && record != nullptr) {
        switch (message) {
          case 0xFF00110Fu: *static_cast<int32_t*>(record) = has_size; break;
          case 0xFF00002Au: *static_cast<float*>(record) = size; break;
          case 0xFF00106Bu: *static_cast<float*>(record) = zoom; break;
          case 0xFF00003Bu: *static_cast<int32_t*>(record) = tool_id; break;
          case 0xFF001084u: *static_cast<int32_t*>(record) = can_undo; break;
          case 0xFF001085u: *static_cast<int32_t*>(record) = can_redo; break;
          case 0xFF00118Cu: *static_cast<uint32_t*>(record) = colour; break;
          case 0xFF00002Fu: *static_cast<int32_t*>(record) = auto_trace; break;
          case 0xFF000030u: *static_cast<CImage**>(record) = tracing; break;
          case 0xFF001205u: *static_cast<int32_t*>(record) = documents; break;
          case 0xFF001206u: {
            auto* out = static_cast<vCArray<vCString>*>(record);
            // The names are appended to whatever the asker's array already holds, so the count
            // comes out right only when the array arrives empty.
            for (const std::u16string& name : names) out->Add(vCString(name.c_str()));
            break;
          }
          default: break;
        }
      }
      if (set == 1 && message == 0xFF001076u) {
        // The record is a 32-bit property id followed by the bits of a float. Other properties
        // sent with the same message are ignored. The value goes to both the log and the size
        // field, so a later size query answers what the bar just set.
        const auto* pair = static_cast<const uint32_t*>(record);
        if (pair[0] == 0xB2D05E64u) sizes_sent.push_back(size = *reinterpret_cast<const float*>(pair + 1));
      }
      if (set == 1 && message == 0xFF00106Bu) zooms_sent.push_back(zoom = *static_cast<const float*>(record));
      if (set == 1 && message == 0xFF001208u) activated.push_back(param);
      return kResultSuccess;
    };
  }
};

// The pane ids the bar asked the factory for while a test ran.
std::vector<int32_t>& MenuBarAskedPanes() {
  // One list serves every test in the process, which is why SetUp clears it.
  static std::vector<int32_t> asked;
  return asked;
}
// The pane maker is handed over as a plain function pointer with no room for state, so the id is a
// template argument and each id gets a function of its own. It returns null after noting the id:
// the request is recorded, and no real pane is built.
template <int32_t Id>
CTN5Pane* MenuBarRecordAsked() {
  MenuBarAskedPanes().push_back(Id);
  return nullptr;
}

// The fixture connects a bar to a faked backbone whose answers come from world_. SetUp installs
// the answers, MakeBar builds and refreshes the bar, and the tests then drive it by presses or
// messages. SetUp makes no bar because width and form differ from test to test.
class MenuBarTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    // A title's string has two parts: the text before the mark is what the title shows, so
    // "File>MainFileMenu" reads "File" on the bar.
    ui_.SetStringTable(ui_test::NewStringTable({{0xB2DFA230u, u"File>MainFileMenu"},
                                                {0xB2DFA231u, u"Edit>MainEditMenu"},
                                                {0xB2DFA232u, u"Layer>MainLayerMenu"},
                                                {0xB2DFA233u, u"View>MainViewMenu"},
                                                {0xB2DFA234u, u"Help>MainHelpMenu"},
                                                {0xB2DFA198u, u"Documents"},
                                                {0xB2DFA042u, u"New"},
                                                {0xB2DFA044u, u"Save"},
                                                {0xB2DFA045u, u"Save As"},
                                                {0xB2DFA04Cu, u"Close"},
                                                {0xB2DFA199u, u"Next"},
                                                {0xB2DFA19Au, u"Previous"}}));
    // Installed before any bar exists, so the first queries from Build and RefreshAll already get
    // the world's answers.
    backbone_.answer = world_.Answer();
    MenuBarAskedPanes().clear();
  }
  void TearDown() override {
    // The bar goes first, while the window and UI manager set up by the base still exist. If a
    // test stopped before making one, the pointer is null and the delete does nothing.
    delete bar_;
    // Walking from the last pane to the first keeps the remaining indices valid if a closed pane
    // leaves the list. The flush then deals with the closed panes before the base is torn down.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // The bar across a window of the width, in its full or compact form.
  void MakeBar(int32_t width, int32_t full) {
    // The width has to be set before Build and RefreshAll, since it decides whether the titles or
    // the compact title are shown. The ASSERT lines below leave only this helper when they fail;
    // the calling test continues.
    root_->SetSize(width, 700, 0);
    CRoRectWidget* strip = CRoRectWidget::New(kRootResource, nullptr, nullptr);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(root_->AddChild(strip, 0), kResultSuccess);
    bar_ = new CTN5MenuBar();
    ASSERT_EQ(bar_->Build(strip, full), kResultSuccess);
    bar_->RefreshAll();
  }
  CTN2Control* Control(int32_t id) { return bar_->FindControl(id); }
  CWidget* Widget(int32_t id) {
    // Null when the bar has no such control, as for the size field in the compact form. Tests that
    // dereference the result must ask for controls their form contains.
    CTN2Control* control = Control(id);
    return control != nullptr ? control->GetWidget() : nullptr;
  }
  Point CentreOf(CWidget* widget) {
    // The rectangle starts in the widget's own coordinates, with its corner at 0,0, and is
    // converted to the root's. Screen coordinates, which the closing notice of a drop-down uses,
    // need LocalRectToScreen instead.
    Rect r{0, 0, widget->GetWidth(), widget->GetHeight()};
    widget->LocalRectToRoot(&r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Notify(uint32_t message, const void* record) {
    // The pointer travels as two halves in the two message parameters and is put together again by
    // the receiver. The record is a caller's local, so it is good only for the duration of this
    // call.
    const int64_t param = ParamFromPointer(record);
    (void)bar_->HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
  // A prompt's answer, the prompt carrying the entry of its asker.
  void Answer(uint32_t asked, int32_t kind, const char16_t* text) {
    CTN5Pane prompt;
    // The entry stored on the prompt holds the asker's id and the kind of answer. The bar uses the
    // id to tell a size from a zoom: 128040 is the zoom's and 0xB2D05E80 the size's. The tests use
    // kind 0 for an answer that counts and -1 for one that must change nothing.
    ASSERT_EQ(AddDialogData(prompt.customData,
                            CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(asked), kind)),
              kResultSuccess);
    vCString typed(text);
    const int64_t param = ParamFromPointer(&typed);
    (void)bar_->HandleMessage(0xFF001063u, &prompt, ParamLow(param), ParamHigh(param), 1);
  }

  // Several of these strings have parts split by a bar: the colour names, the auto trace heading
  // and its tooltip, and the singular and plural of the remaining paintings. The @ stands for the
  // number, so two left over read "2 more paintings".
  ui_test::AppStrings strings_{{{0xB2D05F10u, u"%"},
                                {0xB2D060AEu, u"Red|Green|Blue"},
                                {109041, u"Menu"},
                                {0xB2D05E19u, u"-"},
                                {0xB2D05F1Bu, u"Auto Trace|click to stop"},
                                {0xB2D0617Cu, u"@ more painting|@ more paintings"}}};
  ui_test::FakeBackbone backbone_;
  MenuBarWorld world_;
  // Owned by the fixture: MakeBar creates it and TearDown deletes it, so a test calls MakeBar
  // once.
  CTN5MenuBar* bar_ = nullptr;
};

TEST(MenuBarTables, NarrowWidthsToolIconsAndPaneButtons) {
  const uint32_t tray = 0x74726179u;
  const struct {
    int32_t width;
    uint32_t mode;
    int32_t narrow;
  } widths[] = {{799, kLayoutPods, 1}, {800, kLayoutPods, 0}, {1099, tray, 1}, {1100, tray, 0}, {900, tray, 1}};
  // The limit depends on the layout, and the limit itself counts as wide: 799 is narrow and 800
  // wide in the pods, 1099 narrow and 1100 wide in the tray. At 900 the tray is still narrow
  // although the pods would not be.
  for (const auto& w : widths) EXPECT_EQ(IsNarrowMenuBar(w.width, w.mode), w.narrow) << w.width;
  EXPECT_EQ(ToolCommandToIcon(0xB2DFA078u), 120148);
  EXPECT_EQ(ToolCommandToIcon(0xB2DFA07Bu), 120148) << "pastel and chalk share a picture";
  EXPECT_EQ(ToolCommandToIcon(0xB2DFA083u), 120162);
  // A command without a picture gives 0, not the icon of a neighbour.
  EXPECT_EQ(ToolCommandToIcon(0xB2DFA084u), 0);
  for (const int32_t pane : {113001, 118601, 119001, 124000, 124200, 140250, 150200, 155100, 155700})
    EXPECT_EQ(MenuBarButtonToPane(PaneIdToMenuBarButton(pane)), pane);
  // In both directions -1 means no partner: this pane has no button, and the undo button opens no
  // pane.
  EXPECT_EQ(PaneIdToMenuBarButton(155600), -1);
  EXPECT_EQ(MenuBarButtonToPane(kUndoButton), -1);
}

TEST(MenuBarTables, ADragMovesTheSizeAHundredthEveryTwoPixelsWithinZeroAndOne) {
  const struct {
    int32_t x;
    int32_t reference;
    float start;
    float size;
  } drags[] = {{13, 13, 0.5f, 0.5f},   {14, 13, 0.5f, 0.5f},   {15, 13, 0.5f, 0.51f}, {23, 13, 0.5f, 0.55f},
               {6, 7, 0.5f, 0.5f},     {5, 7, 0.5f, 0.49f},    {0, 7, 0.02f, 0.0f},   {300, 13, 0.9f, 1.0f},
               {-200, 7, 0.2f, 0.0f}};
  // The distance from the reference is halved towards zero, taken as hundredths, added to the
  // start and clamped. From 13 to 23 is 10 pixels, so 0.50 becomes 0.55. From 7 to 6 is -1, which
  // halves to 0 and leaves the size alone; rounding down would give 0.49. The references 13 and 7
  // are what a press at 10 gives after the three pixels that begin a drag to either side.
  for (const auto& d : drags) EXPECT_FLOAT_EQ(DraggedToolSize(d.x, d.reference, d.start), d.size) << d.x;
}

TEST(MenuBarTables, TypedSizesAndZoomsAreClamped) {
  const struct {
    const char16_t* text;
    bool taken;
    float size;
    float zoom;
  } typed[] = {{u"700", true, 5.0f, 7.0f},   {u"-3", true, 0.0f, 0.01f}, {u"0", true, 0.0f, 0.01f},
               {u"1000", true, 5.0f, 8.0f},  {u"45", true, 0.45f, 0.45f}, {u"0x20", true, 0.32f, 0.32f},
               {u"big", false, 0.0f, 0.0f},  {u"1.5", false, 0.0f, 0.0f}, {u"", false, 0.0f, 0.0f}};
  // The text is a whole percentage, divided by 100 and then clamped: sizes to 0 through 5, zooms
  // to 0.01 through 8. So "700" is 7.0, kept as a zoom but cut to 5.0 as a size. Hexadecimal is
  // read too, "0x20" being 32 and so 0.32. Text that is not entirely a whole number, such as "1.5"
  // or nothing, is refused.
  for (const auto& t : typed) {
    float size = -1.0f;
    float zoom = -1.0f;
    EXPECT_EQ(TypedToolSize(vCString(t.text), &size), t.taken) << std::u16string(t.text).size();
    EXPECT_EQ(TypedZoom(vCString(t.text), &zoom), t.taken);
    // After a refusal the outputs mean nothing, so they are not compared. After an acceptance the
    // starting -1 would betray a function that returned true without writing.
    if (!t.taken) continue;
    EXPECT_FLOAT_EQ(size, t.size);
    EXPECT_FLOAT_EQ(zoom, t.zoom);
  }
}

TEST_F(MenuBarTest, ReadoutsShowTheToolTheSizeTheZoomTheColourAndTheCount) {
  world_.zoom = 0.456f;
  world_.tool_id = 4909;  // the colour sampler
  MakeBar(1280, 1);
  EXPECT_EQ(BarText(Widget(kToolSizeField)), u"100%");
  EXPECT_EQ(Control(kToolSizeField)->IsActive(), 1);
  // 0.456 is 45.6 percent, so the readout rounds to the nearest whole number; cutting off the
  // fraction would show 45.
  EXPECT_EQ(BarText(Widget(kZoomField)), u"46%");
  EXPECT_EQ(Control(kToolButton)->GetToolTipId(), static_cast<int32_t>(0xB2DFA087u)) << "the sampler's command";
  auto* tool_icon = dynamic_cast<CMaskWidget*>(Widget(kToolButton)->FindById(kIconMask));
  ASSERT_NE(tool_icon, nullptr);
  ASSERT_NE(tool_icon->GetImageList(), nullptr);
  // The mask keeps a position in its image list rather than a resource id, so the expected id has
  // to be translated through that same list.
  EXPECT_EQ(tool_icon->GetImageIndex(), tool_icon->GetImageList()->IndexOfId(120161));
  // The tooltip splits the colour into its bytes: 0x12 is 18, 0x34 is 52 and 0x56 is 86. The
  // leading 0xFF is alpha and is not listed.
  EXPECT_EQ(std::u16string(Control(kColourReadout)->GetToolTipText().c_str()), u"Red: 18, Green: 52, Blue: 86");
  EXPECT_EQ(Widget(kUndoButton)->FindById(kIconMask)->GetOpacity(), 255u);
  EXPECT_EQ(Widget(kRedoButton)->FindById(kIconMask)->GetOpacity(), 48u) << "nothing to redo";

  // The notices keep them current.
  world_.has_size = 0;
  (void)bar_->HandleMessage(0xFF000039u, nullptr, 4911, 0, 1);
  EXPECT_EQ(BarText(Widget(kToolSizeField)), u"---");
  EXPECT_EQ(Control(kToolSizeField)->IsActive(), 0) << "a tool without a size";
  float zoom = 2.0f;
  // world_.zoom still holds 0.456 here, so "200%" can come only from the record that the notice
  // carries.
  Notify(0xFF00106Bu, &zoom);
  EXPECT_EQ(BarText(Widget(kZoomField)), u"200%");
  ColourRecord colour;
  SetColourFromARGB(colour, 0xFF0A0B0Cu);
  Notify(0xFF001186u, &colour);
  EXPECT_EQ(std::u16string(Control(kColourReadout)->GetToolTipText().c_str()), u"Red: 10, Green: 11, Blue: 12");
  // The swatch is a painted picture: a colour set without painting it again
  // would still show the first one.
  auto* swatch = dynamic_cast<CRoRectWidget*>(Widget(kColourReadout)->FindById(kColourSwatch));
  ASSERT_NE(swatch, nullptr);
  ASSERT_NE(swatch->GetImage(), nullptr);
  const CImage painted(static_cast<const CImageBase*>(swatch->GetImage()));  // its pixels even while compressed
  ASSERT_NE(painted.GetPixels(), nullptr);
  // The middle row is found by stepping in whole rows of GetRowBytes, which may be longer than the
  // width times four. The centre pixel is compared because it lies away from the swatch's rounded
  // edge.
  const auto* row = reinterpret_cast<const uint32_t*>(painted.GetPixels() + painted.GetHeight() / 2 * painted.GetRowBytes());
  EXPECT_EQ(row[painted.GetWidth() / 2], 0xFF0A0B0Cu);

  // Auto trace shows only while a tracing image can give the colour.
  CWidget* mark = Widget(kColourReadout)->FindById(kAutoTraceMark);
  world_.auto_trace = 1;
  (void)bar_->UpdateAutoTraceState(-1, 0);
  EXPECT_FALSE(mark->IsVisible()) << "no tracing image";
  CImage image(4, 4);
  world_.tracing = &image;
  (void)bar_->UpdateAutoTraceState(-1, 0);
  EXPECT_TRUE(mark->IsVisible());
  // While auto trace gives the colour, the swatch is faded under the mark, and the tooltip changes
  // from the colour values to the second part of the auto trace string.
  EXPECT_EQ(Widget(kColourReadout)->FindById(kColourSwatch)->GetOpacity(), 40u);
  EXPECT_EQ(std::u16string(Control(kColourReadout)->GetToolTipText().c_str()), u"click to stop");

  // The count of open paintings: "-" from a hundred up.
  const struct {
    int32_t count;
    const char16_t* shown;
    // The expected left edge of the badge: "1" and "-" sit one pixel further right than the other
    // counts. A count of -1 is shown as one painting.
    int32_t x;
  } counts[] = {{-1, u"1", 1}, {1, u"1", 1}, {7, u"7", 0}, {99, u"99", 0}, {100, u"-", 1}, {250, u"-", 1}};
  for (const auto& c : counts) {
    world_.documents = c.count;
    bar_->UpdateDocumentCount();
    EXPECT_EQ(BarText(bar_->GetCountBadge()), c.shown) << c.count;
    EXPECT_EQ(bar_->GetCountBadge()->GetFrame().left, c.x) << c.count;
  }
}

TEST_F(MenuBarTest, ANarrowWindowLeavesOneTitleAndTheTitlesShowTheirTextUpToTheMark) {
  MakeBar(1000, 1);
  CWidget* compact = Widget(kCompactTitle);
  ASSERT_NE(compact, nullptr) << "the titles' list gets the compact title";
  EXPECT_TRUE(compact->IsVisible());
  for (int32_t id = kFirstTitle; id <= kLastTitle; ++id) EXPECT_FALSE(Widget(id)->IsVisible()) << id;
  // Kept to show below that the row of full titles takes more room than the single compact one.
  const int32_t narrow_width = bar_->GetSection(kMenuSection)->GetWidth();

  root_->SetSize(1100, 700, 0);
  // 1100 is the first wide width of the tray layout. The layout is run directly so that the new
  // width takes effect before the checks.
  bar_->LayoutSections(0);
  EXPECT_FALSE(compact->IsVisible());
  CWidget* file = Widget(kFirstTitle);
  ASSERT_TRUE(file->IsVisible());
  EXPECT_EQ(BarText(file->FindById(155431)), u"File");
  EXPECT_GT(bar_->GetSection(kMenuSection)->GetWidth(), narrow_width);
  // Side by side, each after the one before.
  for (int32_t id = kFirstTitle + 1; id <= kLastTitle; ++id)
    EXPECT_GT(Widget(id)->GetFrame().left, Widget(id - 1)->GetFrame().right - 1) << id;
  // The sections follow each other; the window section keeps to the right.
  EXPECT_EQ(bar_->GetSection(kColourSection)->GetFrame().left, bar_->GetSection(kMenuSection)->GetFrame().right);
  // Its right edge equals the window's width, so this section is placed from the right and not
  // after its neighbour.
  EXPECT_EQ(bar_->GetSection(kWindowSection)->GetFrame().right, 1100);

  // The title opens its own menu and is held lit while it is open.
  PressAt(CentreOf(Widget(kFirstTitle + 2)), 2);
  ASSERT_EQ(TrackedMenus().size(), 1u);
  EXPECT_FALSE(TrackedMenus()[0].tree.items.empty()) << "the Layer menu, list 100002";
}

TEST_F(MenuBarTest, TheSizeFieldDragsTheSizeAndAStillPressAsksForIt) {
  world_.size = 0.5f;
  MakeBar(1280, 1);
  CWidget* field = Widget(kToolSizeField);
  const Point at = CentreOf(field);
  // 3 + 2 x 7 pixels to the right: seven hundredths.
  PressAt(at, 4, {at.x + 17, at.y});
  ASSERT_FALSE(world_.sizes_sent.empty());
  // Of the 17 pixels the first 3 only begin the drag. The other 14 make seven hundredths, so 0.50
  // becomes 0.57.
  EXPECT_FLOAT_EQ(world_.sizes_sent.back(), 0.57f);
  EXPECT_EQ(BarText(field), u"57%");
  EXPECT_EQ(ui_.GetPane(kStringPromptPaneId), nullptr) << "a drag is no click";

  // Three pixels are not a drag: the release is a click, which asks.
  world_.sizes_sent.clear();
  PressAt(at, 4, {at.x + 3, at.y});
  EXPECT_TRUE(world_.sizes_sent.empty());
  auto* prompt = dynamic_cast<CStringPrompt*>(ui_.GetPane(kStringPromptPaneId));
  ASSERT_NE(prompt, nullptr) << "the size prompt";
  vCString offered;
  prompt->GetField()->GetText(offered);
  // The prompt offers the bare number without the percent sign, because an answer with other
  // characters in it would not be read as a number.
  EXPECT_EQ(std::u16string(offered.c_str()), u"57");
  // Its answer sets the size, clamped; its entry tells it from the zoom's.
  vCString typed(u"700");
  const int64_t param = ParamFromPointer(&typed);
  (void)bar_->HandleMessage(0xFF001063u, prompt, ParamLow(param), ParamHigh(param), 1);
  // Exactly one size was sent: the 7.0 that was typed is clamped before sending, not sent and then
  // corrected.
  ASSERT_EQ(world_.sizes_sent.size(), 1u);
  EXPECT_FLOAT_EQ(world_.sizes_sent[0], 5.0f);
  EXPECT_EQ(BarText(field), u"500%") << "a typed size reaches 500 while a drag stops at 100";

  Answer(128040, 0, u"0");
  Answer(128040, 0, u"1000");
  EXPECT_EQ(world_.zooms_sent, (std::vector<float>{0.01f, 8.0f}));
  Answer(0xB2D05E80u, -1, u"abc");
  Answer(128040, -1, u"50");
  Answer(12345, 0, u"50");
  EXPECT_EQ(world_.sizes_sent.size(), 1u) << "no number, or another asker: nothing";
  EXPECT_EQ(world_.zooms_sent.size(), 2u);

  // Without a size the field takes no drag.
  world_.has_size = 0;
  // The refusal is quiet: the call still reports success, and the unchanged count of sent sizes
  // shows that nothing was set.
  EXPECT_EQ(bar_->DragToolSize(Control(kToolSizeField)), kResultSuccess);
  EXPECT_EQ(world_.sizes_sent.size(), 1u);
}

TEST_F(MenuBarTest, AClosingDropDownHandsTheClickToTheButtonUnderIt) {
  // The makers registered here return null, so asking for either pane is recorded but opens
  // nothing that could disturb the following steps.
  ui_test::ScopedPaneClass layers(113001, &MenuBarRecordAsked<113001>);
  ui_test::ScopedPaneClass tracing(118601, &MenuBarRecordAsked<118601>);
  MakeBar(1280, 1);
  const auto close_at = [this](int32_t pane, CWidget* over) {
    Rect r{0, 0, over->GetWidth(), over->GetHeight()};
    over->LocalRectToScreen(&r);
    // The notice carries the closing pane's id and then the click in screen coordinates. The bar
    // has to find for itself which of its buttons lies under that point.
    const int32_t record[3] = {pane, (r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const int64_t param = ParamFromPointer(record);
    (void)bar_->HandleMessage(pane_msg::kMenuBarClosed, nullptr, ParamLow(param), ParamHigh(param), 1);
  };
  plat::HeadlessDialogs::Reset();
  close_at(113001, Widget(kTracingButton));
  EXPECT_EQ(MenuBarAskedPanes(), std::vector<int32_t>{118601}) << "the next button's pane";
  // Without this exception, a click on the button of an open drop-down would close the pane and
  // open it again at once.
  close_at(118601, Widget(kTracingButton));
  EXPECT_EQ(MenuBarAskedPanes().size(), 1u) << "its own button only closed it";
  close_at(118601, Widget(kFirstTitle));
  EXPECT_EQ(TrackedMenus().size(), 1u) << "a title under the click opens its menu";
  close_at(118601, Widget(kUndoButton));
  EXPECT_EQ(MenuBarAskedPanes().size(), 1u) << "other buttons are left alone";
  // A point off the bar.
  const int32_t below[3] = {118601, 600, 300};
  const int64_t param = ParamFromPointer(below);
  (void)bar_->HandleMessage(pane_msg::kMenuBarClosed, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(MenuBarAskedPanes().size(), 1u);
  EXPECT_EQ(TrackedMenus().size(), 1u);
  // Only the first closing asked for a pane, and its maker returned null, so one message box is
  // expected in the whole test.
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u) << "the pane that could not be made is reported";
}

TEST_F(MenuBarTest, AnOpenPaneTakesItsButtonAndItsSeparatorOffTheBar) {
  MakeBar(1280, 1);
  CWidget* panel = bar_->GetSection(kPanelSection);
  const int32_t width = panel->GetWidth();
  CTN5Pane layers;
  // The id is the one thing set on this pane, and it is enough for the bar to find the matching
  // button. In the notice a first parameter of 0 takes the button away and 1 brings it back.
  layers.paneId = 113001;
  (void)bar_->HandleMessage(0xFF001155u, &layers, 0, 0, 1);
  EXPECT_FALSE(Widget(kLayerButton)->IsVisible());
  EXPECT_EQ(panel->GetWidth(), width - Widget(kLayerButton)->GetWidth() - 1) << "the button and its separator";
  // The buttons after it close the gap: the next one moves up to Redo, with one pixel between them
  // for a separator.
  EXPECT_EQ(Widget(kReferencesButton)->GetFrame().left, Widget(kRedoButton)->GetFrame().right + 1);
  (void)bar_->HandleMessage(0xFF001155u, &layers, 1, 0, 1);
  EXPECT_TRUE(Widget(kLayerButton)->IsVisible());
  EXPECT_EQ(panel->GetWidth(), width);
}

TEST_F(MenuBarTest, TheDocumentsMenuListsTenPaintingsAndDisablesWhatOnePaintingCannotDo) {
  MakeBar(1280, 1);
  const auto item_texts = [](const plat::TrackedMenuRecord& menu) {
    std::vector<std::u16string> texts;
    // A divider shows up here as an empty text, which is what the test looks for after the only
    // painting.
    for (const auto& item : menu.tree.items) texts.push_back(item.item.text);
    return texts;
  };
  const auto disabled = [](const plat::TrackedMenuRecord& menu) {
    std::vector<std::u16string> texts;
    for (const auto& item : menu.tree.items) {
      // Either flag counts, so an item is listed whether it was greyed or disabled.
      if ((item.item.state & (plat::kMenuStateDisabled | plat::kMenuStateGrayed)) != 0) texts.push_back(item.item.text);
    }
    return texts;
  };
  PressAt(CentreOf(Widget(kDocumentsButton)), 2);
  ASSERT_EQ(TrackedMenus().size(), 1u);
  const std::vector<std::u16string> one = item_texts(TrackedMenus()[0]);
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(one[0], u"Sketch");
  EXPECT_NE(one[1], u"") << "no divider after the only painting";
  EXPECT_EQ(disabled(TrackedMenus()[0]), (std::vector<std::u16string>{u"Close", u"Next", u"Previous"}));
  EXPECT_NE(TrackedMenus()[0].tree.items[0].item.state & plat::kMenuStateChecked, 0u) << "the front painting";

  world_.names.clear();
  // The names run from "Pa" to "Pl". Two letters beginning with P set them apart from the menu's
  // commands when the paintings are counted below.
  for (int32_t i = 0; i < 12; ++i) world_.names.push_back(u"P" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  // The count and the names are answers to separate queries, so both have to be changed to
  // describe the same twelve paintings.
  world_.documents = 12;
  PressAt(CentreOf(Widget(kDocumentsButton)), 2);
  ASSERT_EQ(TrackedMenus().size(), 2u);
  const std::vector<std::u16string> twelve = item_texts(TrackedMenus()[1]);
  int32_t paintings = 0;
  for (const std::u16string& text : twelve) paintings += text.size() == 2 && text[0] == u'P' ? 1 : 0;
  EXPECT_EQ(paintings, 10);
  // Twelve paintings less the ten listed leave two, shown in a line that cannot be chosen. Close,
  // Next and Previous are no longer disabled.
  EXPECT_EQ(disabled(TrackedMenus()[1]), std::vector<std::u16string>{u"2 more paintings"});

  // A painting's entry brings it to the front; other values are commands.
  EXPECT_EQ(bar_->HandleMessage(0xFF001135u, reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kDocumentsMenu)),
                                103, 0, 1),
            kResultHandled);
  EXPECT_EQ(world_.activated, std::vector<int64_t>{3});
  EXPECT_EQ(bar_->OnDocumentChosen(0xB2DFA042u), kResultSuccess);
  // 111 would mean index 11, past the ten listed entries. It reports success but brings nothing to
  // the front.
  EXPECT_EQ(bar_->OnDocumentChosen(111), kResultSuccess);
  EXPECT_EQ(world_.activated.size(), 1u);
}

TEST_F(MenuBarTest, TheCompactFormLeavesTheColourAndToolToThePods) {
  MakeBar(1280, 0);
  EXPECT_FALSE(bar_->GetSection(kColourSection)->IsVisible());
  EXPECT_FALSE(bar_->GetSection(kToolSection)->IsVisible());
  EXPECT_EQ(bar_->GetSection(kPanelSection)->GetFrame().left, bar_->GetSection(kMenuSection)->GetFrame().right)
      << "no room is kept for them";
  for (const int32_t id : {kToolSizeField, kColourReadout, kMenuButton, kLayerButton, kStencilButton})
    EXPECT_EQ(Control(id), nullptr) << id;
  for (const int32_t id : {kMoveButton, kGuidesButton, kUndoButton, kRedoButton, kZoomField, kDocumentsButton})
    EXPECT_NE(Control(id), nullptr) << id;
  EXPECT_TRUE(Widget(kFirstTitle)->IsVisible()) << "1280 pixels are wide in the pods";
  // In this form the bar has no size field, so the update reports a missing resource instead of
  // writing to a null control.
  EXPECT_EQ(bar_->UpdateToolSizeText(-1.0f, nullptr, 0), kResultResourceNotFound);
}

}  // namespace
