#pragma once
// CTN3SprayVariantPanel (pane 122000, "Toggle Spray Variant Pane"): the
// sticker spray's ten mixes (spray_mixes.h) as a grid of round pips, a row a
// variant and a column an input. A pip's pie shows its weight in [-1, 1]:
// green for a positive weight, red for a negative one, lit clockwise from 12
// o'clock over the weight's share of a turn. Dragging a pip up or down
// changes its weight (100 pixels a whole 1.0); the menus of the corner
// button, the header labels and the pips set, clear or invert one weight, a
// row, a column or all of them, or apply one of the tool's presets; a pip
// under the pointer shows an overlay round it (a ring and the variant's
// name, the input's name and the weight in percent), which fades out over
// 800 ms once the pointer has left the pips.
//
// The weights live in the tool: the panel reads and writes them only with
// 0xFF00110E and a SprayWeightRecord sent to the backbone, which hands it
// to the current tool and passes a set on to the panes with the same
// sender. It shows its grid only while the current tool is the sticker
// spray, widget 122002 otherwise.
//
// Main thread only; a pip's drag pumps messages while the button is held.
#include <cstdint>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CImage;
class CImage8;
class CTextList;
class CTimeStep;
class CToolBase;

namespace spray_variant {
inline constexpr int32_t kPaneId = 122000;
inline constexpr int32_t kMenuButton = 122001;
inline constexpr int32_t kNoTool = 122002;
inline constexpr int32_t kGridHost = 122010;
inline constexpr int32_t kOverlayHost = 122011;
inline constexpr int32_t kFrame = 122012;
inline constexpr int32_t kPipMask = 122015;
inline constexpr int32_t kPip = 122016;
inline constexpr int32_t kPipValue = 122017;
inline constexpr int32_t kRowStrip = 122020;
inline constexpr int32_t kColumnStrip = 122021;
inline constexpr int32_t kRowCell = 122025;
inline constexpr int32_t kRowLabel = 122026;
inline constexpr int32_t kColumnCell = 122028;
inline constexpr int32_t kColumnLabel = 122029;
inline constexpr int32_t kVariantList = 50180;
inline constexpr int32_t kInputList = 50190;
inline constexpr int32_t kHeaderMenu = 112035;
inline constexpr int32_t kPipMenu = 112036;
inline constexpr int32_t kPanelMenu = 112037;
// The menus' entries.
inline constexpr int32_t kSetEntry = static_cast<int32_t>(0xB2D05F6Fu);
inline constexpr int32_t kClearEntry = static_cast<int32_t>(0xB2D05F70u);
inline constexpr int32_t kInvertEntry = static_cast<int32_t>(0xB2D05F71u);
inline constexpr int32_t kSetPipEntry = static_cast<int32_t>(0xB2D05F72u);
inline constexpr int32_t kClearPipEntry = static_cast<int32_t>(0xB2D05F73u);
inline constexpr int32_t kInvertPipEntry = static_cast<int32_t>(0xB2D05F74u);
inline constexpr uint32_t kPromptText = 0xB2D05F75u;
inline constexpr int32_t kDefaultsEntry = static_cast<int32_t>(0xB2D05F76u);
inline constexpr int32_t kStampingEntry = static_cast<int32_t>(0xB2D05F77u);
// The menus' custom data: the input's value and the variant's value.
inline constexpr int32_t kInputKey = static_cast<int32_t>(0xB2DFA223u);
inline constexpr int32_t kVariantKey = static_cast<int32_t>(0xB2DFA224u);
// The overlay's children.
inline constexpr uint32_t kRingId = 0x72696E67u;      // 'ring'
inline constexpr uint32_t kVariantName = 0x72426173u;  // 'rBas'
inline constexpr uint32_t kInputName = 0x72547374u;    // 'rTst'
inline constexpr uint32_t kWeightText = 0x7256616Cu;   // 'rVal'
inline constexpr int32_t kStickerSprayId = 4920;
// Messages.
inline constexpr uint32_t kToolSelected = 0xFF000039u;
inline constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
inline constexpr uint32_t kCurrentTool = 0xFF00110Cu;
inline constexpr uint32_t kToolReset = 0xFF001079u;
inline constexpr uint32_t kPresetApplied = 0xFF00110Du;
inline constexpr uint32_t kWeight = 0xFF00110Eu;
inline constexpr uint32_t kApplyPreset = 0xFF001107u;
inline constexpr uint32_t kPromptAnswer = 0xFF001063u;
// A drag starts past this many pixels from the press.
inline constexpr float kDragStart = 3.0f;
inline constexpr uint32_t kFadeMilliseconds = 800;

// The pie of the weight drawn into the value image's red, green and blue
// through the pip mask (of the image's size); the alpha stays. False, and
// the image as it was, when the two do not match.
bool DrawPie(CImage* value, const CImage8* mask, float weight);
// A ring of 255 between the inner and outer fractions of the image's larger
// side round its centre, 0 elsewhere.
void RenderRingMask(float outer, float inner, CImage8* image);
// The weight after the pointer moved dy pixels down (up adds), in [-1, 1].
float DraggedWeight(float weight, int32_t dy);
// The prompt's answer in percent as a weight in [-1, 1].
float PromptWeight(const vCString& text);
}  // namespace spray_variant

class CTN3SprayVariantPanel : public CTN5Pane {
 public:
  // One pip: its variant (row) and input (column) indexes.
  class CPipControl : public CTN5BorderlessButton {
   public:
    CPipControl();
    ~CPipControl() override;
    // Follows the held button: past 3 pixels from the press every move sets
    // the weight (up adds, 100 pixels a whole 1.0), the pip as the sender.
    ResultCode DragValue(Point press);
    // The pie of the weight in the value image; below 0.005 the value hides.
    void DrawValue(float weight);
    void HideValue();
    int32_t row = -1;
    int32_t column = -1;
  };

  CTN3SprayVariantPanel();
  ~CTN3SprayVariantPanel() override;

  // The pips, the overlay, the headers and the menu button, then bound to
  // the current tool. 24 without 122010, 122011 or a pip; 22 without 122012;
  // 5 without a list or an overlay part.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The tool's changes and the prompt's answer.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  // A press on a pip drags its weight.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  // The menu button's and the header labels' menus.
  ResultCode OnButton(CTN3Control* control, Point point) override;
  // A pip's menu.
  ResultCode OnControlRightClicked(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  ResultCode BuildHeaders();
  // The weight (clamped) into the pip, column (only the input given), row
  // (only the variant) or grid (neither; -1 is not given) through the tool:
  // only the weights that change are sent, and the last of those sent
  // carries the notify flag. Then bound to the current tool again.
  ResultCode SetWeights(float weight, int32_t input_value, int32_t variant_value);
  // The same pips' weights that are not 0 negated.
  ResultCode InvertWeights(int32_t input_value, int32_t variant_value);
  // Bound to the tool (or none): the grid, frame, headers and menu button
  // show and widget 122002 hides, every pip drawn from the sticker spray's
  // weights; unbound the other way round. 22 without the grid.
  ResultCode BindToTool(CToolBase* tool, int32_t refresh);
  // The index of the first entry of list 50180 or 50190 with the value; -1.
  int32_t IndexOfListValue(int32_t list_id, int32_t value) const;
  // A weight changed elsewhere: its pip redrawn and its info shown.
  ResultCode OnWeightChanged(float weight, int32_t variant, int32_t input);
  static int32_t OnHeartbeat(void* panel, CWidget* grid);
  // The overlay round the pip at full opacity, its labels filled in, and
  // its fade restarted. 5 without both lists.
  ResultCode ShowPipInfo(int32_t variant, int32_t input);
  ResultCode SetInfoLabel(uint32_t id, const vCString& text, int32_t x_offset, int32_t y_offset);
  // The labels' side (1 left of the ring) and the ticks' hooks toward it.
  ResultCode SetInfoSide(int32_t side, int32_t hook);
  ResultCode ApplyTextShade(int32_t shade);

  CWidget* GetPipGrid() const { return pip_grid_; }
  CWidget* GetOverlay() const { return overlay_; }
  CPipControl* PipAt(int32_t row, int32_t column) const;
  int32_t CountRows() const { return rows_; }
  int32_t CountColumns() const { return columns_; }
  int32_t LabelsOnLeft() const { return labels_left_; }
  const vCArray<CTN5BorderlessButton*>& RowHeaders() const { return row_headers_; }
  const vCArray<CTN5BorderlessButton*>& ColumnHeaders() const { return column_headers_; }

 private:
  float QueryWeight(int32_t variant, int32_t input);
  int32_t CurrentToolId();
  CToolBase* CurrentTool();
  ResultCode BindToCurrentTool(int32_t refresh);
  // The covered pips in their order, each weight changed by the rule, the
  // changed ones sent.
  template <typename Rule>
  ResultCode ChangeWeights(int32_t input_value, int32_t variant_value, Rule rule);
  ResultCode MakeOverlay();
  void OpenPrompt(const vCString& initial);
  void Heartbeat();
  ResultCode ShowHeaderMenu(CTN3Control* control);

  CWidget* overlay_ = nullptr;  // in the tree once added to 122011
  int32_t overlay_owned_ = 0;   // 1 until it is
  CWidget* pip_grid_ = nullptr;
  CTextList* variants_ = nullptr;
  CTextList* inputs_ = nullptr;
  CWidget* frame_ = nullptr;
  int32_t pip_width_ = 0;
  int32_t pip_height_ = 0;
  CTimeStep* fade_ = nullptr;  // owned
  int32_t labels_left_ = 1;
  CWidget* row_strip_ = nullptr;
  CWidget* column_strip_ = nullptr;
  vCArray<CTN5BorderlessButton*> row_headers_;     // in the controls; null entries allowed
  vCArray<CTN5BorderlessButton*> column_headers_;  // in the controls; null entries allowed
  int32_t remembered_input_ = -1;
  int32_t remembered_variant_ = -1;
  int32_t rows_ = 0;
  int32_t columns_ = 0;
};
