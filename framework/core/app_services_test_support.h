#pragma once
// A stand-in application for tests of the framework core: registered while it
// lives, with a main window handle the test chooses. Cursors and messages do
// nothing; tests of the real application object live with the UI framework.
#include "framework/core/app_services.h"
#include "platform/program_folder.h"

namespace tintora_test {

class FakeAppServices : public vCAppServices {
 public:
  FakeAppServices() : program_folder_(plat::ProgramFolder()) { SetAppServices(this); }
  ~FakeAppServices() {
    if (GetAppServices() == this) SetAppServices(nullptr);
  }

  void SaveCursorStateAndShow() override {}
  void RestoreCursorState() override {}
  void HideAllCursors() override {}
  int32_t HideSystemCursor() override { return -1; }
  int32_t ShowSystemCursor() override { return 0; }
  int32_t IsSystemCursorVisible() override { return 1; }
  void ShowCustomCursor() override {}
  int32_t IsCustomCursorShown() override { return 0; }
  int32_t GetSystemCursorType() override { return kCursorArrow; }
  void SetSystemCursorType(int32_t) override {}
  int32_t IsBusy() const override { return 0; }
  void SetBusy() override {}
  void ClearBusy() override {}
  int32_t AreTicksOn() const override { return ticks_on; }
  void SetTicksOn() override { ticks_on = 1; }
  void SetTicksOff() override { ticks_on = 0; }
  int32_t SendAppMessage(uint32_t, vCCmdTarget*, int32_t, int32_t) override { return 0; }
  vCString GetProgramFolder() const override { return program_folder_; }
  vCString GetSupportFolder() const override { return program_folder_; }
  plat::WindowHandle GetMainWindowHandle() override { return main_window; }
  void EnableOtherWindows(bool) override {}

  plat::WindowHandle main_window = nullptr;
  int32_t ticks_on = 0;

 private:
  vCString program_folder_;
};

}  // namespace tintora_test
