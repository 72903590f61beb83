/*
 * Drives the documents pane against a made-up document list and checks its rows, highlight, close
 * buttons and options menu. The fixture's Answer stands in for the document manager: it serves the
 * pane's questions from documents_ and records the activations it asks for. A test adds paintings,
 * opens the pane, then changes documents_ and sends a notice by HandleMessage, on which the pane
 * asks again. The first entry of documents_ counts as the front painting.
 */
#include "app/ui/panes/documents_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget_effect.h"

namespace {

constexpr CommandId kFileClose = 0xB2DFA04Cu;
constexpr int32_t kNextDocument = static_cast<int32_t>(0xB2DFA199u);

// The pane on the program's layouts over a document list the backbone's
// stand-in keeps front first, as the document manager does.
class DocumentsPaneTest : public control_test::ResourceControlTest {
 protected:
  // The answering function has to be in place before Open, since the pane asks for the paintings
  // while it is being set up.
  void SetUp() override {
    ResourceControlTest::SetUp();
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) { return Answer(message, param, set); };
  }
  // The pane goes before the documents, so it never outlives a painting it has a row for.
  // documents_ holds plain pointers, so each must be destroyed here.
  void TearDown() override {
    pane_.reset();
    for (CDocument* document : documents_) document->destroy(1);
    ResourceControlTest::TearDown();
  }
  // New paintings join at the back, so the first one added stays in front until a test reorders
  // the list.
  CDocument* Add(const char16_t* name) {
    auto* document = new CDocument();
    document->projectInfo.name = name;
    documents_.push_back(document);
    return document;
  }
  static int64_t Serial(const CDocument* document) { return static_cast<int64_t>(document->serial); }
  // For the questions param is the address of a record to fill; for the two activation messages it
  // is the serial or index itself and must not be dereferenced.
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    void* record = reinterpret_cast<void*>(param);
    switch (message) {
      case kMessageFrontDocument:
        if (set == 0) *static_cast<CDocument**>(record) = documents_.empty() ? nullptr : documents_.front();
        break;
      // Serials and names are handed out in the same list order, so entry i of one belongs to
      // entry i of the other.
      case kMessageDocumentSerials:
        for (CDocument* d : documents_) (void)static_cast<vCArray<int64_t>*>(record)->Add(Serial(d));
        break;
      case kMessageDocumentNames:
        for (CDocument* d : documents_) (void)static_cast<vCArray<vCString>*>(record)->Add(d->projectInfo.name);
        break;
      case kMessageDocumentBySerial: {
        auto* request = static_cast<DocumentRequest*>(record);
        // Cleared first, so an unknown serial yields null and not whatever the caller left there.
        request->document = nullptr;
        for (CDocument* d : documents_) {
          if (Serial(d) == request->key) request->document = d;
        }
        break;
      }
      // Activations are only noted; the list keeps its order, so a test that wants another front
      // painting must move it there itself.
      case kMessageActivateBySerial:
        activated.push_back(param);
        break;
      case kMessageActivateByIndex:
        by_index.push_back(param);
        break;
      default:
        break;
    }
    return kResultSuccess;
  }
  CTN5DocumentsPane* Open() {
    pane_ = std::make_unique<CTN5DocumentsPane>();
    EXPECT_EQ(pane_->Create(&ui_, nullptr, 0, 0), kResultSuccess);
    EXPECT_EQ(pane_->Show(0, 1, 0, 0, nullptr), kResultSuccess);
    return pane_.get();
  }
  // Reads the text from the row widgets, not from the documents, so a row that was not renamed
  // shows up as a difference.
  std::vector<std::u16string> RowNames() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < pane_->GetRowCount(); ++i) {
      vCString text;
      dynamic_cast<CTxWidget*>(pane_->GetRow(i)->FindById(CTN5DocumentsPane::kRowNameId))->GetText(text);
      out.push_back(text.c_str());
    }
    return out;
  }
  // One opacity for each row, from the effect in slot 0: 255 for the lit row, 0 for the others.
  std::vector<int32_t> Lit() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < pane_->GetRowCount(); ++i) {
      out.push_back(static_cast<int32_t>(pane_->GetRow(i)->GetEffect2(0)->GetOpacity()));
    }
    return out;
  }
  int32_t ClosesShown() const {
    int32_t n = 0;
    for (int32_t i = 0; i < pane_->GetRowCount(); ++i) {
      n += pane_->GetRow(i)->FindById(CTN5DocumentsPane::kRowCloseId)->IsVisible() != 0 ? 1 : 0;
    }
    return n;
  }
  // Slot 0 of a row holds its name button and slot 1 its close button.
  CTN3Control* RowButton(int32_t row, int32_t slot) const {
    return dynamic_cast<CTN3Control*>(pane_->GetRow(row)->GetUserObject(slot));
  }
  // Builds the menu first and then loads the same text list by its id to read back what the pane
  // put there.
  std::vector<std::u16string> MenuTexts(vCArray<int32_t>* checked, vCArray<int32_t>* disabled) {
    EXPECT_EQ(pane_->BuildOptionsMenu(checked, disabled), kResultSuccess);
    std::vector<std::u16string> out;
    CTextList* list = LoadTextList(CTN5DocumentsPane::kMenuList, nullptr, nullptr, nullptr);
    for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
      vCString text;
      list->GetTextCopy(text, i);
      out.push_back(text.c_str());
    }
    return out;
  }

  ui_test::FakeBackbone backbone_;
  // Singular and plural forms are parted by the bar and @ takes the number, so 2 gives "2 more
  // paintings".
  ui_test::AppStrings strings_{{{0xB2D0617Cu, u"@ more painting|@ more paintings"}, {0xB2D05E19u, u"-"}}};
  std::vector<CDocument*> documents_;
  std::vector<int64_t> activated;
  std::vector<int64_t> by_index;
  std::unique_ptr<CTN5DocumentsPane> pane_;
};

TEST_F(DocumentsPaneTest, RowsFollowTheNamesWithoutCaseTheFrontOneLitAndCloseButtonsOnlyForMoreThanOne) {
  Add(u"gamma");
  Add(u"alpha");
  Open();
  EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"alpha", u"gamma"}));
  EXPECT_EQ(Lit(), (std::vector<int32_t>{0, 255}));
  EXPECT_EQ(ClosesShown(), 2);

  // A painting opened: its row goes in by name; the one in front is lit.
  CDocument* beta = Add(u"Beta");
  // Moves the last painting to the front: gamma, alpha, Beta becomes Beta, gamma, alpha. An order
  // that heeded case would put "Beta" before "alpha" in the rows.
  std::rotate(documents_.begin(), documents_.end() - 1, documents_.end());
  (void)pane_->HandleMessage(kMessageDocumentToFront, beta, 0, 0, 1);
  EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"alpha", u"Beta", u"gamma"}));
  EXPECT_EQ(Lit(), (std::vector<int32_t>{0, 255, 0}));

  // Renamed in front: the row's text follows, its place waits for the rebuild.
  beta->projectInfo.name = u"zeta";
  (void)pane_->HandleMessage(0xFF00109Cu, nullptr, 0, 0, 1);
  EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"alpha", u"zeta", u"gamma"}));

  // Two closed: the last row shows no close button.
  for (const char16_t* gone : {u"zeta", u"gamma"}) {
    auto at = std::find_if(documents_.begin(), documents_.end(),
                           [&](CDocument* d) { return std::u16string(d->projectInfo.name.c_str()) == gone; });
    (*at)->destroy(1);
    // Erased as soon as it is destroyed, so neither the pane's next question nor TearDown meets a
    // dead painting.
    documents_.erase(at);
  }
  (void)pane_->HandleMessage(kMessageDocumentToFront, nullptr, 0, 0, 1);
  EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"alpha"}));
  EXPECT_EQ(ClosesShown(), 0);
  EXPECT_EQ(Lit(), (std::vector<int32_t>{255}));
}

TEST_F(DocumentsPaneTest, ARowsNameBringsItsPaintingToTheFrontAndItsCloseButtonClosesIt) {
  // Added first, "second" is in front, yet by name it sorts into row 1 and "first" into row 0.
  CDocument* second = Add(u"second");
  CDocument* first = Add(u"first");
  Open();
  ASSERT_EQ(pane_->GetRowCount(), 2);
  (void)pane_->OnButton(RowButton(1, 0), Point{});
  EXPECT_EQ(activated, (std::vector<int64_t>{Serial(second)}));
  EXPECT_TRUE(ui_.commands.empty());
  (void)pane_->OnButton(RowButton(0, 1), Point{});
  EXPECT_EQ(activated.back(), Serial(first));
  // Closing row 0 takes both an activation and the command, since "first" is not the front
  // painting.
  EXPECT_EQ(ui_.commands, (std::vector<CommandId>{kFileClose}));
}

TEST_F(DocumentsPaneTest, TheOptionsMenuListsThePaintingsOnlyWhileFolded) {
  // Twelve paintings named "0" to "11", two more than kMostPaintingEntries allows in the menu.
  for (int32_t i = 0; i < 12; ++i) Add(vCString(i).c_str());
  Open();
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  std::vector<std::u16string> texts = MenuTexts(&checked, &disabled);
  EXPECT_EQ(texts.size(), 9u) << "the commands and their dividers";
  EXPECT_EQ(checked.count, 0);
  EXPECT_EQ(disabled.count, 0);

  // Set directly on the pane; the next menu build is enough to pick it up.
  pane_->collapsed = 1;
  texts = MenuTexts(&checked, &disabled);
  // Ten paintings, a divider after the first, the note of the two left out,
  // a divider, then the commands.
  ASSERT_EQ(texts.size(), 10u + 1u + 1u + 1u + 9u);
  // The front painting is at 0 and the divider at 1, so the other nine take 2 to 10, the note 11,
  // the second divider 12 and the commands 13 to 21.
  EXPECT_EQ(texts[0], u"0");
  EXPECT_EQ(texts[2], u"1");
  EXPECT_EQ(texts[11], u"2 more paintings");
  ASSERT_EQ(checked.count, 1);
  // The tick is on 100, which is kFirstPaintingEntry plus index 0, the front painting.
  EXPECT_EQ(checked.data[0], 100);
  ASSERT_EQ(disabled.count, 1);
  // The note carries its own text id as its value and is disabled, as it stands for no painting.
  EXPECT_EQ(disabled.data[0], static_cast<int32_t>(0xB2D0617Cu));
  // Emptied before they are used again, so the later count of three comes from the last build
  // alone.
  checked.Free();
  disabled.Free();

  // Entry 105 less the first entry 100 asks for index 5. The command after it gives plain success,
  // not handled, so it is left for the menu to run.
  EXPECT_EQ(pane_->OnMenuChoice(CTN5DocumentsPane::kMenuList, 105), kResultHandled);
  EXPECT_EQ(by_index, (std::vector<int64_t>{5}));
  EXPECT_EQ(pane_->OnMenuChoice(CTN5DocumentsPane::kMenuList, kNextDocument), kResultSuccess);

  // One painting: no cycling, and nothing to close in its favour.
  for (size_t i = 1; i < documents_.size(); ++i) documents_[i]->destroy(1);
  // Shrunk along with the destroyed paintings, so TearDown destroys just the one that remains.
  documents_.resize(1);
  (void)MenuTexts(&checked, &disabled);
  EXPECT_EQ(disabled.count, 3);
  checked.Free();
  disabled.Free();
}

}  // namespace
