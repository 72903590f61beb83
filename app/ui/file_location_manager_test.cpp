/*
 * Tests how the application picks a folder and file type for each kind of file, and how it
 * remembers the user's choices between runs. The fixture builds a home tree in a temporary folder,
 * points the environment at it, and replaces the dialogs, the shell and the settings with recorded
 * ones, so a test queues an answer, calls the manager and then reads back what was asked.
 * Remembered folders and export types live in the manager and travel through one nested byte
 * record. The manager reads that record during Initialise, so a test has to set it beforehand.
 */
#include "app/ui/file_location_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/ui/app_base.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fl = file_location;
using tintora_test::PathBelow;
using tintora_test::ScopedEnvironment;

// The application's error messages, kept.
class ErrorApp : public CAppBase {
 public:
  // Keeps code and text in the order they arrive and reports success, so a test can check the
  // wording and can also prove silence by an empty list.
  ResultCode ShowErrorMessage(ResultCode code, vCString detail) override {
    errors.emplace_back(code, std::u16string(detail.c_str()));
    return kResultSuccess;
  }
  std::vector<std::pair<ResultCode, std::u16string>> errors;
};

// A settings file that holds one nested record, or none.
class FakePersistency : public CTN3PersistencyManager {
 public:
  using CTN3PersistencyManager::ReadRecord;
  // With no record set, the answer is the same as for an unknown id, which is how a first run
  // looks. The payload is rewound after writing, because the reader would otherwise start at its
  // end and find nothing.
  ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) const override {
    if (!record || record_id != fl::kRecordId || payload == nullptr) return kResultKeyNotFound;
    payload->WriteRaw(record->data(), static_cast<int32_t>(record->size()));
    payload->Rewind();
    return kResultSuccess;
  }
  // Holds the payload only, without the 12-byte header around the whole record. Unset means no
  // record, which differs from an empty string: that one would be served as a record of length
  // zero.
  std::optional<std::string> record;
};

// ---- the bytes of the record ----

std::string U32(uint32_t v) {
  std::string out;
  // Shifting puts the lowest byte first whatever the byte order of the host: 0xABCD becomes CD AB
  // 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
// A chunk is a 4-byte tag, an 8-byte size and the payload, both numbers lowest byte first. The
// size leaves out the 12 header bytes, so an 8-byte payload makes 20 bytes. Chunks nest by joining
// finished chunks into the payload of another.
std::string Chunk(uint32_t tag, const std::string& payload) {
  std::string out = U32(tag);
  const uint64_t size = payload.size();
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  return out + payload;
}
// Two bytes per UTF-16 unit, low byte first, with no terminator. LocationChunk adds the line end
// and the closing zero itself.
std::string Text(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}
// The outer tag 0 marks a location; inside, tag 0 is the id and tag 1 the folder text, closed by a
// line end and a 16-bit zero. For "C:\Work\" the text takes 16 + 4 + 2 = 22 bytes, its chunk 34,
// the id chunk 16, and the whole 12 + 50 = 62.
std::string LocationChunk(FileLocationId id, const std::u16string& folder) {
  return Chunk(0, Chunk(0, U32(static_cast<uint32_t>(id))) + Chunk(1, Text(folder + u"\r\n") + std::string(2, '\0')));
}
// The outer tag 1 tells an export type from a location. Both inner chunks carry four bytes, so the
// whole is 12 + 16 + 16 = 44 bytes.
std::string ExportChunk(FileLocationId id, int32_t type) {
  return Chunk(1, Chunk(0, U32(static_cast<uint32_t>(id))) + Chunk(1, U32(static_cast<uint32_t>(type))));
}

// Takes the whole block from its start, so the file's current position does not matter. A file
// without a block gives an empty string.
std::string Bytes(vCMemFile& file) {
  const uint8_t* data = file.OwnedBlockData();
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), file.GetLength());
}

vCString V(const std::u16string& text) { return vCString(text.c_str()); }

std::u16string Folder(const CTN3FileLocation* location) {
  return location->folder != nullptr ? std::u16string(location->folder->GetPath().c_str()) : u"<none>";
}

// The texts the manager looks up, in a test's own words.
const std::vector<std::pair<uint32_t, std::u16string>> kStrings = {
    {150167, u"TintoraTest"},
    {150175, u"Resources:Default Resources|Resources"},
    {0xB2D06011u, u"Painting|ignored"},
    {210, u".ptg"},
    {0xB2D06012u, u"Colour Samples"},
    {211, u".tcs"},
    {0xB2D060C6u, u"Gradient"},
    {150154, u".tgr"},
    {0xB2D060C7u, u"Other Gradient"},
    {150155, u".grd"},
    {0xB2D06019u, u"Untitled"},
    {0xB2D0601Bu, u"Canvas"},
    {213, u".cpr"},
    {221, u"Resources:Canvas Presets|Canvas Presets"},
    {226, u"%|Presets:Sizes"},
    {227, u"x|Colour Samples"},
    {231, u"x|Stencils"},
    {286, u"x|Plug-ins"},
    {0xB2D05EE2u, u"Settings unreadable"},
    {0xB2D05EE9u, u"Folder not opened"},
};

// Gives each test fresh folders, strings and managers. The headless dialogs and shell are reached
// through static calls and outlive a test, so they are reset on the way in and on the way out.
class FileLocationTest : public tintora_test::TempFolderTest {
 protected:
  FileLocationTest() : TempFolderTest("file-locations") {}

  void SetUp() override {
    // Goes first, because the paths below are built on root_.
    TempFolderTest::SetUp();
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    // Variables from the session that runs the tests could send the desktop, documents or pictures
    // folder outside the temporary tree, so they are overridden with null here.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_PICTURES_DIR"})
      environment_.Set(name, nullptr);
    // Documents and Desktop exist from the start, while home/Pictures is not made here. Tests that
    // need a folder to be missing or blocked change this tree themselves.
    std::filesystem::create_directories(root_ / "home/Documents");
    std::filesystem::create_directories(root_ / "home/Desktop");
    plat::HeadlessDialogs::Reset();
    plat::HeadlessShell::Reset();
    SetAppUIManager(&ui_);
    // The fixture keeps the plain pointer so that a test can set the record later, and never
    // deletes the object itself.
    persistency_ = new FakePersistency();
    ui_.SetPersistencyManager(persistency_);
    // The texts can be looked up for as long as this object lives, so resetting strings_ in the
    // middle of a test takes all of them away.
    strings_ = std::make_unique<ui_test::AppStrings>(kStrings);
  }
  void TearDown() override {
    // ui_ is a member and is destroyed only after TearDown, so the global pointer to it has to be
    // cleared here or it would outlive its object.
    strings_.reset();
    SetAppUIManager(nullptr);
    plat::HeadlessDialogs::Reset();
    plat::HeadlessShell::Reset();
    TempFolderTest::TearDown();
  }

  // The closing slash matters: the manager's folders end in a separator, and tests append file
  // names directly to these strings.
  std::u16string Documents() const { return PathBelow(root_, "home/Documents/"); }
  std::u16string Pictures() const { return PathBelow(root_, "home/Pictures/"); }
  std::u16string UserFolder(const std::string& below = "") const {
    return PathBelow(root_, "data/Vantrel Design/TintoraTest/" + below);
  }

  // Queues a dialog answer that chooses the file.
  static void Choose(const std::u16string& path, int32_t filter = -1) {
    // The filter is a row of the dialog's type list counted from 1, so callers add 1 to
    // FindRowOfType. The default of -1 names no row.
    plat::FileDialogAnswer answer;
    answer.outcome = plat::FileDialogOutcome::kChosen;
    answer.path = path;
    answer.filterIndex = filter;
    plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
  }
  ResultCode Resolve(CTN3FileLocationManager& manager, FileLocationId id, int32_t mode, vCFRef& path,
                     int32_t default_only = 0) {
    // Leaves proposedName unset, so the name in a save dialog is the manager's own default. The
    // chosen file comes back through path.
    FileLocationRequest request;
    request.locationId = id;
    request.mode = mode;
    request.path = &path;
    request.defaultOnly = default_only;
    return manager.ResolveFileLocation(request);
  }
  static plat::FileDialogRequest LastDialog() {
    const std::vector<plat::FileDialogRequest> dialogs = plat::HeadlessDialogs::FileDialogs();
    // Without any dialog the result is an empty request, so the test fails on a comparison instead
    // of calling back() on an empty vector.
    return dialogs.empty() ? plat::FileDialogRequest{} : dialogs.back();
  }

  // Members are destroyed in reverse order, so this one outlasts app_ and ui_, and app_ in turn
  // outlasts ui_.
  ScopedEnvironment environment_;
  ErrorApp app_;
  CTN3UIManager ui_;
  FakePersistency* persistency_ = nullptr;
  std::unique_ptr<ui_test::AppStrings> strings_;
};

TEST_F(FileLocationTest, InitialiseFillsTheOwnTypesFromTheStrings) {
  CTN3FileLocationManager manager;
  ASSERT_EQ(manager.Initialise(), kResultSuccess);
  const FileTypeEntry* painting = manager.GetOwnType(0);
  ASSERT_NE(painting, nullptr);
  EXPECT_EQ(painting->id, 27);
  EXPECT_EQ(std::u16string(painting->description.c_str()), u"Painting");  // part 0 only
  EXPECT_EQ(std::u16string(painting->extensions.c_str()), u".ptg");
  // GetOwnType takes a position in the table, not a type id; position 7 holds id 34.
  EXPECT_EQ(manager.GetOwnType(7)->typeCode, FourCharCode("8BBR"));
  // The shortcut files of both kinds share one code.
  EXPECT_EQ(manager.GetOwnType(3)->typeCode, manager.GetOwnType(6)->typeCode);
  // The table does not run in id order: position 2 is 30, position 3 is 33 and position 4 is 29.
  // The loop indexes this array by table position, so it needs a value for each of the
  // kOwnTypeCount entries.
  const int32_t ids[] = {27, 28, 30, 33, 29, 31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42};
  for (int32_t entry = 0; entry < fl::kOwnTypeCount; ++entry) EXPECT_EQ(manager.GetOwnType(entry)->id, ids[entry]);
  EXPECT_EQ(manager.GetOwnType(16), nullptr);
  EXPECT_EQ(manager.GetOwnType(-1), nullptr);
  // Made by the UI manager's own start-up too, registered with it.
  EXPECT_EQ(manager.GetOwner(), &ui_);
}

TEST_F(FileLocationTest, EachLocationOffersItsTypesAndSelectsOne) {
  // Fills the shared codec lists that the expectations below are computed from, so it has to come
  // before they are read. The test clears the lists again at its end.
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CTN3FileLocationManager manager;
  ASSERT_EQ(manager.Initialise(), kResultSuccess);
  std::vector<int32_t> images_saved;
  for (int32_t i = 0; i < ReadWriteImageTypes.count; ++i) images_saved.push_back(ReadWriteImageTypes.data[i].id);
  // The order counts, because whole vectors are compared: the codec types first, then PSD, and for
  // opening also the painting type and the entry for all editable images.
  images_saved.push_back(kFileTypePsd);
  std::vector<int32_t> images_opened = images_saved;
  images_opened.insert(images_opened.end(), {kFileTypePainting, kFileTypeAllEditableImages});
  // The id of PNG is looked up by its normalised description instead of being written down. Zero
  // means not found, and the assertion below stops the test then, as every image row relies on
  // this id.
  int32_t png = 0;
  for (int32_t i = 0; i < ReadWriteImageTypes.count; ++i) {
    vCString name;
    NormaliseFormatName(name = ReadWriteImageTypes.data[i].description);
    if (name == vCString(u"png")) png = ReadWriteImageTypes.data[i].id;
  }
  ASSERT_NE(png, 0);

  // own lists the expected custom entries in order, images says whether the codec types are
  // offered, and all_files_opening whether an All Files row appears when opening. Saving never
  // shows that row.
  struct Row {
    FileLocationId id;
    std::vector<int32_t> own;
    bool images;
    bool all_files_opening;
  };
  // The last two ids are given as numbers and expect no types and no error, so an id without types
  // of its own still yields a usable list.
  const Row rows[] = {
      {fl::kPaintings, {27}, false, true},         {fl::kImages, {}, true, true},
      {fl::kCanvasPresets, {30}, false, true},     {fl::kPaperGrains, {}, true, true},
      {fl::kStickers, {29}, false, true},          {fl::kColourSamples, {28}, false, true},
      {fl::kCustomPickers, {}, true, true},        {fl::kStencils, {}, true, true},
      {fl::kStencilLibrary, {}, true, true},       {fl::kSizePresetFolder, {31}, false, true},
      {fl::kSizePresets, {31}, false, true},       {fl::kLayerImages, {}, true, true},
      {fl::kShortcuts, {32}, false, true},         {fl::kIconImages, {}, true, true},
      {fl::kToolPresets, {33}, false, true},  {fl::kPlugins, {}, false, true},
      {fl::kContentFolder, {}, false, true},       {fl::kStickerImages, {}, true, true},
      {fl::kBrushFiles, {34}, false, true},        {fl::kExtras, {}, false, true},
      {fl::kPackagesToInstall, {35}, false, false}, {fl::kPackageTexts, {36}, false, false},
      {fl::kPackageIcons, {}, true, true},         {fl::kPackageFiles, {37}, false, false},
      {fl::kScripts, {38}, false, false},          {fl::kGradients, {39, 40}, false, true},
      {fl::kToolboxes, {41}, false, true},         {fl::kPatterns, {}, true, true},
      {fl::kStylusStates, {42}, false, true},      {fl::kBrushBitmaps, {}, true, true},
      {fl::kReserved, {}, false, true},            {fl::Id(0xFF004120u), {}, false, true},
      {fl::Id(0xFF004100u), {}, false, true},
  };
  for (const Row& row : rows) {
    for (int32_t mode : {fl::kSave, fl::kOpen}) {
      SCOPED_TRACE(testing::Message() << std::hex << row.id << " mode " << mode);
      vCFTypeList list;
      // A marker value that no expected type uses. A location that offers no types must leave the
      // selection alone, and -5 still standing afterwards proves it.
      list.SetSelectedType(-5);
      ASSERT_EQ(manager.BuildTypeList(row.id, &list, mode), kResultSuccess);
      std::vector<int32_t> own, types(list.typeIds.data, list.typeIds.data + list.typeIds.count);
      for (int32_t i = 0; i < list.customEntries.count; ++i) own.push_back(list.customEntries.data[i].id);
      EXPECT_EQ(own, row.own);
      const bool opening = mode == fl::kOpen;
      EXPECT_EQ(list.includeAllFiles, opening && row.all_files_opening ? 1 : 0);
      if (row.images) {
        EXPECT_EQ(types, opening ? images_opened : images_saved);
        EXPECT_EQ(list.selectedType, opening ? kFileTypeAllEditableImages : png);
      } else {
        EXPECT_TRUE(types.empty());
        // With several own types the last one is selected: gradients offer 39 and 40 and start on
        // 40.
        EXPECT_EQ(list.selectedType, row.own.empty() ? -5 : row.own.back());
      }
    }
  }
  EXPECT_EQ(manager.BuildTypeList(fl::kPaintings, nullptr, fl::kOpen), kResultBadParameter);
  ClearCodecTypeLists();
}

TEST_F(FileLocationTest, AFirstRunStartsInTheDefaultFolderWithTheDefaultName) {
  CTN3FileLocationManager manager;
  ASSERT_EQ(manager.Initialise(), kResultSuccess);
  vCFRef path;
  // Starts at a value the count cannot have, so a callback that never ran would not pass for a
  // count of 0 or 1.
  int32_t modal_during_dialog = -1;
  // The modal count is raised only while the dialog is up, so it has to be sampled from inside: 1
  // during the dialog and back to 0 after a cancel.
  plat::HeadlessDialogs::SetFileDialogOpenCallback(
      [&](const plat::FileDialogRequest&) { modal_during_dialog = app_.GetModalCount(); });
  // No answer is queued, so the dialog counts as cancelled and the call returns kResultHandled.
  // The other tests use the same trick to see what a dialog would show without choosing anything.
  EXPECT_EQ(Resolve(manager, fl::kPaintings, fl::kSave, path), kResultHandled);  // cancelled
  EXPECT_EQ(modal_during_dialog, 1);
  EXPECT_EQ(app_.GetModalCount(), 0);
  plat::FileDialogRequest asked = LastDialog();
  EXPECT_EQ(asked.kind, plat::FileDialogKind::kSave);
  // For saving, the folder and the name travel together in fileName; here the name joins the texts
  // "Untitled" and ".ptg".
  EXPECT_EQ(asked.fileName, Documents() + u"Untitled.ptg");
  ASSERT_EQ(asked.filters.size(), 1u);  // a save dialog offers no All Files row
  EXPECT_EQ(asked.filters[0].patterns, u"*.ptg");
  // Cancelling remembers nothing.
  EXPECT_EQ(manager.GetLocations().count, 0);
  EXPECT_EQ(manager.GetExportTypes().count, 0);

  // An open dialog proposes no name; the caller's name is kept.
  EXPECT_EQ(Resolve(manager, fl::kPaintings, fl::kOpen, path), kResultHandled);
  EXPECT_EQ(LastDialog().initialFolder, Documents());
  FileLocationRequest named;
  named.locationId = fl::kCanvasPresets;
  named.mode = fl::kSave;
  named.path = &path;
  // Takes the place of the default name, which would be "Canvas.cpr" for this location.
  named.proposedName = vCString(u"Linen.cpr");
  EXPECT_EQ(manager.ResolveFileLocation(named), kResultHandled);
  EXPECT_EQ(LastDialog().fileName, Documents() + u"Linen.cpr");
  named.path = nullptr;
  EXPECT_EQ(manager.ResolveFileLocation(named), kResultBadParameter);
}

TEST_F(FileLocationTest, TheChosenFolderAndSaveTypeAreRememberedAcrossARestart) {
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  const std::u16string work = PathBelow(root_, "home/Work/");
  std::filesystem::create_directories(root_ / "home/Work");
  std::string record;
  {
    // This manager lives in its own scope and is gone before the restart, so whatever the second
    // one knows must have come from the record.
    CTN3FileLocationManager manager;
    ASSERT_EQ(manager.Initialise(), kResultSuccess);
    vCFRef path;
    // Saved as the list's second row, another type than PNG.
    vCFTypeList rows;
    ASSERT_EQ(manager.BuildTypeList(fl::kImages, &rows, fl::kSave), kResultSuccess);
    // Takes whichever of the first two rows is not preselected, so the test holds wherever PNG
    // stands in the list. A remembered type equal to the default would prove nothing.
    const int32_t other = rows.GetTypeAt(0) != rows.selectedType ? rows.GetTypeAt(0) : rows.GetTypeAt(1);
    Choose(work + u"picture.jpg", rows.FindRowOfType(other) + 1);
    ASSERT_EQ(Resolve(manager, fl::kImages, fl::kSave, path), kResultSuccess);
    EXPECT_EQ(std::u16string(path.GetPath().c_str()), work + u"picture.jpg");
    ASSERT_NE(manager.FindExportType(fl::kImages), nullptr);
    EXPECT_EQ(manager.FindExportType(fl::kImages)->fileTypeId, other);

    // The next save there starts in that folder with that type.
    EXPECT_EQ(Resolve(manager, fl::kImages, fl::kSave, path), kResultHandled);
    // The queued answer was used up by the first save, so this second call ends as a cancel and
    // only its request is examined.
    EXPECT_EQ(LastDialog().initialFolder, work);
    EXPECT_EQ(LastDialog().filterIndex, rows.FindRowOfType(other) + 1);
    // Another image location still starts with PNG.
    EXPECT_EQ(Resolve(manager, fl::kLayerImages, fl::kSave, path), kResultHandled);
    EXPECT_EQ(LastDialog().filterIndex, rows.FindRowOfType(rows.selectedType) + 1);

    // An open dialog remembers the folder, never a save type.
    Choose(work + u"Sub\\old.ptg");
    std::filesystem::create_directories(root_ / "home/Work/Sub");
    ASSERT_EQ(Resolve(manager, fl::kPaintings, fl::kOpen, path), kResultSuccess);
    // What is kept is the folder part of the chosen file, with its closing separator.
    EXPECT_EQ(Folder(manager.GetLocations().data[manager.FindLocation(fl::kPaintings)]), work + u"Sub\\");
    EXPECT_EQ(manager.FindExportType(fl::kPaintings), nullptr);

    vCMemFile settings;
    // Saves by message, the way the rest of the application would ask for it: the address of the
    // settings file is split into a low and a high half to fit the two 32-bit parameters.
    ASSERT_EQ(manager.HandleMessage(0xFF001111u, nullptr, ParamLow(ParamFromPointer(&settings)),
                                    ParamHigh(ParamFromPointer(&settings)), 1),
              kResultSuccess);
    record = Bytes(settings);
  }
  // The header takes 4 + 8 = 12 bytes. Anything longer has content, and substr(12) throws if the
  // string is shorter than that.
  ASSERT_GT(record.size(), 12u);
  // The header is cut off because ReadRecord supplies only the payload. This must happen before
  // Initialise, which does the reading.
  persistency_->record = record.substr(12);
  CTN3FileLocationManager restarted;
  ASSERT_EQ(restarted.Initialise(), kResultSuccess);
  vCFRef path;
  EXPECT_EQ(Resolve(restarted, fl::kImages, fl::kSave, path), kResultHandled);
  EXPECT_EQ(LastDialog().initialFolder, work);
  ASSERT_NE(restarted.FindExportType(fl::kImages), nullptr);
  vCFTypeList rows;
  restarted.BuildTypeList(fl::kImages, &rows, fl::kSave);
  // BuildTypeList itself preselects the remembered type, so a caller that only builds the list
  // sees it as well.
  EXPECT_EQ(rows.selectedType, restarted.FindExportType(fl::kImages)->fileTypeId);
  ClearCodecTypeLists();
}

TEST_F(FileLocationTest, DefaultOnlyIgnoresAndKeepsNothing) {
  CTN3FileLocationManager manager;
  ASSERT_EQ(manager.Initialise(), kResultSuccess);
  std::filesystem::create_directories(root_ / "home/Work");
  const std::u16string work = PathBelow(root_, "home/Work/");
  // Only the folder of this path is remembered; the file a.ptg does not exist and does not need
  // to.
  vCFRef chosen(vCString((work + u"a.ptg").c_str()));
  ASSERT_EQ(manager.RememberFolder(fl::kPaintings, &chosen), kResultSuccess);
  vCFRef path;
  Choose(PathBelow(root_, "home/Desktop/b.ptg"));
  // The last argument sets defaultOnly. The dialog starts in Documents although Work is
  // remembered, and choosing a file on the desktop changes neither the remembered folder nor the
  // export types.
  ASSERT_EQ(Resolve(manager, fl::kPaintings, fl::kSave, path, 1), kResultSuccess);
  EXPECT_EQ(LastDialog().fileName, Documents() + u"Untitled.ptg");
  EXPECT_EQ(Folder(manager.GetLocations().data[0]), work);
  EXPECT_EQ(manager.GetExportTypes().count, 0);
}

TEST_F(FileLocationTest, WithoutAStartFolderSavingStopsAndOpeningFallsBack) {
  CTN3FileLocationManager manager;
  ASSERT_EQ(manager.Initialise(), kResultSuccess);
  vCFRef path;
  // A remembered folder that is gone: the default folder.
  vCFRef gone(vCString(PathBelow(root_, "home/Gone/a.ptg").c_str()));
  manager.RememberFolder(fl::kPaintings, &gone);
  EXPECT_EQ(Resolve(manager, fl::kPaintings, fl::kOpen, path), kResultHandled);
  EXPECT_EQ(LastDialog().initialFolder, Documents());

  // No documents folder to be had (a missing one is made, so a file stands in
  // its way): saving stops with no dialog, opening falls back to the desktop.
  std::filesystem::remove_all(root_ / "home/Documents");
  tintora_test::MakeFileBelow(root_, "home/Documents", "x");
  // Drops the dialogs recorded so far, so that the empty list below speaks for the save alone.
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(Resolve(manager, fl::kPaintings, fl::kSave, path), kResultCreateFailed);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
  EXPECT_EQ(Resolve(manager, fl::kPaintings, fl::kOpen, path), kResultHandled);
  EXPECT_EQ(LastDialog().initialFolder, PathBelow(root_, "home/Desktop/"));
  plat::HeadlessDialogs::Reset();

  // No pictures folder to be had: opening falls back to the desktop, saving fails.
  std::filesystem::create_directories(root_ / "home");
  tintora_test::MakeFileBelow(root_, "home/blocker", "x");
  // The parent of this folder is a plain file, so the folder can be neither found nor made.
  environment_.Set("XDG_PICTURES_DIR", (root_ / "home/blocker/Pictures").string().c_str());
  EXPECT_EQ(Resolve(manager, fl::kImages, fl::kSave, path), kResultCreateFailed);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
  EXPECT_EQ(Resolve(manager, fl::kImages, fl::kOpen, path), kResultHandled);
  EXPECT_EQ(LastDialog().initialFolder, PathBelow(root_, "home/Desktop/"));
  std::filesystem::remove_all(root_ / "home/Desktop");
  // With the desktop gone too there is nothing left to fall back to. Opening then fails with a
  // read/write error, while saving fails earlier with kResultCreateFailed.
  EXPECT_EQ(Resolve(manager, fl::kImages, fl::kOpen, path), kResultFileReadWriteError);

  // A dialog that fails passes its code on.
  std::filesystem::remove(root_ / "home/Documents");
  // Documents must be a real folder again, or the save would stop before it reached the dialog.
  std::filesystem::create_directories(root_ / "home/Documents");
  plat::FileDialogAnswer broken;
  broken.outcome = plat::FileDialogOutcome::kFailed;
  // The dialog's own error number is translated: its memory error reaches the caller as
  // kResultOutOfMemory.
  broken.error = plat::kFileDialogErrorMemory;
  plat::HeadlessDialogs::QueueFileDialogAnswer(broken);
  EXPECT_EQ(Resolve(manager, fl::kPaintings, fl::kSave, path), kResultOutOfMemory);
}

// The name is a base text plus an extension text. A location that uses no extension gets the bare
// base, but if it names a text that cannot be found, the whole name is empty rather than half a
// name.
TEST_F(FileLocationTest, DefaultFileNamesNeedBothStrings) {
  EXPECT_EQ(GetDefaultFileName(fl::kPaintings), vCString(u"Untitled.ptg"));
  EXPECT_EQ(GetDefaultFileName(fl::kLayerImages), vCString(u"Untitled"));  // no extension string
  EXPECT_EQ(GetDefaultFileName(fl::kCanvasPresets), vCString(u"Canvas.cpr"));
  EXPECT_EQ(GetDefaultFileName(fl::kColourSamples), vCString());  // no base string in the tables
  EXPECT_EQ(GetDefaultFileName(fl::kBrushBitmaps), vCString());   // no extension string in the tables
  EXPECT_EQ(GetDefaultFileName(fl::kImages), vCString());
  EXPECT_EQ(GetDefaultFileName(fl::Id(0x12345678u)), vCString());
  // TearDown resets the same pointer again, which does nothing on an empty unique_ptr.
  strings_.reset();  // no tables at all
  EXPECT_EQ(GetDefaultFileName(fl::kPaintings), vCString());
}

TEST_F(FileLocationTest, ContentFoldersLieBelowThePerUserFolder) {
  const std::u16string content = UserFolder("Resources/");
  struct Row {
    FileLocationId id;
    ResultCode result;
    std::u16string folder;
  };
  const Row rows[] = {
      {fl::kCanvasPresets, kResultSuccess, content + u"Canvas Presets\\"},
      {fl::kSizePresets, kResultSuccess, content + u"Presets\\Sizes\\"},  // ':' nests
      {fl::kPaintings, kResultSuccess, Documents()},
      {fl::kScripts, kResultSuccess, Documents()},
      {fl::kImages, kResultSuccess, Pictures()},
      {fl::kContentFolder, kResultSuccess, content},
      {fl::kReserved, kResultHandled, content},
      {fl::kStickerImages, kResultBadParameter, u"untouched"},
      {fl::Id(0xFF004120u), kResultBadParameter, u"untouched"},
      {fl::kToolboxes, kResultResourceNotFound, u"untouched"},  // its folder's name is missing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.id);
    // Filled with a marker beforehand, because a call that fails must leave the caller's folder as
    // it was.
    vCFolderRef folder(vCString(u"untouched"));
    EXPECT_EQ(GetContentFolder(row.id, &folder, 0), row.result);
    EXPECT_EQ(std::u16string(folder.GetPath().c_str()), row.folder);
  }
  // Only asked for, nothing is made; with the flag the folder and its parents are.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data/Vantrel Design/TintoraTest/Resources/Canvas Presets"));
  vCFolderRef folder;
  EXPECT_EQ(GetContentFolder(fl::kSizePresets, &folder, 1), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "data/Vantrel Design/TintoraTest/Resources/Presets/Sizes"));
  // This location fills in the resources folder and yet answers kResultHandled, so a caller that
  // accepts only kResultSuccess would miss a valid folder.
  EXPECT_EQ(GetContentFolder(fl::kReserved, &folder, 1), kResultHandled);
  EXPECT_EQ(GetContentFolder(fl::kCanvasPresets, nullptr, 1), kResultBadParameter);

  // The default folders of the two locations inside the per-user resources.
  EXPECT_EQ(GetDefaultFolder(fl::kPlugins, &folder), kResultSuccess);
  EXPECT_EQ(std::u16string(folder.GetPath().c_str()), content + u"Plug-ins\\");
  // GetDefaultFolder takes no flag for this and makes the folder by itself, unlike
  // GetContentFolder with 0.
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "data/Vantrel Design/TintoraTest/Resources/Plug-ins"));
  EXPECT_EQ(GetDefaultFolder(fl::kStencilLibrary, &folder), kResultSuccess);
  EXPECT_EQ(std::u16string(folder.GetPath().c_str()), content + u"Stencils\\");
  EXPECT_EQ(GetDefaultFolder(fl::kColourSamples, &folder), kResultSuccess);
  EXPECT_EQ(std::u16string(folder.GetPath().c_str()), content + u"Colour Samples\\");
  // The missing folder name that makes GetContentFolder fail for this location is no failure here:
  // the documents folder is used instead.
  EXPECT_EQ(GetDefaultFolder(fl::kToolboxes, &folder), kResultSuccess);
  EXPECT_EQ(std::u16string(folder.GetPath().c_str()), Documents());

  vCFRef user;
  EXPECT_EQ(GetUserDataFolderEx(&user), kResultSuccess);
  EXPECT_EQ(std::u16string(user.GetPath().c_str()), UserFolder());
  EXPECT_EQ(GetUserDataFolderEx(nullptr), kResultBadParameter);
}

TEST_F(FileLocationTest, OpeningALocationFolderReportsItsOwnFailures) {
  // The return value is kResultSuccess even when nothing opens. A failure shows only in the
  // message given to the application, so these checks look at the shell's records and at
  // app_.errors.
  EXPECT_EQ(OpenLocationFolder(fl::kCanvasPresets), kResultSuccess);
  const std::vector<plat::ShellOpenRecord> opened = plat::HeadlessShell::Opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].target, UserFolder("Resources/Canvas Presets/"));
  EXPECT_TRUE(app_.errors.empty());

  EXPECT_EQ(OpenLocationFolder(fl::kStickerImages), kResultSuccess);  // no content folder
  plat::HeadlessShell::QueueResult(plat::ShellOpenResult::kNotFound);
  EXPECT_EQ(OpenLocationFolder(fl::kCanvasPresets), kResultSuccess);  // the shell refuses
  ASSERT_EQ(app_.errors.size(), 2u);
  for (const auto& [code, detail] : app_.errors) {
    EXPECT_EQ(code, kResultCreateFailed);
    EXPECT_EQ(detail, u"Folder not opened");
  }
}

TEST_F(FileLocationTest, TheRecordRoundTripsByteForByte) {
  const std::u16string work = u"C:\\Work\\Paintings\\";
  const std::u16string images = u"D:\\Images\\";
  // Locations come first and export types after them, each group in the order in which its ids
  // were first set.
  const std::string expected =
      Chunk(fl::kRecordId, LocationChunk(fl::kPaintings, work) + LocationChunk(fl::kImages, images) +
                               ExportChunk(fl::kImages, 0x30002) + ExportChunk(fl::kGradients, 40));
  {
    CTN3FileLocationManager manager;
    vCFRef a(V(work + u"a.ptg")), b(V(images + u"b.png")), c(V(work + u"c.ptg"));
    ASSERT_EQ(manager.RememberFolder(fl::kPaintings, &a), kResultSuccess);
    ASSERT_EQ(manager.RememberFolder(fl::kImages, &b), kResultSuccess);
    ASSERT_EQ(manager.RememberFolder(fl::kPaintings, &c), kResultSuccess);  // the same record
    // The next call replaces this value, so only 0x30002 appears in the expected bytes.
    ASSERT_EQ(manager.SetExportType(fl::kImages, 0x30001), kResultSuccess);
    ASSERT_EQ(manager.SetExportType(fl::kImages, 0x30002), kResultSuccess);
    ASSERT_EQ(manager.SetExportType(fl::kGradients, 40), kResultSuccess);
    ASSERT_EQ(manager.SetExportType(fl::kPaintings, -1), kResultSuccess);  // never written
    // Three calls leave two records, as the second call for paintings updated the first record in
    // place.
    EXPECT_EQ(manager.GetLocations().count, 2);
    vCMemFile settings;
    // Four bytes already in the file must survive, which shows that writing starts at the current
    // position and not at the beginning.
    settings.WriteUInt32(0xABCD);  // the record is appended
    ASSERT_EQ(manager.WriteRecord(&settings), kResultSuccess);
    EXPECT_EQ(Bytes(settings), U32(0xABCD) + expected);
    EXPECT_EQ(manager.WriteRecord(nullptr), kResultBadParameter);
  }
  persistency_->record = expected.substr(12);
  CTN3FileLocationManager read;
  ASSERT_EQ(read.Initialise(), kResultSuccess);
  ASSERT_EQ(read.GetLocations().count, 2);
  EXPECT_EQ(Folder(read.GetLocations().data[0]), work);
  EXPECT_EQ(read.FindExportType(fl::kGradients)->fileTypeId, 40);
  vCMemFile again;
  ASSERT_EQ(read.WriteRecord(&again), kResultSuccess);
  // Writing what was just read must give the same bytes, so neither the order nor the line ends
  // may change on the way.
  EXPECT_EQ(Bytes(again), expected);

  // Nothing to keep: no record at all.
  CTN3FileLocationManager empty;
  // An export type of -1 means no choice, so this manager holds an entry and still has nothing
  // worth writing.
  empty.SetExportType(fl::kImages, -1);
  vCMemFile none;
  EXPECT_EQ(empty.WriteRecord(&none), kResultSuccess);
  EXPECT_EQ(none.GetLength(), 0);
}

TEST_F(FileLocationTest, ADamagedRecordLosesOnlyWhatCannotBeRead) {
  const std::u16string work = u"C:\\Work\\";
  const std::string second_of_id = LocationChunk(fl::kPaintings, u"C:\\Second\\");
  // Blanks, tabs and line ends are stripped from both ends of the folder text, so this one reads
  // as "C:\Stickers\".
  const std::string trimmed = LocationChunk(fl::kStickers, u" \t\r\nC:\\Stickers\\ \t");
  // Only blanks remain here. The location is kept but has no folder, and therefore is not written
  // back.
  const std::string blank = LocationChunk(fl::kGradients, u" \t ");
  const std::string unknown = Chunk(7, "whatever");
  // The id has two bytes where four are needed, so the whole export type is dropped although its
  // other value is sound.
  const std::string short_id = Chunk(1, Chunk(0, "\x01\x02") + Chunk(1, U32(9)));  // dropped
  // The unknown inner tag 9 is passed over and the chunks after it still count. The folder text
  // also lacks the usual line end and closing zero, and is read all the same.
  const std::string unknown_inside = Chunk(0, Chunk(9, "zz") + Chunk(0, U32(static_cast<uint32_t>(fl::kToolboxes))) +
                                                  Chunk(1, Text(u"C:\\Toolboxes\\")));
  // The header promises 58 bytes of payload, but the cut leaves 30 - 12 = 18: the 16-byte id chunk
  // and two bytes of the next tag. It has to come last in the record, or its size would reach into
  // the chunks behind it.
  const std::string past_end = LocationChunk(fl::kPatterns, u"C:\\Patterns\\").substr(0, 30);
  persistency_->record = LocationChunk(fl::kPaintings, work) + second_of_id + trimmed + blank + unknown + short_id +
                         unknown_inside + ExportChunk(fl::kImages, 5) + past_end;
  CTN3FileLocationManager manager;
  ASSERT_EQ(manager.Initialise(), kResultSuccess);
  const vCArray<CTN3FileLocation*>& locations = manager.GetLocations();
  // Two for paintings, then stickers, the gradients without a folder, and toolboxes. The unknown
  // chunk and the cut one add nothing.
  ASSERT_EQ(locations.count, 5);
  EXPECT_EQ(Folder(locations.data[manager.FindLocation(fl::kPaintings)]), work);  // the first wins
  EXPECT_EQ(Folder(locations.data[1]), u"C:\\Second\\");
  EXPECT_EQ(Folder(locations.data[manager.FindLocation(fl::kStickers)]), u"C:\\Stickers\\");
  EXPECT_EQ(Folder(locations.data[manager.FindLocation(fl::kGradients)]), u"<none>");
  EXPECT_EQ(Folder(locations.data[manager.FindLocation(fl::kToolboxes)]), u"C:\\Toolboxes\\");
  EXPECT_EQ(manager.GetExportTypes().count, 1);
  // Partial damage is not reported to the user; whatever could be read is simply used.
  EXPECT_TRUE(app_.errors.empty());

  // Both records of one id are written back, the folderless one is not.
  vCMemFile settings;
  ASSERT_EQ(manager.WriteRecord(&settings), kResultSuccess);
  const std::string written = Bytes(settings);
  EXPECT_NE(written.find(Text(u"C:\\Second\\")), std::string::npos);
  // Looks for the raw id bytes, so it would catch a record written with an empty folder as well.
  EXPECT_EQ(written.find(U32(static_cast<uint32_t>(fl::kGradients))), std::string::npos);

  // A chunk whose size points backwards ends the walk instead of looping.
  persistency_->record = LocationChunk(fl::kPaintings, work) + U32(0) + std::string("\xF0\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) +
                         "x";
  // The eight size bytes are -16 as a signed number. Stepping over the 12-byte header and then
  // back by 16 would land four bytes before the chunk and could repeat forever.
  CTN3FileLocationManager backwards;
  ASSERT_EQ(backwards.Initialise(), kResultSuccess);
  EXPECT_EQ(backwards.GetLocations().count, 1);
}

}  // namespace
