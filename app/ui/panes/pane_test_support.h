#pragma once
// For the pane tests only: a main resource file in memory with the standard
// pane frame, its title bar (a drag handle, the title's text, the icons of
// the close, options, collapse and pin buttons in their section frames, the
// separator), its resize grip and a plain visible content layout for each
// pane id asked for, and, when asked, the button bar with a section for each
// id given, published while it lives; a pane class that records what the
// pane base asks of it; and a stand-in class for a pane id while it lives.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_manager.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/widget_resource_test_support.h"

namespace ui_test {

// The title of the question or notice the yes/no dialog shows, -1 for none.
inline int32_t QuestionShowing(CTN3UIManager& ui) {
  CTN5Pane* question = ui.GetPane(kYesNoDialogPaneId);
  return question != nullptr && question->IsShown() ? question->titleStringId : -1;
}
// The question answered with its first button, or its second; it has gone
// after (3).
inline void AnswerQuestion(CTN3UIManager& ui, int32_t first) {
  auto* question = dynamic_cast<CTN3YesNoDialog*>(ui.GetPane(kYesNoDialogPaneId));
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(question->ChooseAnswer(first != 0 ? CTN3YesNoDialog::kFirstButtonId : CTN3YesNoDialog::kSecondButtonId), 3);
  ui.FlushClosedPanes();
}

// The bar is 40 high across the bottom of the frame; its sections are 90 by
// 24, 8 below its top. The title bar is 30 high with sections 24 wide; the
// title's text starts 10 from the left; the grip is 12 high.
inline constexpr int32_t kTestBarHeight = 40;
inline constexpr int32_t kTestSectionWidth = 90;
inline constexpr int32_t kTestTitleHeight = 30;
inline constexpr int32_t kTestTitleSectionWidth = 24;
inline constexpr int32_t kTestTitleTextX = 10;
inline constexpr int32_t kTestGripHeight = 12;
// The content layouts are 200 by 80.
inline constexpr int32_t kTestContentWidth = 200;
inline constexpr int32_t kTestContentHeight = 80;

class PaneResources {
 public:
  explicit PaneResources(std::initializer_list<int32_t> pane_ids, std::initializer_list<int32_t> bar_sections = {})
      : previous_(GetAppResourceFiles()) {
    // The title's text is a text widget, which the factory makes once the
    // text widgets' classes have joined it.
    (void)RegisterTextWidgetClasses();
    test_resources::ResourceFileBuilder builder;
    builder.Version(3);
    const std::string frame =
        tintora_test::Chunks().Real("xsiz", 100.0f).Real("ysiz", 60.0f).Real("rrad", 8.0f).Block();
    builder.Entry(tintora_test::Chunks::TagOf("rrwg"), kPaneFrameResource, u"PaneFrame", frame);
    using tintora_test::Chunks;
    const std::string bar_of_title = Chunks()
                                         .Real("ysiz", static_cast<float>(kTestTitleHeight))
                                         .Int("xszr", 2)
                                         .Int("vsbl", 1)
                                         .Int("colr", 0)
                                         .Children({{"cowg", u"DragHandle"}, {"txwg", u"TitleText"}})
                                         .Block();
    builder.Entry(Chunks::TagOf("cowg"), kPaneTitleBarId, u"TitleBar", bar_of_title);
    const std::string handle =
        Chunks().Int("xszr", 2).Int("yszr", 2).Int("vsbl", 1).Int("lbdn", 1).Int("lbup", 1).Int("colr", 0).Block();
    builder.Entry(Chunks::TagOf("cowg"), kPaneDragHandleId, u"DragHandle", handle);
    const std::string text = Chunks()
                                 .Real("xpos", static_cast<float>(kTestTitleTextX))
                                 .Real("ypos", 7.0f)
                                 .Real("xsiz", 20.0f)
                                 .Real("ysiz", 17.0f)
                                 .Int("vsbl", 1)
                                 .Int("txsz", 0)
                                 .Block();
    builder.Entry(Chunks::TagOf("txwg"), kPaneTitleTextId, u"TitleText", text);
    const std::string section = Chunks()
                                    .Real("xsiz", static_cast<float>(kTestTitleSectionWidth))
                                    .Real("ysiz", static_cast<float>(kTestTitleHeight))
                                    .Int("vsbl", 1)
                                    .Int("lbdn", 1)
                                    .Int("lbup", 1)
                                    .Int("opac", 170)
                                    .Int("colr", 0)
                                    .Block();
    builder.Entry(Chunks::TagOf("cowg"), kPaneSectionFrameId, u"TitleSection", section);
    const std::string separator = Chunks().Real("ypos", 8.0f).Real("xsiz", 1.0f).Real("ysiz", 14.0f).Int("vsbl", 1).Block();
    builder.Entry(Chunks::TagOf("cowg"), kPaneSeparatorId, u"Separator", separator);
    for (int32_t icon : {kPaneCloseButtonId, kPaneOptionsButtonId, kPaneCollapseButtonId, kPanePinButtonId}) {
      const std::string mask =
          Chunks().Int("xcnt", 1).Int("ycnt", 1).Real("xsiz", 10.0f).Real("ysiz", 10.0f).Int("vsbl", 1).Block();
      builder.Entry(Chunks::TagOf("mkwg"), icon, u"Icon" + Digits(icon), mask);
    }
    const std::string grip = Chunks()
                                 .Real("ysiz", static_cast<float>(kTestGripHeight))
                                 .Int("ypsd", 1)
                                 .Int("ygrd", 1)
                                 .Int("xszr", 2)
                                 .Int("vsbl", 1)
                                 .Int("lbdn", 1)
                                 .Int("lbup", 1)
                                 .Int("colr", 0)
                                 .Block();
    builder.Entry(Chunks::TagOf("cowg"), kPaneResizeGripId, u"Grip", grip);
    for (int32_t id : pane_ids) {
      const std::string content =
          tintora_test::Chunks()
              .Real("xsiz", static_cast<float>(kTestContentWidth))
              .Real("ysiz", static_cast<float>(kTestContentHeight))
              .Int("vsbl", 1)
              .Block();
      builder.Entry(tintora_test::Chunks::TagOf("wdgt"), id, u"Content", content);
    }
    if (bar_sections.size() != 0) {
      const std::string bar = tintora_test::Chunks()
                                  .Real("ysiz", static_cast<float>(kTestBarHeight))
                                  .Int("ypsd", 1)
                                  .Int("xszr", 2)
                                  .Int("ygrd", 1)
                                  .Int("vsbl", 1)
                                  .Block();
      builder.Entry(tintora_test::Chunks::TagOf("cowg"), kPaneButtonBarId, u"Bar", bar);
    }
    for (int32_t id : bar_sections) {
      const std::string section = tintora_test::Chunks()
                                      .Real("ypos", 8.0f)
                                      .Real("xsiz", static_cast<float>(kTestSectionWidth))
                                      .Real("ysiz", 24.0f)
                                      .Int("vsbl", 1)
                                      .Int("lbdn", 1)
                                      .Int("lbup", 1)
                                      .Block();
      builder.Entry(tintora_test::Chunks::TagOf("rrwg"), id, u"Section" + Digits(id), section);
    }
    builder.WriteTo(file_);
    index_.Read(&file_);
    AppResourceFiles files = previous_;
    files.main_file = &file_;
    files.main_index = &index_;
    SetAppResourceFiles(files);
  }
  ~PaneResources() { SetAppResourceFiles(previous_); }
  PaneResources(const PaneResources&) = delete;
  PaneResources& operator=(const PaneResources&) = delete;

 private:
  static std::u16string Digits(int32_t id) {
    const std::string digits = std::to_string(id);
    return std::u16string(digits.begin(), digits.end());
  }

  AppResourceFiles previous_;
  vCMemFile file_;
  ResourceFileIndex index_;
};

// A pane that logs the hooks the base calls, answering as told.
class LoggingPane : public CTN5Pane {
 public:
  explicit LoggingPane(int32_t id, std::vector<std::string>* log = nullptr) : log_(log) { paneId = id; }
  ResultCode Setup(int32_t, int32_t refresh, int32_t value, int32_t record) override {
    Log("Setup");
    setup_value = value;
    setup_record = record;
    (void)refresh;
    return setup_answer;
  }
  ResultCode OnShown() override {
    Log("OnShown");
    return kResultSuccess;
  }
  ResultCode OnDismiss(int32_t, int32_t, int64_t) override {
    Log("OnDismiss");
    return dismiss_answer;
  }
  ResultCode OnDismissed(int64_t result) override {
    Log("OnDismissed");
    dismissed_with = result;
    return kResultSuccess;
  }
  ResultCode OnClosed() override {
    Log("OnClosed");
    return kResultSuccess;
  }
  ResultCode OnEndRequest(int64_t) override {
    Log("OnEndRequest");
    return end_answer;
  }

  ResultCode setup_answer = kResultSuccess;
  ResultCode dismiss_answer = kResultSuccess;
  ResultCode end_answer = kResultSuccess;
  int32_t setup_value = 0;
  int32_t setup_record = 0;
  int64_t dismissed_with = -1;

 private:
  void Log(const char* what) {
    if (log_ != nullptr) log_->push_back(what);
  }
  std::vector<std::string>* log_;
};

// The class made for a pane id while it lives; then the class that was
// there again (the panes of this library are registered from the start, and
// the later tests of the program meet them).
class ScopedPaneClass {
 public:
  ScopedPaneClass(int32_t pane_id, PaneConstructor make) : id_(pane_id), previous_(GetPaneClass(pane_id)) {
    RegisterPaneClass(pane_id, make);
  }
  ~ScopedPaneClass() { RegisterPaneClass(id_, previous_); }
  ScopedPaneClass(const ScopedPaneClass&) = delete;
  ScopedPaneClass& operator=(const ScopedPaneClass&) = delete;

 private:
  int32_t id_;
  PaneConstructor previous_;
};

}  // namespace ui_test
