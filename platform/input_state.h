#pragma once
// The keyboard and mouse as they are now, not as the message queue last saw
// them, and the colour the screen shows at a point. Main thread only.
//
// The headless backend keeps what tests set.
#include <cstdint>

namespace plat {

// Virtual-key codes of the mouse buttons and the keys the program asks about.
inline constexpr uint32_t kVirtualKeyLeftButton = 0x01;
inline constexpr uint32_t kVirtualKeyRightButton = 0x02;
inline constexpr uint32_t kVirtualKeyMiddleButton = 0x04;
inline constexpr uint32_t kVirtualKeyApps = 0x5D;

// True while the key or button is down.
bool IsAsyncKeyDown(uint32_t virtual_key);
// How long the last press of the mouse button was held, from the times the
// window system gave its press and release, not from when the program looked:
// false while it is held, when no press was seen, and headless.
bool LastButtonPressLength(uint32_t virtual_key, uint32_t* milliseconds);
// Where on the screen the last press of the mouse button came up, as the
// window system saw it: false while it is held (unless the press last taken
// from the queue has come up: a newer press the program has not reached yet
// is held), when no press was seen, and headless unless a test set it.
bool LastButtonReleasePoint(uint32_t virtual_key, int32_t* x, int32_t* y);
// True when the user swapped the primary and secondary mouse buttons.
bool AreMouseButtonsSwapped();
// 0x00RRGGBB at the screen point; 0 where nothing can be read.
uint32_t ScreenColourAt(int32_t x, int32_t y);

// Headless: what the above answer.
void SetAsyncKeyDownForTesting(uint32_t virtual_key, bool down);
void SetMouseButtonsSwappedForTesting(bool swapped);
void SetScreenColourForTesting(int32_t x, int32_t y, uint32_t rgb);
// Headless: where LastButtonReleasePoint says the left button came up.
void SetLastReleasePointForTesting(int32_t x, int32_t y);
// Every key up, buttons not swapped, the screen black.
void ResetInputStateForTesting();

}  // namespace plat
