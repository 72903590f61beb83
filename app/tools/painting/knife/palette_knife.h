#pragma once
// CPaletteKnifeNew: the palette knife (tool 4905). Five knife types: 0 and 1
// are the blade, a path tool whose 120 bristles scrape paint up and carry it
// (PathDab) and lay it down again while flattening its height (PaintDab);
// type 0 is symmetric across the stroke, type 1 bevelled, rising from one
// edge to the other. Types 2, 3 and 4 are the smudge engine's smear, blur and
// scatter: the knife only fills the engine's inputs before every dab.
//
// The tool base's queries answer by type, so that its stroke walk treats the
// knife as a path tool in types 0 and 1 and as a direct tool otherwise.
//
// Amounts in the head, as for the oil brush: an entry's two bytes hold the
// paint it carries in units of 20, its value the height it lays, words A and
// B the gloss and metal it lays.
//
// PaintDab runs in the band workers and only reads the tool (head, bristle
// table, grain range, pressure factors); everything else runs on the main
// thread.
#include <cstdint>

#include "app/tools/painting/smudge/smudge.h"

enum : uint32_t {
  kPropertyKnifeType = 0xB2D05E60,
  kPropertyKnifeBladeLoad = 0xB2D05E36,
  kPropertyKnifeEnabled = 0xB2D05E3F,
  kPropertyKnifeFixedAngleOn = 0xB2D0607D,
};

// The blade types.
enum : int32_t {
  kKnifeBlade = 0,
  kKnifeBevel = 1,
};

// The text list naming the knife types, and its second resource.
inline constexpr int32_t kKnifeTypeList = 50130;
inline constexpr int32_t kKnifeTypeListSecond = 50135;

class CPaletteKnifeNew : public CSmudgeNew {
 public:
  CPaletteKnifeNew();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // The pressure factors, the engine's inputs and, in type 0, the profile
  // for a changed size.
  void ApplyPressureModulation() override;
  // In the blade types the pen's barrel rotation and azimuth turn the fixed
  // angle, smoothed from dab to dab.
  float GetFixedAngle() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  // At pen down: without blade load an enabled knife starts empty and only
  // moves what it scrapes up; with it, the head is loaded with the colour.
  void ResetBrushHead() override;
  int32_t IsWetTool() override { return IsBlade() ? 1 : 0; }
  float GetMediumFactor() override { return IsBlade() ? 0.05f : 1.0f; }
  // A symmetry setting changing while the bevel is on rebuilds the profile
  // at the next dab (copies mirror it).
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  // A negative type reads as 1, one above 4 as 4; the later field groups only
  // while the block holds them; floats clamped into 0..1, switches 0 or 1.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override;
  float GetMinSize() override { return IsBlade() ? 4.0f : 3.0f; }
  float GetMaxSize() override { return IsBlade() ? 120.0f : 150.0f; }
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return IsBlade() ? 0 : 1; }
  int32_t IsBuildUpOff() override { return knifeType == kSmudgeSmear ? 1 : 0; }
  float GetCornerCapFactor() override { return IsBlade() ? 0.1f : 1.0f; }
  float GetEndCapFactor() override { return IsBlade() ? 0.1f : 1.0f; }
  float GetStartCapFactor() override { return IsBlade() ? 0.1f : 1.0f; }
  float GetBrushAngle(const StrokeSample* sample) override;
  int32_t PathHook() override { return IsBlade() ? 1 : 0; }
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override;
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  float GetDirectionInertia() override { return IsBlade() ? 5.0f : 3.0f; }
  ResultCode ListProperties(ToolPropertyList* list) override;
  // Every id runs RebuildBrush afterwards; answers 0.
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  bool IsBlade() const { return knifeType < kSmudgeSmear; }

  // ---- fields ----
  float bladeLoad = 0.0f;
  float sizeCopy = 0.5f;
  float pressureFactor = 1.0f;          // p
  float previousPressureFactor = 1.0f;  // p'
  float profileSize = -1.0f;
  int32_t profileType = 0;
  float smoothedAngle = 0.0f;  // turns
  int32_t rebuildMark = 0;

 private:
  // 1 for a symmetry copy that mirrors the tool (odd index, not a rotation).
  int32_t MirrorsTool();
  // The type-0 profile of the second values for the size copy.
  void BuildBladeProfile();
};
