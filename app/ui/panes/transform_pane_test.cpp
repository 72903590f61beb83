/*
 * These tests open a real transform pane against a fake overlay and a scripted backbone, then
 * check three things: what the fields show, what reaches the overlay and which messages go out.
 * The overlay fake records each scale, rotation and key it gets and writes the values into its
 * session state, so a value typed in one edit is what the next refill reads back. The backbone
 * fake hands the pane that overlay, the tool and the guides' state on request. Opening needs the
 * session state and flags filled in first, because the pane fits its controls to them while it is
 * being shown.
 */
#include "app/ui/panes/transform_pane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/transform_overlay.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/transform/transform_tools.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"

namespace {

// The test spells the message ids out as numbers instead of sharing constants with the pane, so a
// changed id in the pane shows up as a failing test.
constexpr uint32_t kOverlayQuery = 0xFF001152u;
constexpr uint32_t kBeginTransform = 0xFF001021u;
constexpr uint32_t kEndSession = 0xFF001147u;
constexpr uint32_t kOverlayAction = 0xFF001151u;
constexpr uint32_t kSessionEnded = 0xFF001153u;
constexpr uint32_t kSessionState = 0xFF001154u;

// The overlay as far as the pane reaches it: the session's state, and what
// the pane asked of it.
class PaneOverlay : public CXFormOverlayManager {
 public:
  // Recording alone would not do: the pane takes the scale that was not typed from the session
  // state, so the fake must store both values for the next edit to see them.
  void SetScale(float x, float y) override {
    scales.push_back({x, y});
    state.scaleX = x;
    state.scaleY = y;
  }
  void SetRotation(float turns) override {
    rotations.push_back(turns);
    state.rotation = turns;
  }
  // The key is kept for comparison and reported as taken with 1. No default handling is called, so
  // a key has no effect on the state.
  int32_t HandleKey(int32_t key) override {
    keys.push_back(key);
    return 1;
  }
  const TransformState& GetSessionState() const override { return state; }

  TransformState state;
  std::vector<std::pair<float, float>> scales;
  std::vector<float> rotations;
  std::vector<int32_t> keys;
};

// Fixture that stands in for all the pane talks to. The tests change the fakes' members directly,
// either before Open or in the middle of a session.
class TransformPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The parameter of a query is the address of a variable the asker wants filled, and its type
    // depends on the message. The lambda captures the fixture, so a change to session_ or
    // guides_shown_ counts from the next query on.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t) {
      void* record = reinterpret_cast<void*>(param);
      switch (message) {
        case kOverlayQuery:
          *static_cast<CXFormOverlayManager**>(record) = session_ ? &overlay_ : nullptr;
          break;
        case 0xFF00003Bu:
          *static_cast<int32_t*>(record) = 4910;
          break;
        case 0xFF00110Cu:
          *static_cast<CToolBase**>(record) = &tool_;
          break;
        case 0xFF0011D0u:
          *static_cast<int32_t*>(record) = guides_shown_;
          break;
        default:
          break;
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // The pane goes first, while the base fixture it was created in is still set up.
    pane_.reset();
    ResourceControlTest::TearDown();
  }

  // The pane shown for the layer, the session scaling width and height
  // apart or not.
  CTN5TransformPane* Open(int32_t layer, bool apart, int32_t show_tabs = 1) {
    // The two values differ only in bit 0x08. With it the pane shows separate width and height
    // fields, without it a single scale field.
    overlay_.state.flags = apart ? 0x2F : 0x27;
    // The record is a local whose address travels as two 32-bit halves, so it can be read only
    // until Open returns.
    CTN5TransformPaneSetup setup(layer);
    setup.show_mode_tabs = show_tabs;
    pane_ = std::make_unique<CTN5TransformPane>();
    EXPECT_EQ(pane_->Create(&ui_, nullptr, 0, 0), kResultSuccess);
    const int64_t address = ParamFromPointer(&setup);
    EXPECT_EQ(pane_->Show(0, 1, ParamLow(address), ParamHigh(address), nullptr), kResultSuccess);
    return pane_.get();
  }
  CWidget* Widget(int32_t id) const { return pane_->contentWidget->FindById(id); }
  // The text widget inside a field's control. The field handlers and the text checks work on this
  // entry and not on the control around it.
  CTxEdWidget* Entry(int32_t field) const { return pane_->GetField(field)->GetEntry(); }
  std::u16string Shown(int32_t field) const {
    vCString text;
    Entry(field)->GetText(text);
    return text.c_str();
  }
  // The field's edit as a press starts it (its text selected), the text
  // typed over what it showed (nothing typed: the selection deleted), and
  // the key that ends it.
  void Type(int32_t field, const std::u16string& text, int32_t key) {
    CWidget* out = nullptr;
    CTN5TransformPane::OnFieldPress(pane_.get(), Entry(field), &out, Point{2, 2});
    // The handler's out pointer is cleared before each key, so nothing left by one key is carried
    // into the next.
    auto press = [&](int32_t one) {
      out = nullptr;
      CTN5TransformPane::OnFieldKey(pane_.get(), Entry(field), &out, one);
    };
    // 8 is backspace. The press has just selected the whole text, so one of them empties the
    // field.
    if (text.empty()) press(8);
    // Characters and the ending key take the same path, one call each. The ending key is 13 for
    // Enter, 9 for Tab or 27 for Escape.
    for (char16_t c : text) press(c);
    press(key);
  }
  void Value(int32_t control, float value) {
    // The float goes by address, which holds because the message is handled before this function
    // returns.
    const int64_t param = ParamFromPointer(&value);
    (void)pane_->HandleMessage(pane_msg::kValueChanged, pane_->FindControl(control), ParamLow(param),
                               ParamHigh(param), 1);
  }
  float Mode() { return tool_.GetProperty(kPropertyTransformMode); }

  ui_test::FakeBackbone backbone_;
  PaneOverlay overlay_;
  CMoveTool tool_;
  // False makes the overlay query answer null, as when no session runs.
  bool session_ = true;
  // The answer to the guides query. It must be set before Open, since the pane fits its overlay
  // switch while it is shown.
  int32_t guides_shown_ = 1;
  ui_test::AppStrings strings_{{{CTN5TransformPane::kScaleLabelText, u"Scale"}}};
  std::unique_ptr<CTN5TransformPane> pane_;
};

TEST(TransformPaneText, ScalesShowAsRoundedPercentsAndAFullTurnAsNothing) {
  // 1.005f lies a little below 1.005, but times 100 in float arithmetic it lands on 100.5 and
  // rounds up to 101. The same product in double stays just under 100.5 and would round to 100.
  const struct {
    float scale;
    const char16_t* shown;
  } kScales[] = {{1.0f, u"100"}, {1.005f, u"101"}, {0.994f, u"99"}, {0.5f, u"50"}, {0.02f, u"2"}};
  for (const auto& c : kScales) EXPECT_EQ(std::u16string(CTN5TransformPane::ScaleText(c.scale).c_str()), c.shown);
  // A turn is 360 degrees, so 0.25 shows 90. The sign is kept, and a full turn shows 0 and not
  // 360.
  const struct {
    float turns;
    const char16_t* shown;
  } kTurns[] = {{1.0f, u"0"}, {0.5f, u"180"}, {0.25f, u"90"}, {-0.25f, u"-90"}, {0.0f, u"0"}};
  for (const auto& c : kTurns) EXPECT_EQ(std::u16string(CTN5TransformPane::RotationText(c.turns).c_str()), c.shown);

  // Reading stops at the first character that cannot belong to the number: "12.5%" gives 12.5, and
  // "7,5" gives 7 because the comma is no decimal point. A lone sign has no digits and is refused,
  // as is an exponent too large for a float.
  const struct {
    const char16_t* typed;
    bool read;
    float value;
  } kTyped[] = {{u"50", true, 50.0f},       {u"  12.5%", true, 12.5f}, {u"-30", true, -30.0f},
                {u".5", true, 0.5f},        {u"1e2", true, 100.0f},    {u"7,5", true, 7.0f},
                {u"abc", false, 0.0f},      {u"", false, 0.0f},        {u"-", false, 0.0f},
                {u"1e999999", false, 0.0f}};
  for (const auto& c : kTyped) {
    SCOPED_TRACE(vCString(c.typed).ToNarrow());
    float value = -1.0f;
    EXPECT_EQ(CTN5TransformPane::ReadTypedNumber(vCString(c.typed), &value), c.read);
    // After a refusal the output is deliberately not compared, so the test promises nothing about
    // what it then holds.
    if (c.read) {
      EXPECT_FLOAT_EQ(value, c.value);
    }
  }
}

TEST_F(TransformPaneTest, ItStartsTheLayersSessionAndShowsItsValuesWithOneOrTwoScaleFields) {
  overlay_.state.scaleX = 1.5f;
  overlay_.state.scaleY = 0.5f;
  overlay_.state.rotation = 0.25f;
  Open(3, true);
  // One begin message, not two, and its parameter is the layer from the set-up record.
  const std::vector<ui_test::SentMessage> begun = backbone_.Notified(kBeginTransform);
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0].param, 3);
  EXPECT_EQ(Shown(CTN5TransformPane::kWidthFieldId), u"150");
  EXPECT_EQ(Shown(CTN5TransformPane::kHeightFieldId), u"50");
  EXPECT_EQ(Shown(CTN5TransformPane::kRotationFieldId), u"90");
  EXPECT_NE(Widget(CTN5TransformPane::kHeightFieldId)->IsVisible(), 0);
  EXPECT_NE(Widget(CTN5TransformPane::kTabsId)->IsVisible(), 0);
  // The measurements are copied now because the widgets they come from go away with the pane
  // below.
  const int32_t rotation_y = Widget(CTN5TransformPane::kRotationFieldId)->GetPosition().y;
  const int32_t group_height = Widget(CTN5TransformPane::kValuesGroupId)->GetHeight();
  const int32_t content_height = pane_->contentWidget->GetHeight();

  // One scale: the height's row goes, the rotation's moves up into its place,
  // and the label says so.
  pane_.reset();
  // Emptied so that entry 0 below is the second pane's begin message and not the first one's.
  backbone_.sent.clear();
  Open(-1, false);
  EXPECT_EQ(backbone_.Notified(kBeginTransform)[0].param, -1);
  EXPECT_EQ(Widget(CTN5TransformPane::kHeightFieldId)->IsVisible(), 0);
  EXPECT_EQ(Widget(CTN5TransformPane::kHeightLabelId)->IsVisible(), 0);
  // 34 is the step between field rows. Losing the height's row shifts the rotation by one step and
  // shortens the group by the same amount.
  EXPECT_EQ(Widget(CTN5TransformPane::kRotationFieldId)->GetPosition().y, rotation_y - 34);
  EXPECT_EQ(Widget(CTN5TransformPane::kValuesGroupId)->GetHeight(), group_height - 34);
  vCString label;
  dynamic_cast<CTxWidget*>(Widget(CTN5TransformPane::kWidthLabelId))->GetText(label);
  EXPECT_EQ(std::u16string(label.c_str()), u"Scale");
  // Every layer at once has no modes: the tabs go and the rows move up.
  EXPECT_EQ(Widget(CTN5TransformPane::kTabsId)->IsVisible(), 0);
  EXPECT_EQ(Widget(CTN5TransformPane::kValuesGroupId)->GetPosition().y, 44);
  EXPECT_LT(pane_->contentWidget->GetHeight(), content_height);
  // The overlay's later states refill the fields.
  TransformState later;
  // The notice brings its own record. The overlay's state still holds 1.5 and 0.5, so a shown 200
  // can only have come from the message.
  later.scaleX = later.scaleY = 2.0f;
  later.rotation = 1.0f;
  const int64_t param = ParamFromPointer(&later);
  (void)pane_->HandleMessage(kSessionState, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(Shown(CTN5TransformPane::kWidthFieldId), u"200");
  EXPECT_EQ(Shown(CTN5TransformPane::kRotationFieldId), u"0");
}

TEST_F(TransformPaneTest, TypedValuesGoToTheSessionAndAScaleThatIsNoNumberKeepsTheOldOne) {
  overlay_.state.scaleX = 0.8f;
  overlay_.state.scaleY = 1.2f;
  Open(0, true);
  Type(CTN5TransformPane::kWidthFieldId, u"50", 13);
  ASSERT_EQ(overlay_.scales.size(), 1u);
  EXPECT_FLOAT_EQ(overlay_.scales[0].first, 0.5f);
  // A scale goes out as a pair even when one field was typed. The height's 1.2 comes from the
  // session state.
  EXPECT_FLOAT_EQ(overlay_.scales[0].second, 1.2f);
  EXPECT_EQ(pane_->GetEditingField(), 0);
  Type(CTN5TransformPane::kHeightFieldId, u"25", 13);
  // The 0.5 is the width committed just before, read back from the fake's state.
  EXPECT_FLOAT_EQ(overlay_.scales[1].first, 0.5f);
  EXPECT_FLOAT_EQ(overlay_.scales[1].second, 0.25f);

  // Not a number (the field takes only digits, signs and points): no scale
  // 0, and the field shows the scale there is.
  Type(CTN5TransformPane::kWidthFieldId, u".", 13);
  EXPECT_EQ(overlay_.scales.size(), 2u);
  Type(CTN5TransformPane::kWidthFieldId, u"", 13);
  EXPECT_EQ(overlay_.scales.size(), 2u);
  EXPECT_EQ(Shown(CTN5TransformPane::kWidthFieldId), u"50");
  // A rotation that is no number reads as none.
  overlay_.state.rotation = 0.25f;
  Type(CTN5TransformPane::kRotationFieldId, u"-", 13);
  // Unlike the scale, an unreadable rotation is still sent: there is one entry, and it is 0.
  EXPECT_EQ(overlay_.rotations, (std::vector<float>{0.0f}));
  Type(CTN5TransformPane::kRotationFieldId, u"45", 13);
  // 45 degrees out of 360 is 0.125 of a turn.
  EXPECT_FLOAT_EQ(overlay_.rotations.back(), 0.125f);
  // Escape puts the session's value back and sends nothing.
  Type(CTN5TransformPane::kWidthFieldId, u"300", 27);
  EXPECT_EQ(overlay_.scales.size(), 2u);
  EXPECT_EQ(Shown(CTN5TransformPane::kWidthFieldId), u"50");
}

TEST_F(TransformPaneTest, TabCommitsAndMovesOnAmongTheVisibleFieldsBothWays) {
  Open(0, true);
  Type(CTN5TransformPane::kRotationFieldId, u"90", 9);
  EXPECT_FLOAT_EQ(overlay_.rotations.back(), 0.25f);
  // Rotation is the last field, so Tab wraps round to the width.
  EXPECT_EQ(pane_->GetEditingField(), CTN5TransformPane::kWidthFieldId);
  app_.shift = true;
  CWidget* out = nullptr;
  CTN5TransformPane::OnFieldKey(pane_.get(), Entry(CTN5TransformPane::kWidthFieldId), &out, 9);
  // Shift with Tab from the first field wraps the other way, to the last.
  EXPECT_EQ(pane_->GetEditingField(), CTN5TransformPane::kRotationFieldId);
  app_.shift = false;
  // Escape leaves the running edit without a commit before the pane is destroyed.
  CTN5TransformPane::OnFieldKey(pane_.get(), Entry(CTN5TransformPane::kRotationFieldId), &out, 27);

  // With one scale field the height is passed over.
  pane_.reset();
  Open(0, false);
  Type(CTN5TransformPane::kWidthFieldId, u"120", 9);
  EXPECT_EQ(pane_->GetEditingField(), CTN5TransformPane::kRotationFieldId);
  CTN5TransformPane::OnFieldKey(pane_.get(), Entry(CTN5TransformPane::kRotationFieldId), &out, 9);
  EXPECT_EQ(pane_->GetEditingField(), CTN5TransformPane::kWidthFieldId);
}

TEST_F(TransformPaneTest, ButtonsKeysAndTheEndOfTheSession) {
  Open(0, true);
  for (int32_t id = CTN5TransformPane::kFirstActionId; id <= CTN5TransformPane::kLastActionId; ++id) {
    (void)pane_->OnButton(pane_->FindControl(id), Point{});
  }
  std::vector<int64_t> actions;
  for (const ui_test::SentMessage& m : backbone_.Notified(kOverlayAction)) actions.push_back(m.param);
  // The parameter is not simply the button's place in the row: the fourth button sends 4 and the
  // fifth sends 3.
  EXPECT_EQ(actions, (std::vector<int64_t>{0, 1, 2, 4, 3}));

  CWidget* out = nullptr;
  // These keys belong to the overlay and come back as handled. The 'q' below goes to the base
  // class and must not appear in the overlay's list.
  for (int32_t key : {int32_t{'h'}, int32_t{'V'}, static_cast<int32_t>(0xFFFFFF00u), 9}) {
    EXPECT_EQ(pane_->OnKeyDown(pane_.get(), nullptr, &out, key), kResultHandled);
  }
  EXPECT_EQ(pane_->OnKeyDown(pane_.get(), nullptr, &out, 'q'), kResultSuccess);
  EXPECT_EQ(overlay_.keys, (std::vector<int32_t>{'h', 'V', static_cast<int32_t>(0xFFFFFF00u), 9}));

  // OK applies the session; Cancel (a fresh pane) puts it back.
  EXPECT_EQ(pane_->EndWithResult(kPaneResultOK), kResultSuccess);
  ASSERT_EQ(backbone_.Notified(kEndSession).size(), 1u);
  EXPECT_EQ(backbone_.Notified(kEndSession)[0].param, 1);
  pane_.reset();
  Open(0, true);
  EXPECT_EQ(pane_->EndWithResult(kPaneResultCancel), kResultSuccess);
  // The list still holds the message of the earlier OK, so the latest entry is the one to check.
  EXPECT_EQ(backbone_.Notified(kEndSession).back().param, 0);

  // The overlay ending the session itself closes the pane, and the closing
  // leaves nothing to end.
  pane_.reset();
  Open(0, true);
  ASSERT_TRUE(pane_->IsShown());
  const size_t ends = backbone_.Notified(kEndSession).size();
  // Switched off before the notice, so an overlay query made while the pane closes already answers
  // null.
  session_ = false;
  (void)pane_->HandleMessage(kSessionEnded, nullptr, 1, 0, 1);
  EXPECT_FALSE(pane_->IsShown());
  // The closing still sends exactly one end message, here with 1.
  EXPECT_EQ(backbone_.Notified(kEndSession).size(), ends + 1);
  EXPECT_EQ(backbone_.Notified(kEndSession).back().param, 1);
}

TEST_F(TransformPaneTest, ModesTheDistortSwitchAndTheOverlaySwitch) {
  Open(0, true);
  EXPECT_NE(Widget(CTN5TransformPane::kValuesGroupId)->IsVisible(), 0);
  EXPECT_EQ(Widget(CTN5TransformPane::kDistortGroupId)->IsVisible(), 0);
  // Moving to the second tab sets the tool's property at once and swaps the numeric fields for the
  // distort switch.
  Value(CTN5TransformPane::kTabsId, 1.0f);
  EXPECT_FLOAT_EQ(Mode(), 1.0f);
  EXPECT_EQ(Widget(CTN5TransformPane::kValuesGroupId)->IsVisible(), 0);
  EXPECT_NE(Widget(CTN5TransformPane::kDistortGroupId)->IsVisible(), 0);
  // The overlay switch turned on in mode 1 makes it 2 and shows so.
  Value(CTN5TransformPane::kOverlaySwitchId, 1.0f);
  EXPECT_FLOAT_EQ(tool_.GetProperty(kPropertyTransformOverlay), 1.0f);
  EXPECT_FLOAT_EQ(Mode(), 2.0f);
  EXPECT_EQ(dynamic_cast<CTN4ToggleControl*>(pane_->FindControl(CTN5TransformPane::kDistortSwitchId))->GetState(), 1);
  Value(CTN5TransformPane::kDistortSwitchId, 0.0f);
  EXPECT_FLOAT_EQ(Mode(), 1.0f);
  Value(CTN5TransformPane::kTabsId, 0.0f);
  EXPECT_FLOAT_EQ(Mode(), 0.0f);
  EXPECT_NE(Widget(CTN5TransformPane::kValuesGroupId)->IsVisible(), 0);

  // A tool left in mode 2 latches perspective: the second tab gives 2 at once.
  pane_.reset();
  // Set while no pane is open, so the next pane finds mode 2 when it is shown and latches it.
  tool_.SetProperty(kPropertyTransformMode, 2.0f);
  tool_.SetProperty(kPropertyTransformOverlay, 0.0f);
  Open(0, true);
  EXPECT_EQ(pane_->GetPerspectiveLatch(), 1);
  // Going through mode 0 shows that the latch outlives it: the second tab then gives 2, where the
  // first pane got 1.
  Value(CTN5TransformPane::kTabsId, 0.0f);
  Value(CTN5TransformPane::kTabsId, 1.0f);
  EXPECT_FLOAT_EQ(Mode(), 2.0f);

  // Without the perspective guides the overlay switch is dimmed and the
  // tool's remembered switch is cleared.
  pane_.reset();
  guides_shown_ = 0;
  // Cleared so that the count at the end covers this opening alone.
  backbone_.sent.clear();
  Open(0, true);
  CTN3Control* overlay_switch = pane_->FindControl(CTN5TransformPane::kOverlaySwitchId);
  EXPECT_EQ(overlay_switch->IsActive(), 0);
  EXPECT_EQ(overlay_switch->GetWidget()->GetOpacity(), 128u);
  EXPECT_EQ(backbone_.Notified(kMessageOverlaySwitchExchange).size(), 1u);
}

}  // namespace
