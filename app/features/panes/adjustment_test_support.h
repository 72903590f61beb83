#pragma once
// For the adjustment dialogs' tests: the program's resource files and UI
// manager (the dialogs built from their real layouts and made by the pane
// factory), a front painting with its canvas, undo history and renderer, a
// backbone that passes the messages the program's backbone passes on to the
// UI manager, a view the canvas shows in, and a recording script manager.
// Only tests include this.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_services.h"
#include "app/document/undo_test_support.h"
#include "app/features/feature_panes.h"
#include "app/features/panes/colour_adjustment_dialog.h"
#include "app/script/script_interpreter.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/colour_record.h"
#include "platform/testing/temp_folder.h"

namespace adjustment_test {

// The backbone's part: the scratch folder, the current colour, and the
// apply and replay messages passed on to the UI manager.
class Backbone : public undo_test::Backbone {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == adjustment::kCurrentColour && set == 0) {
      if (auto* colour = PointerFromParam<ColourRecord>(low, high)) *colour = current;
      return kResultSuccess;
    }
    const ResultCode code = undo_test::Backbone::HandleMessage(message, sender, low, high, set);
    const bool passed = message == colour_adjustment::kApplyMessage || message == adjustment::kReplayMessage;
    if (set != 0 && passed && ui != nullptr) return ui->HandleMessage(message, sender, low, high, set);
    return code;
  }
  ColourRecord current;
  vCCmdTarget* ui = nullptr;
};

// What the UI manager hands its objects: the notices of the refusals.
class NoticeLog : public CTN3UIBaseObject {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    messages.push_back(message);
    return kResultSuccess;
  }
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (uint32_t m : messages) n += m == message ? 1 : 0;
    return n;
  }
  std::vector<uint32_t> messages;
};

// A view of the given size that the canvas maps into one to one.
class View : public CCanvasViewWidget {
 public:
  void SetVisible(int32_t, int32_t) override {}
  void InvalidateFrame(int32_t) override {}
  void InvalidateRect(const Rect&, int32_t) override {}
  ResultCode Refresh() override { return kResultSuccess; }
  int32_t GetContainerSize(Point* out) override {
    *out = size;
    return 1;
  }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
  Point size{0, 0};
};

// Records while the test says so; the lines it writes are kept.
class RecordingScript : public CScriptManager {
 public:
  ScriptState GetState() const override { return recording ? kScriptRecording : kScriptIdle; }
  void MakeEventPrefix(vCString& out) override { out = vCString(u"Wait: 0.000s\tEvType: Command"); }
  ResultCode WriteEventLine(const vCString& line) override {
    lines.push_back(line.c_str());
    return kResultSuccess;
  }
  bool recording = false;
  std::vector<std::u16string> lines;
};

class AdjustmentTest : public control_test::ResourceControlTest {
 protected:
  static constexpr int32_t kWidth = 300;
  static constexpr int32_t kHeight = 260;

  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_FALSE(folder_.root().empty());
    std::filesystem::create_directory(folder_.root() / "scratch");
    backbone_.folder = tintora_test::ProgramPath((folder_.root() / "scratch").string());
    backbone_.ui = &ui_;
    SetGlobalBackbone(&backbone_);
    ASSERT_EQ(renderer_.SetUpLights(), kResultSuccess);
    SetProgramRenderer(&renderer_);
    ResetUndoTempNamingForTesting();
    ASSERT_EQ(RegisterFeaturePanes(), kResultSuccess);
    InstallScriptLanguage();
    ASSERT_EQ(documents_.NewDocument(), kResultSuccess);
    document_ = documents_.GetFrontDocument();
    canvas_ = document_->canvas;
    backbone_.canvas = canvas_;
    ASSERT_EQ(canvas_->SetUp(CProjectInfo(kWidth, kHeight, vCString(), vCString(), nullptr)), kResultSuccess);
    document_->projectInfo.width = kWidth;
    document_->projectInfo.height = kHeight;
    Layers().GetLayer(0)->autoAdded = 0;
    ASSERT_EQ(document_->undoManager.Reset(kWidth, kHeight, canvas_), kResultSuccess);
    script_ = new RecordingScript();
    document_->SetScriptManager(script_);
    notices_ = new NoticeLog();
  }
  void TearDown() override {
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    delete notices_;
    canvas_->viewWidget = nullptr;
    documents_.Reset();
    SetScriptLanguage(nullptr);
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
    ResetUndoTempNamingForTesting();
    ResourceControlTest::TearDown();
  }

  CLayerManager& Layers() { return canvas_->layerManager; }
  CLayer* Paint(int32_t index) { return AsPaintLayer(Layers().GetLayer(index)); }

  // A layer of varied paint: colours that change across and down, relief
  // and gloss, and a clear band at the bottom.
  void PaintPattern(int32_t index, Rect rect) {
    CLayer* layer = Paint(index);
    ASSERT_NE(layer, nullptr);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
                                static_cast<uint32_t>((y * 5) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
        undo_test::PaintRect(layer, Rect{x, y, x + 1, y + 1}, undo_test::Cell(colour, static_cast<uint16_t>(x + y), 0x20));
      }
    }
  }
  // The selection: every cell outside, then the rectangle inside, then the
  // partial cells given.
  void Select(Rect inside, const std::vector<std::pair<Point, uint16_t>>& partial = {}) {
    CImNav16 mask(canvas_->selectionMask);
    mask.Fill(0xFFFF);
    for (int32_t y = inside.top; y < inside.bottom; ++y) {
      for (int32_t x = inside.left; x < inside.right; ++x) mask.GetRow(y)[x] = 0;
    }
    for (const auto& [at, value] : partial) mask.GetRow(at.y)[at.x] = value;
    canvas_->hasSelection = 1;
  }
  // Opens the colour adjustment on the layer as its command does; null
  // when it did not show.
  CContrastDlg* Open(int32_t layer) {
    (void)ui_.OpenPane(colour_adjustment::kPaneId, layer, 0, nullptr, 0, nullptr);
    auto* dialog = dynamic_cast<CContrastDlg*>(ui_.GetPane(colour_adjustment::kPaneId));
    return dialog != nullptr && dialog->IsShown() ? dialog : nullptr;
  }
  // The display's pixels.
  std::vector<uint32_t> Display() const {
    std::vector<uint32_t> out;
    CImNav display(canvas_->displayImage);
    for (int32_t y = 0; y < display.GetHeight(); ++y) {
      for (int32_t x = 0; x < display.GetWidth(); ++x) out.push_back(display.GetRow(y)[x]);
    }
    return out;
  }

  tintora_test::TempFolder folder_{"adjust"};
  Backbone backbone_;
  CTN3Renderer renderer_;
  CDocumentManager documents_;
  CDocumentServices services_{&documents_};
  CDocument* document_ = nullptr;
  CCanvas* canvas_ = nullptr;
  RecordingScript* script_ = nullptr;  // the document's
  NoticeLog* notices_ = nullptr;
};

}  // namespace adjustment_test
