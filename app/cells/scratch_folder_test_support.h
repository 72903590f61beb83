#pragma once
// Test support for code that makes temporary files of the undo family: a
// fixture whose backbone names a scratch folder of the test's own, with the
// system's temporary folder (TMPDIR) a second folder of its own. Only tests
// include this.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/cells/undo_temp_files.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "platform/testing/temp_folder.h"

namespace cell_test {

// A backbone that names a scratch folder, as the real one does on this message.
class FolderBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageGetTempFolder && set == 0 && folder.has_value()) {
      PointerFromParam<vCFolderRef>(low, high)->SetPathText(*folder);
      ++asked;
    }
    return kResultSuccess;
  }
  std::optional<vCString> folder;
  int asked = 0;
};

// The six characters of a counter value, worked out apart from the code.
inline std::string TempNameCode(uint32_t counter) {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  for (int k = 0; k < 6; ++k) code += alphabet[(counter >> (5 * k)) & 31u];
  return code;
}

// The folder holds files of the first count names of the prefix that the
// counter gives from 0 on, as killed runs that started from there leave
// them; the counter starts at 0.
inline void TakeFirstTempNames(const std::filesystem::path& folder, int count, const char* prefix = "TNU") {
  for (int i = 0; i < count; ++i) {
    std::ofstream(folder / (std::string(prefix) + "_" + TempNameCode(static_cast<uint32_t>(i)) + ".tmp")) << "left";
  }
  SetTempNameCounterForTesting(0);
}

// root_/scratch is the backbone's scratch folder, root_/system the system's
// temporary folder; the naming starts afresh in each test.
class ScratchFolderTest : public tintora_test::TempFolderTest {
 protected:
  explicit ScratchFolderTest(const char* tag) : TempFolderTest(tag) {}
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directory(root_ / "scratch");
    std::filesystem::create_directory(root_ / "system");
    const char* tmpdir = getenv("TMPDIR");
    if (tmpdir != nullptr) saved_tmpdir_ = tmpdir;
    setenv("TMPDIR", (root_ / "system").c_str(), 1);
    backbone_.folder = vCString(Path("scratch").c_str());
    SetGlobalBackbone(&backbone_);
    ResetUndoTempNamingForTesting();
  }
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    ResetUndoTempNamingForTesting();
    if (saved_tmpdir_.has_value()) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    TempFolderTest::TearDown();
  }

  std::optional<std::string> saved_tmpdir_;
  FolderBackbone backbone_;
};

}  // namespace cell_test
