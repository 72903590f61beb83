/*
 * Checks that a living CAppBase connects the framework core's free functions to the application:
 * the services pointer, the main window's handle, the program folder and the file dialogs. The
 * object registers itself when it is made and is gone from GetAppServices once destroyed, so a
 * test makes its own on the stack. The main window pointer is global and is aimed at windows on
 * the stack too, so it is cleared before they go.
 */
#include "framework/core/app_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/file_dialogs.h"
#include "framework/core/file_dialogs_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/relative_path.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "platform/window_enable.h"

// The application object fills in the services the framework core asks for:
// these are the core's services with the real application behind them.
namespace {

using plat::FileDialogAnswer;
using plat::FileDialogOutcome;
using plat::HeadlessDialogs;

std::u16string Text(const vCString& text) { return text.c_str(); }

using tintora_test::Chosen;
using tintora_test::Failed;

class AppServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetCursorState();
    HeadlessDialogs::Reset();
    // Must be set before a test makes its application, which keeps the folder it finds at that
    // time.
    plat::SetProgramFolderForTesting(u"C:\\Apps\\Paint\\");
    ASSERT_EQ(list_.AddTypes(kFileTypePsd, kFileTypePainting, kFileTypeLastIndex), kResultSuccess);
    list_.SetSelectedType(kFileTypePsd);
  }
  void TearDown() override {
    SetMainWindow(nullptr);
    HeadlessDialogs::Reset();
    plat::SetProgramFolderForTesting(nullptr);
  }

  vCFTypeList list_;
};

TEST_F(AppServicesTest, TheApplicationRegistersWhileItLivesAndAnswersForItsMainWindow) {
  EXPECT_EQ(GetAppServices(), nullptr);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  {
    CAppBase app;
    EXPECT_EQ(GetAppServices(), static_cast<vCAppServices*>(&app));
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
    CWindowBase window;
    // A made-up handle is enough here, as it is only handed back and compared.
    window.SetWindowHandle(reinterpret_cast<plat::WindowHandle>(0x51));
    SetMainWindow(&window);
    EXPECT_EQ(GetMainWindowHandle(), reinterpret_cast<plat::WindowHandle>(0x51));
    SetMainWindow(nullptr);
  }
  EXPECT_EQ(GetAppServices(), nullptr);
}

TEST_F(AppServicesTest, TheApplicationObjectKeepsTheFolderItWasMadeWith) {
  CAppBase app;
  EXPECT_EQ(Text(app.GetProgramFolder()), u"C:\\Apps\\Paint\\");
  EXPECT_EQ(Text(app.GetSupportFolder()), u"C:\\Apps\\Paint\\");
  // A later change of the system's answer does not move the application's folders.
  plat::SetProgramFolderForTesting(u"D:\\Elsewhere\\");
  // The part before the colon becomes a folder under the program folder. The result starts with
  // C:\Apps\Paint, which shows that the path comes from the application and not from a new
  // question to the system.
  EXPECT_EQ(Text(vCFRelative(u"Resources:version.vsf", 0).GetPath()), u"C:\\Apps\\Paint\\Resources\\version.vsf");
  EXPECT_EQ(GetGlobalStringTable(), &app.GetStringTable());
}

TEST_F(AppServicesTest, FileDialogsDisableOtherWindowsAndShowTheCursorWhileOpen) {
  CAppBase app;
  CWindowBase main_window;
  CWindowBase palette;
  // These windows are real to the platform, unlike a made-up handle, because their enabled state
  // is asked for below.
  main_window.SetWindowHandle(plat::CreateNativeWindow());
  palette.SetWindowHandle(plat::CreateNativeWindow());
  SetMainWindow(&main_window);
  // Takes the display count to -1, so the 0 seen in the callback must come from the dialog code.
  app.HideSystemCursor();

  int calls = 0;
  // The checks in here run while a dialog is open. Should the callback never run they would pass
  // unnoticed, so calls is compared with 2 at the end, one for each dialog.
  HeadlessDialogs::SetFileDialogOpenCallback([&](const plat::FileDialogRequest&) {
    ++calls;
    EXPECT_TRUE(plat::IsNativeWindowEnabled(main_window.GetWindowHandle()));
    EXPECT_FALSE(plat::IsNativeWindowEnabled(palette.GetWindowHandle()));
    EXPECT_EQ(plat::CursorDisplayCount(), 0);
  });
  vCString text;
  HeadlessDialogs::QueueFileDialogAnswer(Chosen(u"\\a.psd"));
  EXPECT_EQ(RunOpenDialog(text, &list_), kResultSuccess);
  // The second dialog fails on purpose: the palette must be enabled and the cursor hidden again on
  // this path as well.
  HeadlessDialogs::QueueFileDialogAnswer(Failed(plat::kFileDialogErrorDialogFailure));
  vCFileDlg dialog;
  vCFRef path;
  EXPECT_EQ(dialog.RunSaveDialog(path, &list_), kResultGenericFailure);
  EXPECT_EQ(calls, 2);

  // Afterwards, also after a failure, everything is as it was.
  EXPECT_TRUE(plat::IsNativeWindowEnabled(palette.GetWindowHandle()));
  EXPECT_EQ(plat::CursorDisplayCount(), -1);

  SetMainWindow(nullptr);
  EXPECT_EQ(GetWindowList().count, 2);  // every window object is on the list while it lives
  plat::DestroyNativeWindow(palette.GetWindowHandle());
  plat::DestroyNativeWindow(main_window.GetWindowHandle());
  plat::ResetCursorState();
}

}  // namespace
