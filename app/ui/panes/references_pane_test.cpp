// The references pane built from the program's own layout over the reference
// manager's list: rows for the painting in front only, stacked without gaps,
// their thumbnails, and the shown mark following a reference however it is
// hidden.
#include "app/ui/panes/references_pane.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/image_widget.h"

namespace {

namespace rp = references_pane;

// In an area of 56 by 40, a 100 by 50 image is limited by width and becomes 56 by 28, a 50 by 100
// one by height and becomes 20 by 40. Small images are enlarged: 14 by 10 grows four times to fill
// the area. For 5000 by 1 the height would round to nothing and is held at 1, while a zero side in
// the image or the area gives 0 by 0.
TEST(ReferenceThumbnailFit, TheLargestSizeOfTheAspectThatFits) {
  const struct {
    int32_t area_w, area_h, image_w, image_h, w, h;
  } fits[] = {{56, 40, 100, 50, 56, 28}, {56, 40, 50, 100, 20, 40}, {56, 40, 14, 10, 56, 40},
              {56, 40, 5000, 1, 56, 1},  {56, 40, 0, 10, 0, 0},     {0, 40, 10, 10, 0, 0}};
  for (const auto& f : fits) {
    const Point size = FitReferenceThumbnail(f.area_w, f.area_h, f.image_w, f.image_h);
    EXPECT_EQ(size.x, f.w) << f.image_w << " x " << f.image_h;
    EXPECT_EQ(size.y, f.h) << f.image_w << " x " << f.image_h;
  }
}

// Two paintings, told apart by their addresses only.
CDocument* const kFrontPainting = reinterpret_cast<CDocument*>(static_cast<intptr_t>(0x1000));
CDocument* const kOtherPainting = reinterpret_cast<CDocument*>(static_cast<intptr_t>(0x2000));

class ReferencesPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    backbone_.answer = [](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      // Plays the part of whoever knows the front document: it writes the painting through the
      // pointer that RebuildRefRows sends. Without this answer the pane would find no front
      // document and make no rows.
      if (message == 0xFF00120Bu && set == 0 && param != 0)
        *reinterpret_cast<CDocument**>(static_cast<intptr_t>(param)) = kFrontPainting;
      return kResultSuccess;
    };
    references_ = ui_.GetReferenceManager();
    ASSERT_NE(references_, nullptr);
  }
  void TearDown() override {
    // Closes from the end so that a pane leaving the list does not shift those still to be closed.
    // The panes are flushed before the references are deleted, because their rows hold the
    // references' addresses.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    references_->DeleteAllReferences();
    ResourceControlTest::TearDown();
  }
  // A reference of the painting whose picture is a plain colour.
  CTN2Reference* AddReference(CDocument* owner, int32_t kind, int32_t width, int32_t height, uint32_t colour) {
    auto* reference = new CTN2Reference();
    reference->owner = owner;
    reference->kind = kind;
    // One widget serves as both root and view, so a test can hide the reference or read its
    // visibility through viewWidget.
    reference->rootWidget = new CWidget();
    reference->rootWidget->SetVisible(1, 0);
    reference->viewWidget = reference->rootWidget;
    auto* picture = new CImage(width, height);
    CImNav nav(picture);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = colour;
    }
    reference->SetImage(picture);
    EXPECT_EQ(references_->AppendReference(reference), kResultSuccess);
    return reference;
  }
  CTN3RefsPane* OpenPane() {
    auto* pane = dynamic_cast<CTN3RefsPane*>(ui_.GetPane(rp::kPaneId, nullptr, 1, nullptr));
    if (pane != nullptr) {
      // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot be used in
      // a function that returns a pointer. Callers test the pane for null themselves.
      EXPECT_EQ(pane->Show(0, 1, 0, 0, nullptr), kResultSuccess);
    }
    return pane;
  }
  // Tops in the order of the row buttons, which is also the stacking order, so one comparison
  // covers both order and gaps.
  std::vector<int32_t> RowTops(CTN3RefsPane* pane) {
    std::vector<int32_t> tops;
    for (int32_t i = 0; i < pane->GetRowButtons().count; ++i) tops.push_back(pane->GetRowButtons().data[i]->GetWidget()->GetFrame().top);
    return tops;
  }
  // Reads the pointer AddRefRow stored in the row's user word; null when the reference has no row.
  CTN3PushButton* ShownButton(CTN3RefsPane* pane, CTN2Reference* reference) {
    CWidget* row = pane->RowOf(reference);
    return row != nullptr ? reinterpret_cast<CTN3PushButton*>(static_cast<intptr_t>(row->GetUserData(rp::kRowShownButtonWord)))
                          : nullptr;
  }

  ui_test::FakeBackbone backbone_;
  CTN3ReferenceManager* references_ = nullptr;
};

// The foreign reference is added between two of the front painting's, so the test also shows that
// a skipped entry leaves neither a gap nor a change in order.
TEST_F(ReferencesPaneTest, RowsListThePaintingInFrontsReferencesTouchingAndRestackWhenOneGoes) {
  CTN2Reference* first = AddReference(kFrontPainting, reference_kind::kPicture, 100, 50, 0xFF0000FFu);
  AddReference(kOtherPainting, reference_kind::kPicture, 10, 10, 0xFF00FF00u);
  CTN2Reference* scrap = AddReference(kFrontPainting, reference_kind::kScrap, 10, 10, 0xFFFFFFFFu);
  CTN2Reference* view = AddReference(kFrontPainting, reference_kind::kView, 10, 10, 0xFFFFFFFFu);
  CTN3RefsPane* pane = OpenPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->GetRowButtons().count, 3) << "the other painting's reference has no row";
  const int32_t height = pane->GetRowButtons().data[0]->GetWidget()->GetHeight();
  // The height is read from the first row and not written as a number, so the check survives a
  // change of the row's layout as long as the rows are equally high.
  EXPECT_EQ(RowTops(pane), (std::vector<int32_t>{0, height, 2 * height}));
  EXPECT_EQ(pane->RowOf(scrap), pane->GetRowButtons().data[1]->GetWidget()) << "in the manager's order";

  // The thumbnail: the wide picture letter-boxed in the middle.
  auto* thumbnail = dynamic_cast<CImWidget*>(pane->RowOf(first)->FindById(rp::kThumbnail));
  ASSERT_NE(thumbnail, nullptr);
  ASSERT_NE(thumbnail->GetImage(), nullptr);
  {
    CImNav nav(thumbnail->GetImage());
    EXPECT_EQ(nav.GetRow(nav.GetHeight() / 2)[nav.GetWidth() / 2], 0xFF0000FFu);
    EXPECT_EQ(nav.GetRow(0)[nav.GetWidth() / 2], 0u) << "cleared above the picture";
  }
  // Each kind's button shows the kind's picture.
  for (CTN2Reference* reference : {first, scrap, view}) {
    auto* mark = dynamic_cast<CMaskWidget*>(pane->RowOf(reference)->FindById(rp::kKindButton)->FindById(130306));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsVisible()) << reference->kind;
  }

  // The top one goes: the rest close up from the top.
  const int64_t param = ParamFromPointer(first);
  (void)ui_.HandleMessage(0xFF0010BDu, nullptr, ParamLow(param), ParamHigh(param), 1);
  // The pane removes the row by the address in the notice alone; the reference itself still exists
  // here. The scrap's row moves from height to 0 and the view's from 2 * height to height.
  EXPECT_EQ(pane->RowOf(first), nullptr);
  EXPECT_EQ(RowTops(pane), (std::vector<int32_t>{0, height}));

  // A list scrolled away that becomes shorter than its window comes back.
  (void)pane->GetList()->SetY(-30, 0);
  // Called with no button, it lays out from the top and then corrects the scroll position: a list
  // no higher than its viewport may not keep a negative top.
  pane->LayoutRefRows(nullptr, 0);
  EXPECT_EQ(pane->GetList()->GetFrame().top, 0);
}

TEST_F(ReferencesPaneTest, TheShownMarkFollowsAReferenceHiddenFromItsRowOrElsewhere) {
  CTN2Reference* reference = AddReference(kFrontPainting, reference_kind::kPicture, 20, 20, 0xFF808080u);
  CTN3RefsPane* pane = OpenPane();
  ASSERT_NE(pane, nullptr);
  // Taken from the row's user word, so this also checks that AddRefRow stored the button there.
  CTN3PushButton* shown = ShownButton(pane, reference);
  ASSERT_NE(shown, nullptr);
  auto* mark = dynamic_cast<CMaskWidget*>(shown->GetWidget()->FindById(kStatePictureChildId));
  ASSERT_NE(mark, nullptr);
  // Index 0 is the picture for a shown reference and 1 the one for a hidden reference.
  EXPECT_EQ(mark->GetImageIndex(), 0);

  // From its row: the picture hides, the mark shows it at full opacity.
  (void)pane->HandleMessage(0xFF00103Eu, shown, 0, 0, 1);
  // The click runs through OnRowClicked and OnButton to ToggleReferenceShown, which changes only
  // the reference. That the mark below reaches 1 shows that the notice came back to the pane.
  EXPECT_FALSE(reference->viewWidget->IsVisible());
  EXPECT_EQ(reference->visible, 0);
  EXPECT_EQ(mark->GetImageIndex(), 1);
  EXPECT_EQ(shown->GetWidget()->GetOpacity(), 255u);
  EXPECT_EQ(shown->GetWidget()->GetUserData(rp::kShownStateWord), 1);

  // Shown again elsewhere: the manager's notice brings the mark back.
  reference->viewWidget->SetVisible(1, 0);
  (void)ui_.HandleMessage(0xFF0010C4u, reference, 1, 0, 1);
  // The view was made visible directly, so the mark could only change through the notice.
  EXPECT_EQ(mark->GetImageIndex(), 0);
  EXPECT_EQ(shown->GetWidget()->GetUserData(rp::kShownStateWord), 0);
  // A notice from something that is no listed reference changes nothing.
  CTN2Reference stranger;
  reference->viewWidget->SetVisible(0, 0);
  (void)ui_.HandleMessage(0xFF0010C4u, &stranger, 0, 0, 1);
  // The listed reference was hidden just before without a notice. Had the pane acted on the
  // stranger's message by refreshing that row, the mark would now be 1; staying at 0 shows that
  // the sender was looked up and dropped.
  EXPECT_EQ(mark->GetImageIndex(), 0);
}

}  // namespace
