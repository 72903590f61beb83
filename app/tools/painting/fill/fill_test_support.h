#pragma once
// For the fill tool's tests: services that record what the fill asks of the
// subsystems above the tools and answer with a two-colour gradient and a
// texture of the test's choosing, a canvas with the render target over its
// current layer, and one fill at a point as a stroke step runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_map.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/fill/fill_cells.h"
#include "app/tools/painting/fill/fill_services.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "framework/core/colour_record.h"
#include "framework/core/job_group.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/input_state.h"

namespace fill_test {

class FakeFillServices : public CFillToolServices {
 public:
  ResultCode WriteFillInterrupted(CCanvas*, int32_t count, float rate) override {
    interruptions.push_back({count, rate});
    return kResultSuccess;
  }
  FillInterruption GetFillInterruption(CCanvas*) override { return playback; }

  void* GetCurrentGradient() override { return hasGradient ? &gradientParameter : nullptr; }
  // From `from` at t = 0 to `to` at t = 1, ARGB.
  int32_t GradientColourAt(float t, int32_t reverse, ColourRecord* out) override {
    if (!hasGradient) return 0;
    t = std::clamp(t, 0.0f, 1.0f);
    if (reverse != 0) t = 1.0f - t;
    const auto channel = [&](int32_t shift) {
      const float a = static_cast<float>((from >> shift) & 0xFF) / 255.0f;
      const float b = static_cast<float>((to >> shift) & 0xFF) / 255.0f;
      return a + (b - a) * t;
    };
    out->red = channel(16);
    out->green = channel(8);
    out->blue = channel(0);
    out->alpha = channel(24);
    return 1;
  }
  float GetGradientParameter() override { return gradientParameter; }
  void SetGradientParameter(float value) override { gradientParameter = value; }
  void ResetCurrentGradient() override { ++gradientResets; }
  ResultCode WriteCurrentGradientChunk(vCStream* stream) override {
    ++gradientWrites;
    return WriteChunkUInt32(stream, kTagFillGradient, 0x67726164);
  }
  ResultCode ReadCurrentGradient(vCStream*, int64_t size) override {
    gradientReads.push_back(size);
    return readAnswer;
  }

  CImage* GetFillTexture() override { return texture; }
  CImageBase* GetFillTextureLevel(double scale) override {
    levelScales.push_back(scale);
    return level;
  }
  ResultCode LoadFillTexture(vCStream*, const vCString& name) override {
    loadedNames.push_back(name);
    return loadAnswer;
  }
  ResultCode WriteFillTextureChunk(vCStream* stream) override {
    ++textureWrites;
    return WriteChunkUInt32(stream, kTagFillTexture, 7);
  }
  ResultCode ReadFillTexture(vCStream*, int64_t size) override {
    textureReads.push_back(size);
    return readAnswer;
  }

  ResultCode ResolveFileLocation(uint32_t location, int32_t ask, vCFRef* out) override {
    locations.push_back({location, ask});
    if (locationAnswer == kResultSuccess) out->SetPath(vCString(chosenFile.c_str()));
    return locationAnswer;
  }
  ResultCode ShowPopupMenu(CTextList* items, int32_t menuId, vCCmdTarget*) override {
    menus.push_back({items, menuId});
    return kResultSuccess;
  }

  struct Interruption {
    int32_t count;
    float rate;
  };
  std::vector<Interruption> interruptions;
  FillInterruption playback;
  bool hasGradient = true;
  uint32_t from = 0xFF000000u;
  uint32_t to = 0xFFFFFFFFu;
  float gradientParameter = 1.0f;
  int32_t gradientResets = 0;
  int32_t gradientWrites = 0;
  std::vector<int64_t> gradientReads;
  CImage* texture = nullptr;
  CImageBase* level = nullptr;
  std::vector<double> levelScales;
  std::vector<vCString> loadedNames;
  ResultCode loadAnswer = kResultSuccess;
  int32_t textureWrites = 0;
  std::vector<int64_t> textureReads;
  ResultCode readAnswer = kResultSuccess;
  std::vector<std::pair<uint32_t, int32_t>> locations;
  ResultCode locationAnswer = kResultHandled;
  std::u16string chosenFile;
  std::vector<std::pair<CTextList*, int32_t>> menus;
};

// An application whose discarding of mouse messages (what a waiting fill
// does to keep the interface alive) runs the test's hook.
class FillTestApp : public CAppBase {
 public:
  void DiscardMouseMessages() override {
    ++discards;
    if (hook) hook(discards);
  }
  int32_t discards = 0;
  std::function<void(int32_t)> hook;
};

// A canvas of the size whose current layer the render target paints, the
// fill tool, the services and the receivers of the tool tests.
struct FillFixture : tool_test::ToolFixture {
  FakeFillServices services;
  CFillTool tool;
  std::unique_ptr<dab_test::Surface> surface;

  void SetUp() override {
    ToolFixture::SetUp();
    SetFillToolServices(&services);
    plat::ResetInputStateForTesting();
    plat::HeadlessDialogs::Reset();
    plat::ManualClock::Reset();
    MultithreadingEnabled = 0;
    WorkerCount = 1;
    SetColour(0xFFFF0000u);
  }
  void TearDown() override {
    SetFillToolServices(nullptr);
    plat::ResetInputStateForTesting();
    plat::HeadlessDialogs::Reset();
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    surface.reset();
    ToolFixture::TearDown();
  }

  dab_test::Surface& Canvas(int32_t width, int32_t height) {
    surface = std::make_unique<dab_test::Surface>(width, height);
    tool.canvas = &surface->canvas;
    return *surface;
  }
  // The backbone's current colour.
  void SetColour(uint32_t argb) { SetColourFromARGB(backbone.colour, argb); }

  // One stroke step at the point, as the stroke's first point.
  ResultCode FillAt(float x, float y, Rect* rect = nullptr) {
    tool.currentState.point.x = x;
    tool.currentState.point.y = y;
    Rect changed;
    const ResultCode code = tool.StrokeContinue(&surface->target, &changed);
    if (rect != nullptr) *rect = changed;
    return code;
  }

  uint32_t ColourAt(int32_t x, int32_t y) { return surface->CellAt(x, y).colour; }
  uint32_t CoverageAt(int32_t x, int32_t y) {
    return TransitAccess(surface->Map(), 0).CoverageAt(x, y);
  }
  // Rows of the map's transit coverage as characters: '#' taken, '.' not.
  std::vector<std::string> TakenRows() {
    std::vector<std::string> rows;
    const Rect bounds = surface->Map()->GetBounds();
    for (int32_t y = 0; y < bounds.bottom; ++y) {
      std::string row;
      for (int32_t x = 0; x < bounds.right; ++x) row.push_back(CoverageAt(x, y) != 0 ? '#' : '.');
      rows.push_back(row);
    }
    return rows;
  }
  // Paints the picture: one character a cell, '#' the outline colour, any
  // other character left empty.
  void Draw(const std::vector<std::string>& picture, uint32_t colour = 0xFF000000u) {
    for (int32_t y = 0; y < static_cast<int32_t>(picture.size()); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(picture[y].size()); ++x)
        if (picture[y][x] == '#') surface->Fill(Rect{x, y, x + 1, y + 1}, colour);
  }
};

}  // namespace fill_test
