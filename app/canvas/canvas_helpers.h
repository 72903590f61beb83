#pragma once
// Small routines of the canvas model that tools, the transform and warp code,
// the canvas's input loops, the undo store and the page files share.
//
// The two-word random generator they use is RandomGen (framework/core/random_gen.h).
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/wide_string.h"
#include "platform/locks.h"

// ---- arithmetic ----

// The largest whole number not above x, as a float.
float FloorF(float x);

// The point of the bilinear patch through p00, p10, p01 and p11 at (a, b):
// ((p11 - p01 - p10 + p00) a + p01 - p00) b + (p10 - p00) a + p00, per
// component; (0, 0) gives p00, (1, 0) p10, (0, 1) p01 and (1, 1) p11.
void BilinearPoint(Vec2* out, Vec2 p00, Vec2 p10, Vec2 p01, Vec2 p11, float a, float b);

// ---- the stroke gain ----

// The program-wide input of the pressure bias curve, set for each stroke from
// the stroke tool's second parameter; stored clamped to [0, 1]. It starts at
// 0.5, the tools' default.
void SetBiasCurveInput(float t);
float GetBiasCurveInput();

// ---- the memory-block record ----

// A record whose fields the undo replay and the script manager give their
// meanings. The block's data is freed with the record.
struct MemBlockRecord {
  int32_t int0 = -1;
  int32_t int1 = 4;
  float float0 = 1.0f;
  float float1 = 0.1f;
  int32_t int2 = 0;
  float float2 = 40.0f;
  int32_t int3 = 0;
  int32_t int4 = 0;
  CMemBlock block;
};

// Sets the values above; data the block held is freed and the block left empty.
void InitMemBlockRecord(MemBlockRecord* record);

// ---- temporary files of the undo family ----

// The backbone's message that fills a folder reference (vCFolderRef*, in the
// parameter) with the program's scratch folder; sent without the set flag.
inline constexpr uint32_t kMessageGetTempFolder = 0xFF0011A4;

// A new temporary file for the undo store and the page files: "TNU_" followed
// by six characters and ".tmp", in the program's scratch folder, or in the
// system's temporary folder once the scratch folder has proved unusable (no
// backbone or no path, a missing folder that cannot be made, a folder in which
// no file can be made); that choice then holds for the rest of the run.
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

// The program-wide naming lock: temporary names, and the undo block snapshots
// that tool work items take.
plat::SrwLock& UndoNamingLock();

// Back to the state at start: the counter is seeded again from the clock with
// the next name and the scratch folder is asked for again. For tests.
void ResetUndoTempNamingForTesting();
