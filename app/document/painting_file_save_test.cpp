// Saving a painting: the temporary and old names, what every failing write or
// file step leaves behind, the generations, the PSD save and the image export.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/painting_file_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using painting_test::FailingOps;
using painting_test::PaintingFileTest;

class PaintingSaveTest : public PaintingFileTest {
 protected:
  void SetUp() override {
    PaintingFileTest::SetUp();
    SetPaintingFileOps(&ops);
    PaintRect(0, Rect{0, 0, 30, 30}, kOld);
  }
  void TearDown() override {
    SetPaintingFileOps(nullptr);
    PaintingFileTest::TearDown();
  }
  CProjectInfo Request(const std::string& name) {
    CProjectInfo request;
    request.file.SetPath(vCString(folder.Path(name).c_str()));
    request.name = u"Sketch";
    return request;
  }
  ResultCode Save(const std::string& name, int32_t generations = 0) {
    CProjectInfo request = Request(name);
    return SavePainting(&request, generations);
  }
  bool Exists(const std::string& name) const { return fs::exists(folder.root() / name); }
  std::string Content(const std::string& name) const { return folder.Content(name); }
  // The colour of the first cell of the painting in the file, read into the
  // front document; 0 when the file does not read whole.
  uint32_t ColourInFile(const std::string& name) {
    vCFRef ref(vCString(folder.Path(name).c_str()));
    vCFile file;
    if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return 0;
    plat::HeadlessDialogs::Reset();
    if (ReadPaintingStream(&file, vCString(), file.GetLength(), &Description(), Canvas()) != kResultSuccess) return 0;
    if (!plat::HeadlessDialogs::MessageBoxes().empty()) return 0;
    return CellAt(0, 0, 0).colour;
  }
  // The old painting saved as a.ptg, and the front painting changed after it.
  std::string SaveOldThenChange() {
    ops = FailingOps();
    EXPECT_EQ(kResultSuccess, Save("a.ptg"));
    PaintRect(0, Rect{0, 0, 30, 30}, kNew);
    ops = FailingOps();
    return Content("a.ptg");
  }

  static constexpr uint32_t kOld = 0xFF102030u;
  static constexpr uint32_t kNew = 0xFFA0B0C0u;
  tintora_test::TempFolder folder{"ptgsave"};
  FailingOps ops;
};

TEST_F(PaintingSaveTest, ANewNameIsWrittenDirectlyAndNamesThePainting) {
  CProjectInfo request = Request("new.ptg");
  request.name = vCString();
  ASSERT_EQ(kResultSuccess, SavePainting(&request));
  EXPECT_TRUE(ops.ops.empty());  // no file was renamed or deleted
  EXPECT_FALSE(Exists("new_Tmp.ptg"));
  EXPECT_TRUE(Description().name == u"Untitled");
  EXPECT_TRUE(Description().file.GetPath() == vCString(folder.Path("new.ptg").c_str()));
  EXPECT_EQ(ui.Of(painting_msg::kMessageBeforeFileOperation).size(), 1u);
  ASSERT_EQ(backbone.Messages(painting_msg::kMessageAddRecentFile).size(), 1u);
  EXPECT_EQ(ColourInFile("new.ptg"), kOld);
}

TEST_F(PaintingSaveTest, OverAnOldPaintingTheNewOneTakesItsNameInOneStep) {
  for (const bool links : {true, false}) {
    const std::string old = SaveOldThenChange();
    ops.noLinks = !links;
    folder.Make("a_Tmp.ptg", "someone's");
    folder.Make("a_Old.ptg", "kept");
    ASSERT_EQ(kResultSuccess, Save("a.ptg")) << links;
    EXPECT_EQ(ops.ops, links ? (std::vector<std::string>{"link", "replace", "delete"})
                             : (std::vector<std::string>{"link", "move", "move", "delete"}));
    EXPECT_NE(Content("a.ptg"), old);
    EXPECT_EQ(ColourInFile("a.ptg"), kNew);
    // The free names were a_Tmp_Tmp.ptg and a_Old_Old.ptg; nothing else moved.
    EXPECT_EQ(Content("a_Tmp.ptg"), "someone's");
    EXPECT_EQ(Content("a_Old.ptg"), "kept");
    EXPECT_FALSE(Exists("a_Tmp_Tmp.ptg"));
    EXPECT_FALSE(Exists("a_Old_Old.ptg"));
    fs::remove(folder.root() / "a_Tmp.ptg");
    fs::remove(folder.root() / "a_Old.ptg");
    PaintRect(0, Rect{0, 0, 30, 30}, kOld);
  }
}

TEST_F(PaintingSaveTest, EveryFailingWriteLeavesTheOldPaintingAndTheTemporaryFile) {
  // The smallest painting: each of its few hundred writes fails once.
  NewPainting(50, 50);
  PaintRect(0, Rect{0, 0, 30, 30}, kOld);
  const std::string old = SaveOldThenChange();
  ASSERT_EQ(kResultSuccess, Save("count.ptg"));
  const int32_t writes = ops.Writes();
  ASSERT_GT(writes, 20);
  for (int32_t k = 1; k <= writes; ++k) {
    ops = FailingOps();
    ops.writeFailAt = k;
    EXPECT_EQ(kResultFileReadWriteError, Save("a.ptg")) << k;
    EXPECT_TRUE(ops.ops.empty()) << k;
    ASSERT_EQ(Content("a.ptg"), old) << k;
    ASSERT_TRUE(Exists("a_Tmp.ptg")) << k;
    fs::remove(folder.root() / "a_Tmp.ptg");
  }
  EXPECT_EQ(ColourInFile("a.ptg"), kOld);
}

// A painting whose path leaves no room for "_Tmp" (259 characters is the
// longest a path may be): its save fails before anything is written, and the
// old painting stays whole.
TEST_F(PaintingSaveTest, APathWithNoRoomForTheTemporaryNameLeavesTheOldPaintingAlone) {
  const size_t rest = 257 - folder.Path("").size();
  const std::string name = std::string(rest - 4, 'p') + ".ptg";
  ASSERT_EQ(folder.Path(name).size(), 257u);
  const std::string old = [&] {
    ops = FailingOps();
    EXPECT_EQ(kResultSuccess, Save(name));
    PaintRect(0, Rect{0, 0, 30, 30}, kNew);
    return Content(name);
  }();
  ASSERT_FALSE(old.empty());
  for (const int32_t failAt : {0, 1}) {
    ops = FailingOps();
    ops.writeFailAt = failAt;
    EXPECT_EQ(kResultPathError, Save(name)) << failAt;
    EXPECT_EQ(ops.Writes(), 0) << failAt;
    EXPECT_TRUE(ops.ops.empty()) << failAt;
    EXPECT_TRUE(Content(name) == old) << "the old painting was written over: " << failAt;
  }
  EXPECT_EQ(ColourInFile(name), kOld);
}

TEST_F(PaintingSaveTest, EveryFailingFileStepLeavesAWholePaintingUnderTheName) {
  for (const bool links : {true, false}) {
    for (int32_t k = 1; k <= 4; ++k) {
      const std::string old = SaveOldThenChange();
      ops.noLinks = !links;
      ops.opFailAt = k;
      const ResultCode saved = Save("a.ptg");
      if (saved == kResultSuccess) {
        EXPECT_EQ(ColourInFile("a.ptg"), kNew) << links << k;
        EXPECT_FALSE(Exists("a_Tmp.ptg")) << links << k;
      } else {
        EXPECT_EQ(Content("a.ptg"), old) << links << k;
        EXPECT_TRUE(Exists("a_Tmp.ptg")) << links << k;
        EXPECT_FALSE(Exists("a_Old.ptg")) << links << k;
      }
      // Only the removal of the old copy may fail after the new file is in
      // place; that is no failure of the save.
      const bool lastStepFailed = ops.ops.size() == static_cast<size_t>(k) && ops.ops.back() == "delete";
      if (lastStepFailed) {
        EXPECT_EQ(saved, kResultSuccess) << links << k;
        EXPECT_TRUE(Exists("a_Old.ptg")) << links << k;
      }
      for (const char* name : {"a_Tmp.ptg", "a_Old.ptg"}) fs::remove(folder.root() / name);
      PaintRect(0, Rect{0, 0, 30, 30}, kOld);
    }
  }
  // The replacing step itself failing leaves the old painting, the link to it gone.
  const std::string old = SaveOldThenChange();
  ops.opFailAt = 2;
  EXPECT_NE(kResultSuccess, Save("a.ptg"));
  EXPECT_EQ(Content("a.ptg"), old);
  // Without second names the old file moved aside is put back.
  fs::remove(folder.root() / "a_Tmp.ptg");
  ops = FailingOps();
  ops.noLinks = true;
  ops.opFailAt = 3;
  EXPECT_NE(kResultSuccess, Save("a.ptg"));
  EXPECT_EQ(ops.ops, (std::vector<std::string>{"link", "move", "move", "move"}));
  EXPECT_EQ(Content("a.ptg"), old);
}

TEST_F(PaintingSaveTest, GenerationsMoveOnlyOnceTheNewFileIsComplete) {
  const std::string old = SaveOldThenChange();
  folder.Make("a_GenA.ptg", "A");
  folder.Make("a_GenB.ptg", "B");
  folder.Make("a_GenC.ptg", "C");

  // A failed write leaves every file where it was.
  ops.writeFailAt = 5;
  EXPECT_NE(kResultSuccess, Save("a.ptg", 3));
  EXPECT_EQ(Content("a.ptg"), old);
  EXPECT_EQ(Content("a_GenA.ptg"), "A");
  EXPECT_EQ(Content("a_GenC.ptg"), "C");
  fs::remove(folder.root() / "a_Tmp.ptg");

  ops = FailingOps();
  ASSERT_EQ(kResultSuccess, Save("a.ptg", 3));
  EXPECT_EQ(Content("a_GenA.ptg"), old);
  EXPECT_EQ(Content("a_GenB.ptg"), "A");
  EXPECT_EQ(Content("a_GenC.ptg"), "B");
  EXPECT_FALSE(Exists("a_GenD.ptg"));
  EXPECT_FALSE(Exists("a_Old.ptg"));
  EXPECT_EQ(ColourInFile("a.ptg"), kNew);

  // Counting from any generation's name counts from the painting's.
  for (const char* name : {"a.ptg", "a_GenB.ptg", "a_genb.ptg"}) {
    CProjectInfo request = Request(name);
    ASSERT_EQ(kResultSuccess, CountGenerationFiles(&request));
    EXPECT_EQ(request.unit, 3) << name;
  }
  fs::remove(folder.root() / "a_GenB.ptg");
  CProjectInfo request = Request("a.ptg");
  ASSERT_EQ(kResultSuccess, CountGenerationFiles(&request));
  EXPECT_EQ(request.unit, 1);
}

TEST_F(PaintingSaveTest, NGenerationsDropTheOldestAndShiftTheRestOneLetter) {
  auto letter = [](int32_t k) { return std::string(1, static_cast<char>('A' + k - 1)); };
  for (const int32_t n : {0, 1, 26}) {
    PaintRect(0, Rect{0, 0, 30, 30}, kOld);
    const std::string old = SaveOldThenChange();
    for (int32_t k = 1; k <= 26; ++k) folder.Make("a_Gen" + letter(k) + ".ptg", letter(k));
    ASSERT_EQ(kResultSuccess, Save("a.ptg", n)) << n;
    EXPECT_EQ(ColourInFile("a.ptg"), kNew) << n;
    for (int32_t k = 1; k <= 26; ++k) {
      const std::string expected = k > n ? letter(k) : k == 1 ? old : letter(k - 1);
      EXPECT_EQ(Content("a_Gen" + letter(k) + ".ptg"), expected) << "N " << n << ", letter " << letter(k);
    }
    EXPECT_FALSE(Exists("a_Old.ptg")) << n;
  }
}

TEST_F(PaintingSaveTest, APsdSaveLeavesTheDescriptionAndAFailedOneTheOldFile) {
  Description().name = u"Kept";
  ASSERT_EQ(kResultHandled, Save("a.psd"));
  EXPECT_TRUE(Description().name == u"Kept");
  EXPECT_TRUE(Description().file.GetPath().IsEmpty());
  const std::string first = Content("a.psd");
  EXPECT_EQ(first.substr(0, 4), "8BPS");
  ops.writeFailAt = 3;
  EXPECT_EQ(kResultFileReadWriteError, Save("a.psd"));
  EXPECT_EQ(Content("a.psd"), first);
  EXPECT_TRUE(Exists("a_Tmp.psd"));
}

// The name's extension chooses the format, by any of the extensions its
// type is known by.
TEST_F(PaintingSaveTest, TheImageExportWritesTheFlattenedPainting) {
  EXPECT_EQ(kResultCreateFailed, ExportCanvasImage(Canvas(), nullptr));
  for (const char* name : {"flat.png", "flat.jpg", "flat.jpeg", "flat.tif", "flat.TIFF", "flat.bmp", "flat.gif",
                           "flat.jp2", "flat.j2k"}) {
    SCOPED_TRACE(name);
    vCFRef file(vCString(folder.Path(name).c_str()));
    const ResultCode exported = ExportCanvasImage(Canvas(), &file);
    EXPECT_EQ(exported, kResultSuccess);
    CImage image;
    if (exported != kResultSuccess || LoadImageFromFile(&file, &image, nullptr) != kResultSuccess) {
      ADD_FAILURE() << "not written as a picture";
      continue;
    }
    EXPECT_EQ(image.GetWidth(), 160);
    EXPECT_EQ(image.GetHeight(), 120);
  }
}

}  // namespace
