// The reference panes in a script recording: what the reference manager and
// its panes tell the front painting's recording, and the panes the script
// manager's services hand playback, made from the program's own layouts.
#include "app/ui/reference_script_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/script_manager.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/script_manager_services.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/co_widget.h"

namespace {

// Not a real document, only an address to compare owners with. Code that follows the pointer, such
// as AddView reading its canvas, cannot be tested with it.
CDocument* const kScriptedFront = reinterpret_cast<CDocument*>(static_cast<intptr_t>(0x1000));

// The reference events it is asked to write, one text each.
class ReferenceRecording : public CScriptManager {
 public:
  // The tests switch state to start and stop the recording.
  ScriptState GetState() const override { return state; }
  // The text holds the index, the word image when there is one, and the stream's length, or -1 for
  // no stream.
  ResultCode WriteLoadReferenceImage(int32_t index, CImage* image, vCStream* stream) override {
    events.push_back("load " + std::to_string(index) + " " + (image != nullptr ? "image " : "") +
                     std::to_string(stream != nullptr ? stream->GetLength() : -1));
    return kResultSuccess;
  }
  ResultCode WriteDeleteReferenceImage(int32_t index) override {
    events.push_back("delete " + std::to_string(index));
    return kResultSuccess;
  }
  ResultCode WriteShowReferenceImage(int32_t index, int32_t visible) override {
    events.push_back("show " + std::to_string(index) + " " + std::to_string(visible));
    return kResultSuccess;
  }
  // Position, rotation and offset are left out of the text, so these tests do not check them.
  // std::to_string writes a float with six decimals, so a zoom of 1 reads 1.000000.
  ResultCode WriteReferenceImageXForm(int32_t index, Vec2, Point size, float zoom, float, Vec2) override {
    events.push_back("place " + std::to_string(index) + " " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                     " " + std::to_string(zoom));
    return kResultSuccess;
  }
  ScriptState state = kScriptRecording;
  std::vector<std::string> events;
};

// Runs a real reference manager against a fake backbone and a script that keeps its events as
// text.
class ReferenceScriptEventsTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    // Answers the manager's question for the front document by writing through the pointer in the
    // parameter, which is how FrontDocument expects it. Without this the references would have no
    // owner. Other messages just succeed.
    backbone_.answer = [](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == 0xFF00120Bu && set == 0 && param != 0)
        *reinterpret_cast<CDocument**>(static_cast<intptr_t>(param)) = kScriptedFront;
      return kResultSuccess;
    };
    references_ = ui_.GetReferenceManager();
    ASSERT_NE(references_, nullptr);
    ui_.front_script = &script_;
  }
  void TearDown() override {
    // script_ is a member of this fixture, so the UI must let go of it before the fixture is
    // destroyed.
    ui_.front_script = nullptr;
    ResourceControlTest::TearDown();
  }
  // A reference made from a PNG file of the size, as the loader makes one;
  // the file's length in *length.
  CTN2Reference* Load(int32_t width, int32_t height, int64_t* length) {
    CImage image(width, height);
    vCMemFile file;
    EXPECT_EQ(SaveImageToStream(&file, &image, vCString(u"PNG"), nullptr), kResultSuccess);
    (void)file.Rewind();
    *length = file.GetLength();
    // New references go to the end of the list, so the count before the load is the new one's
    // index. Anything but exactly one more gives null, which the tests catch.
    const int32_t before = references_->CountReferences();
    // Cast to vCStream* before it becomes a number, because the handler turns the number straight
    // back into a vCStream*.
    const int64_t param = ParamFromPointer(static_cast<vCStream*>(&file));
    EXPECT_EQ(references_->HandleMessage(0xFF0010C2u, nullptr, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
    return references_->CountReferences() == before + 1 ? references_->GetReferenceAt(before) : nullptr;
  }

  ui_test::FakeBackbone backbone_;
  CTN3ReferenceManager* references_ = nullptr;
  ReferenceRecording script_;
};

// Runs one action after another and compares the complete list of events, so a missing, doubled or
// misplaced event fails as well.
TEST_F(ReferenceScriptEventsTest, TheRecordingHearsWhatThePainterDidWithTheReferences) {
  int64_t first = 0;
  int64_t second = 0;
  CTN2Reference* a = Load(40, 30, &first);
  CTN2Reference* b = Load(50, 20, &second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Causes the one place event, at index 0 and zoom 1. The loads before it wrote none, as a pane
  // is not yet listed while it is being shown.
  ASSERT_EQ(a->ResetSize(), kResultSuccess);
  // The card is the picture area (40 x 30, under 120 a side grown to keep
  // its aspect) and the margins.
  const Point card{a->GetCard()->GetWidth(), a->GetCard()->GetHeight()};
  // The arguments are visible, then index, but the event text has the index first: this gives
  // "show 1 0" and the next call "show -1 1".
  ASSERT_EQ(references_->ShowReference(0, 1), kResultSuccess);
  ASSERT_EQ(references_->ShowReference(1, -1), kResultSuccess);
  // a stands at position 0, hence "delete 0"; b then moves up to 0. Deleting with null writes a
  // single "delete -1", however many panes are left.
  ASSERT_EQ(references_->DeleteReferences(a), kResultSuccess);
  ASSERT_EQ(references_->DeleteReferences(nullptr), kResultSuccess);
  // Nothing is written once the recording stops, and nothing for no pane.
  script_.state = kScriptPlaying;
  int64_t third = 0;
  // Neither this load nor the deletion after it may add an event, since the script is not
  // recording.
  ASSERT_NE(Load(10, 10, &third), nullptr);
  ASSERT_EQ(references_->DeleteReferences(nullptr), kResultSuccess);
  script_.state = kScriptRecording;
  // The script records again but the list is empty, so this deletion writes nothing. That is why
  // the expected events end with the one "delete -1".
  ASSERT_EQ(references_->DeleteReferences(nullptr), kResultSuccess);

  EXPECT_EQ(script_.events, (std::vector<std::string>{
                                "load 0 image " + std::to_string(first),
                                "load 1 image " + std::to_string(second),
                                "place 0 " + std::to_string(card.x) + "x" + std::to_string(card.y) + " 1.000000",
                                "show 1 0",
                                "show -1 1",
                                "delete 0",
                                "delete -1",
                            }));
  // Dismissed panes wait at the UI manager for their deletion; this carries it out before the
  // fixture goes away.
  ui_.FlushClosedPanes();
}

// The same panes seen from playback: finding them by index and by image, placing them, and showing
// or hiding them.
TEST_F(ReferenceScriptEventsTest, PlaybackFindsShowsAndPlacesThePanes) {
  CTN3ScriptManagerServices services;
  script_.state = kScriptPlaying;
  int64_t length = 0;
  CTN2Reference* a = Load(40, 30, &length);
  CTN2Reference* b = Load(50, 20, &length);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(services.ReferenceAtForScript(0), static_cast<void*>(a));
  EXPECT_EQ(services.ReferenceAtForScript(1), static_cast<void*>(b));
  // Two panes are listed, so 2 is the first index past the end; it and -1 both give null.
  EXPECT_EQ(services.ReferenceAtForScript(2), nullptr);
  EXPECT_EQ(services.ReferenceAtForScript(-1), nullptr);
  EXPECT_EQ(services.IndexOfReferenceImageForScript(b->GetImage()), 1);
  // An image that belongs to no pane.
  CImage other;
  EXPECT_EQ(services.IndexOfReferenceImageForScript(&other), -1);
  EXPECT_EQ(services.ReferenceImageForScript(a), a->GetImage());

  // All values are in range and are taken as they are. The size is that of the card, margins
  // included, so the card's width and height must be exactly 300 and 200.
  ASSERT_EQ(services.TransformReferenceForScript(b, Vec2{300.0f, 200.0f}, 2.0f, 0.25f, Vec2{4.0f, 5.0f}),
            kResultSuccess);
  EXPECT_EQ(b->GetCard()->GetWidth(), 300);
  EXPECT_EQ(b->GetCard()->GetHeight(), 200);
  EXPECT_FLOAT_EQ(b->zoom, 2.0f);
  EXPECT_FLOAT_EQ(b->rotation, 0.25f);
  EXPECT_FLOAT_EQ(b->viewOffset.y, 5.0f);
  // A zoom past what a pane shows, and no size: the card stays.
  ASSERT_EQ(services.TransformReferenceForScript(b, Vec2{}, 1e30f, 0.0f, Vec2{}), kResultSuccess);
  // 1e30 lies beyond the largest zoom and falls back to 1. The size of zero by zero is not
  // applied, so the card keeps its width of 300.
  EXPECT_FLOAT_EQ(b->zoom, 1.0f);
  EXPECT_EQ(b->GetCard()->GetWidth(), 300);

  // Hides only the pane at index 1. Both panes belong to the front document, so it is the index
  // alone that leaves a visible.
  ASSERT_EQ(services.ShowReferenceForScript(1, 0), kResultSuccess);
  EXPECT_EQ(b->visible, 0);
  EXPECT_EQ(a->visible, 1);
  EXPECT_TRUE(script_.events.empty()) << "a playing script records nothing";
  ASSERT_EQ(references_->DeleteReferences(nullptr), kResultSuccess);
  ui_.FlushClosedPanes();
}

}  // namespace
