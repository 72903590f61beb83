/*
 * Tests image lists against resource files built in memory, with message boxes recorded instead of
 * shown. Each test fills the fixture's pools or a built file, loads or fills a list, and then
 * checks the entries, who owns them and which errors were reported. The pools and resource files
 * are application-wide settings, so the fixture installs the pools before each test and clears
 * both settings afterwards.
 */
#include "framework/imaging/image_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using test_resources::I32;
using test_resources::Name16;
using test_resources::ResourceFileBuilder;
using test_resources::U32;

// A list record: exclusivity, count, names.
std::string ListRecord(uint32_t exclusive, const std::vector<std::u16string>& names) {
  // The count is taken from the names given, so a record with a wrong or missing count has to be
  // put together by hand, as in RecordFailures.
  std::string out = U32(exclusive) + I32(static_cast<int32_t>(names.size()));
  for (const std::u16string& name : names) out += Name16(name);
  return out;
}

// An image resource holding one of the codec tests' 8 x 6 pictures.
std::string PictureData(const std::string& name) {
  std::ifstream file(std::string(TINTORA_TESTDATA_DIR) + "/codecs/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The byte count comes first because the image loader reads it before the encoded bytes.
  return U32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// The pool owns the returned image. The tests keep the pointer only to compare identity, or to
// show that the image is still alive.
template <typename Image>
Image* PoolImage(CResourcePoolSet& pools, int32_t id, const char16_t* name) {
  Image* image = new Image(2, 2);
  image->SetResourceId(id);
  image->SetName(name);
  EXPECT_EQ(pools.GetPool(kResourcePoolImages)->Add(image), kResultSuccess);
  return image;
}

class ImageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    SetAppResourcePools(&pools_);
  }
  void TearDown() override {
    // The pools are detached here, before the fixture's own member is destroyed. The streams were
    // locals of the test body and are already gone, so the file settings must not keep pointing at
    // them.
    SetAppResourcePools(nullptr);
    SetAppResourceFiles({});
    plat::HeadlessDialogs::Reset();
  }
  // Gives the detail of each report, which is the text after the first line break of its box. A
  // box without a line break counts as an empty string, so it still shows up in a comparison.
  static std::vector<std::u16string> Reports() {
    std::vector<std::u16string> out;
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
      const size_t line = box.text.find(u'\n');
      out.push_back(line == std::u16string::npos ? std::u16string() : box.text.substr(line + 1));
    }
    return out;
  }
  CResourcePoolSet pools_;
};

TEST_F(ImageListTest, SharedListsTakeThePoolsImagesAndAreSharedThemselves) {
  CImage8* up = PoolImage<CImage8>(pools_, 11, u"Up");
  CImage8* down = PoolImage<CImage8>(pools_, 12, u"Down");
  ResourceFileBuilder file;
  file.Entry(vCImageList8::kTypeTag, 40, u"Arrows", ListRecord(0, {u"Up", u"Down"}));
  vCMemFile main;
  file.WriteTo(main);
  // The third slot, the image file, is left empty: both names have to be met from the pool.
  SetAppResourceFiles({&main, nullptr, nullptr, nullptr});

  vCImageList8* list = LoadImageList8(40, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->IsExclusive(), 0);
  EXPECT_EQ(list->IsPooled(), 1);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetAt(0), up);
  EXPECT_EQ(list->GetAt(1), down);
  EXPECT_EQ(list->IndexOfId(12), 1);
  EXPECT_EQ(list->IndexOfId(99), -1);
  // With two entries, 5 is clamped to entry 1 and -3 to entry 0, but the current index keeps the 5
  // that was asked for.
  EXPECT_EQ(list->SelectImage(5), down);
  EXPECT_EQ(list->GetCurrentIndex(), 5);
  EXPECT_EQ(list->SelectImage(-3), up);

  // Asked again, the same list comes from pool 0 without reading the file.
  main.Reset();
  EXPECT_EQ(LoadImageList8(40, nullptr, nullptr), list);
  // A 32-bit list of the same id is another resource.
  EXPECT_EQ(LoadImageList(40, nullptr, nullptr), nullptr);

  // Deleting the shared list leaves its images in the pool.
  CResourcePool& lists = *pools_.GetPool(kResourcePoolLists);
  // Removal destroys the list, so it is not touched afterwards; the width read below needs the
  // image to have outlived it.
  lists.RemoveAt(lists.IndexOf(list));
  EXPECT_EQ(pools_.GetPool(kResourcePoolImages)->FindByName(u"Down"), down);
  EXPECT_EQ(down->GetWidth(), 2);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ImageListTest, ListsOfTheMainFileLoadTheirImagesFromTheImageFile) {
  // The pictures are decoded through the codec type lists, which must therefore be built before
  // the first load and are cleared at the end of the test.
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  ResourceFileBuilder main_file, image_file;
  main_file.Entry(vCImageList::kTypeTag, 30, u"Own", ListRecord(1, {u"Photo", u"Colours"}));
  main_file.Entry(vCImageList::kTypeTag, 31, u"Shared", ListRecord(0, {u"Colours", u"Photo"}));
  // The main file's images of the same names are not the ones read.
  main_file.Entry(CImageBase::kResourceType, 1, u"Photo", U32(3) + "bad");
  image_file.Entry(CImageBase::kResourceType, 20, u"Colours", PictureData("rgba.png"));
  image_file.Entry(CImageBase::kResourceType, 21, u"Photo", PictureData("photo.jpg"));
  vCMemFile main, images;
  main_file.WriteTo(main);
  image_file.WriteTo(images);
  SetAppResourceFiles({&main, nullptr, &images, nullptr});
  CResourcePool& pool = *pools_.GetPool(kResourcePoolImages);

  {
    // Passing the main file explicitly works like passing null: the images still come from the
    // image file, where Photo has id 21 and not 1.
    vCImageList* own = vCImageList::NewByName(u"Own", &main, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->IsExclusive(), 1);
    ASSERT_EQ(own->GetCount(), 2);
    EXPECT_EQ(own->GetAt(0)->GetResourceId(), 21);
    EXPECT_EQ(own->GetAt(1)->GetWidth(), 8);
    EXPECT_EQ(own->GetAt(1)->IsPooled(), 1);
    // The entries carry the pooled mark although the pool is empty; in an exclusive list the mark
    // does not mean that the pool owns them.
    EXPECT_EQ(pool.GetCount(), 0);
    own->destroy(1);  // and its images with it
  }
  // This record lists the names the other way round, so entry 0 is now Colours. Both images are
  // loaded afresh, since the exclusive list left nothing in the pool.
  vCImageList* shared = LoadImageList(31, nullptr, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->IsExclusive(), 0);
  ASSERT_EQ(pool.GetCount(), 2);
  EXPECT_EQ(shared->GetAt(0), pool.FindByName(u"Colours"));
  EXPECT_EQ(shared->GetAt(1), pool.FindByName(u"Photo"));
  EXPECT_EQ(shared->GetAt(1)->GetHeight(), 6);
  EXPECT_TRUE(Reports().empty());
  ClearCodecTypeLists();
}

TEST_F(ImageListTest, ImagesOfTheOtherDepthAreNotTaken) {
  // A 32-bit image of the name is in the pool, but the list holds 8-bit ones:
  // it is absent for the list, which then looks for the resource.
  PoolImage<CImage>(pools_, 11, u"Up");
  PoolImage<CImage8>(pools_, 12, u"Down");
  ResourceFileBuilder file;
  file.Entry(vCImageList8::kTypeTag, 40, u"Arrows", ListRecord(0, {u"Down", u"Up"}));
  vCMemFile stream;
  file.WriteTo(stream);

  // Built as exclusive, but the record's 0 makes it shared during the load. That is why Down is
  // found in the pool, and why the list's destructor leaves it there.
  vCImageList8 list(1);
  EXPECT_EQ(list.LoadById(40, &stream, nullptr), kResultResourceReadError);
  EXPECT_EQ(Reports(), std::vector<std::u16string>{u"Up"});
  ASSERT_EQ(list.GetCount(), 1);  // the entry before the failure stays
  EXPECT_EQ(list.GetAt(0)->GetBitsPerPixel(), 8);
}

TEST_F(ImageListTest, RecordFailures) {
  struct Case {
    const char* what;
    std::string record;
    ResultCode result;
    std::vector<std::u16string> reports;
  };
  // The explicit length 3 keeps the zero byte inside the cut name, giving one and a half 16-bit
  // units. That case expects an error code without a report, while the missing image is reported
  // by name and ends the load with the read error.
  const Case cases[] = {
      {"no exclusivity", "", kResultFileReadWriteError, {u"Error reading exclusivity"}},
      {"ends after the exclusivity", U32(1), kResultFileReadWriteError, {u"Error reading number of entries"}},
      {"a name cut short", U32(1) + I32(1) + std::string("U\0p", 3), kResultFileReadWriteError, {}},
      {"an image that is not there", ListRecord(1, {u"Missing"}), kResultResourceReadError, {u"Missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessDialogs::Reset();
    ResourceFileBuilder file;
    file.Entry(vCImageList::kTypeTag, 1, u"List", c.record);
    vCMemFile stream;
    file.WriteTo(stream);
    vCImageList list(1);
    EXPECT_EQ(list.LoadByName(u"List", &stream, nullptr), c.result);
    EXPECT_EQ(Reports(), c.reports);
    // This second load reports again, so the reports are compared before it and the boxes are
    // reset at the start of each round.
    EXPECT_EQ(vCImageList::NewByName(u"List", &stream, nullptr), nullptr);
  }
  vCMemFile empty;
  // An empty stream has no resource to locate, so the new list is destroyed and null comes back.
  EXPECT_EQ(vCImageList8::NewById(1, &empty, nullptr), nullptr);
}

TEST_F(ImageListTest, ExclusiveListsOwnTheirImages) {
  // Images added to an exclusive list are marked and deleted with it; a
  // shared list adds an image that is not pooled yet to the image pool.
  CResourcePool& images = *pools_.GetPool(kResourcePoolImages);
  {
    vCImageList exclusive(1);
    CImage* own = new CImage(1, 1);
    ASSERT_EQ(exclusive.AddImage(own), kResultSuccess);
    EXPECT_EQ(own->IsPooled(), 1);
    EXPECT_EQ(images.GetCount(), 0);
    EXPECT_EQ(exclusive.AddImage(nullptr), kResultBadParameter);
  }  // leak-checked: the list deleted its image
  vCImageList shared(0);
  CImage* loose = new CImage(1, 1);
  ASSERT_EQ(shared.AddImage(loose), kResultSuccess);
  EXPECT_EQ(images.IndexOf(loose), 0);
  // The first call marked the image as pooled, so this one skips the pool and only appends a
  // second entry.
  ASSERT_EQ(shared.AddImage(loose), kResultSuccess);  // listed twice, pooled once
  EXPECT_EQ(images.GetCount(), 1);
  EXPECT_EQ(shared.GetCount(), 2);

  // Without the application's pools a shared list cannot take a loose image.
  SetAppResourcePools(nullptr);
  CImage* stray = new CImage(1, 1);
  // The pool is tried before the entry is appended, so the refusal leaves the count at 2 and the
  // image unowned; the test has to destroy it itself.
  EXPECT_EQ(shared.AddImage(stray), kResultBadParameter);
  EXPECT_EQ(shared.GetCount(), 2);
  stray->destroy(1);
  SetAppResourcePools(&pools_);
}

TEST_F(ImageListTest, AReloadDropsThePooledListAndReadsItAgain) {
  PoolImage<CImage>(pools_, 21, u"Face");
  ResourceFileBuilder file;
  file.Entry(vCImageList::kTypeTag, 41, u"Faces", ListRecord(0, {u"Face"}));
  vCMemFile main;
  file.WriteTo(main);
  SetAppResourceFiles({&main, nullptr, nullptr, nullptr});
  vCImageList* first = LoadImageList(41, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  const int32_t pooled = pools_.GetPool(kResourcePoolLists)->GetCount();
  // The old list is removed before the new one is read, so the count ends where it began and the
  // pointer from the first load must not be used again.
  vCImageList* again = ReloadImageListResource(41, nullptr, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(pooled, pools_.GetPool(kResourcePoolLists)->GetCount()) << "the old list is gone, the new one pooled";
  EXPECT_EQ(1, again->GetCount());
  // A list the files do not hold is only dropped.
  SetAppResourceFiles({});
  EXPECT_EQ(nullptr, ReloadImageListResource(41, nullptr, nullptr));
  // The removal is not undone when the load fails, so the pool holds one list fewer.
  EXPECT_EQ(pooled - 1, pools_.GetPool(kResourcePoolLists)->GetCount());
}

}  // namespace
