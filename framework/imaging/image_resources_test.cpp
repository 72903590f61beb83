#include "framework/imaging/image_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

using test_resources::ResourceFileBuilder;
using test_resources::U32;

std::u16string Str(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// The bytes of an image resource's data: the count, then the bytes.
std::string ImageData(const std::string& encoded) { return U32(static_cast<uint32_t>(encoded.size())) + encoded; }

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(TINTORA_TESTDATA_DIR) + "/codecs/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The 8 x 6 reference picture as another reader decodes it: R, G, B, A a pixel.
const std::string& Reference() {
  static const std::string rgba = Fixture("rgba.png.rgba");
  return rgba;
}

// The largest difference of a channel between the image and the reference;
// an 8-bit image is compared with the mean of red, green and blue.
int MostDifference(CImageBase& image) {
  const std::string& ref = Reference();
  if (image.GetWidth() != 8 || image.GetHeight() != 6) return 256;
  int most = 0;
  for (int y = 0; y < 6; ++y) {
    const uint8_t* row = image.GetPixels() + static_cast<ptrdiff_t>(y) * image.GetRowBytes();
    for (int x = 0; x < 8; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(ref.data()) + 4 * (y * 8 + x);
      if (image.GetBitsPerPixel() == 8) {
        most = std::max(most, std::abs(row[x] - (p[0] + p[1] + p[2]) / 3));
        continue;
      }
      CPixel pixel = 0;
      std::memcpy(&pixel, row + 4 * x, 4);
      const int channels[4][2] = {{static_cast<int>(pixel >> 16 & 0xFF), p[0]},
                                  {static_cast<int>(pixel >> 8 & 0xFF), p[1]},
                                  {static_cast<int>(pixel & 0xFF), p[2]},
                                  {static_cast<int>(pixel >> 24), p[3]}};
      for (const auto& c : channels) most = std::max(most, std::abs(c[0] - c[1]));
    }
  }
  return most;
}

class ImageResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  }
  void TearDown() override {
    ClearCodecTypeLists();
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

TEST_F(ImageResourcesTest, ImagesDecodeTheStoredPictureAtTheirOwnDepth) {
  ResourceFileBuilder file;
  file.Entry(ResourceTag('t', 'e', 'x', 't'), 1, u"Before", "x");
  file.Entry(CImageBase::kResourceType, 20, u"Colours", ImageData(Fixture("rgba.png")));
  vCMemFile stream;
  file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);

  CImage image;
  ASSERT_EQ(image.GetFromRes(20, &stream, &index), kResultSuccess);
  EXPECT_EQ(Str(image.GetName()), u"Colours");
  EXPECT_EQ(MostDifference(image), 0);

  CImage8* grey = NewImage8FromResourceName(u"Colours", &stream, nullptr);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetBitsPerPixel(), 8);
  EXPECT_LE(MostDifference(*grey), 1);
  EXPECT_EQ(grey->IsPooled(), 0);
  grey->destroy(1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ImageResourcesTest, SharedImagesAreLoadedOnceIntoThePool) {
  ResourceFileBuilder file;
  file.Entry(CImageBase::kResourceType, 20, u"Colours", ImageData(Fixture("rgba.png")));
  vCMemFile images;
  file.WriteTo(images);
  SetAppResourceFiles({nullptr, nullptr, &images, nullptr});
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);

  CImage* first = LoadImageResource(20, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->IsPooled(), 1);
  images.Reset();  // the second time the file is not read
  EXPECT_EQ(LoadImageResource(20, nullptr, nullptr), first);
  EXPECT_EQ(pools.GetPool(kResourcePoolImages)->GetCount(), 1);
  EXPECT_EQ(LoadImage8Resource(20, nullptr, nullptr), nullptr);
  SetAppResourcePools(nullptr);
}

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
