// The fill tool's gradient fill on the running program, as a painter meets
// it: a former session left the fill tool in its gradient mode and a
// gradient of red, green and blue in the settings; a drag across a new
// painting fills it along the drag, which the painting's cells show when
// the session's end keeps it. The settings written at that end hold the
// gradient again.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/gradient_manager.h"
#include "app/document/painting_file.h"
#include "app/layers/paint_layer.h"
#include "app/main/program_test_support.h"
#include "app/tools/gradient/gradient.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/tagged_chunks.h"
#include "platform/backend.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::CloseAndExpectCleanEnd;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

constexpr uint32_t kSettingsCurrentTool = 0xFF003004u;
constexpr uint32_t kSettingsToolSettings = 0xFF003082u;
// The drag, in the main window: its row and its ends.
constexpr int32_t kRow = 500;
constexpr int32_t kFrom = 200;
constexpr int32_t kTo = 1000;

CTNGradient TrafficLights() {
  CTNGradient gradient;
  gradient.SetName(vCString(u"Traffic lights"));
  gradient.SetSmoothness(0.0f);
  const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int32_t i = 0; i < 3; ++i) {
    CTNGradientPoint stop;
    stop.location = 0.5f * static_cast<float>(i);
    stop.kind = kStopOwnColour;
    SetStopColour(stop, colours[i][0], colours[i][1], colours[i][2]);
    EXPECT_EQ(kResultSuccess, gradient.AddColourStop(stop));
  }
  return gradient;
}

std::string Chunk(uint32_t tag, vCMemFile& payload) {
  std::string out(12, '\0');
  const int64_t size = payload.GetLength();
  std::memcpy(&out[0], &tag, 4);
  std::memcpy(&out[4], &size, 8);
  out.append(reinterpret_cast<const char*>(payload.OwnedBlockData()), static_cast<size_t>(size));
  return out;
}

// What a former session would have left: the fill tool current, in its
// gradient mode, and the gradient. Records later in the file win.
void AppendGradientSession(const std::filesystem::path& settings) {
  CFillTool tool;
  tool.fillMode = 1;
  tool.gradientType = 0;
  vCMemFile toolSettings;
  ASSERT_EQ(kResultSuccess, tool.WriteSettings(&toolSettings));
  vCMemFile current;
  ASSERT_EQ(kResultSuccess, current.WriteInt32(kToolFillId));
  vCMemFile gradient;
  ASSERT_EQ(kResultSuccess, TrafficLights().WriteRecords(&gradient));
  std::ofstream out(settings, std::ios::binary | std::ios::app);
  out << Chunk(kSettingsToolSettings, toolSettings) << Chunk(kSettingsCurrentTool, current)
      << Chunk(kTagCurrentGradientChunk, gradient);
  ASSERT_TRUE(out.good());
}

// The gradient of the settings file's chunk 0xFF004383 (the last one), and
// how many such chunks it holds.
int32_t SettingsGradient(const std::filesystem::path& settings, CTNGradient* out) {
  std::ifstream in(settings, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t found = 0;
  for (size_t at = 0; at + 12 <= bytes.size();) {
    uint32_t tag = 0;
    int64_t size = 0;
    std::memcpy(&tag, &bytes[at], 4);
    std::memcpy(&size, &bytes[at + 4], 8);
    if (size < 0 || static_cast<uint64_t>(size) > bytes.size() - at - 12) break;
    if (tag == kTagCurrentGradientChunk) {
      vCMemFile payload;
      payload.WriteRaw(&bytes[at + 12], static_cast<int32_t>(size));
      payload.Rewind();
      if (out->ReadFromStream(&payload, size) == kResultSuccess) ++found;
    }
    at += 12 + static_cast<size_t>(size);
  }
  return found;
}

struct Cells {
  int32_t width = 0;
  std::vector<uint32_t> row;  // the colours of the drag's row
};

// The kept painting's first layer along the drag's row (the canvas lies
// below the 30-pixel menu strip).
Cells ReadPaintingRow(const std::filesystem::path& painting) {
  // The reader reports what a canvas of no document cannot take (its view)
  // in a message box: in this process the headless one.
  plat::SelectBackend(plat::Backend::kHeadless);
  Cells cells;
  CCanvas canvas;
  CProjectInfo description;
  vCFRef ref(vCString(tintora_test::ProgramPath(painting.string()).c_str()));
  vCFile file;
  EXPECT_EQ(kResultSuccess, file.Open(&ref, kFileAccessRead));
  EXPECT_EQ(kResultSuccess, LoadPaintingIntoCanvas(&file, &description, 1.0f, file.GetLength(), &canvas));
  CLayer* layer = AsPaintLayer(canvas.layerManager.GetLayer(0));
  if (layer == nullptr) return cells;
  cells.width = canvas.width;
  CPaintCellNav nav(layer->GetCells());
  nav.BeginRow(kRow - 30);
  for (int32_t x = 0; x < canvas.width; ++x) {
    const CPaintCell* cell = nav.Next();
    cells.row.push_back(cell != nullptr ? cell->colour : 0);
  }
  return cells;
}

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFFu); }

TEST_F(ProgramOnDesktop, AGradientFillPaintsTheGradientsColoursAlongTheDrag) {
  tintora_test::TempFolder folder("gradient_fill");
  const std::filesystem::path user = folder.root() / "data" / "Vantrel Design" / "Tintora";
  const std::filesystem::path settings = user / "TintoraTintora.prs";
  {
    // A first start makes the settings file, which the session then adds to.
    StartedProgram first(folder.root(), true);
    ASSERT_TRUE(first.Started());
    const plat::OtherClientWindow window = WaitForMainWindow(first);
    ASSERT_NE(window.id, 0u) << first.Output() << first.Errors();
    CloseAndExpectCleanEnd(first, window);
  }
  ASSERT_TRUE(std::filesystem::exists(settings));
  CTNGradient before;
  ASSERT_EQ(SettingsGradient(settings, &before), 1) << "the settings of every run hold the current gradient";
  AppendGradientSession(settings);

  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);
  program_test::DragAlongRow(main_window, kRow, kFrom, (kTo - kFrom) / 10);
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");

  ASSERT_TRUE(std::filesystem::exists(user / "TNRestart.ptg")) << "the filled painting is kept";
  const Cells cells = ReadPaintingRow(user / "TNRestart.ptg");
  ASSERT_GT(cells.width, kTo + 10);
  // Before the drag's start the gradient's first colour, past its end the
  // last, green half way along.
  EXPECT_EQ(cells.row[0] & 0xFFFFFFu, 0xFF0000u) << std::hex << cells.row[0];
  EXPECT_EQ(cells.row[kFrom - 10] & 0xFFFFFFu, 0xFF0000u) << std::hex << cells.row[kFrom - 10];
  EXPECT_EQ(cells.row[cells.width - 1] & 0xFFFFFFu, 0x0000FFu) << std::hex << cells.row[cells.width - 1];
  const uint32_t middle = cells.row[(kFrom + kTo) / 2];
  EXPECT_GT(Channel(middle, 8), 220) << std::hex << middle;
  EXPECT_LT(Channel(middle, 16), 35) << std::hex << middle;
  EXPECT_LT(Channel(middle, 0), 35) << std::hex << middle;
  // A quarter along, half red and half green.
  const uint32_t quarter = cells.row[(3 * kFrom + kTo) / 4];
  EXPECT_NEAR(Channel(quarter, 16), 128, 30) << std::hex << quarter;
  EXPECT_NEAR(Channel(quarter, 8), 128, 30) << std::hex << quarter;
  EXPECT_LT(Channel(quarter, 0), 10) << std::hex << quarter;

  // Written anew at the end: one gradient chunk where the former file and
  // the session's records held two.
  CTNGradient kept;
  ASSERT_EQ(SettingsGradient(settings, &kept), 1) << "the settings keep the current gradient";
  EXPECT_EQ(std::u16string(kept.GetName().c_str()), u"Traffic lights");
  EXPECT_EQ(kept.GetColourStopCount(), 3);
}

}  // namespace
