#include "framework/core/resource_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/resource_test_support.h"
#include "platform/native_path.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_resources::I32;
using test_resources::ResourceFileBuilder;
using test_resources::U32;

constexpr uint32_t kWidget = ResourceTag('w', 'd', 'g', 't');
constexpr uint32_t kList = ResourceTag('t', 'x', 'l', 't');
constexpr uint32_t kText = ResourceTag('t', 'e', 'x', 't');

std::u16string Str(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// The next byte of the stream: the first byte of each fixture entry's data
// tells which entry the stream stands at.
char NextByte(vCStream& stream) {
  uint8_t byte = 0;
  EXPECT_EQ(stream.ReadUInt8(byte), kResultSuccess);
  return static_cast<char>(byte);
}

// Four entries; ids and names repeat across types on purpose.
struct Fixture {
  ResourceFileBuilder file;
  int64_t widget7, list3, list7, text5;
  Fixture() {
    widget7 = file.Entry(kWidget, 7, u"Panel", "W");
    list3 = file.Entry(kList, 3, u"Menu", "M");
    list7 = file.Entry(kList, 7, u"Other", "O");
    text5 = file.Entry(kText, 5, u"Panel", "T");
  }
};

class ResourceFileTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAppResourceFiles({}); }
};

TEST_F(ResourceFileTest, FilesOfEightBytesOrLessGiveAnEmptyIndex) {
  for (const std::string& bytes : {std::string(), U32(kWidget), U32(kWidget) + U32(0)}) {
    SCOPED_TRACE(bytes.size());
    ResourceFileBuilder file;
    file.Raw(bytes);
    vCMemFile stream;
    file.WriteTo(stream);
    ResourceFileIndex index;
    EXPECT_EQ(index.Read(&stream), kResultSuccess);
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.GetVersion(), 1);
  }
}

TEST_F(ResourceFileTest, IndexHoldsEveryEntryButTheVersionInFileOrder) {
  Fixture f;
  f.file.Version(2);
  const int64_t unnamed = f.file.Entry(kText, 9, u"");
  vCMemFile stream;
  f.file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  EXPECT_EQ(index.GetVersion(), 2);
  ASSERT_EQ(index.GetCount(), 5);
  EXPECT_EQ(index.GetEntry(2).offset, f.list7);
  EXPECT_EQ(Str(index.GetEntry(2).name), u"Other");  // the trailing unit is dropped
  EXPECT_EQ(index.GetEntry(4).offset, unnamed);

  // Repeated ids and names answer the first entry, whatever its type.
  EXPECT_EQ(index.FindById(7), f.widget7);
  EXPECT_EQ(index.FindById(3), f.list3);
  EXPECT_EQ(index.FindById(42), -1);
  EXPECT_EQ(index.FindByName(u"Panel"), f.widget7);
  EXPECT_EQ(index.FindByName(u"Menu"), f.list3);
  EXPECT_EQ(index.FindByName(u"menu"), -1);
  EXPECT_EQ(index.FindByName(u"Pane"), -1);
  EXPECT_EQ(index.FindByName(vCString()), unnamed);

  // A rebuild starts afresh.
  ResourceFileBuilder plain;
  plain.Entry(kText, 1, u"One");
  plain.WriteTo(stream);
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  EXPECT_EQ(index.GetCount(), 1);
  EXPECT_EQ(index.GetVersion(), 1);
}

TEST_F(ResourceFileTest, IndexRefusesMissingStreamsAndKeepsWhatItReadBeforeDamage) {
  ResourceFileIndex index;
  EXPECT_EQ(index.Read(nullptr), kResultBadParameter);
  vCFile closed;
  EXPECT_EQ(index.Read(&closed), kResultInvalidFile);

  ResourceFileBuilder file;
  file.Entry(kText, 1, u"Good", "data");
  // An entry whose name never ends: the read runs into the end of the file.
  file.Raw(U32(kText) + U32(40) + I32(2) + std::string("N\0a\0m\0e", 7));
  vCMemFile stream;
  file.WriteTo(stream);
  EXPECT_EQ(index.Read(&stream), kResultFileReadWriteError);
  ASSERT_EQ(index.GetCount(), 1);
  EXPECT_EQ(index.FindByName(u"Good"), 0);
}

TEST_F(ResourceFileTest, WalkFindsTheEntryOfTheRightTypeFromAnyStart) {
  Fixture f;
  vCMemFile stream;
  f.file.WriteTo(stream);
  struct Case {
    const char* what;
    uint32_t type;
    int32_t id;               // sought by id when name is null
    const char16_t* name;
    int64_t start;
    ResultCode result;
    int32_t found_id;
    const char16_t* found_name;
    char data;
  };
  const Case cases[] = {
      // The index would point at the widget of id 7: the walk goes on to the list.
      {"same id, other type first", kList, 7, nullptr, f.widget7, 0, 7, u"Other", 'O'},
      {"wraps to the first entry", kWidget, 7, nullptr, f.text5, 0, 7, u"Panel", 'W'},
      {"by name, trailing unit dropped", kWidget, 0, u"Panel", 0, 0, 7, u"Panel", 'W'},
      {"by name of another type", kText, 0, u"Panel", 0, 0, 5, u"Panel", 'T'},
      {"start at the end", kList, 3, nullptr, static_cast<int64_t>(f.file.Bytes().size()), 0, 3, u"Menu", 'M'},
      // A load that stopped inside its data leaves the stream out of step
      // with the entries after it.
      {"start inside an entry's data", kList, 7, nullptr, f.list3 + 24, 0, 7, u"Other", 'O'},
      {"missing id", kList, 42, nullptr, f.list7, kResultResourceNotFound, -1, u"untouched", 0},
      {"missing name", kList, 0, u"Panel", f.list3, kResultResourceNotFound, -1, u"untouched", 0},
      {"name of a prefix", kWidget, 0, u"Pane", 0, kResultResourceNotFound, -1, u"untouched", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vCResourceObject object;
    object.SetResourceId(-1);
    object.SetName(u"untouched");
    ASSERT_EQ(stream.Seek(c.start), kResultSuccess);
    const ResultCode result = c.name != nullptr ? SeekResourceByName(object, c.type, c.name, &stream)
                                                : SeekResourceById(object, c.type, c.id, &stream);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(object.GetResourceId(), c.found_id);
    EXPECT_EQ(Str(object.GetName()), c.found_name);
    if (c.result == kResultSuccess) {
      EXPECT_EQ(NextByte(stream), c.data);
    }
  }
}

TEST_F(ResourceFileTest, WalkNeedsAnOpenStream) {
  vCResourceObject object;
  // No stream and no application resource file.
  EXPECT_EQ(SeekResourceById(object, kList, 3, nullptr), kResultInvalidFile);
  vCFile closed;
  EXPECT_EQ(SeekResourceByName(object, kList, u"Menu", &closed), kResultInvalidFile);

  // A null stream means the application's main resource file.
  Fixture f;
  vCMemFile main;
  f.file.WriteTo(main);
  AppResourceFiles files;
  files.main_file = &main;
  SetAppResourceFiles(files);
  EXPECT_EQ(SeekResourceById(object, kList, 3, nullptr), kResultSuccess);
  EXPECT_EQ(NextByte(main), 'M');
}

TEST_F(ResourceFileTest, WalkOverABodyClaimedPastTheEndLeavesTheStreamAsItWas) {
  ResourceFileBuilder file;
  file.Entry(kText, 1, u"One", "1");
  file.Raw(U32(kText) + U32(0xFFFFFFF0u) + I32(2) + test_resources::Name16(u"Two"));
  vCMemFile stream;
  file.WriteTo(stream);
  const int64_t length = stream.GetLength();
  vCResourceObject object;
  EXPECT_EQ(SeekResourceById(object, kText, 9, &stream), kResultResourceNotFound);
  EXPECT_EQ(stream.GetLength(), length);
  // The damaged entry's header is still found.
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  EXPECT_EQ(SeekResourceByName(object, kText, u"Two", &stream), kResultSuccess);
  EXPECT_EQ(object.GetResourceId(), 2);
}

TEST_F(ResourceFileTest, IndexMovesTheWalkToTheFirstEntryOfTheName) {
  ResourceFileBuilder file;
  file.Entry(kList, 1, u"Same", "1");
  const int64_t second = file.Entry(kList, 2, u"Same", "2");
  vCMemFile stream;
  file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);

  // From the second entry the walk alone meets the second one first.
  vCResourceObject object;
  ASSERT_EQ(stream.Seek(second), kResultSuccess);
  ASSERT_EQ(LocateResourceByName(object, kList, u"Same", {&stream, nullptr}), kResultSuccess);
  EXPECT_EQ(object.GetResourceId(), 2);
  ASSERT_EQ(stream.Seek(second), kResultSuccess);
  ASSERT_EQ(LocateResourceByName(object, kList, u"Same", {&stream, &index}), kResultSuccess);
  EXPECT_EQ(object.GetResourceId(), 1);
  EXPECT_EQ(NextByte(stream), '1');
  ASSERT_EQ(stream.Seek(second), kResultSuccess);
  ASSERT_EQ(LocateResourceById(object, kList, 1, {&stream, &index}), kResultSuccess);
  EXPECT_EQ(NextByte(stream), '1');
}

TEST_F(ResourceFileTest, LoadsNamingNoStreamOrTheMainFileUseTheApplicationFiles) {
  vCMemFile main, images, other;
  ResourceFileIndex main_index, image_index, other_index, empty_index;
  ResourceFileBuilder file;
  file.Entry(kText, 1, u"One");
  file.WriteTo(main);
  ASSERT_EQ(main_index.Read(&main), kResultSuccess);
  file.WriteTo(images);
  ASSERT_EQ(image_index.Read(&images), kResultSuccess);

  AppResourceFiles files{&main, &main_index, &images, &image_index};
  SetAppResourceFiles(files);
  struct Case {
    const char* what;
    ResourceSource chosen;
    ResourceSource expected;
  };
  const Case cases[] = {
      {"no stream", ChooseResourceSource(nullptr, &other_index), {&main, &main_index}},
      {"the main file", ChooseResourceSource(&main, &other_index), {&main, &main_index}},
      {"another stream", ChooseResourceSource(&other, &other_index), {&other, &other_index}},
      {"image, no stream", ChooseImageSource(nullptr, &other_index), {&images, &image_index}},
      {"image, the main file", ChooseImageSource(&main, nullptr), {&images, &image_index}},
      {"image, another stream", ChooseImageSource(&other, nullptr), {&other, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.chosen.stream, c.expected.stream);
    EXPECT_EQ(c.chosen.index, c.expected.index);
  }

  // An index without entries is not used.
  files.main_index = &empty_index;
  SetAppResourceFiles(files);
  EXPECT_EQ(ChooseResourceSource(nullptr, &other_index).index, nullptr);
}

TEST_F(ResourceFileTest, DiskFilesAreIndexedAndWalkedLikeMemory) {
  const tintora_test::TempFolder temp("resources");
  ASSERT_FALSE(temp.root().empty());
  Fixture f;
  temp.Make("system.vrf", f.file.Bytes());

  const std::u16string text = temp.Path("system.vrf");
  const vCFRef ref{vCString(text.c_str())};
  {
    vCFile file;
    ASSERT_EQ(file.Open(&ref, kFileAccessRead), kResultSuccess);
    ResourceFileIndex index;
    ASSERT_EQ(index.Read(&file), kResultSuccess);
    EXPECT_EQ(index.FindByName(u"Other"), f.list7);

    // Names end in a line feed before their zero: the walk must still stop
    // exactly at the data.
    vCResourceObject object;
    EXPECT_EQ(LocateResourceByName(object, kText, u"Panel", {&file, &index}), kResultSuccess);
    EXPECT_EQ(NextByte(file), 'T');
    EXPECT_EQ(LocateResourceById(object, kList, 7, {&file, &index}), kResultSuccess);
    EXPECT_EQ(NextByte(file), 'O');
    EXPECT_EQ(SeekResourceById(object, kList, 99, &file), kResultResourceNotFound);
  }
}

}  // namespace
