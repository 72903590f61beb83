// The guide set manager over the guide sets of a fake document: the rows in
// name order, letter case aside, the sets without a name left out, the
// prompts before a deletion and before a name another set has, the
// document's notices followed, and a double click applying a set.
#include "app/ui/panes/guide_set_manager_pane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/text_list.h"
#include "framework/ui/widget.h"

namespace guide_set_manager_test {
namespace {

namespace gs = guide_sets;

// Messages the pane and the document exchange about guide sets. kRemove and kRename go both ways
// in these tests: sent by the pane with a nonzero set word they ask for a change, handed to the
// pane they announce that the change has happened.
constexpr uint32_t kCount = 0xFF0011EBu;
constexpr uint32_t kAt = 0xFF0011F1u;
constexpr uint32_t kApply = 0xFF0011F4u;
constexpr uint32_t kRemove = 0xFF0011F7u;
constexpr uint32_t kRename = 0xFF001200u;
constexpr int32_t kYesNoPane = 124800;

class GuideSetManagerTest : public control_test::ResourceControlTest {
 protected:
  // Ids count up from 40 in list order, so beta is 40, Alpha is 41 and the last alpha is 43. The
  // tests below name sets by these numbers, so a name inserted ahead of them shifts every
  // expectation.
  void SetUp() override {
    ResourceControlTest::SetUp();
    int32_t id = 40;
    for (const char16_t* name : {u"beta", u"Alpha", u"", u"alpha"}) {
      auto set = std::make_unique<CGuideManager>();
      set->id = id++;
      set->name = vCString(name);
      sets_.push_back(std::move(set));
    }
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) { return Answer(message, param, set); };
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    // Walks from the end so that a pane leaving the list does not shift the ones still to be
    // closed. The flush comes before the base class takes its resources down.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // Plays the document. With set 0 a message is a question, answered through the pointer in param;
  // with set nonzero it is a request, which is only recorded. sets_ never changes, so after a
  // deletion or rename the rows can only follow the notice a test sends by hand.
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    if (message == kCount && set == 0) *reinterpret_cast<int32_t*>(param) = static_cast<int32_t>(sets_.size());
    if (message == kAt && set == 0) {
      auto* query = reinterpret_cast<AidSetQuery*>(param);
      // A key out of range leaves the query as the caller made it. The set pointer handed out is
      // borrowed from sets_.
      if (query->key >= 0 && query->key < static_cast<int32_t>(sets_.size())) {
        query->set = sets_[static_cast<size_t>(query->key)].get();
        query->name = sets_[static_cast<size_t>(query->key)]->name;
      }
    }
    if (message == kApply && set != 0) applied_.push_back(static_cast<int32_t>(param));
    if (message == kRemove && set != 0) removed_.push_back(static_cast<int32_t>(param));
    if (message == kRename && set != 0) {
      const auto* renamed = reinterpret_cast<const AidSetName*>(param);
      renames_.push_back({renamed->id, renamed->name.c_str()});
    }
    return kResultSuccess;
  }
  // The kind travels as the two halves of a 64-bit set-up value. A pane of another class, or none,
  // comes back as null, which each test asserts against before using it.
  CTN5GuideSetManagerPane* Open() {
    const int64_t kind = gs::kGuideSets;
    EXPECT_EQ(ui_.OpenPane(gs::kPaneId, ParamLow(kind), ParamHigh(kind), nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN5GuideSetManagerPane*>(ui_.GetPane(gs::kPaneId));
  }
  // Reads by layout index, so comparing the result checks the order of the rows as well as their
  // names.
  static std::vector<std::u16string> Names(CTN5GuideSetManagerPane* pane) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < pane->CountRows(); ++i) names.push_back(pane->RowWidgetAt(i)->GetName().c_str());
    return names;
  }
  // The yes/no dialog's answer yes as it comes to the pane.
  static void AnswerYes(CTN5GuideSetManagerPane* pane, int32_t prompt, int32_t id, const vCString* name) {
    CTN5Pane dialog;
    dialog.titleStringId = prompt;
    if (id != -1) {
      ASSERT_EQ(AddDialogData(dialog.customData, CTN4DialogCustomData(gs::kSetIdKey, id, 0)), kResultSuccess);
    }
    if (name != nullptr) {
      ASSERT_EQ(AddDialogData(dialog.customData, CTN4DialogCustomData(*name)), kResultSuccess);
    }
    (void)pane->HandleMessage(0xFF00113Du, &dialog, 1, 0, 1);
  }
  // Gives -1 when no question is showing; none of the prompt ids has that value.
  int32_t OpenQuestion() {
    CTN5Pane* dialog = ui_.GetPane(kYesNoPane);
    return dialog != nullptr && dialog->IsShown() ? dialog->titleStringId : -1;
  }
  void CloseQuestion() {
    if (CTN5Pane* dialog = ui_.GetPane(kYesNoPane)) ui_.ClosePane(dialog);
    ui_.FlushClosedPanes();
  }

  ui_test::FakeBackbone backbone_;
  std::vector<std::unique_ptr<CGuideManager>> sets_;
  std::vector<int32_t> applied_;
  std::vector<int32_t> removed_;
  std::vector<std::pair<int32_t, std::u16string>> renames_;
};

TEST_F(GuideSetManagerTest, TheRowsAreTheNamedSetsInNameOrderAndADoubleClickAppliesOne) {
  CTN5GuideSetManagerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetKind(), gs::kGuideSets);
  EXPECT_EQ(Names(pane), (std::vector<std::u16string>{u"Alpha", u"alpha", u"beta"})) << "equal names keep their order";
  for (int32_t i = 0; i < pane->CountRows(); ++i)
    EXPECT_EQ(pane->RowWidgetAt(i)->GetPosition().y, i * (pane->RowWidgetAt(0)->GetHeight() + 1)) << i;

  // Index 2 is the last row in name order, beta, so the double click must report id 40 and not the
  // row's index.
  vCCmdTarget* beta = pane->RowButtonAt(2);
  (void)pane->HandleMessage(pane_msg::kControlClicked, beta, 0, 0, 1);
  EXPECT_TRUE(applied_.empty()) << "a single click applies nothing";
  (void)pane->HandleMessage(pane_msg::kControlDoubleClicked, beta, 0, 0, 1);
  EXPECT_EQ(applied_, std::vector<int32_t>{40});
}

TEST_F(GuideSetManagerTest, ANameAnotherSetHasIsAskedAboutAndTheDocumentsNewNameMovesTheRow) {
  CTN5GuideSetManagerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  // Its own name, another letter case: no question.
  ASSERT_EQ(pane->Rename(40, vCString(u"Beta"), 0), kResultSuccess);
  // The request went straight out, but the fake document still calls set 40 beta, so the next
  // rename starts from the same names.
  ASSERT_EQ(renames_.size(), 1u);
  EXPECT_EQ(renames_[0], (std::pair<int32_t, std::u16string>{40, u"Beta"}));
  // Another set's name, letter case aside: asked first, sent once confirmed.
  ASSERT_EQ(pane->Rename(40, vCString(u"ALPHA"), 0), kResultSuccess);
  // Still one request: the second rename is held back until the question is answered.
  EXPECT_EQ(renames_.size(), 1u);
  EXPECT_EQ(OpenQuestion(), gs::kRenameEntry);
  CloseQuestion();
  const vCString alpha(u"ALPHA");
  AnswerYes(pane, gs::kRenameEntry, 40, &alpha);
  ASSERT_EQ(renames_.size(), 2u);
  EXPECT_EQ(renames_[1].second, std::u16string(u"ALPHA"));
  // The document's notice renames the row, which moves.
  AidSetName done;
  // The notice passes a pointer to this local, which has to live until HandleMessage returns. The
  // row of id 40 goes from last place to first, since aardvark sorts before both alphas.
  done.id = 40;
  done.name = vCString(u"aardvark");
  const int64_t param = ParamFromPointer(&done);
  (void)pane->HandleMessage(kRename, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(Names(pane), (std::vector<std::u16string>{u"aardvark", u"Alpha", u"alpha"}));
}

TEST_F(GuideSetManagerTest, DeletionsAreAskedAboutAndTheDocumentsNoticesTakeTheRowsAway) {
  CTN5GuideSetManagerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Delete(41, 0), kResultSuccess);
  EXPECT_TRUE(removed_.empty());
  EXPECT_EQ(OpenQuestion(), gs::kDeleteEntry);
  CloseQuestion();
  AnswerYes(pane, gs::kDeleteEntry, 41, nullptr);
  // The request is out, yet the row stays until the removal notice below arrives.
  EXPECT_EQ(removed_, std::vector<int32_t>{41});
  (void)pane->HandleMessage(kRemove, nullptr, 41, 0, 1);
  // The fake document still holds Alpha, so its row is gone because of the notice alone.
  EXPECT_EQ(Names(pane), (std::vector<std::u16string>{u"alpha", u"beta"}));
  (void)pane->HandleMessage(kRemove, nullptr, 999, 0, 1);
  EXPECT_EQ(pane->CountRows(), 2) << "an id without a row changes nothing";

  vCArray<int32_t> disabled;
  ASSERT_NE(pane->BuildPaneMenu(&disabled), nullptr);
  EXPECT_EQ(disabled.count, 0);
  AnswerYes(pane, gs::kDeleteAllEntry, -1, nullptr);
  // An id of -1 stands for every set of the kind, in the request and in the notice that follows.
  EXPECT_EQ(removed_.back(), -1);
  (void)pane->HandleMessage(kRemove, nullptr, -1, -1, 1);
  EXPECT_EQ(pane->CountRows(), 0);
  vCArray<int32_t> none;
  (void)pane->BuildPaneMenu(&none);
  // The count is asserted first because the next line reads element 0, which an empty array does
  // not have.
  ASSERT_EQ(none.count, 1);
  EXPECT_EQ(none.data[0], gs::kDeleteAllEntry) << "nothing to delete";
}

}  // namespace
}  // namespace guide_set_manager_test
