#pragma once
// Stand-ins for what the painting file asks of the application core, for the
// tests, the fuzz target and the benchmark: a backbone that sets the front
// painting up from a description (up to a side, when one is given) and passes
// every other message to the documents as the backbone's chain does, and the
// host over the caller's tools and colours.
#include <cstdint>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "framework/core/cmd_target.h"

namespace painting_test {

struct Seen {
  uint32_t message = 0;
  int64_t param = 0;
  int32_t set = 0;
};

class StandInBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (keepLog) seen.push_back({message, JoinParam(low, high), set});
    CDocument* front = documents != nullptr ? documents->GetFrontDocument() : nullptr;
    void* record = PointerFromParam<void>(low, high);
    switch (message) {
      case 0xFF000002: {
        if (front == nullptr || front->canvas == nullptr || record == nullptr) return kResultSuccess;
        auto* description = static_cast<CProjectInfo*>(record);
        if (const CTN3Renderer* renderer = GetProgramRenderer()) holdsAtSetUp.push_back(renderer->suspend);
        if (maxSide > 0 && (description->width > maxSide || description->height > maxSide)) return kResultCreateFailed;
        return front->canvas->SetUp(*description);
      }
      case 0xFF001082:
        if (front != nullptr && record != nullptr && set != 0) front->projectInfo.resolution = *static_cast<float*>(record);
        return kResultSuccess;
      case 0xFF001083:
        if (front != nullptr && record != nullptr && set != 0) front->projectInfo.unit = *static_cast<int32_t*>(record);
        return kResultSuccess;
      case 0xFF00107F:
        if (colours != nullptr && record != nullptr && set != 0) colours->metallic = *static_cast<float*>(record);
        return kResultSuccess;
      case 0xFF001144:  // the current canvas
        if (record != nullptr && set == 0) *static_cast<CCanvas**>(record) = front != nullptr ? front->canvas : nullptr;
        return kResultSuccess;
      default:
        return documents != nullptr ? documents->HandleMessage(message, sender, low, high, set) : kResultSuccess;
    }
  }
  std::vector<uint32_t> Messages(uint32_t message) const {
    std::vector<uint32_t> out;
    for (const Seen& s : seen)
      if (s.message == message) out.push_back(static_cast<uint32_t>(s.param));
    return out;
  }
  CDocumentManager* documents = nullptr;
  ColourState* colours = nullptr;
  // Larger paintings are refused as if their memory could not be had; 0 for none.
  int32_t maxSide = 0;
  bool keepLog = true;
  std::vector<Seen> seen;
  // The program renderer's hold at each set-up from a description.
  std::vector<int32_t> holdsAtSetUp;
};

class TestHost : public CPaintingFileHost {
 public:
  CDocumentManager* GetPaintingDocuments() override { return documents; }
  const vCArray<CToolBase*>* GetPaintingTools() override { return &tools; }
  CToolBase* GetPaintingCurrentTool() override { return current; }
  ColourState* GetPaintingColours() override { return &colours; }
  CDocumentManager* documents = nullptr;
  vCArray<CToolBase*> tools;
  CToolBase* current = nullptr;
  ColourState colours;
};

}  // namespace painting_test
