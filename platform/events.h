#pragma once
// The main thread's message queue. Every message the program handles (input,
// paint requests, posts from other threads, the quit request) comes out of this
// one queue in the order it went in.
//
// Messages carry the numbers the program's handlers test: keys 0x100-0x109,
// mouse 0x200-0x20E, the timer message 0x113, private messages from 0x8000.
// Key messages carry the conventional virtual-key codes; a key press gives its
// key-down, then its character, then its key-up.
//
// Taking a message looks first at the posted and input messages in arrival
// order, then at the quit request, then at pending paints, then at the window
// timers that are due (platform/windows.h), so a paint never overtakes the
// input that caused it and a quit never overtakes what was posted before it.
// The quit request, the paints and the timers are marks, not entries: a second
// quit or a second paint of a window while one is pending changes nothing, and
// a blocked get of the real backend wakes when the next timer falls due.
//
// Filters: a null window matches every message (thread messages included), a
// window only its own; a range of 0..0 matches every number, any other range
// its numbers inclusive. The quit request matches only a range that holds 0x12,
// so removing a range of mouse messages never loses it.
//
// Get, peek and the key state belong to the main thread; posts and the quit
// request may come from any thread. On the headless backend a blocked get waits
// for a post from another thread (a timer that the manual clock reaches
// meanwhile is seen at the next look); on the X11 backend it waits on the X
// connection, the posts and the next timer together.
#include <cstdint>

#include "platform/windows.h"

namespace plat {

// The window's system window has gone (another program may end it).
inline constexpr uint32_t kDestroyMessage = 0x02;
inline constexpr uint32_t kSizeMessage = 0x05;
// The size message's wparam when the window was minimised (lparam 0); 0 when
// it has a size, which lparam then holds (width in bits 0-15, height above).
inline constexpr uint64_t kSizeMinimised = 1;
inline int64_t SizeParam(int32_t width, int32_t height) {
  return static_cast<int64_t>(static_cast<uint16_t>(width)) | (static_cast<int64_t>(static_cast<uint16_t>(height)) << 16);
}
inline constexpr uint32_t kPaintMessage = 0x0F;
inline constexpr uint32_t kCloseMessage = 0x10;
inline constexpr uint32_t kQuitMessage = 0x12;
// The window is about to take a new size (before its size message).
inline constexpr uint32_t kGetMinMaxInfoMessage = 0x24;
// The program as a whole became active (wparam 1: one of its windows took
// the focus from none of them) or inactive (wparam 0); every window gets it.
inline constexpr uint32_t kActivateAppMessage = 0x1C;
// The monitors changed: their number, arrangement or sizes.
inline constexpr uint32_t kDisplayChangeMessage = 0x7E;
// The window became active (wparam 1) or stopped being active (wparam 0).
inline constexpr uint32_t kNcActivateMessage = 0x86;
// The session ends: a thread message with wparam 1 and, in lparam, why.
inline constexpr uint32_t kEndSessionMessage = 0x16;
inline constexpr uint32_t kKeyDownMessage = 0x100;
inline constexpr uint32_t kKeyUpMessage = 0x101;
inline constexpr uint32_t kCharMessage = 0x102;
inline constexpr uint32_t kSysKeyDownMessage = 0x104;
inline constexpr uint32_t kSysKeyUpMessage = 0x105;
inline constexpr uint32_t kSysCharMessage = 0x106;
inline constexpr uint32_t kFirstKeyMessage = 0x100;
inline constexpr uint32_t kLastKeyMessage = 0x109;
inline constexpr uint32_t kMouseMoveMessage = 0x200;
inline constexpr uint32_t kLeftDownMessage = 0x201;
inline constexpr uint32_t kLeftUpMessage = 0x202;
inline constexpr uint32_t kRightDownMessage = 0x204;
inline constexpr uint32_t kRightUpMessage = 0x205;
inline constexpr uint32_t kMiddleDownMessage = 0x207;
inline constexpr uint32_t kMiddleUpMessage = 0x208;
inline constexpr uint32_t kMouseWheelMessage = 0x20A;
inline constexpr uint32_t kMouseHWheelMessage = 0x20E;
inline constexpr bool IsButtonPressMessage(uint32_t number) {
  return number == kLeftDownMessage || number == kRightDownMessage || number == kMiddleDownMessage;
}
inline constexpr bool IsButtonReleaseMessage(uint32_t number) {
  return number == kLeftUpMessage || number == kRightUpMessage || number == kMiddleUpMessage;
}
inline constexpr uint32_t kFirstMouseMessage = 0x200;
inline constexpr uint32_t kLastMouseMessage = 0x20E;

// Mouse messages: wparam holds these flags (and the wheel delta, a multiple of
// 120, in bits 16-31); lparam holds x in bits 0-15 and y in bits 16-31, in the
// window's client coordinates.
inline constexpr uint64_t kMouseFlagLeft = 0x01;
inline constexpr uint64_t kMouseFlagRight = 0x02;
inline constexpr uint64_t kMouseFlagShift = 0x04;
inline constexpr uint64_t kMouseFlagControl = 0x08;
inline constexpr uint64_t kMouseFlagMiddle = 0x10;
// A mouse message's point: x and y, each a signed 16-bit value, into lparam
// and out of it.
inline int64_t PointParam(int32_t x, int32_t y) {
  return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}
inline WindowPoint PointOfParam(int64_t lparam) {
  return {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
}

// Virtual keys the program names.
inline constexpr uint32_t kVirtualKeyShift = 0x10;
inline constexpr uint32_t kVirtualKeyControl = 0x11;
inline constexpr uint32_t kVirtualKeyMenu = 0x12;  // Alt

// Why the session ends. The desktop has no end-of-session message: a session
// manager or the service manager asks a program to finish with SIGTERM (or
// SIGHUP when its terminal goes), and a display that goes away takes the
// session with it.
inline constexpr int64_t kEndSessionLogoff = 0x80000000;    // asked to finish
inline constexpr int64_t kEndSessionCritical = 0x40000000;  // the display has gone

struct Message {
  WindowHandle window = nullptr;  // null for a thread message
  uint32_t message = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  uint32_t time = 0;  // MillisecondClock when it was queued
  // Input the window system stamps with its own time (milliseconds that
  // wrap): when the user made it, however late a busy program reads it.
  bool stamped = false;
  uint32_t stamp = 0;
};

// Waits until a matching message can be taken and takes it. False when that is
// the quit request (out then holds it, with the exit code in wparam).
bool GetMessage(Message& out, WindowHandle window = nullptr, uint32_t first = 0, uint32_t last = 0);
// The first matching message without waiting; with remove it is taken off the
// queue. False when nothing matches.
bool PeekMessage(Message& out, WindowHandle window, uint32_t first, uint32_t last, bool remove);

// Queues a message for the window (null: a thread message). False when memory
// runs out. Any thread.
bool PostMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);
// A message of no window to the main thread. Any thread.
bool PostThreadMessage(uint32_t message, uint64_t wparam, int64_t lparam);
// The same, unless a thread message of that number and wparam is queued
// already: then nothing is added. The look and the post are one step, so two
// such posts never leave two copies queued. True when the message is queued.
bool PostThreadMessageOnce(uint32_t message, uint64_t wparam, int64_t lparam);
// Marks the quit request; the get that takes it answers false. Any thread.
void PostQuitMessage(int32_t exit_code);

// From now on SIGTERM and SIGHUP end the session: the handler only notes the
// signal and wakes the main thread, whose next look at the queue finds one
// session-end message (several signals before it make still one). False when
// the handlers cannot be installed. Main thread, at start. (A blocked get of
// the headless backend does not wake for it; the next look sees it.)
bool WatchSessionEndSignals();
// Gives both signals their default action back.
void StopWatchingSessionEndSignals();

// Marks the window as needing a paint: one paint message (0x0F) comes once
// nothing else is queued. Any thread.
void InvalidateNativeWindow(WindowHandle window);
// A paint is pending for some window.
bool HasPendingPaint();
// The window has been painted: its pending paint, if any, is dropped.
void ValidateNativeWindow(WindowHandle window);

// While a dialog of the desktop or a pop-up menu holds the main thread, the
// paints that come due meanwhile (a window the window system asks to have
// drawn again, or one marked) are handed to this one at a time, as the queue
// hands them; nothing else is taken from the queue until the wait ends, so
// that no input or command is handled under the dialog. Null, as at the
// start: they wait for the queue. Main thread.
using ModalDispatch = void (*)(const Message& message);
void SetModalDispatch(ModalDispatch dispatch);

// The state of a virtual key as of the last key message taken from the queue:
// the top bit (the value is negative) while the key is down.
int16_t GetKeyState(uint32_t virtual_key);

// The last button press taken from the queue has come up: a release of a
// button was queued after it (what the window system has delivered counts).
// A drag that follows the press ends here, though the server may hold a
// button down again by then: a busy program takes the next press, which
// belongs to what comes after the drag, long after the user made it. False
// while no press has been taken.
bool IsTakenPressReleased();

// The last button press taken from the queue: how many presses had been
// taken up to it (0 while none has), so that two looks tell whether they saw
// the same press, and the window system's stamp of it, so that two presses
// lie as far apart as the user made them however late the program takes
// them (none from the headless backend).
struct TakenPress {
  uint64_t number = 0;
  bool stamped = false;
  uint32_t stamp = 0;
};
TakenPress LastTakenPress();

// Queued messages in the range (0..0: all); the quit, paint and timer marks are
// not counted.
int32_t CountQueuedMessages(uint32_t first, uint32_t last);

// Empties the queue and its marks and forgets every key state. For tests, and
// for a program that starts over.
void ResetMessageQueue();

// A number for the calling thread, the same for every call on one thread and
// different on each thread.
uint32_t CurrentThreadId();

}  // namespace plat
