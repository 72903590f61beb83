#pragma once
// The program's temporary files: the undo store's blocks and the page files
// of paged-out paint layers (the undo family), and those of other users that
// name them with a prefix of their own. The scratch folder is the backbone's
// to name; without a backbone the system's temporary folder serves.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "platform/locks.h"

// The backbone's message that fills a folder reference (vCFolderRef*, in the
// parameter) with the program's scratch folder; sent without the set flag.
inline constexpr uint32_t kMessageGetTempFolder = 0xFF0011A4;

// The undo family's prefix.
inline constexpr char16_t kUndoTempPrefix[] = u"TNU";
// The script recordings' prefix (their files are in the system's folder).
inline constexpr char16_t kScriptRecordingTempPrefix[] = u"TNmx";
// Every prefix that MakeTempFile is given: the files of these names are the
// program's own, and RemoveStaleTempFiles clears their leftovers.
inline constexpr const char16_t* kTempFilePrefixes[] = {kUndoTempPrefix, kScriptRecordingTempPrefix};

// Where a temporary file goes.
enum class TempFileFolder : int32_t {
  // The program's scratch folder, or the system's temporary folder once the
  // scratch folder has proved unusable (no backbone or no path, a missing
  // folder that cannot be made, a folder in which no file can be made); that
  // choice then holds for the rest of the run. The backbone is asked for the
  // scratch folder once, and the answer is kept until ForgetUndoTempFolder.
  kScratch = 0,
  // The system's temporary folder.
  kSystem = 1,
};

// A new temporary file: the prefix (one of kTempFilePrefixes), "_", six
// characters and ".tmp", in the folder.
//
// The six characters come from the alphabet "ABCDEFGHJKLMNPQRSTUVWXYZ23456789":
// character k is entry (counter >> 5k) & 31, lowest bits first. The counter is
// program-wide, seeded when the first name is made from the process id and
// the real time (never the headless clock, which reads alike in every test
// program), and moves on by one for every name made, so that two processes
// started at once walk apart.
//
// The file is made, empty, by an exclusive creation, so the name is reserved for
// the caller and no file that existed is ever opened or replaced; it is held
// (platform/files.h) until DeleteTempFile, so that no other run of the program
// takes it for a leftover. A taken name sends the counter to a fresh random
// point: names do not run out however many files a folder holds; the naming
// gives up only when 10,000 of those points in a row are taken, which only a
// file system that answers every name with "exists" makes happen. Answers
// the full path, or an empty text then or when no file can be made. Any
// thread; the whole operation runs under UndoNamingLock.
vCString MakeTempFile(const char16_t* prefix, TempFileFolder folder);

// The undo store's and the page files' name: MakeTempFile(kUndoTempPrefix,
// TempFileFolder::kScratch). Callers delete the file with DeleteTempFile.
vCString MakeUndoTempFileName();

// Deletes a file that MakeTempFile made and ends its hold (a name it did not
// make is only deleted); 16 when the file could not be deleted. Any thread.
ResultCode DeleteTempFile(const vCString& name);

// Deletes the leftovers of runs that ended without deleting their files
// (killed, crashed): the files of kTempFilePrefixes' names in the scratch
// folder the backbone names and in the system's temporary folder that no
// process holds. Files this run or another running program uses are held
// and stay. Answers how many were deleted. For the start of the program.
int32_t RemoveStaleTempFiles();

// The scratch folder is asked of the backbone again with the next name; for
// the main thread, after the backbone's folder changed.
void ForgetUndoTempFolder();

// The program-wide naming lock: temporary names, and the undo block snapshots
// that tool work items take.
plat::SrwLock& UndoNamingLock();

// Back to the state at start: the counter is seeded again with the next name,
// the scratch folder is asked for again, and the holds of files not deleted
// yet are ended (the files stay). For tests.
void ResetUndoTempNamingForTesting();
// The counter's next value, as though it had been seeded so. For tests.
void SetTempNameCounterForTesting(uint32_t counter);
// How many files MakeTempFile made that are not deleted yet. For tests.
int32_t HeldTempFileCountForTesting();
