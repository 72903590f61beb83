#pragma once
// What the backends hand the main thread's queue (platform/events.h).
#include "platform/events.h"

namespace plat::detail {

// Appends the message as it is (its time included) and wakes a waiting get.
// False when memory runs out. Any thread.
bool EnqueueMessage(const Message& message);

// Notes that the session ends for the reason (kEndSession... bits): the next
// look at the queue finds a session-end message. Async-signal-safe: it only
// sets a word and writes the wake descriptor, so signal handlers call it.
void NoteSessionEnd(int64_t reason);
// Whether a session end has been noted, also once it is taken into the queue
// (until the queue is reset): the loops that wait on something else than the
// queue (a menu's, a dialog's) end on it, and no box or menu waits on an
// answer after it, since input that came before the session end may still
// be handled while the program ends. Main thread.
bool IsSessionEndNoted();
// How often a wait on another program's answer (a desktop dialog's) looks
// whether a session end is noted, so that it can take the dialog away.
constexpr int kSessionEndLookMs = 200;

// A step of a wait of the main thread on another program's answer (a
// desktop dialog's) or on a pop-up menu, and what follows the hiding of a
// window: what the window system has asked to have drawn again becomes
// paints, and the pending paints go to the modal dispatch (events.h),
// nothing else. A step reached from inside the dispatch does nothing. Main
// thread.
void DispatchModalPaints();
// The descriptor such a wait polls beside its own, readable once the window
// system has sent something (the X connection); -1 without one, or when the
// steps take no paints (no dispatch, or inside it).
int ModalWaitDescriptor();

// Drops the queued messages and the pending paint of a window that is going,
// so that no handler meets its handle afterwards.
void ForgetWindowMessages(WindowHandle window);

}  // namespace plat::detail
