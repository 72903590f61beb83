#pragma once
// CAdjustmentDlgBase: the common part of the layer adjustment dialogs (the
// colour adjustment, colour_adjustment_dialog.h, and those to come). The
// dialog works on one paint layer of the front painting, by its index in the
// canvas's layer list:
//
// - its column of parameter controls (slider and toggle rows in the control
//   container 122104, each control's id also its parameter's id) above which
//   the preview panel 122102 shows a canvas area at full size;
// - the live preview: 200 ms after the last change the visible part of the
//   canvas fills with the adjusted image, one 200 x 200 tile a heartbeat, and
//   the panel shows its area adjusted; the layer's cells never change for a
//   preview (the adjusted cells are computed into a copy that stands in for
//   the layer's cells only while a preview renders);
// - the selection: with one, only the cells under its bounds change, and
//   those it does not cover, or covers partly, get their saved cells back
//   (mixed by the mask);
// - OK: the apply message with every parameter (the dialog's own record,
//   beginning {layer index, adjustment id}) is recorded as undo type 23 and
//   sent to the backbone, from where the UI manager hands it to the dialog of
//   its id (made when none is open); so redo, which sends the stored message
//   again, and script replay apply without a shown dialog. The application
//   writes a "LayerAdjustment" script line while a script records;
// - Cancel: the canvas is rendered again as it was.
//
// A concrete dialog adds its parameters and their controls, its apply
// message and script fields, and ComputeAdjustment.
//
// Main thread only.
#include <cstdint>

#include "app/document/script_manager.h"
#include "app/ui/panes/pane.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CImage;
class CImWidget;
class CLayer;
class CPaintCellMap;
class CTN4SliderCreator;
class CShadWidget;
class CTimer;

// Which adjustment a message or script line names.
enum AdjustmentId : int32_t {
  kAdjustmentColour = 0,
  kAdjustmentBlur = 2,
  kAdjustmentNoise = 3,
  kAdjustmentUnmatte = 8,
};

namespace adjustment {
inline constexpr int32_t kPreviewMenuId = 122101;
inline constexpr int32_t kPreviewPanelId = 122102;
inline constexpr int32_t kControlContainerId = 122104;
inline constexpr int32_t kToggleRow = 150300;
inline constexpr int32_t kSliderRow = 150320;
inline constexpr int64_t kLayerAloneItem = 0xB2D06199;
inline constexpr int32_t kPreviewTileSize = 200;
// The preview waits this long after a change, and at least the second time
// between two tiles.
inline constexpr int64_t kSettleMilliseconds = 200;
inline constexpr int64_t kTileGapMilliseconds = 4;
inline constexpr uint32_t kReplayMessage = 0xFF001119u;     // an AdjustmentReplayRecord
inline constexpr uint32_t kYesNoAnswer = 0xFF00113Du;
inline constexpr uint32_t kRasteriseLayer = 0xFF001031u;    // to the backbone: the layer index
inline constexpr uint32_t kLayerHidden = 0xFF0010D1u;       // notices to the UI manager
inline constexpr uint32_t kNothingToAdjust = 0xFF0010D4u;
inline constexpr uint32_t kLayerLocked = 0xFF0010D8u;
inline constexpr uint32_t kPaintingChanged = 0xFF00000Du;   // to the backbone
inline constexpr uint32_t kLayerChanged = 0xFF001001u;      // to the backbone, 1
inline constexpr uint32_t kCurrentColour = 0xFF001188u;     // ask the backbone: a ColourRecord
inline constexpr uint32_t kColourChanged = 0xFF001186u;     // a record beginning with a ColourRecord
inline constexpr uint32_t kShowYesNoDialog = 0xB2DFA1CAu;
// The rasterise question: its id (the dialog's title), text and buttons.
inline constexpr int32_t kRasteriseQuestion = static_cast<int32_t>(0xB2D05FEDu);
inline constexpr uint32_t kRasteriseText = 0xB2D05FEEu;
inline constexpr int32_t kYesLabel = static_cast<int32_t>(0xB2D05E0Fu);
inline constexpr int32_t kNoLabel = static_cast<int32_t>(0xB2D05E0Eu);
// The checkerboard behind a layer shown alone.
inline constexpr uint32_t kCheckerDark = 0xFFE0E0E0u;
inline constexpr uint32_t kCheckerLight = 0xFFF0F0F0u;
// The frame marking the panel's area on the overview, over a mostly bright
// overview and otherwise.
inline constexpr uint32_t kFrameOnBright = 0xFF303060u;
inline constexpr uint32_t kFrameOnDark = 0xFFC0C0FFu;
// A press on the panel becomes a drag of its area past this distance.
inline constexpr double kDragDistance = 5.0;
}  // namespace adjustment

class CAdjustmentDlgBase : public CTN5Pane {
 public:
  explicit CAdjustmentDlgBase(int32_t pane_id);
  ~CAdjustmentDlgBase() override;

  // The heartbeat of the content widget, the control container and the
  // preview panel (22 without either), then the dialog's controls stacked.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // OnAdjustmentMessage first; its 2 ends the message.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // OK applies (SendApplyMessage); anything else renders the canvas again
  // as it was. Without a front canvas nothing happens.
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  // The preview menu's "layer alone" item.
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  // The options button opens the preview menu.
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // ---- the dialogs' own operations ----
  virtual void BuildParameterControls();
  // Asked first for every message; 2 ends it.
  virtual ResultCode OnAdjustmentMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set);
  virtual void AskToRasterise();
  // 0 with the value, 2 for an id the dialog does not have.
  virtual ResultCode GetParameter(int32_t id, float* value);
  virtual ResultCode SendApplyMessage();
  // The adjustment of the source layer's cells inside the rectangle written
  // into the target's (the same layer when applying); preview 1 for a
  // preview.
  virtual ResultCode ComputeAdjustment(CLayer* target, CLayer* source, Rect rect, int32_t preview);
  virtual ResultCode SetParameter(int32_t id, float value);
  virtual ResultCode AddToggleControl(int32_t id, int32_t state);
  virtual ResultCode AddSliderControl(int32_t id, const CTN4SliderCreator& creator, float value);
  // The whole canvas scaled into the panel (the overview) and the panel's
  // area of the canvas, centred on the affected area; the panel then shows
  // that area unadjusted.
  virtual ResultCode UpdateOverviewImage(int32_t refresh);
  // The four lines framing the panel's area on the overview, or hidden.
  virtual ResultCode ShowPreviewFrame(int32_t refresh);
  virtual ResultCode HidePreviewFrame(int32_t refresh);
  virtual ResultCode RestartPreview();
  virtual ResultCode RenderAdjustment(Rect rect, int32_t preview, int32_t layer_alone);
  virtual ResultCode ApplyToLayer();
  virtual ResultCode RecordAdjustmentUndo(int32_t layer_index, uint32_t message, const void* record, uint32_t size);

  // ---- shared steps ----
  // Setup's checks and preparation for the layer: 0 ready, 2 refused (the
  // notice sent or the rasterise question asked).
  ResultCode CheckLayerAndPrepare(int32_t layer_index, int32_t start_preview);
  // The affected area, the selection snapshot and the overview.
  ResultCode PrepareAffectedArea();
  void SyncControlsFromParameters();
  CTN3Control* FindParameterControl(int32_t id) const;
  // The canvas preview's step, once a heartbeat: at most one tile.
  ResultCode OnAdjustmentHeartbeat();
  // The preview panel's area adjusted, shown in the panel.
  ResultCode RenderPreviewPanel();
  // A press on the panel (point in its coordinates): the overview shows
  // with the area framed while the button is held, a drag past 5 units
  // moves the area (kept inside the canvas), and the area is rendered
  // adjusted once the button is let go.
  ResultCode OnPreviewPress(Point point);
  // The working buffers go (snapshot, rendered layer, preview layer).
  void ReleaseBuffers();

  // The front document's canvas, and the paint layer at the dialog's index;
  // null when there is none.
  static CCanvas* FrontCanvas();
  CLayer* TargetLayer() const;
  // The start of the script line of an application: the event's prefix, the
  // command, the adjustment's id and the layer's index.
  vCString ScriptLineStart(CScriptManager* script, AdjustmentId id) const;
  // The front script manager while it records; null otherwise.
  static CScriptManager* RecordingScript();
  // The index after the key when the line holds it at the start of a field
  // (the line's start, or after a tab or blank); -1 otherwise.
  static int32_t FindScriptKey(const vCString& line, const char16_t* key);

  int32_t GetLayerIndex() const { return layer_index_; }
  void SetLayerIndex(int32_t index) { layer_index_ = index; }
  int32_t GetPreviewState() const { return preview_state_; }
  const Rect& GetAffectedRect() const { return affected_; }
  const Rect& GetPreviewSource() const { return preview_source_; }
  CImage* GetOverview() const { return overview_; }
  // Where the overview lies in the panel.
  const Rect& GetOverviewRect() const { return overview_rect_; }
  CShadWidget* GetFrameMarker(int32_t index) const { return index >= 0 && index < 4 ? frame_markers_[index] : nullptr; }
  int32_t GetLayerAlone() const { return layer_alone_; }
  CPaintCellMap* GetSnapshot() const { return snapshot_; }

 protected:
  Rect preview_panel_rect_;
  Rect preview_source_;
  CImage* overview_ = nullptr;  // owned
  Rect affected_;
  CPaintCellMap* snapshot_ = nullptr;  // owned
  int32_t flatten_ = 0;
  CImage* rendered_layer_ = nullptr;  // owned
  // The layer's cells with the preview's results in them; they stand in for
  // the layer's own while a preview renders.
  CLayer* preview_layer_ = nullptr;  // owned
  int32_t preview_layer_flatten_ = 0;
  int32_t layer_alone_ = 0;
  int32_t preview_state_ = 2;  // 0 settling, 1 rendering tiles, 2 idle
  CTimer* preview_timer_ = nullptr;  // owned
  int32_t layer_index_ = -1;
  CWidget* control_container_ = nullptr;
  CImWidget* preview_panel_ = nullptr;
  Point tile_cursor_;
  Rect overview_rect_;
  CShadWidget* frame_markers_[4] = {};  // the content widget's

 private:
  static int32_t Heartbeat(void* dialog, CWidget* widget);
  static int32_t PreviewPressed(void* dialog, CWidget* widget, CWidget** out, Point point);
  // The panel's picture at the panel's size; null when it cannot be had.
  CImage* PanelPicture();
  ResultCode ShowOverview();
  void LayoutParameterControls();
  // Adds a row of the layout to the container with the control on it.
  ResultCode AddControlRow(int32_t row_layout, int32_t id, CTN3Control* control, int64_t data, float value);
  // The canvas display's area copied into the panel's picture, centred.
  ResultCode CopyDisplayToPanel(CCanvas* canvas, int32_t checkerboard);
  int64_t ElapsedSinceRestart() const;
};
