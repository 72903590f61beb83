#pragma once
// Test support: a fresh folder under the system's temporary folder for tests
// that work on real files, removed with everything in it afterwards. Only
// tests include this.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/native_path.h"

namespace tintora_test {

// The program's form ('\' separators, UTF-16) of a native path.
inline std::u16string ProgramPath(const std::string& native) {
  std::u16string out(native.size() + 1, u'\0');
  EXPECT_GT(plat::FromNativePath(native.c_str(), -1, out.data(), static_cast<int32_t>(out.size())), 0);
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// A new empty folder "<temp>/tintora-<tag>-XXXXXX"; empty when none could be made.
inline std::filesystem::path MakeTempFolder(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("tintora-" + std::string(tag) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The program's form of a path below a folder; "" names the folder itself
// with its closing separator.
inline std::u16string PathBelow(const std::filesystem::path& root, const std::string& relative) {
  return ProgramPath(relative.empty() ? root.string() + "/" : (root / relative).string());
}
// Writes a file below a folder, making the folders it needs.
inline void MakeFileBelow(const std::filesystem::path& root, const std::string& relative, const std::string& content) {
  std::filesystem::create_directories((root / relative).parent_path());
  std::ofstream(root / relative, std::ios::binary) << content;
}
inline std::string ContentBelow(const std::filesystem::path& root, const std::string& relative) {
  std::ifstream in(root / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder as an object of a test's own scope.
class TempFolder {
 public:
  explicit TempFolder(const char* tag = "test") : root_(MakeTempFolder(tag)) {}
  ~TempFolder() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::u16string Path(const std::string& relative) const { return PathBelow(root_, relative); }
  void Make(const std::string& relative, const std::string& content) const { MakeFileBelow(root_, relative, content); }
  std::string Content(const std::string& relative) const { return ContentBelow(root_, relative); }

 private:
  std::filesystem::path root_;
};

// A fixture holding such a folder in root_. Fixtures deriving from it that
// have set-up of their own call TempFolderTest::SetUp() first.
class TempFolderTest : public ::testing::Test {
 protected:
  explicit TempFolderTest(const char* tag = "test") : tag_(tag) {}
  void SetUp() override {
    root_ = MakeTempFolder(tag_);
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::u16string Path(const std::string& relative) const { return PathBelow(root_, relative); }
  void Make(const std::string& relative, const std::string& content) const { MakeFileBelow(root_, relative, content); }
  std::string Content(const std::string& relative) const { return ContentBelow(root_, relative); }

  std::filesystem::path root_;

 private:
  const char* tag_;
};

}  // namespace tintora_test
