// The annotations' statements of a played script: what reaches the user
// interface, placed as the script's recorded points are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script/script_language_test_support.h"
#include "app/ui/panes/bubble_annotation_editor.h"
#include "app/ui/script_annotations.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_manager.h"

namespace {

// A UI manager that notes what the statements ask of it.
class NotingUIManager : public CTN3UIManager {
 public:
  CScriptManager* GetFrontScriptManager() override { return script; }
  ResultCode ShowBubbleAnnotation(const CTN3BubbleAnnotationData* note) override {
    // Takes a copy, because the statement passes the address of a local that is gone once it
    // returns.
    notes.push_back(*note);
    return kResultSuccess;
  }
  ResultCode NotifyScriptEvent(int64_t value) override {
    asked.push_back("dismiss " + std::to_string(value));
    return kResultSuccess;
  }
  ResultCode StartCanvasHighlight(Vec2 point, float size, uint32_t colour) override {
    char text[96];
    // %g drops trailing zeros, so 400.0f is noted as "400"; the colour is padded to eight hex
    // digits. The expected strings in the tests rely on both.
    std::snprintf(text, sizeof(text), "spotlight %g %g %g %08X", static_cast<double>(point.x),
                  static_cast<double>(point.y), static_cast<double>(size), colour);
    asked.push_back(text);
    return kResultSuccess;
  }
  ResultCode EndCanvasHighlight() override {
    asked.push_back("spotlight off");
    return kResultSuccess;
  }
  CScriptManager* script = nullptr;
  std::vector<CTN3BubbleAnnotationData> notes;
  std::vector<std::string> asked;
};

// Puts a noting UI manager around the played script, so a test can compare what the statements
// asked for, and in which order.
class AnnotationStatementTest : public script_language_test::PlayedScript {
 protected:
  void SetUp() override {
    PlayedScript::SetUp();
    ui_.script = &manager;
    SetAppUIManager(&ui_);
  }
  void TearDown() override {
    // The global pointer is cleared before ui_ is destroyed along with the fixture.
    SetAppUIManager(nullptr);
    // The playback scale is a global that a test may change; resetting it keeps a doubled painting
    // out of the next test.
    CurrentPlaybackScale = PlaybackScale();
    PlayedScript::TearDown();
  }
  NotingUIManager ui_;
};

TEST_F(AnnotationStatementTest, NotesAndTheSpotlightArePlacedOnThePaintingPlayedOn) {
  // After the C++ escapes the script itself reads \"here\" and 50\%, which the text evaluator must
  // turn into plain quotes and a percent sign. The closing five-second wait marks the end: once
  // the script waits for 5000, the statements before it have run.
  Load({u"<Events>", u"Wait: 0.100s\tNoteBox(\"Look \\\"here\\\" 50\\%\", 220, 60, 100, 50.5, 2, 0.25, 3)",
        u"NoteBox(\"waits\", 200, 40, 10, 20, 1, 0.5, -1)", u"DismissNoteBox(3)",
        u"CanvasHighlight(200, 100, 40, 0x0FF102030)", u"DismissCanvasHighlight()", u"Wait: 5.000s"});
  // Played on a painting twice the recorded size.
  CurrentPlaybackScale = PlaybackScale{2.0f, 2.0f};
  // Each turn plays one tick and moves the manual clock on by 50 ms. The limit of 1000 turns ends
  // the test if the script never gets to the last wait.
  for (int32_t tick = 0; tick < 1000 && manager.GetState() == kScriptPlaying && manager.wait.length != 5000; ++tick) {
    (void)manager.PlaybackTick();
    plat::ManualClock::Advance(50);
  }
  // A message box means the script reported an error, so its text is shown as the failure.
  for (const std::string& box : script_language_test::Boxes()) ADD_FAILURE() << box;
  // Asserted, not just expected, because both notes are indexed below.
  ASSERT_EQ(ui_.notes.size(), 2u);
  const CTN3BubbleAnnotationData& first = ui_.notes[0];
  EXPECT_EQ(std::u16string(first.text.c_str()), u"Look \"here\" 50%");
  EXPECT_EQ(first.index, 3);
  EXPECT_EQ(first.wait, 0);
  EXPECT_EQ(first.size.x, 220.0f);
  EXPECT_EQ(first.size.y, 60.0f);
  // The recorded point (100, 50.5) is doubled to (200, 101), while the size above keeps its
  // recorded 220 by 60.
  EXPECT_EQ(first.position.x, 200.0f);
  EXPECT_EQ(first.position.y, 101.0f);
  EXPECT_EQ(first.tailSide, kBubbleTailBottom);
  EXPECT_EQ(first.tailPlace, 0.25f);
  EXPECT_EQ(ui_.notes[1].index, -1);
  EXPECT_EQ(ui_.notes[1].wait, 1) << "an unnumbered note is waited on";
  // The spotlight's centre and radius are both doubled: 200, 100, 40 become 400, 200, 80.
  EXPECT_EQ(ui_.asked, (std::vector<std::string>{"dismiss 3", "spotlight 400 200 80 FF102030", "spotlight off"}));
  EXPECT_TRUE(script_language_test::Boxes().empty());
}

TEST_F(AnnotationStatementTest, AStatementCutShortStopsThePlaybackWithItsLine) {
  // Three ways to be cut short: the note ends after its height, the highlight closes before its
  // colour, and the dismissal has no "(".
  for (const char16_t* line : {u"NoteBox(\"x\", 200, 40", u"CanvasHighlight(1, 2, 3)", u"DismissNoteBox 4"}) {
    // Clears the boxes of the line before, so the count of one below belongs to this line alone.
    plat::HeadlessDialogs::Reset();
    Load({u"<Events>", line, u"Wait: 5.000s"});
    (void)PlayToWait(5000);
    EXPECT_EQ(manager.GetState(), kScriptStopped) << script_language_test::Scopes::Narrow(line);
    EXPECT_EQ(script_language_test::Boxes().size(), 1u);
  }
  // Arguments are read through to the ")" before the UI is called, so a broken statement must
  // leave no trace here.
  EXPECT_TRUE(ui_.notes.empty());
  EXPECT_TRUE(ui_.asked.empty());
}

// What the note editor writes is read back as the note it was.
TEST_F(AnnotationStatementTest, ANoteAsTheEditorWritesItPlaysBackWhole) {
  // Holds a quote, a percent sign, a tab, a line feed and a backslash, each of which has to be
  // escaped in the statement and restored on reading.
  const vCString text(u"He said \"50%\"\tthen\nleft \\ right");
  const vCString line = MakeNoteBoxStatement(text, 240, 64, 10.5f, 20.25f, 3, 0.125f, 4);
  EXPECT_EQ(std::u16string(line.c_str()),
            u"\tNoteBox(\"He said \\\"50\\%\\\"\\tthen\\nleft \\\\ right\", 240, 64, 10.5, 20.25, 3, 0.125, 4)");
  // The statement begins with its own tab, so it can follow the wait's text directly.
  Load({u"<Events>", std::u16string(u"Wait: 0.000s") + line.c_str(), u"Wait: 5.000s"});
  for (int32_t tick = 0; tick < 1000 && manager.GetState() == kScriptPlaying && manager.wait.length != 5000; ++tick) {
    (void)manager.PlaybackTick();
    plat::ManualClock::Advance(50);
  }
  for (const std::string& box : script_language_test::Boxes()) ADD_FAILURE() << box;
  ASSERT_EQ(ui_.notes.size(), 1u);
  EXPECT_EQ(std::u16string(ui_.notes[0].text.c_str()), std::u16string(text.c_str()));
  EXPECT_EQ(ui_.notes[0].index, 4);
  EXPECT_EQ(ui_.notes[0].size.x, 240.0f);
  // No playback scale is set in this test, so the point comes back as recorded. The fractions used
  // are exact in binary, which lets them be compared with plain equality.
  EXPECT_EQ(ui_.notes[0].position.x, 10.5f);
  EXPECT_EQ(ui_.notes[0].position.y, 20.25f);
  EXPECT_EQ(ui_.notes[0].tailSide, 3);
  EXPECT_EQ(ui_.notes[0].tailPlace, 0.125f);
}

}  // namespace
