#pragma once
// Windows as memory records, behind platform/windows.h.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat::headless {

WindowHandle CreateWindowRecord();
void DestroyWindowRecord(WindowHandle window);
bool IsWindowRecord(WindowHandle window);
// Intervals below this are taken as this.
inline constexpr uint32_t kMinimumTimerInterval = 10;
// now is the millisecond clock's reading; the timer is first due an interval
// after it.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t interval_ms, uint32_t now);
bool KillTimer(WindowHandle window, uint32_t id);
std::vector<uint32_t> ActiveTimers(WindowHandle window);
// The timer that has been due longest, of the window (null: of any window).
// With remove its next period starts now. False when none is due.
bool TakeDueTimer(WindowHandle filter, uint32_t now, bool remove, WindowHandle* window, uint32_t* id);
// Milliseconds until the next timer of any window is due (0: one is due);
// -1 when no window has a timer.
int32_t MillisecondsToNextTimer(uint32_t now);
WindowPoint ClientOrigin(WindowHandle window);
bool SetClientRect(WindowHandle window, const WindowRect& rect);
WindowRect ClientRect(WindowHandle window);
bool ShowWindow(WindowHandle window, bool show);
// The X window that stands for the record on the real backend (0: none).
void SetXWindow(WindowHandle window, unsigned long x_window);
unsigned long XWindowOf(WindowHandle window);
bool SetStyle(WindowHandle window, const WindowStyle& style);
WindowStyle GetStyle(WindowHandle window);
bool IsWindowShown(WindowHandle window);
bool SetMinimised(WindowHandle window, bool minimised);
bool IsMinimised(WindowHandle window);
bool PresentImage(WindowHandle window, const WindowImage& image, const WindowRect* rects, int32_t count);
bool PresentLayeredImage(WindowHandle window, const WindowImage& image, uint8_t constant_alpha);
ShownPixels Shown(WindowHandle window);
bool SetFrame(WindowHandle window, const WindowFrame& frame);
WindowFrame Frame(WindowHandle window);
bool SetTitle(WindowHandle window, const std::u16string& title);
std::u16string Title(WindowHandle window);
bool SetFlashing(WindowHandle window, bool flashing);
bool IsFlashing(WindowHandle window);
bool SetOpacity(WindowHandle window, float opacity);
float Opacity(WindowHandle window);
bool SetIcon(WindowHandle window, const WindowIcon& icon);
bool SetActive(WindowHandle window);
// No window is active any more when this one was.
void ClearActive(WindowHandle window);
WindowHandle Active();
WindowIcon Icon(WindowHandle window);
// Puts the window above every other record (showing it does too).
bool Raise(WindowHandle window);
// The shown record uppermost at the point; null for none.
WindowHandle WindowAtPoint(int32_t x, int32_t y);
void RecordCaptureRelease();
int32_t CaptureReleaseCount();
void ResetCaptureReleaseCount();

}  // namespace plat::headless
