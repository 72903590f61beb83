#pragma once
// For the tests of the stencils: a canvas shown at zoom 1 at the top-left of
// a view of its own size, the stencil host (a backdrop the size of the view),
// and the stencil manager over both, with the backbone's messages recorded.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/tools/stencils/ruler_rendering.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/core/file_types.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"

namespace stencil_test {

// The backbone: it records what it hears and answers the current canvas and
// the current tool.
class Backbone final : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    Heard h{message, sender, JoinParam(low, high), set, 0, 0.0f};
    // The requests that name a stencil and a value keep their value.
    if (message == stencil_msg::kMode || message == stencil_msg::kFlipHorizontal ||
        message == stencil_msg::kFlipVertical || message == stencil_msg::kInvert)
      if (auto* r = PointerFromParam<StencilIntRequest>(low, high)) h.intValue = r->value;
    if (message == stencil_msg::kRotation || message == stencil_msg::kResetScale)
      if (auto* r = PointerFromParam<StencilFloatRequest>(low, high)) h.floatValue = r->value;
    heard.push_back(h);
    if (message == stencil_msg::kCanvasQuery && set == 0)
      if (auto** out = PointerFromParam<CCanvas*>(low, high)) *out = canvas;
    if (message == 0xFF00003Bu && set == 0)
      if (auto* out = PointerFromParam<int32_t>(low, high)) *out = toolId;
    return kResultSuccess;
  }
  struct Heard {
    uint32_t message;
    vCCmdTarget* sender;
    int64_t param;
    int32_t set;
    int32_t intValue;
    float floatValue;
  };
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (const Heard& h : heard) n += h.message == message ? 1 : 0;
    return n;
  }
  CCanvas* canvas = nullptr;
  int32_t toolId = 4901;  // a painting tool
  std::vector<Heard> heard;
};

// A coverage picture: value(x, y) at each pixel.
template <typename Value>
CImage8* Picture(int32_t w, int32_t h, Value value) {
  auto* image = new CImage8(w, h);
  CImNav8 nav(image);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(value(x, y));
  return image;
}
inline CImage8* Solid(int32_t w, int32_t h, uint8_t v) {
  return Picture(w, h, [v](int32_t, int32_t) { return v; });
}

// The menus and commands of the user interface, written down.
class FakeStencilUI final : public CStencilUIServices {
 public:
  FakeStencilUI() { SetStencilUIServices(this); }
  ~FakeStencilUI() {
    SetStencilUIServices(nullptr);
    for (CTextList* list : lists) delete list;
  }
  ResultCode ExecuteCommand(uint32_t command, int64_t parameter, vCCmdTarget* target) override {
    commands.push_back(Command{command, parameter, target});
    // A record behind the parameter lives only during the call.
    if (onCommand) onCommand(commands.back());
    return kResultSuccess;
  }
  CTextList* LoadTextList(int32_t id) override {
    if (id == missing) return nullptr;
    auto* list = new CTextList();
    list->SetResourceId(id);
    lists.push_back(list);
    return list;
  }
  ResultCode ShowPopupMenu(CTextList* list, int32_t menuId, vCArray<int32_t>* checked, vCArray<int32_t>* disabled,
                           vCCmdTarget* target) override {
    Menu menu{menuId, list, target, {}, {}};
    for (int32_t i = 0; i < checked->count; ++i) menu.checked.push_back(static_cast<uint32_t>(checked->data[i]));
    for (int32_t i = 0; i < disabled->count; ++i) menu.disabled.push_back(static_cast<uint32_t>(disabled->data[i]));
    menus.push_back(menu);
    return kResultSuccess;
  }
  struct Command {
    uint32_t command;
    int64_t parameter;
    vCCmdTarget* target;
  };
  struct Menu {
    int32_t id;
    CTextList* list;
    vCCmdTarget* target;
    std::vector<uint32_t> checked;
    std::vector<uint32_t> disabled;
  };
  ResultCode ShowRotationPrompt(CFrisketWidget* stencil, int32_t degrees, Point) override {
    prompts.push_back({stencil, degrees});
    return kResultSuccess;
  }
  ResultCode AddToToolbox(CFrisketWidget* stencil) override {
    toolboxItems.push_back(stencil);
    return kResultSuccess;
  }
  ResultCode ShowAddToLibrary(CFrisketWidget* stencil) override {
    libraryDialogs.push_back(stencil);
    return kResultSuccess;
  }
  int32_t missing = -1;
  std::function<void(const Command&)> onCommand;
  std::vector<std::pair<CFrisketWidget*, int32_t>> prompts;
  std::vector<CFrisketWidget*> toolboxItems;
  std::vector<CFrisketWidget*> libraryDialogs;
  std::vector<CTextList*> lists;
  std::vector<Command> commands;
  std::vector<Menu> menus;
};

struct Bench {
  CBackdrop host;
  view_test::FakeViewWidget view;
  CCanvas canvas;
  Backbone backbone;
  CTN3FrisketManager manager;
  // The canvas's document: the stencils only tell documents apart by it.
  alignas(16) unsigned char documentStandIn[16] = {};

  explicit Bench(int32_t w = 120, int32_t h = 90) {
    CProjectInfo project;
    project.width = w;
    project.height = h;
    EXPECT_EQ(canvas.SetUp(project), kResultSuccess);
    canvas.viewRect = Rect{0, 0, w, h};
    canvas.zoom = 1.0f;
    canvas.rotation = 0.0f;
    canvas.viewWidget = &view;
    canvas.document = reinterpret_cast<CDocument*>(documentStandIn);
    // The bitmaps go into records as PNG.
    ClearCodecTypeLists();
    EXPECT_EQ(BuildCodecTypeLists(), kResultSuccess);
    host.SetSize(w, h, 0);
    host.SetVisible(1, 0);
    backbone.canvas = &canvas;
    SetGlobalBackbone(&backbone);
    SetGlobalUIManager(&manager);
    EXPECT_EQ(manager.Initialise(&host), kResultSuccess);
  }
  ~Bench() {
    // The host would destroy the widgets after the manager; they leave first.
    (void)manager.HandleMessage(stencil_msg::kDeleteAll, nullptr, 0, 0, 1);
    // The rulers' glyphs are the program's: no test leaves them behind.
    ClearRulerGlyphs();
    canvas.viewWidget = nullptr;
    canvas.document = nullptr;
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // A bitmap stencil of the picture with its centre at the canvas cell
  // (cx, cy), at scale 1.
  CFrisketWidget* Place(CImage8* picture, int32_t mode, float cx, float cy) {
    CFrisketWidget* w = manager.AddStencil(picture, kStencilBitmap, mode, vCString(), &canvas, 10, 10);
    if (w == nullptr) return nullptr;
    const Rect before = w->GetCanvasBounds();
    const Rect frameBefore = w->GetFrame();
    w->Loc = Vec2{cx - static_cast<float>(canvas.width) / 2.0f, cy - static_cast<float>(canvas.height) / 2.0f};
    (void)w->SetScale(1.0f, 0, 0);
    w->dirty = 1;
    EXPECT_EQ(w->UpdateOutline(0), kResultSuccess);
    EXPECT_EQ(manager.UpdatePaintMask(before, w->GetCanvasBounds()), kResultSuccess);
    EXPECT_EQ(manager.UpdateEdgeMask(frameBefore, w->GetFrame()), kResultSuccess);
    return w;
  }
  // The paint mask's byte of a cell.
  uint32_t Paint(int32_t x, int32_t y) const { return CImNav16(canvas.selectionMask).GetRow(y)[x] & 0xFFu; }
  uint32_t Edge(int32_t x, int32_t y) { return CImNav8(manager.EdgeMask()).GetRow(y)[x]; }
};

}  // namespace stencil_test
