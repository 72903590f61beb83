#pragma once
// Small routines of the canvas model that tools, the transform and warp code,
// the canvas's input loops and the undo store share.
//
// The two-word random generator they use is RandomGen (framework/core/random_gen.h).
//
// Several of them reach objects of the application around the canvas (the
// backbone's documents, the tablet manager, tools and their symmetry
// managers). Those objects answer the small interfaces declared here; where
// one is missing the helper does what the program does without it.
#include <cstdint>

#include "app/layers/layer_residency.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"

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
// The program-wide pressure bias preference, stored clamped to [0, 1]; 0.5
// at start.
void SetPressureBias(float bias);
float GetPressureBias();
// t / ((1/b - 2)(1 - t) + 1) of the input t and the bias b: 0.5 gives t back,
// a lower bias bends the curve down, a higher one up. Its ends are taken in
// the limit, so a bias of 0 or 1 answers 0 or 1 and never divides by zero.
float BiasCurve();

// The Catmull-Rom spline through p1 (t = 0) and p2 (t = 1), with p0 and p3
// shaping the tangents: 0.5 (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2
// + (3 p1 - p0 - 3 p2 + p3) t^3), per coordinate.
Vec2 CatmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t);

// ---- holding a layer's paint in memory ----

// Keeps a layer's paint resident for the length of an operation (writing the
// layer, whole-layer work) and sends a layer that was paged out back out
// afterwards; a layer that was resident before stays resident. Lives on the
// stack; going out of scope releases.
struct LayerCellsGuard {
  CLayerResidency* layer = nullptr;  // not owned; null holds nothing
  int32_t wasResident = 0;

  LayerCellsGuard() = default;
  ~LayerCellsGuard() { Release(); }
  LayerCellsGuard(const LayerCellsGuard&) = delete;
  LayerCellsGuard& operator=(const LayerCellsGuard&) = delete;

  // Holds the layer and pages it in, answering the page-in's result (0 for a
  // null layer); a layer held before is released first.
  ResultCode Acquire(CLayerResidency* layer);
  // Pages the layer out again when it was not resident at the acquire, then
  // holds nothing, so a second release does nothing.
  void Release();
};

// ---- the front document's script manager ----

class CScriptManager;
class vCCmdTarget;

// The backbone's document list as the canvas model asks it.
class CFrontDocumentSource {
 public:
  // The script manager of the first document of the list; null when the list
  // is empty.
  virtual CScriptManager* GetFrontScriptManager() = 0;

 protected:
  ~CFrontDocumentSource() = default;
};

// The front document's script manager, or null when no document is open or the
// backbone keeps no document list (null backbone included). Callers test its
// state word before recording.
CScriptManager* GetFrontObject(vCCmdTarget* backbone);

// ---- the tablet's queued pen messages ----

// The tablet manager as the canvas's input loops use it.
class CTabletPenMessages {
 public:
  // Resets the pen state and drops the queued left-button presses of the main
  // window.
  virtual ResultCode FlushPenMessages() = 0;

 protected:
  ~CTabletPenMessages() = default;
};

// What holds the tablet manager for the input loops; null while none is set.
struct TabletManagerHolder {
  CTabletPenMessages* tabletManager = nullptr;
};

// The tablet manager's FlushPenMessages and its result when the holder has
// one; otherwise 0 (a null holder too).
ResultCode FlushPenMessagesIfHeld(const TabletManagerHolder* holder);

// ---- symmetry holds ----

// The symmetry manager of a document as a symmetry hold ends it.
class CSymmetryStrokeEnd {
 public:
  // 1 while symmetry is switched on.
  virtual int32_t IsActive() = 0;
  // Ends the stroke on the tool and on every symmetry copy.
  virtual ResultCode StrokeStep(int32_t first, int32_t second) = 0;

 protected:
  ~CSymmetryStrokeEnd() = default;
};

// The tool a symmetry hold keeps.
class CSymmetryHoldTool {
 public:
  // The tool base's stroke count.
  virtual ResultCode SetStrokeCount(int32_t count) = 0;
  // The symmetry manager of the document of the tool's canvas; null when the
  // tool has no canvas or the canvas no document.
  virtual CSymmetryStrokeEnd* GetSymmetryManager() = 0;

 protected:
  ~CSymmetryHoldTool() = default;
};

// A hold on a tool while its stroke runs through the symmetry copies; made
// with MemAlloc by whoever takes the hold.
struct SymmetryHold {
  CSymmetryHoldTool* tool = nullptr;
  int32_t savedWord = 0;  // the tool's word before the hold
};

// Gives the tool its saved word back, has an active symmetry manager end the
// stroke (StrokeStep with 1 and 0) and frees the record. Null does nothing.
void ReleaseSymmetryGuard(SymmetryHold* record);

// The scoped owner of the hold kept in *slot.
struct SymmetryGuard {
  SymmetryHold** slot = nullptr;
  int32_t armed = 0;

  SymmetryGuard() = default;
  SymmetryGuard(SymmetryHold** holdSlot, int32_t isArmed) : slot(holdSlot), armed(isArmed) {}
  ~SymmetryGuard();
  SymmetryGuard(const SymmetryGuard&) = delete;
  SymmetryGuard& operator=(const SymmetryGuard&) = delete;
};

// When armed and the slot holds a hold: releases it and clears the slot.
void EndSymmetryGuard(SymmetryGuard* holder);

// ---- mouse capture holds ----

// A hold on the mouse capture; made with MemAlloc by whoever captures.
struct CaptureHold {
  int32_t captured = 0;  // non-zero while the mouse is captured
};

// The scoped owner of the hold kept in *slot.
struct CaptureGuard {
  CaptureHold** slot = nullptr;
  int32_t armed = 0;

  CaptureGuard() = default;
  CaptureGuard(CaptureHold** holdSlot, int32_t isArmed) : slot(holdSlot), armed(isArmed) {}
  ~CaptureGuard();
  CaptureGuard(const CaptureGuard&) = delete;
  CaptureGuard& operator=(const CaptureGuard&) = delete;
};

// When armed and the slot holds a hold: releases the capture if the hold has
// it, frees the hold and clears the slot, so a later end (the guard's own, or
// another guard over the same slot) finds nothing to free.
void EndCaptureGuard(CaptureGuard* holder);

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
