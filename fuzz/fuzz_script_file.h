#pragma once
// Shared by the fuzz targets that play an input as a script: the input
// written to a file of its own in the temporary folder, as UTF-16 with its
// byte-order mark (an input that starts with the mark is written as it is,
// any other byte by byte as the units of 8-bit text).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/wide_string.h"
#include "platform/folders.h"

namespace fuzz {

class ScriptFile {
 public:
  // Names the file in the temporary folder; once the backend is chosen.
  void Place(const char16_t* name) {
    path_.clear();
    std::u16string folder;
    if (!plat::GetSpecialFolder(plat::SpecialFolder::kTemporary, folder)) folder = u"\\tmp";
    program_path_ = vCString(folder.c_str()) + vCString(u"\\") + vCString(name);
    for (const char16_t* c = program_path_.c_str(); *c != 0; ++c) {
      path_.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
    }
  }
  // The path in the program's form, for the script manager.
  const vCString& ProgramPath() const { return program_path_; }

  void Remove() const { std::remove(path_.c_str()); }

  void Write(const uint8_t* data, size_t size) const {
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) return;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
      std::fwrite(data, 1, size, file);
    } else {
      const uint8_t mark[2] = {0xFF, 0xFE};
      std::fwrite(mark, 1, 2, file);
      for (size_t i = 0; i < size; ++i) {
        const uint8_t unit[2] = {data[i], 0};
        std::fwrite(unit, 1, 2, file);
      }
    }
    std::fclose(file);
  }

 private:
  std::string path_;
  vCString program_path_;
};

}  // namespace fuzz
