#pragma once
// For tests only: an application whose keys, buttons, cursor and clipboard
// the test sets, a listener that records the table notifications, and a
// backdrop holding the widget under test with the keyboard focus.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "framework/text_widgets/font_test_support.h"
#include "framework/text_widgets/table_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_effect.h"
#include "platform/clock.h"

namespace table_test {

class FakeApp : public CAppBase {
 public:
  int32_t IsShiftDown() override { return shift; }
  int32_t IsControlDown() override { return control; }
  // Ctrl as the key being handled found it: as the keyboard holds it now
  // unless the test says otherwise (0 or 1).
  int32_t IsControlDownForInput() override { return input_control >= 0 ? input_control : control; }
  // Answers the queued button states, then "up".
  int32_t IsPrimaryButtonDown() override {
    if (button_states.empty()) return 0;
    const int32_t down = button_states.front();
    button_states.pop_front();
    return down;
  }
  Point GetCursorPosition() override {
    if (cursor_path.empty()) return cursor;
    cursor = cursor_path.front();
    cursor_path.pop_front();
    return cursor;
  }
  ResultCode YieldToMessages(int32_t) override {
    ++yields;
    return kResultSuccess;
  }
  ResultCode CopyTextToClipboard(vCString text) override {
    if (copy_result != kResultSuccess) return copy_result;
    clipboard = std::u16string(text.c_str());
    has_text = true;
    return kResultSuccess;
  }
  ResultCode PasteTextFromClipboard(vCString& out) override {
    if (paste_result != kResultSuccess) return paste_result;
    if (!has_text) return kResultHandled;
    out = clipboard.c_str();
    return kResultSuccess;
  }
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t) override {
    app_messages.push_back(message);
    return app_answer;
  }

  int32_t shift = 0;
  int32_t control = 0;
  int32_t input_control = -1;
  std::deque<int32_t> button_states;
  Point cursor;
  std::deque<Point> cursor_path;
  int32_t yields = 0;
  std::u16string clipboard;
  bool has_text = false;
  ResultCode copy_result = kResultSuccess;
  ResultCode paste_result = kResultSuccess;
  std::vector<uint32_t> app_messages;
  int32_t app_answer = 0;
};

struct Notification {
  uint32_t code;
  int64_t parameter;
  TableCellRef cell;  // for the press and activation codes
};

class Listener : public vCCmdTarget {
 public:
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high) override {
    return Record(message, low, high, 0);
  }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    return Record(message, low, high, set);
  }

  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Notification& n : log) codes.push_back(n.code);
    return codes;
  }
  void Clear() { log.clear(); }

  std::vector<Notification> log;
  // The answer to a code; 0 for the rest.
  uint32_t answer_code = 0;
  int32_t answer = 0;
  int32_t handler_calls = 0;

 private:
  int32_t Record(uint32_t message, int32_t low, int32_t high, int32_t set) {
    Notification n{message, TableNotifyParameter(low, high), {}};
    if (message == kTableCellPressed || message == kTableCellActivated) {
      n.cell = *reinterpret_cast<const TableCellRef*>(static_cast<intptr_t>(n.parameter));
    }
    if (set != 0) ++handler_calls;
    log.push_back(n);
    return message == answer_code ? answer : 0;
  }
};

// A backdrop whose hover widget the test names.
class HoverBackdrop : public CBackdrop {
 public:
  void SetHover(CWidget* widget) { hover_widget_ = widget; }
};

// Fonts, the fake application and a backdrop of 200 x 200.
class WidgetFixture : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    plat::ManualClock::Reset();
    app_ = new FakeApp;
    backdrop_ = new HoverBackdrop;
    backdrop_->SetSize(200, 200, 0);
  }
  void TearDown() override {
    delete backdrop_;
    delete app_;
    plat::ManualClock::Reset();
    FontTest::TearDown();
  }

  // Puts the widget in the backdrop at the frame and gives it the focus.
  template <typename W>
  W* Adopt(W* widget, const Rect& frame) {
    widget->SetPosition(frame.left, frame.top, 0);
    widget->SetSize(frame.Width(), frame.Height(), 0);
    widget->SetVisible(1, 0);
    backdrop_->AddChild(widget, 0);
    widget->SetFocus(0);
    return widget;
  }

  // The widget drawn alone over an opaque background.
  struct Drawn {
    int32_t width = 0;
    std::vector<CPixel> pixels;
  };
  static Drawn DrawOver(CWidget* widget, CPixel background) {
    CImage target(widget->GetWidth(), widget->GetHeight());
    CImNav nav(&target);
    nav.Fill(background);
    widget->Draw({0, 0, widget->GetWidth(), widget->GetHeight()}, &target, 255);
    Drawn drawn{widget->GetWidth(), {}};
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      drawn.pixels.insert(drawn.pixels.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
    }
    return drawn;
  }
  static CPixel PixelAt(const Drawn& drawn, int32_t x, int32_t y) {
    return drawn.pixels[static_cast<size_t>(y) * drawn.width + x];
  }

  FakeApp* app_ = nullptr;
  HoverBackdrop* backdrop_ = nullptr;
};

}  // namespace table_test
