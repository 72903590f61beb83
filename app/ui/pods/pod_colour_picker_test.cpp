#include "app/ui/pods/pod_colour_picker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ui/command_table.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/pods/diamond_picker.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/pods/pod_picker_docking.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"

namespace {

// SetUp gives the main window and the root this size, and the docking test expects the docked
// pane's right and bottom edges to land on it.
constexpr int32_t kWindowWidth = 800;
constexpr int32_t kWindowHeight = 600;

// The backbone's colours as the picker meets them: the state it is asked
// for, the records and red, green and blue it is sent, and the change it
// announces through the UI manager after each, as the program's does.
class ColourBackbone : public vCCmdTarget {
 public:
  // Hue, lightness and saturation all start well inside 0 to 1, so nothing sits on a clamp before
  // a test sets its own colour.
  ColourBackbone() { SetColourHLS(state.primary, 0.3f, 0.4f, 0.6f); }
  // The two halves low and high carry one pointer; set is 0 to read into it and non-zero to write
  // from it. A null pointer is answered with success and changes nothing in the cases handled
  // here. What the pointer addresses depends on the message, so the casts are valid only when
  // sender and case agree on the type.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    void* record = PointerFromParam<void>(low, high);
    auto* floats = static_cast<float*>(record);
    switch (message) {
      case 0xFF001187u:
        // The caller gets a copy: a press that has read the state keeps working on the old values
        // until it asks again.
        if (record != nullptr && set == 0) *static_cast<ColourState*>(record) = state;
        return kResultSuccess;
      case 0xFF001188u:
        if (record == nullptr || set == 0) return kResultSuccess;
        // Stored and logged before the announcement, because the picker may ask for the state
        // while it handles the change and must then find the new colour.
        state.primary = *static_cast<ColourRecord*>(record);
        picked.push_back(state.primary);
        return Announce();
      case 0xFF001189u:
        if (record == nullptr || set == 0) return kResultSuccess;
        // Colours sent as three floats are converted into the full record and logged apart from
        // the whole records, so a test can tell the two routes apart.
        SetColourRGB(state.primary, floats[0], floats[1], floats[2]);
        sampled.push_back(state.primary);
        return Announce();
      case 0xFF00118Au:
        // Three floats in the order hue, lightness, saturation; the caller's buffer must have room
        // for them.
        if (record != nullptr && set == 0) {
          floats[0] = state.primary.hue;
          floats[1] = state.primary.lightness;
          floats[2] = state.primary.saturation;
        }
        return kResultSuccess;
      case 0xFF00118Cu:
        // The alpha is forced to 0xFF. This case ignores set and fills the record either way.
        if (record != nullptr) *static_cast<uint32_t*>(record) = ColourToARGB(state.primary) | 0xFF000000u;
        return kResultSuccess;
      case 0xFF00107Fu:
        // Reading and writing share the one float, and a write is not announced, unlike a colour.
        if (record != nullptr && set == 0) *floats = metallic;
        if (record != nullptr && set != 0) metallic = *floats;
        return kResultSuccess;
      case 0xFF00002Fu:
        if (record == nullptr) return kResultSuccess;
        // Reading must return here: falling through would take the caller's unset buffer as the
        // new switch value.
        if (set == 0) {
          *static_cast<int32_t*>(record) = auto_trace;
          return kResultSuccess;
        }
        // Switched, as the tracing manager is, and announced.
        auto_trace = *static_cast<int32_t*>(record);
        // The new value is stored first, then the same message goes on to the UI manager, which is
        // how the picker learns that its overlay must come or go.
        return GetAppUIManager()->HandleMessage(message, sender, low, high, set);
      case 0xFF000030u:
        // Hands out the pointer only; the image stays with the test that made it.
        if (record != nullptr && set == 0) *static_cast<CImage**>(record) = tracing;
        return kResultSuccess;
      default:
        // Other writes go to the UI manager once it exists. Other reads report success but leave
        // the caller's buffer as it was.
        if (set != 0 && GetAppUIManager() != nullptr) return GetAppUIManager()->HandleMessage(message, sender, low, high, set);
        return kResultSuccess;
    }
  }
  // Passes the address of the live state, not a copy, and returns the UI manager's result as the
  // result of the write that caused it.
  ResultCode Announce() {
    const int64_t p = ParamFromPointer(&state);
    return GetAppUIManager()->HandleMessage(0xFF001186u, this, ParamLow(p), ParamHigh(p), 1);
  }

  ColourState state;
  // One entry for each whole record written, in order. Tests compare the size before and after a
  // press to prove that exactly one pick was made.
  std::vector<ColourRecord> picked;
  std::vector<ColourRecord> sampled;
  float metallic = 0.25f;
  int32_t auto_trace = 0;
  // Points at an image local to a test, so it has to be null again before that image goes out of
  // scope.
  CImage* tracing = nullptr;  // not owned
};

// Opens a docked picker in an 800 by 600 window with the backbone above behind it; tests start
// from that state.
class ColourPickerTest : public control_test::ResourceControlTest {
 protected:
  // The order matters: strings and backbone are installed before the managers, the container is
  // laid out before the pod manager receives it, and the pods are built before the picker is
  // toggled open.
  void SetUp() override {
    ResourceControlTest::SetUp();
    ui_test::LoadStrings(strings_, {{0xB2D05F92u, u"Dock in Its Corner"},
                                    {0xB2D05F93u, u"Float"},
                                    {0xB2DFA0D7u, u"Hue and Lightness Disc"},
                                    {0xB2DFA0DDu, u"Tint / Tone Diamond"},
                                    {0xB2D05F1Bu, u"Auto Trace|click to stop"}});
    // Kept so that TearDown can put it back; the table installed next is a member and dies with
    // the fixture.
    previous_strings_ = GetGlobalStringTable();
    SetGlobalStringTable(&strings_);
    SetGlobalBackbone(&backbone_);
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    plat::SetClientRect(main_->GetWindowHandle(), {0, 0, kWindowWidth, kWindowHeight});
    root_->SetSize(kWindowWidth, kWindowHeight, 0);
    container_ = AddLayout(u"PodContainer", {0, 0});
    ASSERT_NE(container_, nullptr);
    container_->Layout(0);
    pods_ = CTN3PodManager::Find();
    ASSERT_NE(pods_, nullptr);
    pods_->SetContainer(container_);
    ASSERT_EQ(pods_->Build(), kResultSuccess);
    CTN5Pane* open = ui_.GetPane(kColourPickerPaneId);
    // The toggle is skipped when the pane is already showing, since toggling it then could hide
    // it.
    if (open == nullptr || !open->IsShown()) {
      ASSERT_EQ(pods_->TogglePicker(kColourPickerPaneId), kResultSuccess);
    }
    picker_ = dynamic_cast<CTN3PodColourPicker*>(ui_.GetPane(kColourPickerPaneId));
    ASSERT_NE(picker_, nullptr);
    ASSERT_TRUE(picker_->IsShown());
  }
  void TearDown() override {
    // Counts down so that a pane leaving the list does not shift those still to be closed. Panes
    // are closed and flushed while the backbone and the strings are still installed, as closing
    // may still use them.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    SetGlobalBackbone(nullptr);
    SetGlobalStringTable(previous_strings_);
    ResourceControlTest::TearDown();
  }
  // A point of the widget (its own coordinates) in the root's.
  static Point InRoot(CWidget* widget, Point at) {
    // Maps the widget's rectangle to the root and adds the point to its top-left corner, which
    // holds as long as the two spaces have the same scale.
    Rect r{0, 0, widget->GetWidth(), widget->GetHeight()};
    widget->LocalRectToRoot(&r);
    return {r.left + at.x, r.top + at.y};
  }
  // A point at the angle (0 along the bottom edge, 1 up the right edge) and
  // distance from the widget's bottom-right pixel.
  static Point AtAngle(CWidget* widget, float angle, float distance) {
    // Turns 0 to 1 into 0 to 90 degrees and rounds to a whole pixel. Angle 0.5 at distance 100
    // gives 70.7 both ways, rounded to 71, so the point is (width - 72, height - 72).
    const double theta = angle * M_PI / 2.0;
    return {widget->GetWidth() - 1 - static_cast<int32_t>(std::lround(std::cos(theta) * distance)),
            widget->GetHeight() - 1 - static_cast<int32_t>(std::lround(std::sin(theta) * distance))};
  }
  // In the parent's coordinates, as the frame is, not the widget's own. The halves are whole
  // numbers, so comparisons allow a pixel of difference.
  static Point CentreOf(CWidget* widget) {
    return {widget->GetFrame().left + widget->GetWidth() / 2, widget->GetFrame().top + widget->GetHeight() / 2};
  }
  // Reads the colour the widget holds rather than the backbone's, so a match shows that the picker
  // has redrawn.
  uint32_t SwatchColour() {
    uint32_t colour = 0;
    dynamic_cast<CCoWidget*>(picker_->GetRootWidget()->FindById(colour_picker_id::kSwatch))->GetColour(&colour);
    return colour;
  }

  vCStringTable strings_;
  vCStringTable* previous_strings_ = nullptr;
  ColourBackbone backbone_;
  CWidget* container_ = nullptr;
  CTN3PodManager* pods_ = nullptr;
  CTN3PodColourPicker* picker_ = nullptr;
};

struct PickCase {
  int32_t mode;
  // What a press on the disc sets (angle, radius) and what one on the ring
  // sets (angle): 'h' hue, 'l' lightness, 's' saturation, 'r' red, 'g'
  // green, 'b' blue.
  char disc_angle, disc_radius, ring;
};

// A record carries both models at once, so one lookup serves the hue modes and the red, green and
// blue modes. A letter not listed gives blue.
float Component(const ColourRecord& colour, char which) {
  switch (which) {
    case 'h': return colour.hue;
    case 'l': return colour.lightness;
    case 's': return colour.saturation;
    case 'r': return colour.red;
    case 'g': return colour.green;
    default: return colour.blue;
  }
}

// For each mode, a disc press must set two components and keep the third, and a ring press must
// then set the third and keep the disc's.
TEST_F(ColourPickerTest, PressesOnTheDiscAndTheRingPickTheModesComponentsAndKeepTheRest) {
  const PickCase cases[] = {{0, 'h', 'l', 's'}, {1, 'h', 's', 'l'}, {2, 'l', 's', 'h'},
                            {3, 'r', 'g', 'b'}, {4, 'r', 'b', 'g'}, {5, 'b', 'g', 'r'}};
  CWidget* disc = picker_->GetDisc();
  CWidget* ring = picker_->GetRing();
  ASSERT_NE(disc, nullptr);
  ASSERT_NE(ring, nullptr);
  const int32_t w = disc->GetWidth();
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(picker_->SetMode(c.mode, 1), kResultSuccess);
    // Written straight into the state with no announcement, so the kept component below is right
    // only if the press reads the state afresh.
    SetColourRGB(backbone_.state.primary, 0.8f, 0.3f, 0.5f);
    const ColourRecord before = backbone_.state.primary;
    // On the disc, 148.5 pixels out (half way along the radius values).
    const Point on_disc = AtAngle(disc, 0.3f, 148.5f);
    PressAt(InRoot(disc, on_disc), 2);
    ASSERT_FALSE(backbone_.picked.empty());
    const ColourRecord picked = backbone_.picked.back();
    // The expected values come from the rounded pixel, not from 0.3 and 148.5, so the tolerance
    // need not cover the rounding in AtAngle.
    const float a = pods::PickerAngle(w, w, on_disc.x, on_disc.y);
    const float r = pods::DiscPickRadius(pods::PickerDistance(w, w, on_disc.x, on_disc.y), w);
    EXPECT_NEAR(Component(picked, c.disc_angle), a, 2e-3f);
    EXPECT_NEAR(Component(picked, c.disc_radius), r, 2e-3f);
    EXPECT_NEAR(Component(picked, c.ring), Component(before, c.ring), 2e-3f) << "kept";

    // On the ring where the disc's square lies over it: the ring takes it.
    const size_t picks = backbone_.picked.size();
    // At 45 degrees, 227 pixels out is 161 left and 161 up from the corner: inside the disc's
    // square but beyond its quarter circle. The press has to be settled by shape, not by
    // rectangle.
    const Point on_ring = AtAngle(ring, 0.5f, 227.0f);
    PressAt(InRoot(ring, on_ring), 2);
    ASSERT_EQ(backbone_.picked.size(), picks + 1) << "one pick, from the ring";
    EXPECT_NEAR(Component(backbone_.picked.back(), c.ring),
                pods::PickerAngle(ring->GetWidth(), ring->GetHeight(), on_ring.x, on_ring.y), 2e-3f);
    // The disc press before this one set the angle's component, so the ring press must start from
    // that colour and not from an older one.
    EXPECT_NEAR(Component(backbone_.picked.back(), c.disc_angle), Component(picked, c.disc_angle), 2e-3f);
  }

  // The corners, as the drag phases hand them over: the bottom-right pixel
  // is angle 0 and radius 0, the top-right pixel angle 1 at full radius.
  ASSERT_EQ(picker_->SetMode(3, 0), kResultSuccess);
  // In mode 3 the angle is red and the radius green, which lets the two be read apart. The
  // bottom-left pixel, for instance, has angle 0 at full radius: red 0, green 1.
  struct Corner {
    Point at;
    float red, green;
  } corners[] = {{{w - 1, w - 1}, 0.0f, 0.0f}, {{w - 1, 0}, 1.0f, 1.0f}, {{0, w - 1}, 0.0f, 1.0f}};
  // The notice takes a control, not a widget, so the one whose widget is the disc is looked up in
  // the pane's list.
  CTN3Control* disc_control = nullptr;
  for (int32_t i = 0; i < picker_->controls.count; ++i) {
    if (picker_->controls.data[i]->GetWidget() == disc) disc_control = picker_->controls.data[i];
  }
  ASSERT_NE(disc_control, nullptr);
  for (const Corner& corner : corners) {
    // Three numbers: x, y and the phase. Phase 0 makes the pick checked below; the same array with
    // phase 2 ends that press before the next corner starts.
    int32_t phase[3] = {corner.at.x, corner.at.y, 0};
    picker_->OnControlNotice(disc_control, ParamFromPointer(phase));
    EXPECT_NEAR(backbone_.picked.back().red, corner.red, 1e-5f) << corner.at.x << "," << corner.at.y;
    EXPECT_NEAR(backbone_.picked.back().green, corner.green, 1e-5f) << corner.at.x << "," << corner.at.y;
    phase[2] = 2;
    picker_->OnControlNotice(disc_control, ParamFromPointer(phase));
  }
}

// Two presses in a row must show their own colours. A picker that redrew from the colour before
// the pick would pass neither the swatch nor the marker check.
TEST_F(ColourPickerTest, EachPickShowsItsOwnColourInTheSwatchAndTheMarkers) {
  ASSERT_EQ(picker_->SetMode(2, 1), kResultSuccess);
  CWidget* disc = picker_->GetDisc();
  const int32_t w = disc->GetWidth();
  // These points lie about 112 pixels apart across and 60 down, far more than the tolerance, so a
  // marker left at the first cannot pass for the second.
  const Point first = AtAngle(disc, 0.2f, 180.0f);
  const Point second = AtAngle(disc, 0.7f, 130.0f);
  for (const Point at : {first, second}) {
    PressAt(InRoot(disc, at), 2);
    ASSERT_FALSE(backbone_.picked.empty());
    const ColourRecord picked = backbone_.picked.back();
    EXPECT_NEAR(picked.lightness, pods::PickerAngle(w, w, at.x, at.y), 1e-4f);
    EXPECT_EQ(SwatchColour(), ColourToARGB(picked) | 0xFF000000u) << "the swatch shows the colour just picked";
    float x = 0.0f;
    float y = 0.0f;
    // Recomputes the place from the picked colour, which tests the marker within one pixel. The
    // comparison with the press itself allows two, because that path goes from pixel to colour and
    // back.
    pods::DiscMarkerCentre(w, pods::MarkerValuesOf(2, picked), &x, &y);
    const Point marker = CentreOf(picker_->GetDiscMarker());
    EXPECT_NEAR(marker.x, disc->GetFrame().left + x, 1.0f);
    EXPECT_NEAR(marker.y, disc->GetFrame().top + y, 1.0f);
    // The marker stands where the press was.
    EXPECT_NEAR(marker.x, disc->GetFrame().left + at.x, 2.0f);
    EXPECT_NEAR(marker.y, disc->GetFrame().top + at.y, 2.0f);
  }
  // One pick for each press: the release must not send another.
  EXPECT_EQ(backbone_.picked.size(), 2u);
}

TEST_F(ColourPickerTest, TheMarkersStandOnTheCurrentColourInEveryMode) {
  // Set without an announcement, so the markers can only reach this colour if SetMode reads the
  // state and places them, even with redraw 0.
  SetColourHLS(backbone_.state.primary, 0.55f, 0.35f, 0.7f);
  CWidget* disc = picker_->GetDisc();
  CWidget* ring = picker_->GetRing();
  // Stops before mode 6, where the diamond replaces the disc, the ring and their markers.
  for (int32_t mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(picker_->SetMode(mode, 0), kResultSuccess);
    const pods::MarkerValues values = pods::MarkerValuesOf(mode, backbone_.state.primary);
    const int32_t w = disc->GetWidth();
    // On the disc: its radius and angle values.
    const double disc_radius = 96.0 + values.disc_radius * ((w - 1) - 96.0);
    // A radius value of 0 stands 96 pixels from the corner and 1 stands at w - 1. In mode 0 the
    // hue is the angle, so 0.55 becomes 49.5 degrees above the bottom edge.
    const double disc_theta = values.disc_angle * M_PI / 2.0;
    const Point at = CentreOf(picker_->GetDiscMarker());
    EXPECT_NEAR(at.x, disc->GetFrame().left + (w - 1) - std::cos(disc_theta) * disc_radius, 1.0);
    EXPECT_NEAR(at.y, disc->GetFrame().top + (w - 1) - std::sin(disc_theta) * disc_radius, 1.0);
    // On the ring: the middle of its band, at its value.
    const int32_t wr = ring->GetWidth();
    // The band runs from 214 pixels out to the ring's width, and the marker sits half way: a ring
    // 240 wide would give 13 + 214 = 227.
    const double ring_radius = (wr - 214) / 2.0 + 214.0;
    const double ring_theta = values.ring * M_PI / 2.0;
    const Point on_ring = CentreOf(picker_->GetRingMarker());
    EXPECT_NEAR(on_ring.x, ring->GetFrame().left + (wr - 1) - std::cos(ring_theta) * ring_radius, 1.0);
    EXPECT_NEAR(on_ring.y, ring->GetFrame().top + (wr - 1) - std::sin(ring_theta) * ring_radius, 1.0);
  }
}

TEST_F(ColourPickerTest, TheSwatchOpensTheColourMenuWhoseModesSwitchThePicker) {
  plat::HeadlessMenus::Reset();
  // The fourth entry: the red, green and blue picker.
  plat::HeadlessMenus::QueueChoice({3});
  // The choice is queued before the press because the menu takes its answer from the queue;
  // indexes count from 0, so 3 is the fourth entry.
  PressAt(InRoot(picker_->GetRootWidget()->FindById(colour_picker_id::kSwatch), {15, 15}), 2);
  DeliverMenuChoices();
  const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  const std::vector<std::u16string> items = ItemTexts(menus[0]);
  // Fatal when there are fewer than seven, since items[6] is read next.
  ASSERT_GE(items.size(), 7u);
  EXPECT_EQ(items[0], u"Hue and Lightness Disc");
  EXPECT_EQ(items[6], u"Tint / Tone Diamond");
  ASSERT_FALSE(ui_.commands.empty());
  // The entries' ids follow the modes: the first is 0xB2DFA0D7, so the entry for mode 3 is
  // 0xB2DFA0DA and the diamond's is 0xB2DFA0DD.
  EXPECT_EQ(ui_.commands.back(), 0xB2DFA0DAu);

  // The mode it sets reaches the picker as the UI manager announces it.
  const CommandId set_mode = FindCommandIdByName(vCString(u"CID_ColourPickerSetMode"));
  ASSERT_NE(set_mode, kNoCommand);
  // Goes from the disc to the diamond and back to a disc mode, checking that the manager and the
  // picker agree after each step.
  for (const int32_t mode : {3, 6, 0}) {
    ui_.ExecuteCommand(set_mode, mode, 0, nullptr, 0);
    EXPECT_EQ(ui_.GetColourPickerMode(), mode);
    EXPECT_EQ(picker_->GetMode(), mode);
  }
}

TEST_F(ColourPickerTest, TheTitleMenuFloatsTheDockedPickerAndDocksItAgain) {
  CWidget* colour_pod = pods_->FindPod(pod_id::kColour)->GetWidget();
  ASSERT_FALSE(colour_pod->IsVisible()) << "the docked picker stands for the colour pod";
  CWidget* title = picker_->GetRootWidget()->FindById(colour_picker_id::kTitle);
  ASSERT_NE(title, nullptr);
  // Right-clicks the middle of the title, picks the entry with that index and returns the texts of
  // the last menu, or an empty list if none opened.
  auto right_click_title = [&](int32_t item) {
    plat::HeadlessMenus::Reset();
    plat::HeadlessMenus::QueueChoice({item});
    // Looked up on each call, because the title is under a different backdrop once the pane floats
    // in its own window.
    auto* backdrop = dynamic_cast<CBackdrop*>(title->GetRootBackdrop());
    Rect in_root{0, 0, title->GetWidth(), title->GetHeight()};
    title->LocalRectToRoot(&in_root);
    Rect on_screen{0, 0, title->GetWidth(), title->GetHeight()};
    title->LocalRectToScreen(&on_screen);
    // The cursor is in screen coordinates while the dispatched click is in the root's, which is
    // why the title's rectangle is mapped twice.
    app_.cursor = {(on_screen.left + on_screen.right) / 2, (on_screen.top + on_screen.bottom) / 2};
    app_.button_down = true;
    app_.release_after = 2;
    CWidget* out = nullptr;
    backdrop->DispatchRightDown(&out, {(in_root.left + in_root.right) / 2, (in_root.top + in_root.bottom) / 2});
    app_.button_down = false;
    DeliverMenuChoices();
    const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
    return menus.empty() ? std::vector<std::u16string>{} : ItemTexts(menus.back());
  };
  // The menu has one entry, the opposite of the present state: Float while docked, Dock while
  // floating.
  EXPECT_EQ(right_click_title(0), (std::vector<std::u16string>{u"Float"}));
  ASSERT_NE(picker_->GetWindow(), nullptr) << "floating in a window of its own";
  // The window takes its size, as the desktop has it.
  const plat::WindowRect placed = plat::ClientRect(picker_->GetWindow()->GetWindowHandle());
  picker_->GetWindow()->Resize(placed.right - placed.left, placed.bottom - placed.top);
  EXPECT_TRUE(picker_->IsShown());
  EXPECT_TRUE(colour_pod->IsVisible()) << "the colour pod takes its corner again";

  EXPECT_EQ(right_click_title(0), (std::vector<std::u16string>{u"Dock in Its Corner"}));
  // Docked again means no window of its own, the container as parent, the bottom-right corner
  // reached and the colour pod hidden.
  EXPECT_EQ(picker_->GetWindow(), nullptr);
  EXPECT_EQ(picker_->GetRootWidget()->GetParent(), container_);
  EXPECT_EQ(picker_->GetRootWidget()->GetFrame().right, kWindowWidth);
  EXPECT_EQ(picker_->GetRootWidget()->GetFrame().bottom, kWindowHeight);
  EXPECT_FALSE(colour_pod->IsVisible());
}

TEST_F(ColourPickerTest, TheShadeLightsOrDarkensTheBackgroundAndTheMetallicRing) {
  // Half value without animation, so the ring is in its final state when the pixel below is read.
  ASSERT_EQ(picker_->DrawMetallic(0.5f, 0), kResultSuccess);
  auto background = [&] {
    uint32_t colour = 0;
    dynamic_cast<CCoWidget*>(picker_->GetRootWidget()->FindById(colour_picker_id::kBackground))->GetColour(&colour);
    return colour;
  };
  // A pixel of the metallic ring above its diagonal, where the fill does not reach.
  auto metallic = [&] {
    CImage* image = dynamic_cast<CImWidget*>(picker_->GetMetallicRing())->GetImage();
    const int32_t w = image->GetWidth();
    // The pixel is 9 left of and 49 above the bottom-right one, about 80 degrees up, while a value
    // of 0.5 fills only to 45. The mask keeps the lowest byte, which is blue.
    return reinterpret_cast<const uint32_t*>(image->GetPixels() + (w - 50) * image->GetRowBytes())[w - 10] & 0xFFu;
  };
  // Both shades are set in turn, so the test does not depend on the one the picker opened with.
  // The expected background includes its alpha, which differs too.
  picker_->SetShade(1, 0);
  EXPECT_EQ(background(), 0xFE303030u);
  EXPECT_EQ(metallic(), 0x60u);
  picker_->SetShade(0, 0);
  EXPECT_EQ(background(), 0xF0FFFFFFu);
  EXPECT_EQ(metallic(), 0xFFu);

  // The value is written along the ring's outer edge.
  auto* label = dynamic_cast<CMaskWidget*>(picker_->GetMetallicRing()->GetChild(0));
  ASSERT_NE(label, nullptr);
  CImage8* mask = label->GetImage();
  ASSERT_NE(mask, nullptr);
  int32_t inked = 0;
  for (int32_t y = 0; y < mask->GetHeight(); ++y) {
    for (int32_t x = 0; x < mask->GetWidth(); ++x) {
      // Below half coverage a pixel counts as the soft edge of a letter and is left out.
      if (mask->GetPixels()[y * mask->GetRowBytes() + x] < 128) continue;
      // The arc's centre lies 9 pixels right of and below the mask's last pixel, so that pixel is
      // already 12.7 away from it.
      const float d = std::hypot(mask->GetWidth() - 1 + 9.0f - x, mask->GetHeight() - 1 + 9.0f - y);
      EXPECT_TRUE(d >= 81.0f && d <= 101.0f) << x << "," << y;
      ++inked;
    }
  }
  // Without this an empty mask would pass, as the loop would have nothing to check.
  EXPECT_GT(inked, 40);
}

}  // namespace

namespace {

TEST(ColourDiamond, PressesPickLightnessAcrossAndSaturationUpTheDiamondAndTheNearestEdgeBeyondIt) {
  // Cases are written in units of the half diagonal, measured from the diamond's middle with y
  // downwards, so -e is the top corner.
  const float e = diamond::HalfDiagonal(190, 190);
  struct Case {
    float dx, dy, lightness, saturation;
  } cases[] = {
      // The side corners are black and white (any saturation gives grey).
      {-e, 0.0f, 0.0f, 0.0f},
      {e, 0.0f, 1.0f, 0.0f},
      {0.0f, -e, 0.5f, 1.0f},           // the top corner: full colour
      {0.0f, e, 0.5f, 0.0f},            // the bottom corner: grey
      {0.0f, 0.0f, 0.5f, 0.5f},         // the middle
      {e / 2, -e, 0.625f, 1.0f},        // above the upper right edge: its nearest point
      {-e / 2, e, 0.375f, 0.0f},        // below the lower left edge
      {2 * e, 0.0f, 1.0f, 0.0f},        // far right: the corner
  };
  // Lightness is (1 + dx / e) / 2 within the diamond. The point (e/2, -e) lies beyond the upper
  // right edge; its nearest point there is (e/4, -3e/4), giving 0.625 at full saturation.
  for (const Case& c : cases) {
    // Both start outside 0 to 1, so a value the function failed to write cannot match.
    float l = -1.0f;
    float s = -1.0f;
    diamond::PickOnDiamond(c.dx, c.dy, e, &l, &s);
    EXPECT_NEAR(l, c.lightness, 1e-4f) << c.dx << "," << c.dy;
    EXPECT_NEAR(s, c.saturation, 1e-4f) << c.dx << "," << c.dy;
  }
  // Black and white stay grey whatever the saturation; a colour in between
  // takes its hue.
  const ColourRecord black = diamond::ReportedColour(0.3f, 0.0f, 1.0f);
  // Channels are not negative, so a sum of 0 means that all three are 0.
  EXPECT_EQ(black.red + black.green + black.blue, 0.0f);
  const ColourRecord white = diamond::ReportedColour(0.3f, 1.0f, 1.0f);
  EXPECT_EQ(white.red, 1.0f);
  EXPECT_EQ(white.blue, 1.0f);
  const ColourRecord blue = diamond::ReportedColour(2.0f / 3.0f, 0.5f, 1.0f);
  EXPECT_NEAR(blue.blue, 1.0f, 1e-5f);
  EXPECT_NEAR(blue.red, 0.0f, 1e-5f);
  EXPECT_EQ(blue.alpha, 1.0f);
  // The ring: red at the top, a quarter at the left, a half at the bottom.
  EXPECT_NEAR(diamond::RingHueAt(87, 0, 175, 175), 1.0f, 1e-3f);
  // The hue runs anticlockwise from the top, and 87 is the middle of 175 pixels. The top reads 1
  // rather than 0, which is the same red.
  EXPECT_NEAR(diamond::RingHueAt(0, 87, 175, 175), 0.25f, 1e-3f);
  EXPECT_NEAR(diamond::RingHueAt(87, 174, 175, 175), 0.5f, 1e-3f);
  EXPECT_NEAR(diamond::RingHueAt(174, 87, 175, 175), 0.75f, 1e-3f);
}

}  // namespace

TEST_F(ColourPickerTest, ModeSixShowsTheColourDiamondWhosePressesPickAndWhoseMarkerFollows) {
  SetColourHLS(backbone_.state.primary, 2.0f / 3.0f, 0.4f, 0.6f);
  ASSERT_EQ(picker_->SetMode(6, 1), kResultSuccess);
  CDiamondPicker* diamond = picker_->GetDiamond();
  ASSERT_NE(diamond, nullptr);
  EXPECT_TRUE(diamond->GetContainer()->IsVisible());
  EXPECT_FALSE(picker_->GetDisc()->IsVisible());
  EXPECT_FALSE(picker_->GetRing()->IsVisible());
  EXPECT_FALSE(picker_->GetDiscMarker()->IsVisible());
  // From 15 to 205 is 190 pixels, the size the geometry test uses.
  EXPECT_EQ(diamond->GetContainer()->GetFrame().left, 15);
  EXPECT_EQ(diamond->GetContainer()->GetFrame().right, 205);

  // The diamond shows the current hue: its top corner is blue.
  CImWidget* shape = diamond->GetDiamond();
  CImage* image = shape->GetImage();
  const int32_t w = image->GetWidth();
  // Six rows below the top corner, in the middle column. Colour there is near full saturation and
  // half lightness whatever the current ones are, so it shows the hue alone.
  const uint32_t top = reinterpret_cast<const uint32_t*>(image->GetPixels() + 6 * image->GetRowBytes())[w / 2];
  EXPECT_GT(top & 0xFFu, 0xC0u) << std::hex << top;
  EXPECT_LT((top >> 16) & 0xFFu, 0x40u) << std::hex << top;

  // A press in its middle: half lightness, half saturation, the hue kept;
  // the marker comes to the press.
  const Point middle{(shape->GetWidth() - 1) / 2, (shape->GetHeight() - 1) / 2};
  PressAt(InRoot(shape, middle), 2);
  ASSERT_FALSE(backbone_.picked.empty());
  EXPECT_NEAR(backbone_.picked.back().lightness, 0.5f, 0.02f);
  EXPECT_NEAR(backbone_.picked.back().saturation, 0.5f, 0.02f);
  // Much tighter than the two before it, because a press on the diamond should pass the hue
  // through untouched.
  EXPECT_NEAR(backbone_.picked.back().hue, 2.0f / 3.0f, 1e-4f);
  const Rect marker = diamond->GetMarker()->GetFrame();
  EXPECT_NEAR((marker.left + marker.right) / 2, shape->GetFrame().left + middle.x, 1);
  EXPECT_NEAR((marker.top + marker.bottom) / 2, shape->GetFrame().top + middle.y, 1);
  EXPECT_EQ(SwatchColour(), ColourToARGB(backbone_.picked.back()) | 0xFF000000u);

  // The ring's left: a quarter hue, lightness and saturation kept.
  CImWidget* ring = diamond->GetRing();
  PressAt(InRoot(ring, {3, ring->GetHeight() / 2}), 2);
  EXPECT_NEAR(backbone_.picked.back().hue, 0.25f, 0.02f);
  // Half comes from the press on the diamond, not from the 0.4 the test began with: the ring works
  // on the latest colour.
  EXPECT_NEAR(backbone_.picked.back().lightness, 0.5f, 0.02f);

  // Auto trace covers it; back in mode 2 the disc returns and the diamond goes.
  CImage tracing(8, 8);
  backbone_.tracing = &tracing;
  // Called directly rather than through the backbone, with the tracing image already in place. It
  // must hide the diamond as it does the disc, and bring back the diamond, not the disc, when
  // switched off in mode 6.
  ASSERT_EQ(picker_->SetAutoTraceOverlay(1, 1), kResultSuccess);
  EXPECT_FALSE(diamond->GetContainer()->IsVisible());
  EXPECT_TRUE(picker_->GetRootWidget()->FindById(colour_picker_id::kOverlay)->IsVisible());
  ASSERT_EQ(picker_->SetAutoTraceOverlay(0, 1), kResultSuccess);
  EXPECT_TRUE(diamond->GetContainer()->IsVisible());
  backbone_.tracing = nullptr;
  ASSERT_EQ(picker_->SetMode(2, 1), kResultSuccess);
  EXPECT_FALSE(diamond->GetContainer()->IsVisible());
  EXPECT_TRUE(picker_->GetDisc()->IsVisible());
}

namespace {

TEST(BentText, TheTextRunsUpTheArcFromItsLowerLeftEndWithItsTopOutward) {
  // The text's top-left quarter inked: the start of its upper half.
  CImage8 text(40, 20);
  // Cleared first so that the three quarters without ink are known to be 0.
  text.ClearPixels();
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) text.GetPixels()[y * text.GetRowBytes() + x] = 255;
  }
  CImage8 target(120, 120);
  const float cx = 110.0f;
  const float cy = 110.0f;
  // The text's 40 columns spread over 1 radian and its 20 rows over the 40 pixels between the
  // radii. Angle -0.25 at distance 80 is column 10, row 5, which is inked; distance 60 is row 15
  // and angle 0.25 is column 30, both clear.
  colour_picker::BendText(text, &target, cx, cy, 50.0f, 90.0f, 0.5f);
  // Takes the angle from the diagonal, negative towards the bottom edge, and reads the nearest
  // pixel of the target.
  auto at = [&](float angle, float distance) {
    const float theta = angle + 3.14159265f / 4.0f;
    const auto x = static_cast<int32_t>(std::lround(cx - std::cos(theta) * distance));
    const auto y = static_cast<int32_t>(std::lround(cy - std::sin(theta) * distance));
    return static_cast<int32_t>(target.GetPixels()[y * target.GetRowBytes() + x]);
  };
  struct Case {
    float angle, distance;
    int32_t ink;  // 255 inked, 0 clear
  } cases[] = {
      {-0.25f, 80.0f, 255},  // the lower-left end, near the outer edge: the text's top-left
      {-0.25f, 60.0f, 0},    // nearer the centre: the text's bottom
      {0.25f, 80.0f, 0},     // the other end: the text's right
      {-0.25f, 95.0f, 0},    // beyond the outer radius
      {-0.6f, 80.0f, 0},     // beyond the span
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.angle, c.distance), c.ink) << c.angle << " " << c.distance;
}

}  // namespace

TEST_F(ColourPickerTest, WhileAutoTraceTakesTheColoursTheOverlayCoversTheDiscWithItsBentLabel) {
  CImage tracing(8, 8);
  backbone_.tracing = &tracing;
  int32_t on = 1;
  const int64_t address = ParamFromPointer(&on);
  // Sent to the backbone as the program would: it stores the switch and passes the message on, and
  // the overlay must appear from that alone.
  backbone_.HandleMessage(0xFF00002Fu, nullptr, ParamLow(address), ParamHigh(address), 1);
  CWidget* overlay = picker_->GetRootWidget()->FindById(colour_picker_id::kOverlay);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->IsVisible());
  EXPECT_FALSE(picker_->GetDisc()->IsVisible());
  EXPECT_FALSE(picker_->GetRing()->IsVisible());
  EXPECT_TRUE(picker_->GetRootWidget()->FindById(colour_picker_id::kOverlayNote)->IsVisible());
  auto* label = dynamic_cast<CMaskWidget*>(overlay->GetChild(0));
  ASSERT_NE(label, nullptr) << "the bent label";
  CImage8* mask = label->GetImage();
  ASSERT_NE(mask, nullptr);
  int32_t inked_on_arc = 0;
  int32_t inked_elsewhere = 0;
  // The label's outer radius is a fixed share of the overlay's width: 230 wide gives 200, and ink
  // may then lie from 140 to 201.
  const float outer = std::nearbyint(overlay->GetWidth() * 5.0f / 5.75f);
  for (int32_t y = 0; y < mask->GetHeight(); ++y) {
    for (int32_t x = 0; x < mask->GetWidth(); ++x) {
      if (mask->GetPixels()[y * mask->GetRowBytes() + x] < 128) continue;
      // Measured from a centre 10 pixels beyond the overlay's last pixel, with the mask's pixels
      // taken in the overlay's coordinates.
      const float d = std::hypot(overlay->GetWidth() - 1 + 10.0f - x, overlay->GetHeight() - 1 + 10.0f - y);
      (d <= outer + 1.0f && d >= outer - 60.0f ? inked_on_arc : inked_elsewhere) += 1;
    }
  }
  EXPECT_GT(inked_on_arc, 200);
  // A single solid pixel off the arc fails, while the count above makes sure that there was a
  // label at all.
  EXPECT_EQ(inked_elsewhere, 0);

  // A click on the overlay switches auto trace off, and the disc comes back.
  PressAt(InRoot(overlay, {100, 100}), 2);
  // The click has to reach the backbone as a write of 0; hiding the overlay alone would leave auto
  // trace on.
  EXPECT_EQ(backbone_.auto_trace, 0);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_TRUE(picker_->GetDisc()->IsVisible());
  backbone_.tracing = nullptr;
}

namespace {

TEST(DiscBand, EveryPixelShowsTheValuesOfItsPlaceWhateverSizeWasDrawnBefore) {
  ColourRecord current;
  SetColourHLS(current, 0.7f, 0.4f, 0.8f);
  // Returns to 200 after 120, so anything kept from one size and wrongly used for another shows
  // up.
  for (const int32_t size : {200, 120, 200}) {
    SCOPED_TRACE(size);
    for (const int32_t mode : {2, 3}) {
      // The filler is neither 0 nor opaque, so a pixel the drawing skipped counts as wrong, even
      // where it should be clear.
      std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0x12345678u);
      pods::DrawDiscBand(pixels.data(), size, size, size, mode, current);
      int32_t wrong = 0;
      for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
          const float d = pods::PickerDistance(size, size, x, y);
          // The edges are decided on whole squares, which avoids rounding. At size 120, column 25
          // of the bottom row is 94 away and drawn, while column 26 is 93 away and clear. The band
          // starts two pixels inside the 96 where a radius value of 0 stands.
          const int64_t d2 = static_cast<int64_t>(size - x - 1) * (size - x - 1) +
                             static_cast<int64_t>(size - y - 1) * (size - y - 1);
          const uint32_t expected =
              d2 < 94 * 94 || d2 > static_cast<int64_t>(size) * size
                  ? 0u
                  : 0xFF000000u | pods::DiscPixel(mode, pods::PickerAngle(size, size, x, y),
                                                  pods::DiscDrawRadius(d, size), current);
          // Counted instead of checked one by one, so a fault gives one message and not up to
          // 40,000.
          wrong += pixels[static_cast<size_t>(y) * size + x] != expected ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0) << "mode " << mode;
    }
  }
}

}  // namespace

namespace {

TEST_F(ColourPickerTest, ThePointerRestingOnTheSwatchShowsItsTip) {
  MovePointer(InRoot(picker_->GetRootWidget()->FindById(colour_picker_id::kSwatch), {15, 15}));
  // The pointer stays put for eight ticks of 100. The list must then hold exactly one tip, so it
  // may neither be missing nor repeat; its id is the picker's kSwatchText.
  for (int i = 0; i < 8; ++i) Tick(100);
  EXPECT_EQ(ui_.command_tips, std::vector<CommandId>{0xB2D05F1Cu});
}

}  // namespace
