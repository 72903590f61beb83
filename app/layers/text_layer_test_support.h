#pragma once
// For tests only: a text layer on a layer list of a 400 x 300 canvas whose
// view shows the canvas one to one, the committed test font, an application
// whose keys, buttons and pointer the test sets, and a backbone that answers
// as the text tool (its style and the current tool) and keeps what it is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layers/layer_test_support.h"
#include "app/layers/text_layer.h"
#include "framework/text_widgets/table_test_support.h"

namespace text_layer_test {

// The view shows the canvas one to one; the pointer is the application's.
class TextCanvas : public layer_test::FakeCanvas {
 public:
  TextCanvas() : FakeCanvas(400, 300) {}
  int32_t GetCursorViewPoint(Vec2* out) override {
    if (app == nullptr) return 0;
    const Point p = app->GetCursorPosition();
    *out = Vec2{static_cast<float>(p.x), static_cast<float>(p.y)};
    return 1;
  }
  void InvalidateViewRect(const Rect& rect) override { invalidated.push_back(rect); }
  CAppBase* app = nullptr;
  std::vector<Rect> invalidated;
};

// The text tool's side of the exchange.
class TextBackbone : public layer_test::FakeBackbone {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageTextStyleExchange && set == 0 && answers != 0) {
      PointerFromParam<TextStyleRecord>(low, high)->Assign(style);
    } else if (message == kMessageTextStyleExchange && set != 0) {
      reported.Assign(*PointerFromParam<TextStyleRecord>(low, high));
      ++reports;
    } else if (message == kMessageTextCurrentToolId && set == 0) {
      *PointerFromParam<int32_t>(low, high) = tool;
    } else if (message == kMessageTextDropSnapshot || message == kMessageTextEditingStarts) {
      sent.push_back(message);
    }
    return FakeBackbone::HandleMessage(message, sender, low, high, set);
  }
  int32_t answers = 1;
  TextStyleRecord style;
  TextStyleRecord reported;
  int32_t reports = 0;
  int32_t tool = kTextToolId;
  std::vector<uint32_t> sent;
};

class TextLayerFixture : public table_test::WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    canvas_.manager = &manager_;
    canvas_.app = app_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    backbone_.style.fontName = u"Liberation Sans";
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypePaint, 0, 0));
    ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypeText, 1, 0));
    layer_ = dynamic_cast<CTextLayer*>(manager_.GetLayer(1));
    ASSERT_NE(nullptr, layer_);
  }
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    WidgetFixture::TearDown();
  }

  // Makes the text the layer's and lays it out, as typing it would.
  void SetText(const char16_t* text, CTextLayer* layer = nullptr) {
    CTextLayer& target = layer != nullptr ? *layer : *layer_;
    const Point size = target.BoxSize();
    const RRect bounds = target.GetCanvasBounds();
    ASSERT_EQ(kResultSuccess, target.widget.CRichTextWidget::SetPlainText(text, 0));
    ASSERT_EQ(kResultSuccess, target.Reflow(size, bounds, 0));
  }
  std::u16string Text(CTextLayer* layer = nullptr) {
    CTextLayer& source = layer != nullptr ? *layer : *layer_;
    return std::u16string(source.widget.GetRichText().text.c_str());
  }
  ResultCode Key(int32_t key, int32_t control = 0) {
    app_->control = control;
    const ResultCode code = layer_->HandleMessage(kMessageTextFirstStyle, nullptr, key, 0, 1);
    app_->control = 0;
    return code;
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) Key(c);
  }
  // A press of the pen at a canvas point (the view shows the canvas one to one).
  ResultCode Press(Point at) {
    CWidget* capture = nullptr;
    return layer_->PenDown(nullptr, &capture, at);
  }
  int32_t LockedNotices() const {
    int32_t count = 0;
    for (const auto& m : ui_.messages) count += m.first == kMessageLayerLocked ? 1 : 0;
    return count;
  }
  // The cell of the layer at a canvas point.
  CPaintCell CellAt(int32_t x, int32_t y, CTextLayer* layer = nullptr) {
    CTextLayer& source = layer != nullptr ? *layer : *layer_;
    CPaintCellMap::CPaintCellTile* tile =
        source.cells.GetTile((y / 128) * source.cells.GetTileColumns() + x / 128, 1);
    if (tile == nullptr || tile->GetCells() == nullptr) return CPaintCell{0, 0, 0, 0};
    return tile->GetCells()[(y % 128) * 128 + x % 128];
  }

  layer_test::LayerStrings strings_;
  TextCanvas canvas_;
  CLayerManager manager_;
  TextBackbone backbone_;
  layer_test::RecordingUIManager ui_;
  CTextLayer* layer_ = nullptr;
};

}  // namespace text_layer_test
