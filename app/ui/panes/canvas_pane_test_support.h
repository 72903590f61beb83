/*
 * Answers the panes' messages from public fields that a test can set beforehand, and logs the
 * changes they ask for in vectors. HandleMessage serves both directions: for the paper, the
 * pattern and the flag, a set of 0 copies a field out, and any other value records what came in.
 * Apart from the unsaved-changes flag, a change is not written back to the fields, so a later ask
 * still gets what the test put there.
 */
#pragma once
// For the tests of the panes round a painting's size and paper only: a
// backbone that stands in for the front painting (its description, paper,
// pattern, unsaved-changes flag and rendered picture) and keeps copies of
// what the panes ask it to change.
#include <cstdint>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/paper_settings.h"
#include "app/layers/project_info.h"
#include "app/layers/surface_settings.h"
#include "framework/core/cmd_target.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace canvas_pane_test {

struct Sent {
  uint32_t message;
  int32_t set;
};

class PaintingBackbone : public vCCmdTarget {
 public:
  PaintingBackbone() { SetGlobalBackbone(this); }
  ~PaintingBackbone() override {
    // Clears the global only while it still points here, so a backbone registered later is left in
    // place.
    if (GetGlobalBackbone() == this) SetGlobalBackbone(nullptr);
  }

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    // Logged before the switch, so asks, unknown messages and refused ones are in the list too.
    sent.push_back({message, set});
    switch (message) {
      case 0xFF000005u:  // the front painting
        if (set == 0) *PointerFromParam<CProjectInfo*>(low, high) = has_painting ? &painting : nullptr;
        return kResultSuccess;
      case 0xFF00000Eu: {  // its unsaved-changes flag
        auto* word = PointerFromParam<int32_t>(low, high);
        if (word == nullptr) return kResultSuccess;
        if (set != 0) {
          modified = *word;
          // Counting the writes tells a flag written again with the same value from one never
          // written.
          ++modified_writes;
        } else {
          *word = modified;
        }
        return kResultSuccess;
      }
      case 0xFF001006u: {  // the paper, the record as the sender
        // The record's address arrives in the sender's place, so it must not be used as a command
        // target.
        auto* record = reinterpret_cast<PaperSettings*>(sender);
        if (record == nullptr) return kResultBadParameter;
        if (set == 0) {
          // Copying the whole record would overwrite the caller's surface pointer, so it is held
          // and put back. A caller that linked a surface gets the pattern filled in as well; one
          // with null gets the paper alone.
          SurfaceSettings* linked = record->surface;
          *record = paper;
          record->surface = linked;
          if (linked != nullptr) *linked = surface;
        } else {
          applied_papers.push_back(*record);
          applied_with_surface.push_back(record->surface != nullptr ? 1 : 0);
        }
        return kResultSuccess;
      }
      case 0xFF00119Bu: {  // the pattern
        auto* record = PointerFromParam<SurfaceSettings>(low, high);
        if (record != nullptr && set == 0) *record = surface;
        if (record != nullptr && set != 0) applied_surfaces.push_back(*record);
        return kResultSuccess;
      }
      case 0xFF00119Du:
      case 0xFF00119Fu:
        if (set != 0) pattern_values.push_back({message, *PointerFromParam<float>(low, high)});
        return kResultSuccess;
      case 0xFF001204u:  // a new painting
        if (set != 0) {
          const auto* description = PointerFromParam<CProjectInfo>(low, high);
          made.push_back(*description);
          // A description without a paper adds a default one, so made and made_papers keep
          // matching indexes.
          made_papers.push_back(description->paper != nullptr ? *description->paper : PaperSettings{});
        }
        // A test can set a failure here; the description is logged all the same.
        return make_result;
      case 0xFF001081u:
        if (set != 0) resizes.push_back(*PointerFromParam<CanvasResizeRecord>(low, high));
        return kResultSuccess;
      case 0xFF001082u:
        if (set != 0) resolutions.push_back(*PointerFromParam<float>(low, high));
        return kResultSuccess;
      case 0xFF001083u:
        if (set != 0) units.push_back(*PointerFromParam<int32_t>(low, high));
        return kResultSuccess;
      case 0xFF001059u:  // the rendered picture
        if (CImage* image = PointerFromParam<CImage>(low, high)) CImNav(image).Fill(0xFF336699u);
        return kResultSuccess;
      default:
        return kResultSuccess;
    }
  }

  // Whether any message of the id went with the set flag.
  bool Told(uint32_t message) const {
    for (const Sent& s : sent) {
      if (s.message == message && s.set != 0) return true;
    }
    return false;
  }

  CProjectInfo painting{1000, 600, vCString(u"Front"), vCString(), nullptr};
  bool has_painting = true;
  int32_t modified = 0;
  int32_t modified_writes = 0;
  PaperSettings paper;
  SurfaceSettings surface;
  ResultCode make_result = kResultSuccess;

  std::vector<Sent> sent;
  std::vector<PaperSettings> applied_papers;
  std::vector<int32_t> applied_with_surface;
  std::vector<SurfaceSettings> applied_surfaces;
  std::vector<std::pair<uint32_t, float>> pattern_values;
  std::vector<CProjectInfo> made;
  std::vector<PaperSettings> made_papers;
  std::vector<CanvasResizeRecord> resizes;
  std::vector<float> resolutions;
  std::vector<int32_t> units;
};

}  // namespace canvas_pane_test
