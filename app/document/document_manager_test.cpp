/*
 * Drives a CDocumentManager through its methods and through numbered messages, then checks the
 * list order, the pointers it answers with and what reaches the backbone. The list runs from front
 * to back, and index 0 is the document in use. Open builds a known list and empties the backbone
 * log, so a test sees just the messages it caused. Several tests swap global state, the UI manager
 * or the canvas view host, and have to put it back before their locals go.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas_view_test_support.h"
#include "app/document/document_test_support.h"

namespace {

using document_test::Received;
using document_test::Send;
using document_test::SendValue;

// The sender is the document that came to the front. The parameter is an index whose meaning
// depends on the cause: activating and closing give the place the new front came from, cycling
// gives the place the old front went to.
constexpr uint32_t kToFront = 0xFF00120A;
// The sender is the closed document. It is sent after kToFront, so listeners already know the new
// front by then.
constexpr uint32_t kClosing = 0xFF001210;

// Gives each test its own manager, which holds no documents until Reset or Open has run.
class DocumentManagerTest : public document_test::ReceiverFixture {
 protected:
  // A manager with documents named by the names, the first in front.
  void Open(std::initializer_list<const char16_t*> names) {
    // Reset leaves one document, which takes the last name. The names are walked backwards because
    // NewDocument inserts in front: for A, B, C the reset document becomes C, then B and A are put
    // before it.
    ASSERT_EQ(kResultSuccess, manager.Reset());
    bool first = true;
    for (auto it = std::rbegin(names); it != std::rend(names); ++it) {
      if (!first) {
        ASSERT_EQ(kResultSuccess, manager.NewDocument());
      }
      first = false;
      manager.GetFrontDocument()->projectInfo.name = *it;
    }
    // Drops what the setup itself sent, so that message counts in the tests start from zero.
    backbone.log.clear();
  }
  // Serials stay with their documents while indices shift, so comparing two of these lists shows
  // whether the order changed.
  std::vector<uint64_t> Serials() const {
    std::vector<uint64_t> out;
    for (int32_t i = 0; i < manager.GetDocumentCount(); ++i) out.push_back(manager.GetDocument(i)->serial);
    return out;
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < manager.GetDocumentCount(); ++i) out.push_back(manager.GetDocument(i)->projectInfo.name.c_str());
    return out;
  }

  CDocumentManager manager;
};

// Reset needs a global UI manager. Without one it refuses and leaves the list empty rather than
// half built.
TEST_F(DocumentManagerTest, ResetStartsTheListWithOneDocumentAndNewDocumentsGoInFront) {
  SetGlobalUIManager(nullptr);
  EXPECT_EQ(kResultBadParameter, manager.Reset());
  EXPECT_EQ(manager.GetDocumentCount(), 0);
  EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF001205, 0, 0));  // an empty list answers nothing
  SetGlobalUIManager(&ui);

  ASSERT_EQ(kResultSuccess, manager.Reset());
  ASSERT_EQ(manager.GetDocumentCount(), 1);
  CDocument* first = manager.GetFrontDocument();
  EXPECT_EQ(manager.GetActiveCanvas(), first->canvas);
  ASSERT_NE(first->canvas, nullptr);
  ASSERT_EQ(kResultSuccess, manager.NewDocument());
  EXPECT_EQ(manager.GetDocument(1), first);
  // Serials grow with each new document, so a later document has the larger one.
  EXPECT_GT(manager.GetFrontDocument()->serial, first->serial);
  EXPECT_TRUE(backbone.Of(kToFront).empty());  // the caller announces a new document

  // A second reset deletes the documents and says the front canvas went.
  backbone.log.clear();
  ASSERT_EQ(kResultSuccess, manager.Reset());
  EXPECT_EQ(manager.GetDocumentCount(), 1);
  const std::vector<Received> changes = backbone.Of(0xFF001007);
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[0].sender, &manager);
  EXPECT_EQ(changes[0].param, 0);
}

// The second argument of ActivateDocument says how to read the first: 0 for an index, 1 for a
// serial. An unknown value of either kind is refused and leaves the order alone.
TEST_F(DocumentManagerTest, ActivatingBringsADocumentToTheFrontByIndexOrSerial) {
  Open({u"A", u"B", u"C"});
  const std::vector<uint64_t> serials = Serials();
  EXPECT_EQ(kResultBadParameter, manager.ActivateDocument(3, 0));
  EXPECT_EQ(kResultBadParameter, manager.ActivateDocument(-1, 0));
  EXPECT_EQ(kResultBadParameter, manager.ActivateDocument(12345, 1));
  EXPECT_EQ(Serials(), serials);
  // The front document is activated again: this succeeds but announces nothing, since nothing
  // moved.
  EXPECT_EQ(kResultSuccess, manager.ActivateDocument(0, 0));
  EXPECT_TRUE(backbone.Of(kToFront).empty());

  // Index 2 is C, which is taken out and put first, so A, B, C becomes C, A, B.
  EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF001208, 2, 1));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"C", u"A", u"B"}));
  std::vector<Received> fronts = backbone.Of(kToFront);
  ASSERT_EQ(fronts.size(), 1u);
  EXPECT_EQ(fronts[0].sender, manager.GetFrontDocument());
  EXPECT_EQ(fronts[0].param, 2);  // where it stood

  // The serial was read before the move and still finds B, now at index 2: C, A, B becomes B, C,
  // A.
  EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF001209, static_cast<int64_t>(serials[1]), 1));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"B", u"C", u"A"}));
}

TEST_F(DocumentManagerTest, CyclingRoundTheListComesBackAndSaysWhereTheOldFrontWent) {
  Open({u"A", u"B", u"C"});
  // Parameter 0 sends the front document to the end: A, B, C goes to B, C, A, then C, A, B, then
  // back to A, B, C. The old front lands at index 2 each time.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF00120F, 0, 1));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  const std::vector<Received> fronts = backbone.Of(kToFront);
  ASSERT_EQ(fronts.size(), 3u);
  for (const Received& r : fronts) EXPECT_EQ(r.param, 2);
  // B was the first to come forward, and after the full round it stands at index 1 again.
  EXPECT_EQ(fronts[0].sender, manager.GetDocument(1));

  backbone.log.clear();
  // Parameter 1 turns the other way: the last document, C, comes to the front and the old front,
  // A, moves to index 1.
  EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF00120F, 1, 1));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"C", u"A", u"B"}));
  ASSERT_EQ(backbone.Of(kToFront).size(), 1u);
  EXPECT_EQ(backbone.Of(kToFront)[0].param, 1);
}

TEST_F(DocumentManagerTest, ClosingTheFrontAnnouncesTheNewFrontThenTheClosedOneAndNeverClosesTheLast) {
  Open({u"A", u"B"});
  view_test::FakeHost host;
  SetCanvasViewHost(&host);
  // Kept for comparing addresses with the logged sender; it must not be dereferenced once the
  // close message has been sent.
  CDocument* closing = manager.GetFrontDocument();
  CDocument* next = manager.GetDocument(1);
  EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF00120E, 0, 1));
  // The closed painting leaves the screen with it, around the new front one too.
  EXPECT_EQ(host.rootInvalidations, 1);
  EXPECT_EQ(host.rootRefreshes, 1);
  // The host is a local of this test, so the global pointer to it is cleared before it goes out of
  // scope.
  SetCanvasViewHost(nullptr);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"B"}));
  std::vector<uint32_t> order;
  for (const Received& r : backbone.log)
    if (r.message == kToFront || r.message == kClosing) order.push_back(r.message);
  EXPECT_EQ(order, (std::vector<uint32_t>{kToFront, kClosing}));
  EXPECT_EQ(backbone.Of(kToFront)[0].sender, next);
  EXPECT_EQ(backbone.Of(kToFront)[0].param, 1);
  EXPECT_EQ(backbone.Of(kClosing)[0].sender, closing);

  backbone.log.clear();
  // B is now the only document: the request still succeeds, but the document stays and no closing
  // is announced.
  EXPECT_EQ(kResultSuccess, SendValue(manager, 0xFF00120E, 0, 1));
  EXPECT_EQ(manager.GetDocumentCount(), 1);
  EXPECT_TRUE(backbone.Of(kClosing).empty());
}

// Names compare without regard to case, and a bare name counts as number 1. With Untitled and
// untitled-7 open the highest is 7, so the next is Untitled-8; with just Untitled open it is
// Untitled-2.
TEST_F(DocumentManagerTest, UniqueNamesCountOnFromTheHighestNumberInUse) {
  const struct {
    std::initializer_list<const char16_t*> open;
    const char16_t* proposed;
    const char16_t* name;
  } cases[] = {
      {{u"Untitled", u"untitled-7"}, u"Untitled", u"Untitled-8"},
      {{u"Painting"}, u"Untitled", u"Untitled"},
      {{u"Untitled"}, u"Untitled", u"Untitled-2"},
      {{u"UNTITLED-3"}, u"Untitled", u"Untitled-4"},  // only a numbered one open
      {{u"Untitled-x", u"Untitled-"}, u"Untitled", u"Untitled"},  // no number
      {{u"Untitled-0x10", u"Untitled"}, u"Untitled", u"Untitled-17"},  // the framework's number text
      {{u"Untitled-9223372036854775807"}, u"Untitled", u"Untitled-9223372036854775807"},
      {{u""}, u"", u"-2"},  // both empty count as equal; no default name is loaded here
  };
  for (const auto& c : cases) {
    // Open resets the manager, so names from the previous case do not count in this one.
    Open(c.open);
    EXPECT_EQ(std::u16string(manager.MakeUniqueName(vCString(c.proposed)).c_str()), std::u16string(c.name))
        << std::u16string(c.proposed).size();
  }
}

TEST_F(DocumentManagerTest, TheListAnswersItsQueries) {
  Open({u"A", u"B"});
  int32_t count = 0;
  ASSERT_EQ(kResultSuccess, Send(manager, 0xFF001205, &count, 0));
  EXPECT_EQ(count, 2);
  vCArray<vCString> names;
  names.Add(vCString(u"old"));
  names.Add(vCString(u"old"));
  names.Add(vCString(u"old"));
  // The array goes in with three stale entries and comes back with two, so the answer replaces the
  // contents instead of adding to them.
  ASSERT_EQ(kResultSuccess, Send(manager, 0xFF001206, &names, 0));
  ASSERT_EQ(names.count, 2);
  EXPECT_TRUE(names.data[1] == u"B");
  vCArray<int64_t> serials;
  ASSERT_EQ(kResultSuccess, Send(manager, 0xFF001207, &serials, 0));
  ASSERT_EQ(serials.count, 2);
  EXPECT_EQ(static_cast<uint64_t>(serials.data[0]), manager.GetDocument(0)->serial);

  CDocument* front = nullptr;
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF00120B, &front, 0));
  EXPECT_EQ(front, manager.GetFrontDocument());
  EXPECT_EQ(kResultBadParameter, SendValue(manager, 0xFF00120B, 0, 0));
  DocumentRequest byIndex{1, nullptr};
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF00120C, &byIndex, 0));
  EXPECT_EQ(byIndex.document, manager.GetDocument(1));
  // Starts with a real pointer to show that an index outside the list clears the answer, while the
  // message itself still succeeds.
  DocumentRequest outside{-1, front};
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF00120C, &outside, 0));
  EXPECT_EQ(outside.document, nullptr);
  DocumentRequest bySerial{static_cast<int64_t>(manager.GetDocument(1)->serial), nullptr};
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF00120D, &bySerial, 0));
  EXPECT_EQ(bySerial.document, manager.GetDocument(1));

  // Only the second painting has changes: the answer is still 1.
  int32_t modified = -1;
  // Starting from -1, a result of 0 proves that the answer was written.
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF001211, &modified, 0));
  EXPECT_EQ(modified, 0);
  manager.GetDocument(1)->projectInfo.modified = 1;
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF001211, &modified, 0));
  EXPECT_EQ(modified, 1);
}

TEST_F(DocumentManagerTest, APaintingOpenAlreadyIsFoundByItsFileWhateverTheCase) {
  Open({u"A", u"B"});
  manager.GetDocument(1)->projectInfo.file.SetPath(vCString(u"C:\\Work\\B.ptg"));
  CProjectInfo asked;
  asked.file.SetPath(vCString(u"c:\\work\\b.PTG"));
  // A match does more than report 1: it also brings the found document to the front, which turns
  // A, B into B, A.
  EXPECT_EQ(manager.FindByFile(asked), 1);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"B", u"A"}));
  asked.file.SetPath(vCString(u"C:\\Work\\C.ptg"));
  EXPECT_EQ(manager.FindByFile(asked), 0);
}

TEST_F(DocumentManagerTest, MessagesGoToTheFrontDocumentAndToolNoticesToEveryDocument) {
  Open({u"A", u"B"});
  // A canvas answers 0xFF001144 with itself: the front one is asked.
  CCanvas* asked = nullptr;
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF001144, &asked, 0));
  EXPECT_EQ(asked, manager.GetActiveCanvas());
  // Settings applied: the front canvas sets itself up and the front document
  // is announced.
  view_test::FakeViewWidget view;
  view_test::FakeHost host;
  host.mainView = &view;
  SetCanvasViewHost(&host);
  CProjectInfo settings(30, 20, vCString(u"A"), vCString(), nullptr);
  EXPECT_EQ(kResultSuccess, Send(manager, 0xFF000002, &settings, 1));
  EXPECT_EQ(manager.GetActiveCanvas()->width, 30);
  // The document behind keeps its unset canvas, so the settings went to the front one alone.
  EXPECT_EQ(manager.GetDocument(1)->canvas->width, 0);
  ASSERT_EQ(backbone.Of(kToFront).size(), 1u);
  EXPECT_EQ(backbone.Of(kToFront)[0].sender, manager.GetFrontDocument());
  SetCanvasViewHost(nullptr);
}

}  // namespace
