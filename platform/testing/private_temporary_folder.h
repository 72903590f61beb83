#pragma once
// Test support: a temporary folder of the test program's own. It is made
// below the machine's (TMPDIR, else /tmp) and TMPDIR points at it, so that
// the system's temporary folder, the tests' own folders and the programs they
// start all work there; it goes with everything in it when the object goes.
// What other processes left in the machine's folder, or put there meanwhile,
// never changes what a test finds. Only test programs' mains include this.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace tintora_test {

class PrivateTemporaryFolder {
 public:
  PrivateTemporaryFolder() {
    const char* outer = getenv("TMPDIR");
    std::string pattern = outer != nullptr && outer[0] == '/' ? outer : "/tmp";
    pattern += "/tintora-tests-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("a temporary folder for the tests");
      return;
    }
    path_ = pattern;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~PrivateTemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
  PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

  bool Made() const { return !path_.empty(); }

 private:
  std::string path_;
};

}  // namespace tintora_test
