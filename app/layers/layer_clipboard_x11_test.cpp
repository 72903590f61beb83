// Layers and other programs' pictures through the desktop clipboard: xclip on
// the private Xvfb display that tools/with_xvfb.sh starts. Without a display
// or xclip every test skips.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_clipboard_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/app_base.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/clipboard.h"
#include "platform/x11/x11_clipboard.h"

namespace {

using Bytes = std::vector<uint8_t>;
using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;

Bytes XclipOut(const std::string& target) {
  const std::string command = "xclip -o -selection clipboard -t '" + target + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Bytes out;
  if (pipe == nullptr) return out;
  unsigned char buffer[65536];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.insert(out.end(), buffer, buffer + count);
  pclose(pipe);
  return out;
}

class LayerClipboardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::DisplayAvailable()) GTEST_SKIP() << "no X display (is Xvfb installed?)";
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
    plat::SelectBackend(plat::Backend::kX11);
    ASSERT_TRUE(plat::ClearClipboard());
    SetMainWindow(&window_);
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    ASSERT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
    manager_.SetCurrentLayer(0);
  }
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    SetMainWindow(nullptr);
    if (plat::CurrentBackend() != plat::Backend::kX11) return;
    (void)plat::ClearClipboard();
    plat::x11::StopClipboard();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  layer_test::LayerStrings strings_;
  CAppBase app_;
  CWindowBase window_;
  layer_test::FakeCanvas canvas_{5, 3};
  CLayerManager manager_;
  layer_clipboard_test::ClipboardBackbone backbone_;
  layer_test::RecordingUIManager ui_;
};

TEST_F(LayerClipboardX11Test, APictureCopiedByAnotherProgramPastesAsALayer) {
  CImage picture(4, 2);
  for (int32_t y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<CPixel*>(picture.GetPixels() + static_cast<size_t>(y) * picture.GetRowBytes());
    for (int32_t x = 0; x < 4; ++x) row[x] = MakePixel(0xFF, 40 * x, 100 * y, 9);
  }
  vCMemFile png;
  ASSERT_EQ(kResultSuccess, SaveImageToStream(&png, &picture, vCString(u"PNG"), nullptr));
  char path[] = "/tmp/tintora_layerclipXXXXXX";
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  FILE* file = fdopen(descriptor, "wb");
  ASSERT_NE(nullptr, file);
  const size_t length = static_cast<size_t>(png.GetLength());
  ASSERT_EQ(length, fwrite(png.GetBlock()->data, 1, length, file));
  fclose(file);
  ASSERT_EQ(0, std::system(("xclip -i -selection clipboard -t image/png " + std::string(path) + " >/dev/null 2>&1").c_str()));
  bool offered = false;
  for (int i = 0; i < 100 && !offered; ++i) {
    offered = plat::IsClipboardFormatAvailable(plat::kClipboardDibV5);
    if (!offered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::remove(path);
  ASSERT_TRUE(offered);
  EXPECT_EQ(1, manager_.CanPaste());

  ASSERT_EQ(kResultSuccess, manager_.PasteFromClipboard());
  ASSERT_EQ(2, manager_.GetLayerCount());
  CLayer* layer = AsPaintLayer(manager_.GetLayer(1));
  ASSERT_EQ(4, layer->GetWidth());
  ASSERT_EQ(2, layer->GetHeight());
  EXPECT_EQ(MakePixel(0xFF, 120, 100, 9), Read(layer->cells, 3, 1).colour);
  EXPECT_EQ(MakePixel(0xFF, 0, 0, 9), Read(layer->cells, 0, 0).colour);
}

TEST_F(LayerClipboardX11Test, ACopiedLayerPastesIntoAnotherProgramAsPng) {
  CLayer* layer = AsPaintLayer(manager_.GetLayer(0));
  Paint(layer->cells, 0, 0, Cell(0xFF336699, 400, 0x20, 1));
  Paint(layer->cells, 4, 2, Cell(0xFFCC8844));
  ASSERT_EQ(kResultSuccess, manager_.CopyLayerToClipboard(0));

  Bytes png = XclipOut("image/png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(0x89, png[0]);
  EXPECT_EQ('P', png[1]);
  vCOSMemBlock block(png.data(), static_cast<int32_t>(png.size()));
  CImage decoded;
  ASSERT_EQ(kResultSuccess, LoadImageFromMemory(&block, &decoded, nullptr));
  ASSERT_EQ(5, decoded.GetWidth());
  ASSERT_EQ(3, decoded.GetHeight());
  auto pixel = [&](int32_t x, int32_t y) {
    return reinterpret_cast<const CPixel*>(decoded.GetPixels() + static_cast<size_t>(y) * decoded.GetRowBytes())[x];
  };
  EXPECT_EQ(0xFF336699u, pixel(0, 0));
  EXPECT_EQ(0xFFCC8844u, pixel(4, 2));
  EXPECT_EQ(0u, pixel(2, 1) >> 24);
}

}  // namespace
