#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/layers/project_info.h"
#include "app/ui/command_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "app/layers/layer_export.h"
#include "app/layers/layer_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr uint32_t kSave = ui_msg::kSavePainting;
constexpr uint32_t kOpen = ui_msg::kOpenPainting;
constexpr uint32_t kGenerations = ui_msg::kMakeGenerations;

// Returns a copy, so the text stays valid after a temporary vCString has gone.
std::u16string Text(const vCString& text) { return text.c_str(); }

// Fixture whose backbone is steered through members: has_front, documents and answer set the
// replies, while files and names collect what was saved or opened. A test that installs its own
// backbone_.answer loses this recording and these replies.
class FileCommandsTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The paintings' dialogs start in the documents folder.
    root_ = tintora_test::MakeTempFolder("file-commands");
    // A fatal failure here leaves SetUp, but gtest still calls TearDown, which is why TearDown
    // checks root_ again.
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    // XDG variables take precedence over defaults below HOME, so values from the machine running
    // the tests could lead the dialogs out of the temporary folder.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
      environment_.Set(name, nullptr);
    }
    std::filesystem::create_directories(root_ / "home/Documents");
    // The painting file type, as the file location manager reads it.
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{210, u".ptg"}, {0xB2D06011u, u"Tintora Painting"}});
    // The strings have to be installed before this call, because the painting's file type is taken
    // from them.
    manager_.GetFileLocationManager()->Initialise();
    front_.name = u"sea";
    // The handler captures the fixture and not its values, so a test can change answer, documents
    // or front_ later and the next message sees it. Messages not handled below are answered with
    // success.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      // Messages carry a pointer as one 64-bit number, which is rebuilt here from its two halves.
      // For other messages the number is no address, such as the 1 sent with 0xFF00002E, so record
      // may be dereferenced only once the message is known.
      void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
      if (message == ui_msg::kFrontProjectInfo) {
        *static_cast<CProjectInfo**>(record) = has_front ? &front_ : nullptr;
        return kResultSuccess;
      }
      if (message == ui_msg::kDocumentCount) {
        *static_cast<int32_t*>(record) = documents;
        return kResultSuccess;
      }
      // Only sends with set equal to 1 count as a save or an open; the same message with another
      // value is neither recorded nor failed.
      if ((message == kSave || message == kOpen) && set == 1) {
        const auto* info = static_cast<CProjectInfo*>(record);
        files.push_back(Text(info->file.GetPath()));
        names.push_back(Text(info->name));
        // A failed open leaves one document more than before, for example 1 becomes 2, and that
        // difference is how the manager can tell there is something to discard. kResultHandled
        // means the file was already open, so nothing is added.
        if (message == kOpen && answer != kResultSuccess && answer != kResultHandled) ++documents;  // half-loaded
        return answer;
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    strings_.reset();
    CommandTest::TearDown();
    // With an empty root_ there is no folder of this test to remove.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CProjectInfo front_;
  // When false, the backbone answers the front project request with a null pointer.
  bool has_front = true;
  int32_t documents = 1;
  // Returned for each save or open message with set equal to 1; other messages are not affected.
  ResultCode answer = kResultSuccess;
  // Paths in the order they were saved or opened; names holds the project name at the same index.
  std::vector<std::u16string> files;
  std::vector<std::u16string> names;
};

TEST_F(FileCommandsTest, SavingAPaintingWithAFileWritesItOnlyWhenItChanged) {
  front_.file.SetPathText(vCString(u"C:\\Paintings\\sea.ptg"));
  // An unmodified painting counts as saved already: the command succeeds, yet neither the
  // generations nor the save message goes out.
  front_.modified = 0;
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA044u, nullptr), kResultSuccess);  // "File Save"
  EXPECT_FALSE(backbone_.Got(kSave));
  EXPECT_FALSE(backbone_.Got(kGenerations));
  front_.modified = 1;
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA044u, nullptr), kResultSuccess);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], u"C:\\Paintings\\sea.ptg");
  EXPECT_EQ(names[0], u"sea");
  // The generations are made first, then the save.
  std::vector<uint32_t> order;
  // Other messages may be sent around these two, so the list is reduced to them before the order
  // is compared.
  for (const ui_test::SentMessage& m : backbone_.sent) {
    if (m.message == kGenerations || m.message == kSave) order.push_back(m.message);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{kGenerations, kSave}));
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
  // Without a painting there is nothing to save.
  has_front = false;
  // The first argument is 0 for a plain save and 1 for save-as; the second is the target file, or
  // null when none is given.
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultBadParameter);
}

TEST_F(FileCommandsTest, SaveAsAndAPaintingWithoutAFileAskForOne) {
  plat::FileDialogAnswer chosen;
  chosen.outcome = plat::FileDialogOutcome::kChosen;
  // The chosen path has no extension. The save is expected to add the painting's own, so "harbour"
  // is written as "harbour.ptg", and the project is named "harbour" instead of keeping "sea".
  chosen.path = tintora_test::PathBelow(root_, "home/Documents/harbour");
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultSuccess);  // no file yet: as save-as
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], u"harbour");
  EXPECT_TRUE(ui_test::EndsWith(files[0], u"harbour.ptg"));
  ASSERT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  // Cancelled: handled, nothing written, nothing shown.
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  // Passing 1 asks for a file, and the default-constructed answer queued above acts as a cancel.
  // The caller gets kResultHandled, which sets a cancel apart from a completed save, and files
  // still holds just the first save.
  EXPECT_EQ(manager_.SaveDocument(1, nullptr), kResultHandled);
  EXPECT_EQ(files.size(), 1u);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
}

TEST_F(FileCommandsTest, AFailedSaveIsShown) {
  ui_test::AppStrings strings({{0xB2D05EF3u, u"The painting could not be saved."}});
  front_.file.SetPathText(vCString(u"C:\\Paintings\\sea.ptg"));
  // The painting has to be marked as changed, otherwise the save would be skipped and the failure
  // never reached.
  front_.modified = 1;
  answer = kResultFileReadWriteError;
  // The failure is reported in a message box and the command itself returns success, so a caller
  // cannot learn from the result that nothing was saved.
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"The painting could not be saved."));
}

TEST_F(FileCommandsTest, OpeningAFileTellsTheInterfaceOrDiscardsWhatFailedToLoad) {
  vCFRef file(vCString(u"C:\\Paintings\\boat.ptg"));
  // The command takes the address of file in two halves, so file has to stay alive until the
  // command returns.
  const int64_t address = ParamFromPointer(&file);
  EXPECT_EQ(manager_.RunToolCommand(0xB2DFA1C4u, ParamLow(address), ParamHigh(address), nullptr), kResultSuccess);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], u"C:\\Paintings\\boat.ptg");
  EXPECT_EQ(names[0], u"boat");
  EXPECT_EQ(delegate_.Of(0xFF001203u).size(), 1u);  // a painting was opened

  ui_test::AppStrings strings({{0xB2D05EF1u, u"Not a painting:"}});
  // From here the fixture's handler fails the open and raises the document count from 1 to 2, so
  // exactly one close message is expected.
  answer = kResultInvalidFile;
  EXPECT_EQ(manager_.OpenDocument(&file), kResultSuccess);
  ASSERT_EQ(backbone_.Notified(ui_msg::kCloseFrontDocument).size(), 1u) << "the half-loaded painting goes";
  std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Not a painting: \"boat.ptg\""));
  // Already open: brought to the front, nothing shown.
  answer = kResultHandled;
  // Clears the box recorded for the failed open, so the check below speaks for this call alone.
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(manager_.OpenDocument(&file), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  // Still the one notice from the first open: neither the failed open nor the file already open
  // announced a new painting.
  EXPECT_EQ(delegate_.Of(0xFF001203u).size(), 1u);
  // "File Open" asks for the file; cancelling it opens nothing.
  files.clear();
  // No dialog answer is queued, which the headless dialogs treat as a cancel.
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA043u, nullptr), kResultSuccess);
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  EXPECT_TRUE(files.empty());
}

// However it failed, the painter is told which file it was.
TEST_F(FileCommandsTest, EveryFailedOpenNamesTheFile) {
  ui_test::AppStrings strings({{0xB2D05EF1u, u"Not a painting:"},
                               {0xB2D0644Bu, u"Too damaged:"},
                               {0xB2D0644Cu, u"Of an unknown version:"},
                               {0xB2D0644Du, u"Not opened:"}});
  struct Case {
    const char16_t* path;
    ResultCode answered;
    const char16_t* told;
  };
  // The text depends on the result and, for kResultNotImplemented, on the extension too: boat.ptg
  // is reported as an unknown version, layers.psd as not opened. Results without a text of their
  // own, such as kResultFileOpenError, end in the general "Not opened:" text.
  for (const Case& c : {Case{u"C:\\Paintings\\boat.ptg", kResultInvalidFile, u"Not a painting: \"boat.ptg\""},
                        Case{u"C:\\Paintings\\boat.ptg", kResultDamagedObject, u"Too damaged: \"boat.ptg\""},
                        Case{u"C:\\Paintings\\boat.ptg", kResultNotImplemented, u"Of an unknown version: \"boat.ptg\""},
                        Case{u"C:\\Paintings\\layers.psd", kResultNotImplemented, u"Not opened: \"layers.psd\""},
                        Case{u"C:\\Paintings\\boat.ptg", kResultFileOpenError, u"Not opened: \"boat.ptg\""},
                        Case{u"C:\\Paintings\\boat.ptg", kResultBadParameter, u"Not opened: \"boat.ptg\""}}) {
    // Without the reset, boxes from earlier cases would add up and the check for exactly one box
    // would fail from the second case on.
    plat::HeadlessDialogs::Reset();
    vCFRef file(vCString(c.path));
    answer = c.answered;
    EXPECT_EQ(manager_.OpenDocument(&file), kResultSuccess);
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << c.answered;
    EXPECT_TRUE(ui_test::EndsWith(boxes[0], c.told)) << c.answered;
  }
}

TEST_F(FileCommandsTest, AFailedOpenDiscardsOnlyADocumentThatItAdded) {
  ui_test::AppStrings strings({{0xB2D0644Du, u"Could not open:"}});
  vCFRef file(vCString(u"C:\\Paintings\\boat.ptg"));
  // The backbone refused before making a document: nothing is closed.
  backbone_.answer = [this](uint32_t message, int64_t param, int32_t) -> ResultCode {
    // The count stays at 1 before and after the failing open, unlike in the fixture's handler, so
    // there is no added document to close. Closing anyway would discard the painting the user
    // already had in front.
    if (message == ui_msg::kDocumentCount) *PointerFromParam<int32_t>(ParamLow(param), ParamHigh(param)) = documents;
    return message == kOpen ? kResultFileReadWriteError : kResultSuccess;
  };
  EXPECT_EQ(manager_.OpenDocument(&file), kResultSuccess);
  EXPECT_TRUE(backbone_.Notified(ui_msg::kCloseFrontDocument).empty());
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
}

TEST_F(FileCommandsTest, TheGenerationsOfASaveAreAskedForItsOwnTargetFirst) {
  // Save-as to a file given (as a Photoshop export does): the target names
  // both messages, generations first.
  vCFRef given(vCString(u"C:\\Paintings\\harbour.psd"));
  // The target is given, so the name comes from its path: harbour.psd yields "harbour" although
  // the front painting is called "sea".
  EXPECT_EQ(manager_.SaveDocument(1, &given), kResultSuccess);
  const std::vector<ui_test::SentMessage> generations = backbone_.Notified(kGenerations);
  ASSERT_EQ(generations.size(), 1u);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], u"C:\\Paintings\\harbour.psd");
  EXPECT_EQ(names[0], u"harbour");
  // A painting kept under a generation's extension is saved as a painting.
  front_.file.SetPathText(vCString(u"C:\\Paintings\\sea.ptg"));
  front_.modified = 1;
  // Both 150170 and 210 hold ".ptg", so the extension of sea.ptg matches the generation's as well
  // as the painting's. The path must come through unchanged.
  ui_test::AppStrings strings({{150170, u".ptg"}, {210, u".ptg"}, {0xB2D06011u, u"Tintora Painting"}});
  EXPECT_EQ(manager_.SaveDocument(0, nullptr), kResultSuccess);
  EXPECT_TRUE(ui_test::EndsWith(files.back(), u"sea.ptg"));
}

TEST_F(FileCommandsTest, WhatFollowsTheSavePrompt) {
  manager_.ClearSettingsWritten();
  // Cancel clears the settings-written mark.
  EXPECT_EQ(manager_.ContinueAfterSavePrompt(ui_msg::kSavePromptCancelled, 1), kResultSuccess);
  EXPECT_EQ(manager_.GetSettingsWritten(), 0);
  // After "don't save" the painting opens next (the dialog asks for it).
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  EXPECT_EQ(manager_.ContinueAfterSavePrompt(ui_msg::kSavePromptNotSaved, 1), kResultSuccess);
  // The count covers both calls so far, so it also shows that the cancelled prompt opened no
  // dialog.
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  EXPECT_TRUE(backbone_.Notified(ui_msg::kPaintingModified).empty()) << "only quitting clears the flag";
  // Quitting without saving clears the changed flag first; a failure stops it.
  backbone_.answer = [](uint32_t message, int64_t, int32_t) -> ResultCode {
    return message == ui_msg::kPaintingModified ? kResultFileReadWriteError : kResultSuccess;
  };
  // The error from clearing the flag is handed back to the caller, so quitting does not go on with
  // the flag still set.
  EXPECT_EQ(manager_.ContinueAfterSavePrompt(ui_msg::kSavePromptNotSaved, 0), kResultFileReadWriteError);
  ASSERT_EQ(backbone_.Notified(ui_msg::kPaintingModified).size(), 1u);
  // Action 4 and unknown ones do nothing.
  backbone_.sent.clear();
  EXPECT_EQ(manager_.ContinueAfterSavePrompt(ui_msg::kSavePromptSaved, 4), kResultSuccess);
  EXPECT_EQ(manager_.ContinueAfterSavePrompt(ui_msg::kSavePromptSaved, 9), kResultSuccess);
  EXPECT_TRUE(backbone_.sent.empty());
}

// The picture file commands, with the codecs and a painting folder on disk.
class PictureCommandsTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    std::filesystem::create_directories(root_ / "home/Pictures");
  }
  // A PNG picture of the size on disk.
  std::u16string Picture(const std::string& name, int32_t width, int32_t height) {
    CImage image(width, height);
    vCFRef ref(vCString(tintora_test::PathBelow(root_, "home/Pictures/" + name).c_str()));
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns one.
    EXPECT_EQ(SaveImageToFile(&ref, &image, vCString(u"PNG"), nullptr), kResultSuccess);
    return ref.GetPath().c_str();
  }
};

TEST_F(PictureCommandsTest, ImportingAPictureMakesAPaintingOfAtLeast50By50) {
  std::vector<std::pair<int32_t, int32_t>> sizes;
  backbone_.answer = [&sizes](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    // Records the canvas size requested for each new painting. Pointers in other messages are left
    // alone, since their type is not known here.
    if (message == 0xFF001204u && set == 1) {
      const auto* info = PointerFromParam<CProjectInfo>(ParamLow(param), ParamHigh(param));
      sizes.emplace_back(info->width, info->height);
    }
    return kResultSuccess;
  };
  vCFRef small(vCString(Picture("small.png", 20, 30).c_str()));
  EXPECT_EQ(manager_.ImportFile(&manager_, &small), kResultSuccess);
  vCFRef large(vCString(Picture("large.png", 64, 51).c_str()));
  EXPECT_EQ(manager_.ImportFile(&manager_, &large), kResultSuccess);
  // The 20 by 30 picture is raised to 50 on both sides, while 64 by 51 lies above the minimum on
  // both sides and keeps its size.
  EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{50, 50}, {64, 51}}));
  ASSERT_EQ(backbone_.Notified(0xFF00003Cu).size(), 2u) << "the picture goes onto the new canvas";
}

TEST_F(PictureCommandsTest, APhotoshopFileOpensAsADocumentAndIsMarkedChangedOnlyWhenItOpened) {
  // No such file is written to disk: the import passes the path to the backbone as an open
  // message, and the fixture's handler answers for it.
  vCFRef psd(vCString(tintora_test::PathBelow(root_, "home/Pictures/layers.psd").c_str()));
  EXPECT_EQ(manager_.ImportFile(&manager_, &psd), kResultSuccess);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF00000Du).size(), 1u);
  answer = kResultInvalidFile;
  ui_test::AppStrings strings({{0xB2D05EF1u, u"Not a painting."}});
  EXPECT_EQ(manager_.ImportFile(&manager_, &psd), kResultSuccess);
  // The count runs over both imports, so 1 means the failed one sent no changed mark. Sending it
  // would mark the painting that was in front before.
  EXPECT_EQ(backbone_.Notified(0xFF00000Du).size(), 1u) << "the painting in front stays unchanged";
}

// A picture that cannot be opened or read is named, as a painting is, when
// it is imported as a painting, into a layer or as a tracing image.
TEST_F(PictureCommandsTest, APictureThatCannotBeReadIsNamed) {
  ui_test::AppStrings strings({{0xB2D0644Du, u"Not opened:"}});
  {
    // The inner block closes the stream, so the bytes are on disk before anything reads the file.
    std::ofstream broken(root_ / "home/Pictures/broken.png", std::ios::binary);
    // The eight signature bytes identify a PNG, but no valid chunk follows, so reading fails on
    // the content. The other picture, gone.png, is never created, so that case fails on a missing
    // file.
    broken << "\x89PNG\r\n\x1a\n but nothing after the signature";
  }
  const vCString broken(tintora_test::PathBelow(root_, "home/Pictures/broken.png").c_str());
  const vCString gone(tintora_test::PathBelow(root_, "home/Pictures/gone.png").c_str());
  // Requires exactly one box, so a failure reported twice counts as wrong too. Only the end of the
  // text is compared, because a box may have other text in front.
  const auto told = [](const std::u16string& name) {
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    return boxes.size() == 1 && ui_test::EndsWith(boxes[0], u"Not opened: \"" + name + u"\"");
  };
  for (const vCString& path : {broken, gone}) {
    const std::u16string name = vCFRef(path).GetFileName().c_str();
    plat::HeadlessDialogs::Reset();
    vCFRef file(path);
    EXPECT_EQ(manager_.ImportFile(&manager_, &file), kResultSuccess);
    EXPECT_TRUE(told(name)) << "as a painting";
    for (const bool layer : {true, false}) {
      plat::HeadlessDialogs::Reset();
      // This local hides the fixture's answer member, which sets the backbone's result and stays
      // at success here.
      plat::FileDialogAnswer answer;
      answer.outcome = plat::FileDialogOutcome::kChosen;
      answer.path = path.c_str();
      plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
      if (layer) {
        EXPECT_EQ(manager_.ImportImageToLayer(nullptr), kResultSuccess);
      } else {
        EXPECT_EQ(manager_.LoadTracingImage(nullptr), kResultSuccess);
      }
      EXPECT_TRUE(told(name)) << (layer ? "into a layer" : "as a tracing image");
    }
  }
}

TEST_F(PictureCommandsTest, AChannelExportWritesFourFilesNamedAfterTheFirst) {
  // Plays the layer renderer for both kinds of export. The channel request fills four images of 8
  // by 6 and the plain request supplies one of 5 by 5, so the width of a written file tells which
  // request it came from.
  backbone_.answer = [](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    if (message == 0xFF00101Au && set == 1) {
      auto* request = PointerFromParam<LayerExportRequest>(ParamLow(param), ParamHigh(param));
      EXPECT_EQ(request->layerIndex, 2);
      EXPECT_EQ(request->paper, 0) << "PNG keeps transparency";
      // The channel images belong to the request and are only sized here, whereas the plain render
      // below creates a new image and hands it over, keeping no pointer to it.
      request->colourImage->Allocate(8, 6);
      for (CImage8* channel : {request->reliefImage, request->shineImage, request->reflectImage}) channel->Allocate(8, 6);
    }
    if (message == 0xFF001019u && set == 1) {
      auto* request = PointerFromParam<LayerRenderRequest>(ParamLow(param), ParamHigh(param));
      request->image = new CImage(5, 5);
    }
    return kResultSuccess;
  };
  const std::u16string folder = tintora_test::PathBelow(root_, "home/Pictures/");
  vCFRef target(vCString((folder + u"Layer.png").c_str()));
  // The last argument selects the kind of export: 1 writes the colour picture and its three
  // channels, 0 writes a single picture.
  ASSERT_EQ(manager_.ExportLayer(2, &target, 1), kResultSuccess);
  for (const char* name : {"Layer.png", "Layer_bm.png", "Layer_sh.png", "Layer_rf.png"}) {
    CImage read;
    // Widens the name character by character, which is correct for plain ASCII names like these.
    // The suffix goes before the extension, as in Layer_bm.png.
    vCFRef written(vCString((folder + std::u16string(name, name + std::strlen(name))).c_str()));
    ASSERT_EQ(LoadImageFromFile(&written, &read, nullptr), kResultSuccess) << name;
    EXPECT_EQ(read.GetWidth(), 8) << name;
  }
  ASSERT_EQ(script_.events.size(), 0u) << "the recorder's own events, not command events";
  // A plain export writes the one picture the layer gives.
  vCFRef plain(vCString((folder + u"Plain.png").c_str()));
  ASSERT_EQ(manager_.ExportLayer(1, &plain, 0), kResultSuccess);
  CImage read;
  ASSERT_EQ(LoadImageFromFile(&plain, &read, nullptr), kResultSuccess);
  EXPECT_EQ(read.GetWidth(), 5);
}

TEST_F(PictureCommandsTest, ALayerExportThatFailsKeepsThePictureAlreadyThere) {
  const std::u16string folder = tintora_test::PathBelow(root_, "home/Pictures/");
  vCFRef target(vCString((folder + u"Layer.png").c_str()));
  backbone_.answer = [](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    if (message == 0xFF001019u && set == 1) {
      PointerFromParam<LayerRenderRequest>(ParamLow(param), ParamHigh(param))->image = new CImage(5, 5);
    }
    return kResultSuccess;
  };
  // Puts a good 5 by 5 picture at the target, so that the failing exports below have something to
  // lose.
  ASSERT_EQ(manager_.ExportLayer(1, &target, 0), kResultSuccess);
  // The layer cannot be rendered now, and the channels' render fails.
  backbone_.answer = [](uint32_t message, int64_t, int32_t set) -> ResultCode {
    if ((message == 0xFF001019u || message == 0xFF00101Au) && set == 1) return kResultOutOfMemory;
    return kResultSuccess;
  };
  // Unlike a failed save or open, a failed export returns its error to the caller.
  EXPECT_EQ(manager_.ExportLayer(1, &target, 0), kResultOutOfMemory);
  EXPECT_EQ(manager_.ExportLayer(1, &target, 1), kResultOutOfMemory);
  CImage read;
  ASSERT_EQ(LoadImageFromFile(&target, &read, nullptr), kResultSuccess);
  // A width of 5 proves the first export's file is still readable and was not emptied or replaced
  // by a failed one.
  EXPECT_EQ(read.GetWidth(), 5);
  // Failed exports must also leave no temporary file and no single channel file next to the
  // target.
  for (const char* name : {"Layer_Tmp.png", "Layer_bm.png"}) {
    vCFRef beside(vCString((folder + std::u16string(name, name + std::strlen(name))).c_str()));
    EXPECT_FALSE(beside.Exists()) << name;
  }
}

TEST_F(PictureCommandsTest, ATracingImageFromAStreamIsShownAndRecorded) {
  vCFile stream;
  vCFRef picture(vCString(Picture("trace.png", 10, 10).c_str()));
  ASSERT_EQ(stream.Open(&picture, kFileAccessRead), kResultSuccess);
  // The cast to the base class comes before the pointer is turned into a number, because the type
  // is lost there and a base pointer may differ from the address of the vCFile.
  const int64_t param = ParamFromPointer(static_cast<vCStream*>(&stream));
  manager_.ExecuteCommand(0xB2DFA214u, ParamLow(param), ParamHigh(param), &manager_, 1);
  ASSERT_EQ(backbone_.Notified(0xFF00002Cu).size(), 1u);
  ASSERT_EQ(backbone_.Notified(0xFF00002Eu).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF00002Eu)[0].param, 1);
  // The stencil manager makes no stencils yet: nothing is announced.
  StencilLoadRequest request;
  // The tracing image command has already read from this stream, so it is rewound before being
  // used again.
  request.stream = &stream;
  (void)stream.Rewind();
  // Success does not mean that a stencil exists: the result is kResultSuccess while
  // request.stencil stays null, so a caller has to check the pointer. A null request, in contrast,
  // is refused.
  EXPECT_EQ(manager_.LoadStencil(&request), kResultSuccess);
  EXPECT_EQ(request.stencil, nullptr);
  EXPECT_TRUE(backbone_.Notified(0xFF00108Cu).empty());
  EXPECT_EQ(manager_.LoadStencil(nullptr), kResultBadParameter);
}

}  // namespace
