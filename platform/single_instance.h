#pragma once
// A lock that only one running copy of the program can hold at a time, by
// name. It is a locked file in the user's runtime folder ($XDG_RUNTIME_DIR,
// else the temporary folder); the system drops the lock when the process ends
// however it ends, so a crashed copy never keeps the next one out.
namespace plat {

struct SingleInstanceLock;

// Opens the lock of the name (letters, digits, '-', '_' and '.' are kept,
// anything else becomes '_'). already_held is set when another process holds
// it; the answer is then still a lock object, not holding. Null when the lock
// file cannot be made.
SingleInstanceLock* OpenSingleInstanceLock(const char16_t* name, bool& already_held);
// Releases and closes; null does nothing.
void CloseSingleInstanceLock(SingleInstanceLock* lock);

}  // namespace plat
