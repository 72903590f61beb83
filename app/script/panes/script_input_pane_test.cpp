// The script's question on the program's own layouts: a row a line, the
// values written back on OK, left on cancel.
#include "app/script/panes/script_input_pane.h"

#include <gtest/gtest.h>

#include <string>

#include "app/document/script_manager.h"
#include "app/script/script_variables.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/text_edit_widget.h"

namespace {

using Var = CScriptVarDef;

// Hands the fixture's script to whatever asks the UI manager for the front script; it returns null
// until SetUp has set the pointer.
class InputFrontUI : public control_test::RecordingUIManager {
 public:
  CScriptManager* GetFrontScriptManager() override { return script; }
  CScriptManager* script = nullptr;
};

// Each test starts with a script waiting for a pane and four variables, one for each scalar kind.
// items_ holds bare pointers to the fixture's own members, so the array never owns them and
// freeing it leaves the variables alone.
class ScriptInputPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(RegisterScriptPanes(), kResultSuccess);
    // front_ takes the place of the base fixture's manager until TearDown puts that one back.
    SetAppUIManager(&front_);
    front_.SetPaneAnimation(0);
    front_.script = &script_;
    size_.name = u"size";
    count_.name = u"count";
    glaze_.name = u"glaze";
    title_.name = u"title";
    // The list stores void pointers that FindInputVariable casts back to CVariable*, so each
    // address has to be converted to that base before it goes in.
    for (Var::CVariable* v : {static_cast<Var::CVariable*>(&size_), static_cast<Var::CVariable*>(&count_),
                              static_cast<Var::CVariable*>(&glaze_), static_cast<Var::CVariable*>(&title_)}) {
      ASSERT_EQ(items_.Add(v), kResultSuccess);
    }
    // The script waits for the answer.
    script_.SetState(kScriptPlaying);
    script_.BeginWaitForPane();
  }
  void TearDown() override {
    // A test that stops at a failed assertion leaves its pane open. It is dismissed and flushed
    // here while the variables and front_ still exist.
    if (CTN5Pane* pane = front_.GetPane(script_input_pane::kPaneId)) (void)pane->Dismiss(0, 1, 0);
    front_.FlushClosedPanes();
    items_.Free();
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  // Six lines give five rows: the first has no name and stays as text, four name a variable, and
  // "$$x" names none in the list. The result is null when no pane opened or it is of another type,
  // so callers assert on it.
  CTN3ScriptInputPane* Ask() {
    const vCString text(u"Choose the brush.\nSize $$size\nStrokes $$count\nGlaze $$glaze\nTitle $$title\nNo such $$x");
    EXPECT_EQ(front_.ShowScriptInputPane(text, items_), kResultSuccess);
    return dynamic_cast<CTN3ScriptInputPane*>(front_.GetPane(script_input_pane::kPaneId));
  }
  // A failed assertion here returns from this helper only; the calling test carries on.
  static void Type(CTN3Control* control, const char16_t* text) {
    auto* edit = dynamic_cast<CTN3TextEdit*>(control);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->GetEntry(), nullptr);
    (void)edit->GetEntry()->SetText(vCString(text), 1, 0);
  }

  InputFrontUI front_;
  CScriptManager script_;
  Var::CRealVariable size_{2.5f};
  Var::CIntVariable count_{3};
  Var::CFlagVariable glaze_{0};
  Var::CStringVariable title_{vCString(u"Harbour")};
  vCArray<void*> items_;
};

TEST(InputRealValueTest, TheNumberAtTheTextsStart) {
  struct Case {
    const char16_t* text;
    float value;
  };
  // Reading stops where the number stops: "1e" has no exponent digits and gives 1, and the comma
  // in "4,5" ends it at 4. "1e999" is expected as the finite 3.4e38, not as infinity.
  const Case cases[] = {{u"2.5", 2.5f},     {u"  -0.25kg", -0.25f}, {u"+3e2", 300.0f}, {u"1e", 1.0f},
                        {u".5", 0.5f},       {u"abc", 0.0f},         {u"", 0.0f},      {u"4,5", 4.0f},
                        {u"1e999", 3.4e38f}, {u"-", 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(InputRealValue(vCString(c.text)), c.value) << vCString(c.text).ToNarrow();
}

TEST_F(ScriptInputPaneTest, OkWritesTheRowsValuesIntoTheVariablesAndTheScriptGoesOn) {
  CTN3ScriptInputPane* pane = Ask();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->GetRowCount(), 5) << "the text line and four variables; the unknown one is left out";
  ASSERT_EQ(pane->GetValueControls().count, 4);
  // One fewer than the value controls, because the flag variable's row has a switch and no text
  // field.
  ASSERT_EQ(pane->GetTextFields().count, 3);
  vCString shown;
  dynamic_cast<CTN3TextEdit*>(pane->GetValueControls().data[0])->GetText(shown);
  EXPECT_EQ(std::u16string(shown.c_str()), u"2.5");
  Type(pane->GetValueControls().data[0], u"7.25");
  Type(pane->GetValueControls().data[1], u"12");
  auto* glaze = dynamic_cast<CTN4ToggleControl*>(pane->GetValueControls().data[2]);
  ASSERT_NE(glaze, nullptr);
  // The switch has to start from the variable's own 0, so that the 1 read after OK can only come
  // from the change made here.
  EXPECT_EQ(glaze->GetState(), 0);
  (void)glaze->SetState(1, 0);
  Type(pane->GetValueControls().data[3], u"Evening");
  EXPECT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_FLOAT_EQ(size_.value, 7.25f);
  EXPECT_EQ(count_.value, 12);
  EXPECT_EQ(glaze_.value, 1);
  EXPECT_EQ(std::u16string(title_.value.c_str()), u"Evening");
  EXPECT_EQ(script_.GetState(), kScriptPlaying) << "the script goes on";
}

TEST_F(ScriptInputPaneTest, CancelLeavesTheVariablesAndStopsTheScript) {
  CTN3ScriptInputPane* pane = Ask();
  ASSERT_NE(pane, nullptr);
  Type(pane->GetValueControls().data[1], u"99");
  EXPECT_EQ(pane->EndWithResult(kPaneResultCancel), kResultSuccess);
  EXPECT_EQ(count_.value, 3);
  // Both states are ruled out: a script left waiting would also be one that is not playing.
  EXPECT_NE(script_.GetState(), kScriptPlaying);
  EXPECT_NE(script_.GetState(), kScriptWaitingForPane);
}

}  // namespace
