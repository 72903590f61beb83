#pragma once
// A last chance to keep the user's work when the process faults: a bad
// memory access (SIGSEGV, SIGBUS), an illegal instruction (SIGILL), an
// arithmetic fault (SIGFPE) or an abort (SIGABRT).
//
// The keeper runs once, on the thread that faulted first (on a stack of its
// own for the main thread, so that a stack overflow may still be kept from),
// and does work that a signal handler is not meant to do: it may find a lock
// held by the code that faulted. A watchdog ends the process when the keeper
// has not returned within its time, so that a keeper that hangs never leaves
// a frozen window behind. The keeper runs without the display: what it would
// show or ask of the desktop's server is skipped, since the fault may have
// come inside the server's client library with its lock held (the program
// ends anyway). Threads that fault meanwhile wait for it. Then the
// fault goes on to what handled it before (a sanitizer's report) or to the
// system's own action, so the process ends as it would have, core file and
// exit status included.
namespace plat {

using FaultKeeper = void (*)();

// Installs the keeper, with a watchdog of that many seconds (at least 1).
// False (and nothing installed) when the handlers cannot be set.
bool InstallFaultKeeper(FaultKeeper keeper, unsigned watchdog_seconds);

// Puts back what handled the faults before; nothing when none is installed.
void RemoveFaultKeeper();

}  // namespace plat
