#pragma once
// Windows as memory records, behind platform/windows.h.
#include <cstdint>
#include <vector>

#include "platform/windows.h"

namespace plat::headless {

WindowHandle CreateWindowRecord();
void DestroyWindowRecord(WindowHandle window);
bool IsWindowRecord(WindowHandle window);
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms);
bool KillTimer(WindowHandle window, uint32_t id);
std::vector<uint32_t> ActiveTimers(WindowHandle window);
void RecordCaptureRelease();
int32_t CaptureReleaseCount();
void ResetCaptureReleaseCount();

}  // namespace plat::headless
