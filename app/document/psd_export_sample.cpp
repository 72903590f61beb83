// Writes the painting the psd-tools check reads back (testdata/psd_export/
// check_export.py): 64 x 50, unlit, on paper of 0xF0E8D8 at full opacity;
// bottom up "Ground", "Tinte ü中" multiplied at 60 %, then the group
// "Folder" (collapsed) holding "Glow" screened at half opacity and the
// hidden "Off".
//
//   psd_export_sample OUTPUT.psd [--odd | --paper-off | --text]
//
// With --odd, dots are added to "Ground" until the layer information's
// length is odd, which the format allows and other programs must take. With
// --paper-off the painting has no paper and is shown lit, as a new painting
// is: the layers are still written as their paint, and the merged image
// keeps its transparency. With --text a text layer "Title" holding
// "Hello PSD" lies on top of the rest.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/psd_export.h"
#include "app/layers/paint_layer.h"
#include "app/layers/text_layer.h"
#include "framework/core/cmd_target.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_codec.h"

namespace {

// Answers the resolution query.
class SampleBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessagePsdExportResolution && set == 0) *PointerFromParam<float>(low, high) = 150.0f;
    return kResultSuccess;
  }
};

void PaintRect(CLayerBase* layer, const Rect& rect, CPixel colour) {
  CPaintCellNav nav(AsPaintLayer(layer)->GetCells(), &rect);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.NextWritable(true)->colour = colour;
  }
}

CLayerBase* Add(CLayerManager& layers, LayerType type, const char16_t* name) {
  if (layers.AddLayer(0, 0, type, layers.GetLayerCount(), 0) != kResultSuccess) return nullptr;
  CLayerBase* layer = layers.GetLayer(layers.GetLayerCount() - 1);
  layer->name = name;
  return layer;
}

// The length field of the layer information: after the header, the colour
// mode data, the resources and the section's own length.
uint32_t LayerInfoLength(vCMemFile& file) {
  const uint8_t* d = file.OwnedBlockData();
  auto u32 = [d](int64_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
  };
  return u32(34 + u32(30) + 4);
}

}  // namespace

int main(int argc, char** argv) {
  const bool odd = argc == 3 && std::string(argv[2]) == "--odd";
  const bool paper_off = argc == 3 && std::string(argv[2]) == "--paper-off";
  const bool text = argc == 3 && std::string(argv[2]) == "--text";
  if (argc != 2 && !odd && !paper_off && !text) {
    std::fprintf(stderr, "usage: psd_export_sample OUTPUT.psd [--odd | --paper-off | --text]\n");
    return 2;
  }
  if (BuildCodecTypeLists() != kResultSuccess) return 1;
  SampleBackbone backbone;
  SetGlobalBackbone(&backbone);
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  int result = 1;
  {
    CCanvas canvas;
    CProjectInfo project;
    project.width = 64;
    project.height = 50;
    if (canvas.SetUp(project) == kResultSuccess) {
      canvas.reliefSwitch = paper_off ? 1 : 0;
      if (paper_off) (void)renderer.SetUpLights();
      CLayerManager& layers = canvas.layerManager;
      layers.paperOpacity = paper_off ? 0.0f : 1.0f;
      layers.paperColour = 0xFFF0E8D8u;
      CLayerBase* ground = layers.GetLayer(0);
      ground->name = u"Ground";
      PaintRect(ground, Rect{0, 30, 64, 50}, 0xFF14B43Cu);
      CLayerBase* ink = Add(layers, kLayerTypePaint, u"Tinte \u00FC\u4E2D");
      ink->blendMode = 7;
      ink->opacity = 0.6f;
      PaintRect(ink, Rect{10, 5, 41, 26}, 0xFF1E3CDCu);
      PaintRect(ink, Rect{40, 30, 50, 40}, 0x80102030u);
      Add(layers, kLayerTypeGroupEnd, u"</Layer group>");
      CLayerBase* glow = Add(layers, kLayerTypePaint, u"Glow");
      glow->blendMode = 23;
      glow->opacity = 0.5f;
      PaintRect(glow, Rect{30, 10, 60, 40}, 0xFFFAF078u);
      CLayerBase* off = Add(layers, kLayerTypePaint, u"Off");
      PaintRect(off, Rect{0, 0, 20, 10}, 0xFF0A0A0Au);
      SetLayerVisible(off, 0);
      Add(layers, kLayerTypeGroupCollapsed, u"Folder");
      if (text) {
        auto* title = dynamic_cast<CTextLayer*>(Add(layers, kLayerTypeText, u"Title"));
        if (title == nullptr) return 1;
        const Point size = title->BoxSize();
        const RRect bounds = title->GetCanvasBounds();
        title->widget.CRichTextWidget::SetPlainText(u"Hello PSD", 0);
        title->widget.anchor = Vec2{-5.0f, 8.0f};
        if (title->Reflow(size, bounds, 0) != kResultSuccess) return 1;
      }
      layers.UpdateLayerGroups();
      vCMemFile file;
      ResultCode written = ExportPaintingAsPsd(file, &canvas);
      for (int32_t dot = 0; odd && written == kResultSuccess && (LayerInfoLength(file) & 1) == 0 && dot < 62; dot += 3) {
        // Two neighbours that differ in their transparency alone make a
        // literal of two bytes in one channel: 3 bytes where a run took 2.
        PaintRect(ground, Rect{dot, 0, dot + 1, 1}, 0x01000000u);
        PaintRect(ground, Rect{dot + 1, 0, dot + 2, 1}, 0x02000000u);
        file.Reset();
        written = ExportPaintingAsPsd(file, &canvas);
      }
      if (written == kResultSuccess) {
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.OwnedBlockData()), static_cast<std::streamsize>(file.GetLength()));
        result = out.good() ? 0 : 1;
      }
    }
  }
  SetProgramRenderer(nullptr);
  SetGlobalBackbone(nullptr);
  ClearCodecTypeLists();
  return result;
}
