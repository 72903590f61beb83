#pragma once
// For the tests of the picture collections only (patterns, custom pickers):
// a small picture's bytes and the application with its program folder where
// the test wants it.
#include <string>

#include "framework/core/app_services_test_support.h"
#include "framework/core/wide_string.h"

namespace ui_test {

// A 1 x 1 picture.
inline const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
    "\0\0\0\x0aIDATx\x9c\x63\0\x01\0\0\x05\0\x01\x0d\x0a\x2d\xb4\0\0\0\0IEND\xae\x42\x60\x82",
    67);

class ProgramAt : public tintora_test::FakeAppServices {
 public:
  explicit ProgramAt(const std::u16string& folder) : folder_(folder.c_str()) {}
  vCString GetProgramFolder() const override { return folder_; }

 private:
  vCString folder_;
};

}  // namespace ui_test
