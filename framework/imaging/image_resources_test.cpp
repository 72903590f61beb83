#include "framework/imaging/image_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/ui/resource_file.h"
#include "framework/ui/resource_pool.h"
#include "framework/ui/test_resource_builder.h"
#include "platform/dialogs.h"

namespace {

using test_resources::ResourceFileBuilder;
using test_resources::U32;

std::u16string Str(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// The bytes of an image resource's data: the count, then the bytes.
std::string ImageData(const std::string& encoded) { return U32(static_cast<uint32_t>(encoded.size())) + encoded; }

class ImageResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override {
    SetAppResourceFiles({});
    SetAppResourcePools(nullptr);
    plat::HeadlessDialogs::Reset();
  }
  // The detail texts of the error reports shown so far.
  static std::vector<std::u16string> Reports() {
    std::vector<std::u16string> out;
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
      const size_t line = box.text.find(u'\n');
      out.push_back(line == std::u16string::npos ? std::u16string() : box.text.substr(line + 1));
    }
    return out;
  }
};

TEST_F(ImageResourcesTest, FailuresOfTheSeekAreQuietAndOfTheDataReported) {
  ResourceFileBuilder file;
  file.Entry(CImageBase::kResourceType, 2, u"Short", U32(1000) + "abc");
  file.Entry(CImageBase::kResourceType, 3, u"Garbage", ImageData("not a picture"));
  file.Entry(ResourceTag('t', 'e', 'x', 't'), 4, u"Text", ImageData("x"));
  file.Entry(CImageBase::kResourceType, 1, u"NoSize", "");  // the file ends with its name
  vCMemFile stream;
  file.WriteTo(stream);

  struct Case {
    const char* what;
    int32_t id;
    bool deep;  // 8-bit
    bool reported;
    const char16_t* report;
  };
  const Case cases[] = {
      {"no size", 1, false, true, u"Image load size failed."},
      {"no size, 8-bit", 1, true, true, u"Image8 load size failed."},
      {"count beyond the file", 2, false, true, u"Image failed to load from resources."},
      {"undecodable", 3, true, true, u"Image8 failed to load from resources."},
      {"another type", 4, false, false, nullptr},
      {"missing", 9, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessDialogs::Reset();
    ASSERT_EQ(stream.Rewind(), kResultSuccess);
    CImage image;
    CImage8 image8;
    CImageBase& target = c.deep ? static_cast<CImageBase&>(image8) : image;
    const ResultCode result = target.GetFromRes(c.id, &stream, nullptr);
    if (c.reported) {
      EXPECT_NE(result, kResultSuccess);
      EXPECT_EQ(Reports(), std::vector<std::u16string>{c.report});
    } else {
      EXPECT_EQ(result, kResultResourceNotFound);
      EXPECT_TRUE(Reports().empty());
    }
  }
  // No stream and no application files: no open file, nothing shown.
  CImage image;
  EXPECT_EQ(image.GetFromRes(u"Short", nullptr, nullptr), kResultInvalidFile);
  EXPECT_EQ(NewImage8FromResource(9, &stream, nullptr), nullptr);
  EXPECT_EQ(NewImageFromResourceName(u"Missing", &stream, nullptr), nullptr);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ImageResourcesTest, NoStreamOrTheMainFileMeansTheImageFile) {
  // The main file has an image of id 3 that the image file lacks, and the
  // image file one of id 5 (with no size) that the main file lacks.
  ResourceFileBuilder main_file, image_file;
  main_file.Entry(CImageBase::kResourceType, 3, u"OnlyInMain", "");
  image_file.Entry(CImageBase::kResourceType, 5, u"OnlyInImages", "");
  vCMemFile main, images;
  main_file.WriteTo(main);
  image_file.WriteTo(images);
  ResourceFileIndex main_index, image_index;
  ASSERT_EQ(main_index.Read(&main), kResultSuccess);
  ASSERT_EQ(image_index.Read(&images), kResultSuccess);
  SetAppResourceFiles({&main, &main_index, &images, &image_index});

  for (vCStream* stream : {static_cast<vCStream*>(nullptr), static_cast<vCStream*>(&main)}) {
    CImage image;
    // The caller's index is not used for the image file.
    EXPECT_EQ(image.GetFromRes(3, stream, &main_index), kResultResourceNotFound);
    EXPECT_EQ(image.GetFromRes(u"OnlyInImages", stream, &main_index), kResultFileReadWriteError);
    EXPECT_EQ(image.GetResourceId(), 5);
    EXPECT_EQ(Str(image.GetName()), u"OnlyInImages");
  }
  // Any other stream is read as given.
  CImage8 image8;
  EXPECT_EQ(image8.GetFromRes(u"OnlyInMain", &images, nullptr), kResultResourceNotFound);
}

TEST_F(ImageResourcesTest, SharedImagesComeFromThePoolAtTheirOwnDepth) {
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  CResourcePool& images = *pools.GetPool(kResourcePoolImages);
  CImage8* mask = new CImage8(4, 4);
  mask->SetResourceId(7);
  ASSERT_EQ(images.Add(mask), kResultSuccess);

  // An 8-bit image under the id is no 32-bit image: it counts as absent, and
  // without a file the 32-bit one cannot be loaded.
  EXPECT_EQ(LoadImageResource(7, nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadImage8Resource(7, nullptr, nullptr), mask);

  CImage* picture = new CImage(2, 2);
  picture->SetResourceId(7);
  ASSERT_EQ(images.Add(picture), kResultSuccess);
  EXPECT_EQ(LoadImageResource(7, nullptr, nullptr), picture);
  EXPECT_EQ(LoadImage8Resource(7, nullptr, nullptr), mask);
  EXPECT_EQ(images.GetCount(), 2);
  EXPECT_TRUE(Reports().empty());
  SetAppResourcePools(nullptr);
}

}  // namespace
