#pragma once
// The temporary files of the undo family: the undo store's blocks and the
// page files of paged-out paint layers. The scratch folder is the backbone's
// to name; without a backbone the system's temporary folder serves.
#include <cstdint>

#include "framework/core/wide_string.h"
#include "platform/locks.h"

// The backbone's message that fills a folder reference (vCFolderRef*, in the
// parameter) with the program's scratch folder; sent without the set flag.
inline constexpr uint32_t kMessageGetTempFolder = 0xFF0011A4;

// A new temporary file for the undo store and the page files: "TNU_" followed
// by six characters and ".tmp", in the program's scratch folder, or in the
// system's temporary folder once the scratch folder has proved unusable (no
// backbone or no path, a missing folder that cannot be made, a folder in which
// no file can be made); that choice then holds for the rest of the run. The
// backbone is asked for the scratch folder once, and the answer is kept until
// ForgetUndoTempFolder.
//
// The six characters come from the alphabet "ABCDEFGHJKLMNPQRSTUVWXYZ23456789":
// character k is entry (counter >> 5k) & 31, lowest bits first. The counter is
// program-wide, seeded with the millisecond clock times 50 when the first name
// is made, and moves on by one for every name formed.
//
// The file is made, empty, by an exclusive creation, so the name is reserved for
// the caller and no file that existed is ever opened or replaced; a taken name
// moves on to the next counter value. Answers the full path, or an empty text
// when 100 names were taken or no file can be made. Callers delete the file
// when done. Any thread; the whole operation runs under UndoNamingLock.
vCString MakeUndoTempFileName();

// The scratch folder is asked of the backbone again with the next name; for
// the main thread, after the backbone's folder changed.
void ForgetUndoTempFolder();

// The program-wide naming lock: temporary names, and the undo block snapshots
// that tool work items take.
plat::SrwLock& UndoNamingLock();

// Back to the state at start: the counter is seeded again from the clock with
// the next name and the scratch folder is asked for again. For tests.
void ResetUndoTempNamingForTesting();
