// The record controls over a paused recording with a spotlight on the
// canvas. Compiled alone: the canvas's header and the text widgets' share
// a message name.
#include <gtest/gtest.h>

#include <string>

#include "app/canvas/canvas.h"
#include "app/canvas/highlight_overlays.h"
#include "app/core/transform_overlay.h"
#include "app/document/script_manager.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/script_record_controls.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"

namespace {

// Fixture with a real script manager and overlay manager behind a front UI manager, so a press on
// the controls' button runs through to the recording on disk.
class RecordControlsSpotlightTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // front_ stands in for the base fixture's manager from here on; TearDown puts ui_ back before
    // the base class takes its own parts down.
    SetAppUIManager(&front_);
    front_.SetPaneAnimation(0);
    front_.front_script = &script_;
    spotlight_.canvas = &canvas_;
    // Message 0xFF001152 with set 0 is a query: its param holds the address of a pointer split in
    // two halves, and the answer is written through it.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      if (message == 0xFF001152u && set == 0)
        *PointerFromParam<CXFormOverlayManager*>(ParamLow(param), ParamHigh(param)) = &overlay_;
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // The pane goes first, while the script and overlays it works with still live; the global
    // manager is switched last because front_ dies with the fixture.
    if (CTN5Pane* pane = front_.GetPane(record_controls::kPaneId)) (void)pane->Dismiss(0, 1, 0);
    front_.FlushClosedPanes();
    (void)script_.EndRecording(0);
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  // What the recording holds so far.
  std::u16string Recorded() {
    // Reads the file while the recording is still open. The length is in bytes and a char16_t
    // takes two, so 48 bytes give 24 characters.
    vCFile file;
    EXPECT_EQ(file.Open(script_.GetRecordingPath(), kFileAccessRead), kResultSuccess);
    std::u16string text(static_cast<size_t>(file.GetLength()) / 2, u'\0');
    EXPECT_EQ(file.ReadRaw(text.data(), static_cast<int32_t>(2 * text.size())), kResultSuccess);
    (void)file.Close();
    return text;
  }

  ui_test::FakeBackbone backbone_;
  control_test::RecordingUIManager front_;
  CScriptManager script_;
  CXFormOverlayManager overlay_;
  // A reference into overlay_, so overlay_ must stay declared above it.
  CCanvasHighlightOverlayManager& spotlight_ = overlay_.GetHighlight();
  CCanvas canvas_;
};

TEST_F(RecordControlsSpotlightTest, TheRemovalWhilePausedIsRecordedAndTheRecordingStaysPaused) {
  ASSERT_EQ(spotlight_.StartHighlight(40.0f, 0xFFFFFFFFu, 0, 100.0f, 80.0f), kResultSuccess);
  spotlight_.strength = spotlight_.fade.GetCurrent();  // as the overlay's tick takes it
  ASSERT_NE(spotlight_.IsActive(), 0);
  ASSERT_EQ(script_.StartRecording(0), kResultSuccess);
  script_.SetPaused(1);
  (void)front_.OpenPane(record_controls::kPaneId, 0, 0, nullptr, 0, nullptr);
  auto* controls = dynamic_cast<CTN3ScriptRecordControls*>(front_.GetPane(record_controls::kPaneId));
  ASSERT_NE(controls, nullptr);
  CTN3Control* remove = controls->FindControl(record_controls::kRemoveSpotlight);
  ASSERT_NE(remove, nullptr);
  EXPECT_NE(remove->IsActive(), 0) << "offered while a spotlight shows";
  // The line must be absent before the press, or finding it afterwards would prove nothing.
  EXPECT_EQ(Recorded().find(u"DismissCanvasHighlight()"), std::u16string::npos);

  EXPECT_EQ(controls->OnButton(remove, Point{}), kResultSuccess);
  EXPECT_EQ(script_.GetState(), kScriptRecordingPaused);
  EXPECT_NE(Recorded().find(u"\tDismissCanvasHighlight()"), std::u16string::npos);
  EXPECT_NE(spotlight_.fade.IsRunning(), 0) << "the spotlight fades";
  // Once it has faded there is nothing to remove.
  spotlight_.fade.Hold(0.0f);
  // The script is still paused in its recording, so the faded spotlight alone accounts for the
  // button going dim.
  controls->UpdateSpotlightButton(-1, 0);
  EXPECT_EQ(remove->IsActive(), 0);
}

}  // namespace
