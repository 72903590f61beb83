// The gradient editor: its markers' places, the stops it completes, adds,
// drags, deletes and recolours, and what reaches the current gradient.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/slider.h"
#include "app/ui/panes/gradient_pane.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/colour_record.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace gp = gradient_pane;

// Asks for the foreground and background colours; the fixture answers a read by copying pair_ into
// the ColourState whose address comes with the message.
constexpr uint32_t kColourPairMessage = 0xFF001187u;

// Puts a fake backbone behind the pane, so that a test decides which colours and which current
// gradient the pane reads and can see every gradient it makes current.
class GradientPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetColourHLS(pair_.primary, 0.0f, 0.5f, 1.0f);  // red
    SetColourRGB(pair_.secondary, 0.0f, 0.0f, 1.0f);  // blue
    // The parameter is an address carried as an integer, and set tells a read (0) from a write
    // (1). For the current gradient it points to a pointer: a read hands out &current_, while a
    // write is only logged and leaves current_ as it was. Other messages succeed without an
    // answer.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == kColourPairMessage && set == 0) {
        *reinterpret_cast<ColourState*>(param) = pair_;
      } else if (message == gp::kCurrentGradient && set == 0) {
        *reinterpret_cast<CTNGradient**>(param) = &current_;
      } else if (message == gp::kCurrentGradient && set == 1) {
        // The vector stores the gradient by value, so the logged copy can still be examined after
        // the pane has closed.
        made_current_.push_back(**reinterpret_cast<CTNGradient**>(param));
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // Has to run before the base teardown, while what the base fixture set up is still there for
    // the closing panes.
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // Creates the pane by its id and shows it with the gradient's address split into two halves. The
  // checks are EXPECTs because gtest's ASSERT needs a void function, so a caller must test the
  // result for null itself.
  CTN4GradientPane* Open(const CTNGradient* gradient) {
    auto* pane = dynamic_cast<CTN4GradientPane*>(ui_.CreatePane(gp::kPaneId, nullptr, nullptr));
    EXPECT_NE(pane, nullptr);
    if (pane == nullptr) return nullptr;
    const int64_t param = ParamFromPointer(gradient);
    EXPECT_EQ(pane->Show(0, 1, ParamLow(param), ParamHigh(param), &ui_), kResultSuccess);
    EXPECT_NE(pane->GetGradient(), nullptr);
    return pane;
  }
  // Initialises the whole stop before setting its place, kind and colour. The kind is own colour,
  // so the stop does not follow the pair in pair_.
  static CTNGradientPoint ColourStop(float location, float red, float green, float blue) {
    CTNGradientPoint stop;
    InitColourStop(stop);
    stop.location = location;
    stop.kind = kStopOwnColour;
    SetStopColour(stop, red, green, blue);
    return stop;
  }

  ui_test::FakeBackbone backbone_;
  ColourState pair_;
  CTNGradient current_;
  std::vector<CTNGradient> made_current_;
};

TEST(GradientPaneGeometry, MarkersSitTenPixelsInsideTheStripsEnds) {
  // A marker 11 pixels wide with its left edge at 5 has its middle pixel at 10, the strip's inset.
  // At location 1 the left edge 404 puts the middle at 409.
  EXPECT_EQ(gp::MarkerLeft(0.0f, 420, 11), 5);
  EXPECT_EQ(gp::MarkerLeft(1.0f, 420, 11), 404);
  EXPECT_EQ(gp::MarkerLeft(0.25f, 420, 11), 105);
  const struct {
    int32_t x;
    float t;
  } kClicks[] = {{9, -1.0f}, {10, 0.0f}, {210, 0.5f}, {410, 1.0f}, {411, -1.0f}};
  // On a 420 pixel strip the usable span is 400 pixels starting at 10, so x = 210 gives (210 - 10)
  // / 400 = 0.5. Pixels 9 and 411 lie just outside and give -1, which means no location.
  for (const auto& c : kClicks) EXPECT_FLOAT_EQ(gp::ClickedLocation(c.x, 420), c.t) << c.x;
  // A drag is clamped to the ends where a click at the same place would be refused.
  EXPECT_FLOAT_EQ(gp::DraggedLocation(-50, 420), 0.0f);
  EXPECT_FLOAT_EQ(gp::DraggedLocation(900, 420), 1.0f);
  // Halfway between 100 and 200 is 150, and a 9 pixel marker centred there starts at 150 - 4 =
  // 146.
  EXPECT_EQ(gp::MidpointLeft(100, 200, 0.5f, 9), 146);
}

TEST_F(GradientPaneTest, OpeningCompletesTheStopsToTwoOfEachKind) {
  // Nothing at all: foreground to background, opaque.
  CTNGradient empty;
  CTN4GradientPane* pane = Open(&empty);
  ASSERT_NE(pane, nullptr);
  CTNGradient* g = pane->GetGradient();
  ASSERT_EQ(g->GetColourStopCount(), 2);
  EXPECT_EQ(g->GetColourStopAt(0)->kind, kStopForeground);
  EXPECT_EQ(g->GetColourStopAt(1)->kind, kStopBackground);
  ASSERT_EQ(g->GetOpacityStopCount(), 2);
  EXPECT_FLOAT_EQ(g->GetOpacityStopAt(0)->opacity, 1.0f);
  EXPECT_FLOAT_EQ(g->GetOpacityStopAt(1)->location, 1.0f);
  EXPECT_EQ(pane->GetColourMarkers().count, 2);
  ASSERT_NE(pane->GetSelected(), nullptr);
  EXPECT_EQ(pane->GetSelected(), pane->GetColourMarkers().data[0]) << "a colour stop is selected";
  // The pane is closed before the next one opens. The check at the end of the test covers this
  // cancel as well as the second.
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);

  // One colour stop at 0.3: its colour at 1 too, as its own.
  CTNGradient one;
  // Green 0.6 occurs in neither the red foreground nor the blue background, so finding it in the
  // added stop proves that the colour was copied from this one.
  CTNGradientPoint stop = ColourStop(0.3f, 0.2f, 0.6f, 0.4f);
  ASSERT_EQ(one.InsertColourStop(stop), kResultSuccess);
  pane = Open(&one);
  ASSERT_NE(pane, nullptr);
  g = pane->GetGradient();
  ASSERT_EQ(g->GetColourStopCount(), 2);
  const CTNGradientPoint* added = g->GetColourStopAt(1);
  EXPECT_FLOAT_EQ(added->location, 1.0f);
  EXPECT_EQ(added->kind, kStopOwnColour);
  EXPECT_NEAR(added->green, 0.6f, 1e-5f);
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
  EXPECT_TRUE(made_current_.empty()) << "cancelled: the current gradient is untouched";
}

TEST_F(GradientPaneTest, StripClicksAddStopsAndDeletingKeepsTwoOfAKind) {
  // A ramp from black to white makes the colour at any place predictable: halfway along it is a
  // grey of 0.5.
  CTNGradient black_white;
  CTNGradientPoint a = ColourStop(0.0f, 0, 0, 0);
  CTNGradientPoint b = ColourStop(1.0f, 1, 1, 1);
  ASSERT_EQ(black_white.InsertColourStop(a), kResultSuccess);
  ASSERT_EQ(black_white.InsertColourStop(b), kResultSuccess);
  CTN4GradientPane* pane = Open(&black_white);
  ASSERT_NE(pane, nullptr);
  CTNGradient* g = pane->GetGradient();
  CWidget* strip = pane->GetColourStrip();
  ASSERT_NE(strip, nullptr);

  // With two colour stops the delete button is greyed and Delete does nothing.
  CTN3Control* remove = pane->FindControl(gp::kDeleteColour);
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->IsActive(), 0);
  CWidget* handled = nullptr;
  // 127 is the Delete key. It counts as handled even when the pane refuses to delete, so the
  // result alone does not show whether a stop went; the count does.
  EXPECT_EQ(pane->OnKeyDown(pane, nullptr, &handled, 127), kResultHandled);
  EXPECT_EQ(g->GetColourStopCount(), 2);

  // Within 10 pixels of the ends a click adds nothing.
  pane->AddStopAt(strip, 5);
  pane->AddStopAt(strip, strip->GetWidth() - 5);
  EXPECT_EQ(g->GetColourStopCount(), 2);
  // In the middle: a grey of the ramp there, selected.
  pane->AddStopAt(strip, strip->GetWidth() / 2);
  ASSERT_EQ(g->GetColourStopCount(), 3);
  // Stops are indexed by location, so the new one stands between black at 0 and white at 2.
  const CTNGradientPoint* middle = g->GetColourStopAt(1);
  // The click falls on a whole pixel, which can miss the exact middle slightly, hence the wide
  // tolerance.
  EXPECT_NEAR(middle->red, 0.5f, 0.02f);
  EXPECT_EQ(middle->kind, kStopOwnColour);
  ASSERT_NE(pane->GetSelected(), nullptr);
  // A marker is tied to its stop by id and not by index, since an index shifts when stops are
  // added or dragged.
  EXPECT_EQ(pane->GetSelected()->stopId, middle->id);
  EXPECT_EQ(remove->IsActive(), 1);
  // Delete takes it away again, and no further.
  EXPECT_EQ(pane->OnKeyDown(pane, nullptr, &handled, 127), kResultHandled);
  // The new stop was still selected, so it is the one that went. The second press below finds only
  // two stops and must change nothing.
  EXPECT_EQ(g->GetColourStopCount(), 2);
  EXPECT_EQ(pane->GetColourMarkers().count, 2);
  EXPECT_EQ(pane->OnKeyDown(pane, nullptr, &handled, 127), kResultHandled);
  EXPECT_EQ(g->GetColourStopCount(), 2);

  // An opacity stop at a quarter.
  pane->AddStopAt(pane->GetOpacityStrip(), 10 + (pane->GetOpacityStrip()->GetWidth() - 20) / 4);
  // The x above undoes the 10 pixel inset: on a 420 pixel strip it would be 10 + 400 / 4 = 110,
  // which is location 0.25. The other two opacity stops were filled in at opening.
  EXPECT_EQ(g->GetOpacityStopCount(), 3);
  EXPECT_EQ(pane->GetOpacityMarkers().count, 3);

  // OK: the edited gradient becomes the current one.
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  // Exactly one write: the edits before OK must not have reached the current gradient on their
  // own.
  ASSERT_EQ(made_current_.size(), 1u);
  EXPECT_EQ(made_current_[0].GetOpacityStopCount(), 3);
}

TEST_F(GradientPaneTest, ADraggedStopPassesItsNeighbourAndItsMarkersFollow) {
  CTNGradient three;
  for (float at : {0.0f, 0.5f, 1.0f}) {
    CTNGradientPoint stop = ColourStop(at, at, 0, 0);
    ASSERT_EQ(three.InsertColourStop(stop), kResultSuccess);
  }
  CTN4GradientPane* pane = Open(&three);
  ASSERT_NE(pane, nullptr);
  CTNGradient* g = pane->GetGradient();
  CWidget* strip = pane->GetColourStrip();
  // The id is kept because the drag changes the stop's index.
  const int32_t first_id = g->GetColourStopAt(0)->id;
  CTN4GradientPoint* first = pane->FindMarker(first_id);
  ASSERT_NE(first, nullptr);
  pane->SelectMarker(first, 0);

  // Past the middle stop to three quarters.
  const int32_t x = 10 + (strip->GetWidth() - 20) * 3 / 4;
  // The stop moves from 0 past the one at 0.5 to about 0.75, so the order becomes the old middle
  // stop, this one, then the stop at 1.
  pane->DragStopTo(first, x);
  EXPECT_EQ(g->IndexOfColourPoint(first_id), 1) << "between the other two now";
  EXPECT_NEAR(g->FindColourPoint(first_id)->location, 0.75f, 0.01f);
  // The expected place is worked out from the stored location and not from 0.75, because the pixel
  // position may have been rounded.
  EXPECT_EQ(first->widget->GetPosition().x, gp::MarkerLeft(g->FindColourPoint(first_id)->location, strip->GetWidth(),
                                                        first->widget->GetWidth()));
  // Its own midpoint (it is no longer first) and the next stop's show.
  ASSERT_NE(first->partner, nullptr);
  EXPECT_TRUE(first->partner->widget->IsVisible());
  CTN4GradientPoint* next = first->NextStopMarker();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->partner->widget->IsVisible());
  // The stop at 0.5 has become the first, so its midpoint, which had a gap before it until the
  // drag, must now be hidden.
  CTN4GradientPoint* now_first = pane->FindMarker(g->GetColourStopAt(0)->id);
  EXPECT_FALSE(now_first->partner->widget->IsVisible()) << "the first stop's midpoint is never shown";

  // Tab steps to the next stop, Shift+Tab would step back.
  CWidget* handled = nullptr;
  // 9 is the Tab key. The dragged stop is selected, so the step leads to the stop at 1.
  EXPECT_EQ(pane->OnKeyDown(pane, nullptr, &handled, 9), kResultHandled);
  EXPECT_EQ(pane->GetSelected(), next);
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
}

TEST_F(GradientPaneTest, PickedColoursGoToTheSwatchLastPressedAndOwnColourKeepsTheLook) {
  CTNGradient empty;
  CTN4GradientPane* pane = Open(&empty);
  ASSERT_NE(pane, nullptr);
  CTNGradient* g = pane->GetGradient();
  // A colour before any swatch was pressed is nobody's.
  ColourRecord green;
  SetColourRGB(green, 0, 1, 0);
  // The same address serves all three messages below, so only the message, its sender and the
  // pressed swatch differ between them.
  const int64_t param = ParamFromPointer(&green);
  (void)pane->HandleMessage(gp::kPreciseColourChosen, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_TRUE(backbone_.Notified(gp::kSetForeground).empty());
  EXPECT_EQ(g->GetColourStopAt(0)->kind, kStopForeground);

  // The first stop follows the foreground (red); as its own colour it stays red.
  pane->SetSelectedKind(gp::kKindOwn);
  const CTNGradientPoint* stop = g->GetColourStopAt(0);
  EXPECT_EQ(stop->kind, kStopOwnColour);
  // Red comes from pair_.primary: changing the kind writes the colour the stop was showing into
  // the stop itself.
  EXPECT_NEAR(stop->red, 1.0f, 1e-5f);
  EXPECT_NEAR(stop->blue, 0.0f, 1e-5f);

  // The floating picker's answer names its receiver as the sender.
  pane->OnButton(pane->FindControl(gp::kStopColour), {});  // the stop's swatch asks (the picker is not built here)
  // The press is remembered as the target, which is where a colour chosen later will go.
  EXPECT_EQ(pane->GetColourTarget(), gp::kStopColour);
  (void)pane->HandleMessage(gp::kFloatingColourChosen, &ui_, ParamLow(param), ParamHigh(param), 1);
  EXPECT_NEAR(g->GetColourStopAt(0)->green, 0.0f, 1e-5f) << "another sender's answer is not taken";
  (void)pane->HandleMessage(gp::kFloatingColourChosen, pane, ParamLow(param), ParamHigh(param), 1);
  // Message and colour are the same as before; only the sender is now the pane itself.
  EXPECT_NEAR(g->GetColourStopAt(0)->green, 1.0f, 1e-5f);
  ui_.FlushClosedPanes();
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
}

TEST_F(GradientPaneTest, AGradientFileLoadsIntoTheEditorAndABrokenOneLeavesItAlone) {
  tintora_test::TempFolder folder("gradient_pane");
  CTNGradient saved;
  CTNGradientPoint a = ColourStop(0.0f, 1, 1, 0);
  CTNGradientPoint b = ColourStop(0.4f, 0, 1, 1);
  CTNGradientPoint c = ColourStop(1.0f, 1, 0, 1);
  for (CTNGradientPoint* s : {&a, &b, &c}) ASSERT_EQ(saved.InsertColourStop(*s), kResultSuccess);
  CTNGradient empty;
  CTN4GradientPane* pane = Open(&empty);
  ASSERT_NE(pane, nullptr);
  (void)pane->LoadGradient(&saved, 0);
  const vCFRef file(vCString(folder.Path("three.grad").c_str()));
  pane->SaveFile(file);
  // Saving also names the gradient after the file, without the folder but with the extension.
  EXPECT_EQ(pane->GetGradient()->GetName(), vCString(u"three.grad"));

  (void)pane->LoadGradient(&empty, 0);
  // The empty gradient was put back first and would have two stops, so three can only have come
  // from the file.
  pane->LoadFile(file);
  EXPECT_EQ(pane->GetGradient()->GetColourStopCount(), 3);

  // Not a gradient file: reported, the gradient kept.
  folder.Make("other.grad", "not a gradient");
  const vCFRef other(vCString(folder.Path("other.grad").c_str()));
  // Clears earlier message boxes, so that one found below was raised by this load.
  plat::HeadlessDialogs::Reset();
  pane->LoadFile(other);
  EXPECT_EQ(pane->GetGradient()->GetColourStopCount(), 3);
  EXPECT_FALSE(plat::HeadlessDialogs::MessageBoxes().empty());
  ASSERT_EQ(pane->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
}

}  // namespace
