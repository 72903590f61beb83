/*
 * Shares small jobs among the canvas code: curve and patch arithmetic, access to two pressure
 * values kept in the tablet manager, and guards that undo a hold when their scope ends. BiasCurve
 * reads the stored input and bias on each call, so both must be set before it. The guards empty
 * their own pointer or slot before they give anything back, so a second end finds nothing to do.
 */
#include "app/canvas/canvas_helpers.h"

#include <cmath>

#include "framework/core/cmd_target.h"
#include "framework/core/memory_hooks.h"
#include "framework/ui/tablet_manager.h"
#include "platform/windows.h"

float FloorF(float x) { return std::floor(x); }

void BilinearPoint(Vec2* out, Vec2 p00, Vec2 p10, Vec2 p01, Vec2 p11, float a, float b) {
  out->x = ((p11.x - p01.x - p10.x + p00.x) * a + p01.x - p00.x) * b + ((p10.x - p00.x) * a + p00.x);
  out->y = ((p11.y - p01.y - p10.y + p00.y) * a + p01.y - p00.y) * b + ((p10.y - p00.y) * a + p00.y);
}

// The tablet manager bends pen pressure by the same two values, so they live
// there: a copy here would leave the pen deaf to the tool and the preference.
void SetBiasCurveInput(float t) { SetPressureCurveInput(t); }

float GetBiasCurveInput() { return PressureCurveInput; }

namespace {

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  return 0.5f * (2.0f * p1 + t * ((p2 - p0) + t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                                                   t * (3.0f * p1 - p0 - 3.0f * p2 + p3))));
}

}  // namespace

void SetPressureBias(float bias) { SetPressureCurveBias(bias); }

float GetPressureBias() { return PressureCurveBias; }

float BiasCurve() {
  const float t = PressureCurveInput;
  const float b = PressureCurveBias;
  // The curve's limits at the ends of the bias: all 0 (but t = 1) as the bias
  // falls to 0, all 1 (but t = 0) as it rises to 1.
  if (b <= 0.0f) return t >= 1.0f ? 1.0f : 0.0f;
  // With b = 0.25 and t = 0.5 this is 2 * 0.5 + 1 = 2, so the answer is 0.25.
  const float denominator = (1.0f / b - 2.0f) * (1.0f - t) + 1.0f;
  // At b = 1 the denominator equals t, so t = 0 would divide zero by zero; it answers 1 instead.
  if (denominator <= 0.0f) return 1.0f;
  return t / denominator;
}

Vec2 CatmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  return Vec2{CatmullRom(p0.x, p1.x, p2.x, p3.x, t), CatmullRom(p0.y, p1.y, p2.y, p3.y, t)};
}

ResultCode LayerCellsGuard::Acquire(CLayerResidency* held) {
  Release();
  layer = held;
  if (layer == nullptr) return kResultSuccess;
  // Read before PageIn, which can change it. When the page-in fails the layer stays held, and
  // Release still pages it out if it was not resident.
  wasResident = layer->IsResident();
  return layer->PageIn();
}

void LayerCellsGuard::Release() {
  CLayerResidency* held = layer;
  layer = nullptr;
  if (held != nullptr && wasResident == 0) held->PageOut();
  wasResident = 0;
}

CScriptManager* GetFrontObject(vCCmdTarget* backbone) {
  // A cast across to a separate interface: it gives null for a null backbone as well as for one
  // that does not implement the interface.
  auto* documents = dynamic_cast<CFrontDocumentSource*>(backbone);
  return documents != nullptr ? documents->GetFrontScriptManager() : nullptr;
}

ResultCode FlushPenMessagesIfHeld(const TabletManagerHolder* holder) {
  if (holder == nullptr || holder->tabletManager == nullptr) return kResultSuccess;
  return holder->tabletManager->FlushPenMessages();
}

void ReleaseSymmetryGuard(SymmetryHold* record) {
  if (record == nullptr) return;
  if (CSymmetryHoldTool* tool = record->tool) {
    // The count goes back before symmetry ends the stroke, so StrokeStep runs with the restored
    // value in place.
    tool->SetStrokeCount(record->savedWord);
    CSymmetryStrokeEnd* symmetry = tool->GetSymmetryManager();
    if (symmetry != nullptr && symmetry->IsActive() != 0) symmetry->StrokeStep(1, 0);
  }
  MemFree(record);
}

void EndSymmetryGuard(SymmetryGuard* holder) {
  if (holder == nullptr || holder->armed == 0 || holder->slot == nullptr || *holder->slot == nullptr) return;
  SymmetryHold* record = *holder->slot;
  *holder->slot = nullptr;
  ReleaseSymmetryGuard(record);
}

SymmetryGuard::~SymmetryGuard() { EndSymmetryGuard(this); }

void EndCaptureGuard(CaptureGuard* holder) {
  if (holder == nullptr || holder->armed == 0 || holder->slot == nullptr || *holder->slot == nullptr) return;
  CaptureHold* record = *holder->slot;
  *holder->slot = nullptr;
  if (record->captured != 0) plat::ReleaseCapture();
  record->captured = 0;
  MemFree(record);
}

CaptureGuard::~CaptureGuard() { EndCaptureGuard(this); }

void InitMemBlockRecord(MemBlockRecord* record) {
  record->int0 = -1;
  record->int1 = 4;
  record->float0 = 1.0f;
  record->float1 = 0.1f;
  record->int2 = 0;
  record->float2 = 40.0f;
  record->int3 = 0;
  record->int4 = 0;
  record->block.SetSize(0, 0);
}
