/*
 * Tests the save and open dialogs without a screen: a test queues the answer a user would give,
 * runs the dialog, then checks the result code, the path text, the list's selected type and the
 * request the dialog recorded. A run with no queued answer comes back as cancelled. Queued
 * answers, recorded requests and the system folder live outside the fixture and would carry over
 * between tests, so the fixture resets them, and an answer has to be queued before the call that
 * is to receive it.
 */
#include "framework/core/file_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/file_dialogs_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/app_services_test_support.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace {

using plat::FileDialogAnswer;
using plat::FileDialogOutcome;
using plat::HeadlessDialogs;

using tintora_test::Chosen;
using tintora_test::Failed;

// The copy makes EXPECT_EQ compare characters; two plain char16_t pointers would be compared by
// address.
std::u16string Text(const vCString& text) { return text.c_str(); }

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessDialogs::Reset();
    // Rows: 0 PSD, 1 painting, 2 All Files.
    ASSERT_EQ(list_.AddTypes(kFileTypePsd, kFileTypePainting, kFileTypeLastIndex), kResultSuccess);
    // PSD is the starting selection that the cancel and failure tests expect to find unchanged
    // afterwards.
    list_.SetSelectedType(kFileTypePsd);
  }
  void TearDown() override {
    HeadlessDialogs::Reset();
    // Takes back the folder that the system folder test sets, so that its refusals do not reach
    // other tests.
    plat::SetSystemFolderForTesting(nullptr);
  }

  static plat::FileDialogRequest LastRequest() {
    const std::vector<plat::FileDialogRequest> asked = HeadlessDialogs::FileDialogs();
    // With no dialog recorded an empty request is returned, because back() on an empty vector is
    // undefined; the expectations then fail in the normal way.
    return asked.empty() ? plat::FileDialogRequest() : asked.back();
  }

  vCFTypeList list_;
};

TEST_F(FileDialogTest, TheSaveRequestCarriesTheFiltersTheTypeAndTheStartingPoint) {
  vCFileDlg dialog;
  vCFRef path(vCString(u"\\work\\pic.psd"));
  {
    tintora_test::FakeAppServices app;
    // The handle is compared only with request.owner below, which shows that the application's
    // main window becomes the dialog's owner.
    app.main_window = reinterpret_cast<plat::WindowHandle>(0x77);
    // The fake services end with this block, so the later dialogs of this test run without them.
    EXPECT_EQ(dialog.RunSaveDialog(path, &list_), kResultHandled);
  }

  const plat::FileDialogRequest request = LastRequest();
  EXPECT_EQ(request.kind, plat::FileDialogKind::kSave);
  EXPECT_EQ(request.owner, reinterpret_cast<plat::WindowHandle>(0x77));
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[0].label, u"Photoshop PSD (*.psd)");
  EXPECT_EQ(request.filters[0].patterns, u"*.psd");
  EXPECT_EQ(request.filters[1].patterns, u"*.ptg");
  EXPECT_EQ(request.filters[2].label, u"All Files (*.*)");
  // Filter numbers count from 1 while list rows count from 0: PSD in row 0 gives 1 here, and
  // painting in row 1 gives 2 further down.
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.defaultExtension, u"psd");
  EXPECT_TRUE(request.overwritePrompt);
  EXPECT_EQ(request.fileName, u"\\work\\pic.psd");
  EXPECT_EQ(request.initialFolder, u"");

  // A folder text opens the dialog there with an empty name; a name too long for
  // the dialog is left out.
  vCFRef folder(vCString(u"\\work\\"));
  list_.SetSelectedType(kFileTypePainting);
  dialog.RunSaveDialog(folder, &list_);
  EXPECT_EQ(LastRequest().fileName, u"");
  EXPECT_EQ(LastRequest().initialFolder, u"\\work\\");
  EXPECT_EQ(LastRequest().filterIndex, 2);
  EXPECT_EQ(LastRequest().defaultExtension, u"ptg");

  // Folder, name and extension make 6 + 1100 + 4 = 1110 characters, more than the dialog takes as
  // a starting name.
  vCFRef long_name(vCString((u"\\work\\" + std::u16string(1100, u'n') + u".psd").c_str()));
  dialog.RunSaveDialog(long_name, &list_);
  EXPECT_EQ(LastRequest().fileName, u"");

  // Without a list the save dialog has no filter at all.
  vCFRef plain;
  dialog.RunSaveDialog(plain, nullptr);
  EXPECT_TRUE(LastRequest().filters.empty());
  EXPECT_EQ(LastRequest().defaultExtension, u"");
}

TEST_F(FileDialogTest, CancellingChangesNothing) {
  vCFileDlg dialog;
  vCFRef path(vCString(u"\\work\\pic.psd"));
  EXPECT_EQ(dialog.RunSaveDialog(path, &list_), kResultHandled);
  EXPECT_EQ(Text(path.GetPath()), u"\\work\\pic.psd");
  // A path built from text alone has no type code, and a cancelled dialog must not give it one
  // even though a filter was preselected.
  EXPECT_EQ(path.GetTypeCode(), kUnsetTypeCode);
  EXPECT_EQ(list_.selectedType, kFileTypePsd);

  vCString text(u"\\work\\old.ptg");
  EXPECT_EQ(RunOpenDialog(text, &list_), kResultHandled);
  EXPECT_EQ(Text(text), u"\\work\\old.ptg");
  EXPECT_EQ(list_.selectedType, kFileTypePsd);
}

TEST_F(FileDialogTest, TheSavedNameGetsItsExtensionAndTheChosenType) {
  // The fields typed and filter form the queued answer, the other three what must come out. In the
  // second case filter 2 means row 1, painting, so "picture." becomes "picture.ptg". In the \w.d
  // case the only dot is in the folder, which does not count as an extension; the name gets psd,
  // the default taken from the type selected at the start, although filter 2 makes painting the
  // selected type.
  const struct {
    const char16_t* typed;
    int32_t filter;
    const char16_t* saved;
    int32_t selected;
    uint32_t type_code;
  } cases[] = {
      {u"\\w\\picture.", 1, u"\\w\\picture.psd", kFileTypePsd, FourCharCode("8BPS")},
      {u"\\w\\picture.", 2, u"\\w\\picture.ptg", kFileTypePainting, FourCharCode("TNTR")},
      // All Files has no extension of its own: the first row's is taken.
      {u"\\w\\picture.", 3, u"\\w\\picture.psd", kFileTypeAllFiles, kUnsetTypeCode},
      // Without any dot the dialog itself adds the default extension.
      {u"\\w\\picture", 1, u"\\w\\picture.psd", kFileTypePsd, FourCharCode("8BPS")},
      {u"\\w.d\\picture", 2, u"\\w.d\\picture.psd", kFileTypePainting, FourCharCode("TNTR")},
      {u"\\w\\picture.PSD", 1, u"\\w\\picture.PSD", kFileTypePsd, FourCharCode("8BPS")},
      // No filter reported: the one the dialog started with.
      {u"\\w\\a.psd", -1, u"\\w\\a.psd", kFileTypePsd, FourCharCode("8BPS")},
  };
  for (const auto& item : cases) {
    // The previous case leaves its own chosen type selected, and the default extension follows the
    // selection, so each case has to start from PSD again.
    list_.SetSelectedType(kFileTypePsd);
    HeadlessDialogs::QueueFileDialogAnswer(Chosen(item.typed, item.filter));
    vCFileDlg dialog;
    vCFRef path;
    EXPECT_EQ(dialog.RunSaveDialog(path, &list_), kResultSuccess);
    EXPECT_EQ(Text(path.GetPath()), item.saved);
    EXPECT_EQ(list_.selectedType, item.selected);
    EXPECT_EQ(path.GetTypeCode(), item.type_code);
  }

  // Without a list the text is taken as it comes.
  HeadlessDialogs::QueueFileDialogAnswer(Chosen(u"\\w\\plain."));
  vCFileDlg dialog;
  vCFRef path;
  EXPECT_EQ(dialog.RunSaveDialog(path, nullptr), kResultSuccess);
  // No list means no filter extension to put after the dot, so the name keeps its bare ending.
  EXPECT_EQ(Text(path.GetPath()), u"\\w\\plain.");
}

TEST_F(FileDialogTest, NothingIsSavedIntoTheSystemFolder) {
  // Case is ignored in the comparison: \sys\x.psd and \SYS\deep\x.psd both match \Sys, while
  // \other\sys\x.psd has the name too far in.
  plat::SetSystemFolderForTesting(u"\\Sys");
  const struct {
    const char16_t* target;
    ResultCode result;
  } cases[] = {
      {u"\\sys\\x.psd", kResultFileReadWriteError},
      {u"\\SYS\\deep\\x.psd", kResultFileReadWriteError},
      // Only the leading characters count: a sibling beginning alike is refused too.
      {u"\\System2\\x.psd", kResultFileReadWriteError},
      {u"\\other\\sys\\x.psd", kResultSuccess},
  };
  for (const auto& item : cases) {
    // Starting from painting makes the final check meaningful: PSD can be selected afterwards only
    // because filter 1 was taken over.
    list_.SetSelectedType(kFileTypePainting);
    HeadlessDialogs::QueueFileDialogAnswer(Chosen(item.target, 1));
    vCFileDlg dialog;
    vCFRef path(vCString(u"\\keep.psd"));
    EXPECT_EQ(dialog.RunSaveDialog(path, &list_), item.result);
    // A refused target must leave the caller's earlier path in place, not the refused one.
    EXPECT_EQ(Text(path.GetPath()), item.result == kResultSuccess ? std::u16string(item.target) : u"\\keep.psd");
    // The chosen type is taken either way.
    EXPECT_EQ(list_.selectedType, kFileTypePsd);
  }
}

TEST_F(FileDialogTest, TheOpenDialogOffersAllFilesWithoutAList) {
  HeadlessDialogs::QueueFileDialogAnswer(Chosen(u"\\in\\a.txt"));
  vCString text;
  EXPECT_EQ(RunOpenDialog(text, nullptr), kResultSuccess);
  EXPECT_EQ(Text(text), u"\\in\\a.txt");
  const plat::FileDialogRequest request = LastRequest();
  EXPECT_EQ(request.kind, plat::FileDialogKind::kOpen);
  EXPECT_TRUE(request.fileMustExist);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].label, u"All Files (*.*)");
  EXPECT_EQ(request.filters[0].patterns, u"*.*");
  EXPECT_EQ(request.defaultExtension, u"");

  // With a list the chosen filter becomes the selected type; an empty choice empties the text.
  HeadlessDialogs::QueueFileDialogAnswer(Chosen(u"", 2));
  // The old text has two uses: it must appear as the request's file name, and the empty choice
  // must then replace it.
  text = u"\\in\\a.ptg";
  EXPECT_EQ(RunOpenDialog(text, &list_), kResultSuccess);
  EXPECT_EQ(Text(text), u"");
  EXPECT_EQ(list_.selectedType, kFileTypePainting);
  EXPECT_EQ(LastRequest().fileName, u"\\in\\a.ptg");
}

TEST_F(FileDialogTest, DialogFailuresBecomeResultCodes) {
  // Opening and saving translate the same dialog error differently, hence two result columns; a
  // memory error, for instance, is a failed creation for open but out of memory for save. A
  // failure that carries no error code counts as cancelling.
  const struct {
    int32_t error;
    ResultCode open;
    ResultCode save;
  } cases[] = {
      {plat::kFileDialogErrorNone, kResultHandled, kResultHandled},
      {plat::kFileDialogErrorInitialisation, kResultCreateFailed, kResultCreateFailed},
      {plat::kFileDialogErrorTemplate, kResultFileNotFound, kResultBadParameter},
      {plat::kFileDialogErrorInstance, kResultFileNotFound, kResultBadParameter},
      {plat::kFileDialogErrorHook, kResultFileNotFound, kResultBadParameter},
      {plat::kFileDialogErrorLoadString, kResultFileNotFound, kResultResourceNotFound},
      {plat::kFileDialogErrorLockResource, kResultFileNotFound, kResultResourceNotFound},
      {plat::kFileDialogErrorMemory, kResultCreateFailed, kResultOutOfMemory},
      {plat::kFileDialogErrorMemoryLock, kResultCreateFailed, kResultOutOfMemory},
      {plat::kFileDialogErrorDialogFailure, kResultCreateFailed, kResultGenericFailure},
      {0x3003, kResultFileNotFound, kResultGenericFailure},
  };
  for (const auto& item : cases) {
    HeadlessDialogs::QueueFileDialogAnswer(Failed(item.error));
    vCString text(u"\\keep");
    EXPECT_EQ(RunOpenDialog(text, &list_), item.open) << item.error;
    EXPECT_EQ(Text(text), u"\\keep");

    // The open dialog has had its answer, so the save dialog needs one of its own; without it the
    // run would count as cancelled.
    HeadlessDialogs::QueueFileDialogAnswer(Failed(item.error));
    vCFileDlg dialog;
    vCFRef path(vCString(u"\\keep"));
    EXPECT_EQ(dialog.RunSaveDialog(path, &list_), item.save) << item.error;
    EXPECT_EQ(Text(path.GetPath()), u"\\keep");
    // Checked after both dialogs, so neither failure may have changed the selection.
    EXPECT_EQ(list_.selectedType, kFileTypePsd);
  }
}

}  // namespace
