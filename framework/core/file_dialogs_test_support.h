#pragma once
// Test support: the answers tests queue for the headless file dialog.
#include <cstdint>

#include "platform/dialogs.h"

namespace tintora_test {

inline plat::FileDialogAnswer Chosen(const char16_t* path, int32_t filter_index = -1) {
  plat::FileDialogAnswer answer;
  answer.outcome = plat::FileDialogOutcome::kChosen;
  answer.path = path;
  answer.filterIndex = filter_index;
  return answer;
}

inline plat::FileDialogAnswer Failed(int32_t error) {
  plat::FileDialogAnswer answer;
  answer.outcome = plat::FileDialogOutcome::kFailed;
  answer.error = error;
  return answer;
}

}  // namespace tintora_test
