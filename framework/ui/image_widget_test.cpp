/*
 * Checks picture loading, image lists, drawing, hit tests, sizing and blending of the image
 * widget. Tests that load write resource entries into an in-memory stream, create widgets by entry
 * name and compare the result or the reported failure; the others build a widget directly and fill
 * its pictures in code. The fixture registers the codec lists and a pool set around each test.
 * Widgets made by name belong to the test, which deletes them before the pools are cleared.
 */
#include "framework/ui/image_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using tintora_test::Chunks;
using tintora_test::ReportDetails;
using test_resources::ResourceFileBuilder;
using test_resources::U32;

// Rows are found by the image's row bytes, not by width times four, so padded rows read correctly.
// There is no bounds check: x and y must lie inside an image that has uncompressed pixels.
CPixel At(const CImageBase& image, int32_t x, int32_t y) {
  return reinterpret_cast<const CPixel*>(image.GetPixels() + y * image.GetRowBytes())[x];
}

// The caller owns the result until it hands it to a widget or list; otherwise it must destroy it,
// as the blend test does.
CImage* Filled(int32_t width, int32_t height, CPixel pixel) {
  CImage* image = new CImage(width, height);
  CImNav(image).Fill(pixel);
  return image;
}

// testdata/ring.png is a copy of resources/images/ring.png (drawn by
// resources/images/make_images.py): an opaque ring of 32 x 32 pixels with a
// transparent middle.
class ImWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    // A failure here leaves SetUp before the pools are registered. The test body is then skipped,
    // but TearDown still runs.
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    SetAppResourcePools(&pools_);
  }
  void TearDown() override {
    // The application's pointer is withdrawn first, because pools_ is emptied next and dies with
    // the fixture.
    SetAppResourcePools(nullptr);
    pools_.Clear();
    ClearCodecTypeLists();
    plat::HeadlessDialogs::Reset();
  }
  void Open(ResourceFileBuilder& file) {
    file.WriteTo(stream_);
    stream_.Rewind();
  }
  // The picture entry is a 32-bit byte count followed by the PNG bytes.
  static std::string Picture() {
    const std::string png = tintora_test::ReadFixture("ring.png");
    return U32(static_cast<uint32_t>(png.size())) + png;
  }

  CResourcePoolSet pools_;
  vCMemFile stream_;
};

TEST_F(ImWidgetTest, LoadsItsPictureFromTheBlock) {
  ResourceFileBuilder file;
  file.Entry(CImageBase::kResourceType, 50, u"ring", Picture());
  file.Entry(WidgetTypeTag::kImWidget, 1, u"Ring",
             Chunks().Name("imag", u"ring").Int("stim", 1).Int("imsh", 1).Int("imcm", 1).Block());
  file.Entry(WidgetTypeTag::kImWidget, 2, u"Again", Chunks().Name("imag", u"ring").Int("imsh", 1).Block());
  file.Entry(WidgetTypeTag::kImWidget, 3, u"Missing", Chunks().Name("imag", u"nothing").Block());
  Open(file);

  CImWidget* ring = CImWidget::NewByName(vCString(u"Ring"), &stream_, nullptr);
  ASSERT_NE(ring, nullptr);
  // The block names no size, so the 32 can only come from the picture, through "stim".
  EXPECT_EQ(ring->GetWidth(), 32);
  EXPECT_EQ(ring->IsImageCompressed(), 1);
  EXPECT_EQ(ring->GetImage()->IsPooled(), 1);
  // Shared pictures come from the image pool the second time.
  CImWidget* again = CImWidget::NewByName(vCString(u"Again"), &stream_, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetImage(), ring->GetImage());
  EXPECT_EQ(pools_.GetPool(kResourcePoolImages)->GetCount(), 1);
  // Both widgets show the same pooled picture. Neither deletes it, so the order of these two
  // deletes does not matter.
  delete again;
  delete ring;

  // A picture name without an entry fails the whole creation: the result is null, with one report.
  EXPECT_EQ(CImWidget::NewByName(vCString(u"Missing"), &stream_, nullptr), nullptr);
  EXPECT_EQ(ReportDetails(), std::vector<std::u16string>{u"ImWidget image load failed!"});
}

TEST_F(ImWidgetTest, ImageListsAndIndexes) {
  ResourceFileBuilder file;
  file.Entry(CImageBase::kResourceType, 50, u"ring", Picture());
  // The 3 must agree with the number of names that follow. Valid indexes are therefore 0 to 2,
  // which makes "States" start on the last entry and "Past" one beyond it.
  file.Entry(vCImageList::kTypeTag, 60, u"Three",
             U32(1) + U32(3) + test_resources::Name16(u"ring") + test_resources::Name16(u"ring") +
                 test_resources::Name16(u"ring"));
  file.Entry(WidgetTypeTag::kImWidget, 1, u"States", Chunks().Name("imls", u"Three").Int("imlx", 2).Block());
  file.Entry(WidgetTypeTag::kImWidget, 2, u"Past", Chunks().Name("imls", u"Three").Int("imlx", 3).Block());
  Open(file);

  CImWidget* states = CImWidget::NewByName(vCString(u"States"), &stream_, nullptr);
  ASSERT_NE(states, nullptr);
  vCImageList* list = states->GetImageList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(states->GetImageIndex(), 2);
  EXPECT_EQ(states->GetImage(), list->GetAt(2));
  EXPECT_EQ(states->NextImage(0, 0), kResultSuccess);  // round to the first
  EXPECT_EQ(states->GetImage(), list->GetAt(0));
  EXPECT_EQ(states->SetImageIndex(3, 0, 0), kResultBadParameter);
  // A negative index succeeds and shows entry 0, yet the getter returns -4 afterwards. Code that
  // uses GetImageIndex to address the list has to allow for that.
  EXPECT_EQ(states->SetImageIndex(-4, 0, 0), kResultSuccess);
  EXPECT_EQ(states->GetImageIndex(), -4);
  EXPECT_EQ(states->GetImage(), list->GetAt(0));
  delete states;

  EXPECT_EQ(CImWidget::NewByName(vCString(u"Past"), &stream_, nullptr), nullptr);
  EXPECT_EQ(ReportDetails(), std::vector<std::u16string>{u"ImWidget change image idx failed."});

  CImWidget single;
  // The list is not pooled, so the widget deletes it, and with it the test needs no cleanup of its
  // own.
  vCImageList* one = new vCImageList(1);
  ASSERT_EQ(one->AddImage(Filled(2, 2, 0xFF000000u)), kResultSuccess);
  ASSERT_EQ(single.SetImageList(one), kResultSuccess);
  EXPECT_EQ(single.NextImage(0, 0), kResultBadParameter);
  EXPECT_EQ(single.SetImageList(nullptr), kResultBadParameter);
}

TEST_F(ImWidgetTest, DrawsThePictureOnlyWhereItReaches) {
  CImWidget widget;
  // The widget is 8 columns wider and 2 rows higher than the 64 x 12 picture set below, which
  // leaves a strip that drawing must not touch.
  ASSERT_EQ(widget.SetSize(72, 14, 0), kResultSuccess);
  // Rows of long runs, more than eight of them, so that the coding pays and
  // the second pass draws from the run-length form.
  CImage* picture = Filled(64, 12, 0xFF00FF00u);
  // Pixel (1, 0) alone is translucent, so one row mixes an alpha blend with opaque runs.
  reinterpret_cast<CPixel*>(picture->GetPixels())[1] = 0x80FF0000u;
  ASSERT_EQ(widget.SetImage(picture, 0, 0), kResultSuccess);  // smaller than the widget
  CPixel halfRed = 0;  // as the plain picture draws it
  for (int32_t compressed : {0, 1}) {
    SCOPED_TRACE(compressed);
    if (compressed != 0) {
      ASSERT_EQ(widget.CompressImage(), kResultSuccess);
      ASSERT_EQ(widget.IsImageCompressed(), 1);
    }
    CImage target(72, 14);
    CImNav(&target).Fill(0xFF0000FFu);
    ASSERT_EQ(widget.Draw({0, 0, 72, 14}, &target, 255), kResultSuccess);
    EXPECT_EQ(At(target, 0, 0), 0xFF00FF00u);
    EXPECT_NE(At(target, 1, 0), 0xFF0000FFu);  // half red over blue
    // The plain pass records the blended value. The comparison below means something only in the
    // compressed pass, which must give exactly the same pixel.
    if (compressed == 0) halfRed = At(target, 1, 0);
    EXPECT_EQ(At(target, 1, 0), halfRed);
    EXPECT_EQ(At(target, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(At(target, 63, 11), 0xFF00FF00u);
    // The picture covers columns 0 to 63 and rows 0 to 11, so x = 64 and y = 12 are the first
    // positions outside it.
    EXPECT_EQ(At(target, 64, 0), 0xFF0000FFu);  // past the picture: untouched
    EXPECT_EQ(At(target, 0, 12), 0xFF0000FFu);
    CImage zero(72, 14);
    // With alpha 0 even an opaque picture pixel must leave the target at zero.
    ASSERT_EQ(widget.Draw({0, 0, 72, 14}, &zero, 0), kResultSuccess);
    EXPECT_EQ(At(zero, 0, 0), 0u);
  }
}

TEST_F(ImWidgetTest, HitTests) {
  ResourceFileBuilder file;
  file.Entry(CImageBase::kResourceType, 50, u"ring", Picture());
  file.Entry(WidgetTypeTag::kImWidget, 1, u"Ring",
             Chunks().Name("imag", u"ring").Int("stim", 1).Int("opct", 128).Block());
  Open(file);
  CImWidget* ring = CImWidget::NewByName(vCString(u"Ring"), &stream_, nullptr);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->HitTest({16, 2}), 1);    // on the ring
  EXPECT_EQ(ring->HitTest({16, 16}), 0);   // in the hole
  EXPECT_EQ(ring->HitTest({0, 0}), 0);     // outside, in a corner
  EXPECT_EQ(ring->HitTest({40, 2}), 0);    // past the picture
  // The hole itself is transparent, but the ring hits on both sides of it. The corner checked next
  // has no picture on its outer sides and stays a miss.
  EXPECT_EQ(ring->HitTestGesture({16, 16}), 1);  // enclosed by the ring
  EXPECT_EQ(ring->HitTestGesture({0, 0}), 0);
  // From here the alpha is read from the run-length form, and the answers must not change.
  ASSERT_EQ(ring->CompressImage(), kResultSuccess);
  EXPECT_EQ(ring->HitTest({16, 2}), 1);
  EXPECT_EQ(ring->HitTest({16, 16}), 0);
  ring->SetHitOpacity(0);
  EXPECT_EQ(ring->HitTest({16, 16}), 1);
  // Hit opacity 0 skips the picture and its bounds, so even a point outside the 32 x 32 widget
  // hits.
  EXPECT_EQ(ring->HitTest({100, 100}), 1);
  delete ring;
}

TEST_F(ImWidgetTest, SizesAndBlends) {
  CImWidget widget;
  widget.SetColour(0x40123456u, 0);
  ASSERT_EQ(widget.SetSize(0, 5, 0), kResultSuccess);  // an empty image, nothing to draw
  ASSERT_NE(widget.GetImage(), nullptr);
  EXPECT_EQ(widget.GetImage()->GetWidth(), 0);
  ASSERT_EQ(widget.SetSize(3, 2, 0), kResultSuccess);
  // The colour's own alpha, 0x40, is replaced by 0xFF; only its red, green and blue are kept.
  EXPECT_EQ(At(*widget.GetImage(), 2, 1), 0xFF123456u);  // the colour, opaque

  CImage* red = Filled(3, 2, 0xFFFF0000u);
  // Fully transparent, but with blue set, so the checks can tell whether a hidden colour leaks
  // into a blend.
  CImage* clear = Filled(3, 2, 0x000000FFu);
  EXPECT_EQ(widget.BlendImages(red, clear, 0.0f, 0, 0), kResultSuccess);
  EXPECT_EQ(At(*widget.GetImage(), 0, 0), 0xFFFF0000u);
  EXPECT_EQ(widget.BlendImages(red, clear, 1.0f, 0, 0), kResultSuccess);
  EXPECT_EQ(At(*widget.GetImage(), 1, 1), 0x000000FFu);
  EXPECT_EQ(widget.BlendImages(red, clear, 0.5f, 0, 0), kResultSuccess);
  // Red stays at 0xFF and no blue appears, because the second picture's pixel has no alpha to give
  // its colour weight. Half of 255 is 127.5, while 0x7E is 126, so this also pins the rounding of
  // the blend.
  EXPECT_EQ(At(*widget.GetImage(), 2, 0), 0x7EFF0000u);
  // BlendImages only reads its two sources, so the test still owns them after three blends.
  red->destroy(1);
  clear->destroy(1);

  // Scale to fit copies the picture into an image of the widget's size.
  widget.SetScaleToFit(1);
  // The 6 x 4 picture is halved to the widget's 3 x 2. It is not pooled, so the widget releases it
  // after copying and the test must not touch it again.
  ASSERT_EQ(widget.SetImage(Filled(6, 4, 0xFF00FF00u), 0, 0), kResultSuccess);
  EXPECT_EQ(widget.GetImage()->GetWidth(), 3);
  EXPECT_EQ(At(*widget.GetImage(), 2, 1), 0xFF00FF00u);
  EXPECT_EQ(widget.SetImage(nullptr, 0, 0), kResultBadParameter);
}

}  // namespace
