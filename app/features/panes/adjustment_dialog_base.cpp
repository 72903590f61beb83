/*
 * Runs what adjustment dialogs share: rows of parameter controls, a preview panel, a live preview
 * on the canvas and the final write into the layer. CheckLayerAndPrepare chooses the layer and the
 * affected area and has to succeed before a preview makes sense. A changed value reaches
 * SetParameter, whose base form calls RestartPreview; that renders the panel at once, and the
 * heartbeat later fills the canvas tile by tile. Preview and apply both go through
 * RenderAdjustment, which calls the subclass's ComputeAdjustment. preview_state_ is 0 while
 * waiting for changes to settle, 1 while tiles are rendered and 2 when idle.
 */
#include "app/features/panes/adjustment_dialog_base.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/renderer.h"
#include "app/document/document.h"
#include "app/document/undo_manager.h"
#include "app/features/adjustments/adjustment_area.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/core/timer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/raster.h"
#include "framework/ui/app_base.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/press_and_hold_guard.h"
#include "framework/ui/shadow_panel.h"
#include "framework/ui/window_base.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace {

// Space above the first row, between rows and below the last.
constexpr int32_t kRowGap = 10;

// Right and bottom are exclusive, and an inverted rectangle counts as empty too.
bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not meet give an inverted result: 0..10 and 20..30 give 20..10. Test it with
// IsEmptyRect before using its size.
Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

Rect WholeCanvas(const CCanvas& canvas) { return Rect{0, 0, canvas.width, canvas.height}; }

// A row layout of the main resource file by its id.
CWidget* NewRowWidget(int32_t id) {
  const ResourceFileIndex* index = GetAppResourceFiles().main_index;
  if (index == nullptr) return nullptr;
  for (int32_t i = 0; i < index->GetCount(); ++i) {
    const ResourceIndexEntry& entry = index->GetEntry(i);
    // An entry with the right id but no name is passed over and the search goes on.
    if (entry.id == id && !entry.name.IsEmpty()) return CreateWidgetByName(entry.name, nullptr);
  }
  return nullptr;
}

void PassEventsDown(CWidget* widget) {
  if (widget == nullptr) return;
  // AddControlRow calls this after Attach, so the masks the control has set on its row by then are
  // included.
  widget->AddEventMask(widget->GetEventMask(), 1);
  for (int32_t i = 0; i < widget->GetChildCount(); ++i) PassEventsDown(widget->GetChild(i));
}

// The canvas display's pixels of the rectangle repainted in the view.
void InvalidateInView(CCanvas* canvas, const Rect& rect, int32_t now) {
  // The rectangle comes in canvas pixels and is scaled by the zoom for the updater.
  canvas->updater.InvalidateCanvasRect(ScaleRect(rect, canvas->zoom), now);
}

// The display image of the rectangle rendered again from the layers as they
// are (layer: one layer alone, -1 all with the checkerboard).
ResultCode RenderDisplayRect(CCanvas* canvas, const Rect& rect, int32_t layer) {
  CTN3Renderer* renderer = GetProgramRenderer();
  // Without a renderer or a display image there is nothing to bring up to date, which counts as
  // success.
  if (renderer == nullptr || canvas->displayImage == nullptr) return kResultSuccess;
  const Rect clipped = Intersect(rect, WholeCanvas(*canvas));
  if (IsEmptyRect(clipped)) return kResultSuccess;
  // Older dirty spans are dropped first, so that this rectangle alone is marked for the render.
  canvas->ResetDirtySpans();
  canvas->AddDirtyRect(clipped);
  return renderer->RenderRegion(canvas->displayImage, canvas, 0, nullptr,
                                layer >= 0 ? layer : kSelectionWithCheckerboard, nullptr, nullptr);
}

// The pixel laid over the checker colour and made opaque.
uint32_t OverChecker(uint32_t pixel, uint32_t checker) {
  const uint32_t a = pixel >> 24;
  if (a == 0) return checker;
  if (a == 255) return pixel;
  // Scales alpha by about 257 / 255 in fixed point, so that the shift by 8 below can stand in for
  // a division by 255: alpha 128 gives 129. The product stays below 2^32 for every alpha.
  const uint32_t w = (a * 4227199u) >> 22;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t p = (pixel >> shift) & 0xFFu;
    const uint32_t k = (checker >> shift) & 0xFFu;
    // The smaller value is always taken from the larger, since the unsigned difference would wrap
    // otherwise. With pixel 200, checker 100 and w 129: (100 * 129 + 127) >> 8 is 50, giving 150.
    const uint32_t c = p >= k ? k + (((p - k) * w + 127) >> 8) : k - (((k - p) * w + 127) >> 8);
    out |= (c & 0xFFu) << shift;
  }
  return out;
}

}  // namespace

CAdjustmentDlgBase::CAdjustmentDlgBase(int32_t pane_id) {
  paneId = pane_id;
  hasButtonBar = 1;
  hasOptionsButton = 1;
  dialog = 1;
  preview_timer_ = new CTimer();
}

CAdjustmentDlgBase::~CAdjustmentDlgBase() {
  // Frees only the buffers of one adjustment; the overview and the timer last as long as the
  // dialog and go separately.
  ReleaseBuffers();
  delete overview_;
  delete preview_timer_;
}

// ---- building ----

ResultCode CAdjustmentDlgBase::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultResourceNotFound;
  // The handlers are static functions, so the dialog itself travels as their data and is cast back
  // in Heartbeat and PreviewPressed.
  contentWidget->SetHeartbeatHandler(&CAdjustmentDlgBase::Heartbeat, this);
  contentWidget->AddEventMask(kMaskHeartbeat, 1);
  control_container_ = contentWidget->FindById(adjustment::kControlContainerId);
  preview_panel_ = dynamic_cast<CImWidget*>(contentWidget->FindById(adjustment::kPreviewPanelId));
  if (control_container_ == nullptr || preview_panel_ == nullptr) return kResultResourceNotFound;
  const Point panel = preview_panel_->GetPosition();
  // The size is remembered as built; UpdateOverviewImage and OnPreviewPress take the panel's width
  // and height from here.
  preview_panel_rect_ = Rect{panel.x, panel.y, panel.x + preview_panel_->GetWidth(),
                             panel.y + preview_panel_->GetHeight()};
  preview_panel_->SetLeftDownHandler(&CAdjustmentDlgBase::PreviewPressed, this);
  preview_panel_->AddEventMask(kMaskLeft, 1);
  // The rows must exist before the layout, which stacks what it finds in the container and sizes
  // the dialog to it.
  BuildParameterControls();
  LayoutParameterControls();
  return kResultSuccess;
}

// A subclass adds its rows here with AddSliderControl and AddToggleControl; Build has found the
// container by then.
void CAdjustmentDlgBase::BuildParameterControls() {}

// Takes over the control: every failure after the null check destroys it, so a caller must not
// touch it again unless the result is success.
ResultCode CAdjustmentDlgBase::AddControlRow(int32_t row_layout, int32_t id, CTN3Control* control, int64_t data,
                                             float value) {
  if (control == nullptr) return kResultCreateFailed;
  if (control_container_ == nullptr) {
    control->destroy(1);
    return kResultResourceNotFound;
  }
  CWidget* row = NewRowWidget(row_layout);
  if (row == nullptr) {
    control->destroy(1);
    return kResultCreateFailed;
  }
  row->SetResourceId(id);
  row->SetVisible(1, 0);
  if (!AdoptChild(control_container_, row)) {
    control->destroy(1);
    return kResultCreateFailed;
  }
  // The list is tried only after Attach has succeeded, so a control that was never attached cannot
  // end up in it.
  if (control->Attach(row, this, data, 0, id) != kResultSuccess || controls.Add(control) != kResultSuccess) {
    control->destroy(1);
    (void)control_container_->DeleteChild(row, 0);
    return kResultCreateFailed;
  }
  PassEventsDown(row);
  // The message carries the address of the local value in two 32-bit halves, so it is valid only
  // during the call.
  const int64_t shown = ParamFromPointer(&value);
  (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(shown), ParamHigh(shown), 1);
  return kResultSuccess;
}

// The slider receives its creator by address in the data argument, where a toggle receives its own
// id.
ResultCode CAdjustmentDlgBase::AddSliderControl(int32_t id, const CTN4SliderCreator& creator, float value) {
  return AddControlRow(adjustment::kSliderRow, id, new CTN4Slider(), ParamFromPointer(&creator), value);
}

// Any state other than 0 is shown as 1.
ResultCode CAdjustmentDlgBase::AddToggleControl(int32_t id, int32_t state) {
  return AddControlRow(adjustment::kToggleRow, id, new CTN4ToggleControl(), id, state != 0 ? 1.0f : 0.0f);
}

void CAdjustmentDlgBase::LayoutParameterControls() {
  if (control_container_ == nullptr || contentWidget == nullptr) return;
  // Two rows of height 30 land at 10 and 50, and y ends at 90, the container's new height.
  int32_t y = kRowGap;
  // A child joins its parent's list at the front: the first row added is
  // the last child.
  for (int32_t i = control_container_->GetChildCount() - 1; i >= 0; --i) {
    CWidget* row = control_container_->GetChild(i);
    if (row == nullptr) continue;
    (void)row->SetPosition(row->GetPosition().x, y, 0);
    y += row->GetHeight() + kRowGap;
  }
  (void)control_container_->SetHeight(y, 0);
  // The container's bottom edge becomes the bottom of the content and of the dialog.
  const int32_t height = control_container_->GetPosition().y + y;
  (void)contentWidget->SetHeight(height, 0);
  (void)SetSize(-1, height, 0, 0);
}

CTN3Control* CAdjustmentDlgBase::FindParameterControl(int32_t id) const {
  for (int32_t i = 0; i < controls.count; ++i) {
    if (controls.data[i] != nullptr && controls.data[i]->GetControlId() == id) return controls.data[i];
  }
  return nullptr;
}

void CAdjustmentDlgBase::SyncControlsFromParameters() {
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    float value = 0.0f;
    // A control whose parameter cannot be read keeps what it shows. With the base GetParameter
    // that is the case for each control, as it never returns success.
    if (control == nullptr || GetParameter(control->GetControlId(), &value) != kResultSuccess) continue;
    const int64_t shown = ParamFromPointer(&value);
    (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(shown), ParamHigh(shown), 1);
  }
}

// ---- the pane's hooks ----

ResultCode CAdjustmentDlgBase::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  // The subclass sees the message first, and only kResultHandled stops it there; any other code,
  // an error included, lets the pane's own handling follow.
  const ResultCode code = OnAdjustmentMessage(message, sender, low, high, set);
  if (code == kResultHandled) return code;
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}

ResultCode CAdjustmentDlgBase::OnAdjustmentMessage(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) {
  return kResultSuccess;
}

ResultCode CAdjustmentDlgBase::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr) return kResultSuccess;
  // A control's id doubles as the id of its parameter, which is why rows are added under parameter
  // ids.
  return SetParameter(control->GetControlId(), value);
}

// A result other than success tells SyncControlsFromParameters that there is no value to show.
ResultCode CAdjustmentDlgBase::GetParameter(int32_t, float*) { return kResultHandled; }

// The base stores nothing; an override has to keep the value itself and can then call this to
// renew the preview.
ResultCode CAdjustmentDlgBase::SetParameter(int32_t, float) { return RestartPreview(); }

// Success makes OnDismissed release the buffers; any other result keeps them.
ResultCode CAdjustmentDlgBase::SendApplyMessage() { return kResultSuccess; }

// RenderAdjustment passes the target layer, the source layer, the rectangle, and 1 for a preview
// or 0 for the real change. In the latter case target and source are the same layer, so an
// override has to work in place.
ResultCode CAdjustmentDlgBase::ComputeAdjustment(CLayer*, CLayer*, Rect, int32_t) { return kResultSuccess; }

ResultCode CAdjustmentDlgBase::OnDismissed(int64_t result) {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return CTN5Pane::OnDismissed(result);
  // Stops the heartbeat from rendering further tiles before the buffers go.
  preview_state_ = 2;
  if (result == kPaneResultOK) {
    if (SendApplyMessage() == kResultSuccess) ReleaseBuffers();
  } else {
    // On cancel the layer needs no repair, because previews put their result into a separate
    // layer. Only the display image still shows them, so it is rendered again.
    ReleaseBuffers();
    vCProgress progress(100, vCString(), vCProgress::kModeProgress);
    CTN3Renderer* renderer = GetProgramRenderer();
    if (renderer != nullptr && canvas->displayImage != nullptr) {
      (void)renderer->RenderRegion(canvas->displayImage, canvas, 1, nullptr, kSelectionWithCheckerboard, nullptr,
                                   nullptr);
    }
    InvalidateInView(canvas, WholeCanvas(*canvas), 1);
  }
  return CTN5Pane::OnDismissed(result);
}

ResultCode CAdjustmentDlgBase::OnOptionsButton(CTN3Control*, int64_t) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  vCArray<int32_t> checked;
  if (layer_alone_ != 0) (void)checked.Add(static_cast<int32_t>(adjustment::kLayerAloneItem));
  CTN3MenuInfo info;
  info.menu_resource_id = adjustment::kPreviewMenuId;
  // The menu is given only the address of the list, so the list is freed after the call and not
  // before.
  info.checked_ids = &checked;
  const ResultCode shown = menus->ShowPopupMenu(&info, this);
  checked.Free();
  return shown;
}

ResultCode CAdjustmentDlgBase::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != adjustment::kPreviewMenuId || value != adjustment::kLayerAloneItem) {
    return CTN5Pane::OnMenuChoice(text_list_id, value);
  }
  // The switch concerns the panel alone: the heartbeat's tiles are rendered with all layers
  // whatever it says.
  layer_alone_ = layer_alone_ != 0 ? 0 : 1;
  (void)RenderPreviewPanel();
  return kResultHandled;
}

// ---- the layer and its checks ----

CCanvas* CAdjustmentDlgBase::FrontCanvas() { return dynamic_cast<CCanvas*>(GetFrontCanvas()); }

// The layer is looked up by index on each call, so one that was rasterised in the meantime is
// found in its new form. Layers of another type give null.
CLayer* CAdjustmentDlgBase::TargetLayer() const {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return nullptr;
  CLayerBase* layer = canvas->layerManager.GetLayer(layer_index_);
  return layer != nullptr && layer->layerType == 0 ? AsPaintLayer(layer) : nullptr;
}

// kResultHandled means the layer was refused, in most cases after a message to the user; success
// means the dialog is ready or there is no canvas. Other codes come from the preparation or the
// first preview.
ResultCode CAdjustmentDlgBase::CheckLayerAndPrepare(int32_t layer_index, int32_t start_preview) {
  layer_index_ = layer_index;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  CLayerBase* layer = layer_index >= 0 && layer_index < canvas->layerManager.GetLayerCount()
                          ? canvas->layerManager.GetLayer(layer_index)
                          : nullptr;
  if (layer == nullptr) return kResultHandled;
  if (layer->visible == 0) {
    SendToUIManagerFlagged(adjustment::kLayerHidden, this, 0, 0);
    return kResultHandled;
  }
  if (layer->lockAll != 0 || layer->preservePixels != 0) {
    SendToUIManagerFlagged(adjustment::kLayerLocked, this, 0, 0);
    return kResultHandled;
  }
  if (layer->layerType != 0) {
    // Opening stops here; the question names this dialog as the target for its answer.
    AskToRasterise();
    return kResultHandled;
  }
  CLayer* paint = AsPaintLayer(layer);
  Rect painted{-1, -1, -1, -1};
  if (paint != nullptr) {
    (void)paint->PageIn();
    // With a selection only the paint under it counts, so a painted layer is still refused when
    // the selection misses its paint. A negative left edge means that none was found.
    paint->cells.GetPaintedBounds(&painted, canvas->hasSelection != 0 ? canvas->selectionMask : nullptr);
  }
  if (paint == nullptr || painted.left < 0 || IsEmptyRect(painted)) {
    SendToUIManagerFlagged(adjustment::kNothingToAdjust, this, 0, 0);
    return kResultHandled;
  }
  // This sets affected_ and preview_source_, which RestartPreview renders from, so it has to come
  // first.
  const ResultCode prepared = PrepareAffectedArea();
  if (prepared != kResultSuccess) return prepared;
  SyncControlsFromParameters();
  if (start_preview != 0) return RestartPreview();
  return kResultSuccess;
}

void CAdjustmentDlgBase::AskToRasterise() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  CTN3YesNoDialogSetup question;
  question.title_string_id = adjustment::kRasteriseQuestion;
  vCString text;
  GetResourceString(text, adjustment::kRasteriseText, 0);
  // The text marks its line breaks with @.
  text.ReplaceChar(u'@', u'\r');
  question.message_text = text;
  question.first_button_label = adjustment::kYesLabel;
  question.second_button_label = adjustment::kNoLabel;
  question.target = this;
  // The setup lives on this stack frame and is passed by address, so it is valid only until
  // ExecuteCommand returns.
  const int64_t address = ParamFromPointer(&question);
  (void)ui->ExecuteCommand(adjustment::kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

// ---- the affected area ----

void CAdjustmentDlgBase::ReleaseBuffers() {
  // The pointers are cleared as well, so a second call is harmless: ApplyToLayer and OnDismissed
  // may both release after one apply.
  if (snapshot_ != nullptr) snapshot_->destroy(1);
  snapshot_ = nullptr;
  delete rendered_layer_;
  rendered_layer_ = nullptr;
  delete preview_layer_;
  preview_layer_ = nullptr;
}

ResultCode CAdjustmentDlgBase::PrepareAffectedArea() {
  // Both pictures come from the layer and area prepared before, so they are dropped, and state 2
  // keeps the heartbeat idle until a new preview starts.
  delete rendered_layer_;
  rendered_layer_ = nullptr;
  delete preview_layer_;
  preview_layer_ = nullptr;
  preview_state_ = 2;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  const Rect selected = canvas->hasSelection != 0 ? GetSelectionMaskBounds(canvas, 0) : Rect{-1, -1, -1, -1};
  if (selected.left < 0 || IsEmptyRect(selected)) {
    // With the whole canvas affected there is nothing unselected to put back; a null snapshot
    // makes RenderAdjustment skip the restoring step.
    if (snapshot_ != nullptr) snapshot_->destroy(1);
    snapshot_ = nullptr;
    affected_ = WholeCanvas(*canvas);
    return UpdateOverviewImage(0);
  }
  affected_ = selected;
  CLayer* layer = TargetLayer();
  if (layer == nullptr && canvas->layerManager.GetLayer(layer_index_) != nullptr) {
    // A script playing from its file rasterises without asking.
    CDocument* document = canvas->document;
    if (document != nullptr && document->scriptManager != nullptr &&
        document->scriptManager->GetState() == kScriptPlaying) {
      SendToBackboneFlagged(adjustment::kRasteriseLayer, this, layer_index_, 0);
      // Looked up again, as the first lookup gave null for the layer before it was rasterised.
      layer = TargetLayer();
    }
  }
  if (layer == nullptr) return kResultSuccess;
  // The unselected cells are later put back from this copy, and partly selected ones mixed with
  // it.
  const ResultCode taken = TakeCellSnapshot(&snapshot_, &layer->cells, affected_);
  if (taken != kResultSuccess) return taken;
  return UpdateOverviewImage(0);
}

// ---- computing and applying ----

ResultCode CAdjustmentDlgBase::RenderAdjustment(Rect rect, int32_t preview, int32_t layer_alone) {
  // With preview 0 the result is written into the layer itself; otherwise only the display image
  // changes and the layer gets its own cells back. In both cases the work is cut to affected_.
  CCanvas* canvas = FrontCanvas();
  CLayer* layer = TargetLayer();
  if (canvas == nullptr || layer == nullptr) return kResultSuccess;
  // A preview tile also computes the cells on its border, which its
  // neighbours' lighting reads.
  rect = Intersect(Rect{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}, affected_);
  if (IsEmptyRect(rect)) return kResultSuccess;
  if (flatten_ != 0 && rendered_layer_ == nullptr) {
    // The picture covers the whole canvas, not just rect, so that one render serves all later
    // tiles until the buffers are released or a new area is prepared.
    rendered_layer_ = new CImage();
    if (rendered_layer_ == nullptr || rendered_layer_->Resize(canvas->width, canvas->height) != kResultSuccess) {
      delete rendered_layer_;
      rendered_layer_ = nullptr;
      return kResultOutOfMemory;
    }
    vCProgress progress(100, vCString(), vCProgress::kModeProgress);
    canvas->ResetDirtySpans();
    const ResultCode rendered = canvas->RenderLayerAlone(layer_index_, rendered_layer_, WholeCanvas(*canvas));
    if (rendered != kResultSuccess) return rendered;
  }
  CImage16* mask = canvas->hasSelection != 0 ? canvas->selectionMask : nullptr;
  const Point origin{affected_.left, affected_.top};
  if (preview == 0) {
    // The layer's cells are about to change, which would leave this copy out of date.
    delete preview_layer_;
    preview_layer_ = nullptr;
    ResultCode code = ComputeAdjustment(layer, layer, rect, 0);
    if (code == kResultSuccess && snapshot_ != nullptr) {
      // The computation runs over the whole rectangle without looking at the mask, so the
      // selection takes effect only in this step.
      code = RestoreUnselectedCells(&layer->cells, snapshot_, mask, rect, origin);
    }
    if (code == kResultSuccess) SendToBackboneFlagged(adjustment::kLayerChanged, this, 1, 0);
    return code;
  }
  // The preview layer: the layer's cells copied once and kept while the
  // parameters change, so that every cell the renderer reads around a tile
  // is there; a change of what the computation reads starts it afresh.
  if (preview_layer_ != nullptr && preview_layer_flatten_ != flatten_) {
    // Flattening also rewrites the relief, so cells computed under the other setting must not
    // remain in the copy.
    delete preview_layer_;
    preview_layer_ = nullptr;
  }
  if (preview_layer_ == nullptr) {
    preview_layer_ = new CLayer();
    if (preview_layer_ == nullptr) return kResultCreateFailed;
    ResultCode made = preview_layer_->SetSize(layer->GetWidth(), layer->GetHeight());
    if (made == kResultSuccess) made = preview_layer_->cells.CopyFrom(&layer->cells);
    if (made != kResultSuccess) {
      // Cleared so that the next preview starts a new copy and does not use a partly filled one.
      delete preview_layer_;
      preview_layer_ = nullptr;
      return made;
    }
    preview_layer_flatten_ = flatten_;
  }
  // The source is the untouched layer each time, so changes do not add up: brightness 0.2 followed
  // by 0.3 shows 0.3, not 0.5.
  ResultCode code = ComputeAdjustment(preview_layer_, layer, rect, 1);
  if (code == kResultSuccess && snapshot_ != nullptr) {
    code = RestoreUnselectedCells(&preview_layer_->cells, snapshot_, mask, rect, origin);
  }
  if (code != kResultSuccess) return code;
  // The preview's cells stand in for the layer's for the length of the
  // render.
  code = layer->cells.SwapTiles(&preview_layer_->cells);
  if (code != kResultSuccess) return code;
  // The result is held and not returned at once, because the second swap has to run even when the
  // render fails; otherwise the preview's cells would stay in the document.
  code = RenderDisplayRect(canvas, rect, layer_alone != 0 ? layer_index_ : -1);
  (void)layer->cells.SwapTiles(&preview_layer_->cells);
  return code;
}

ResultCode CAdjustmentDlgBase::ApplyToLayer() {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  canvas->ResetDirtySpans();
  // Keeps the heartbeat from drawing preview tiles once the real change is under way.
  preview_state_ = 2;
  CLayer* layer = TargetLayer();
  if (layer == nullptr) return kResultSuccess;
  const Rect selected = canvas->hasSelection != 0 ? GetSelectionMaskBounds(canvas, 0) : Rect{-1, -1, -1, -1};
  if (selected.left < 0 || IsEmptyRect(selected)) {
    if (snapshot_ != nullptr) snapshot_->destroy(1);
    snapshot_ = nullptr;
    affected_ = WholeCanvas(*canvas);
  } else {
    // A snapshot taken when the dialog opened holds the cells as they were
    // before any preview; one applied without a dialog takes its own now.
    if (snapshot_ == nullptr || !(affected_ == selected)) {
      // Set before the snapshot and the computation, since RenderAdjustment both cuts to this area
      // and takes the snapshot's origin from it.
      affected_ = selected;
      const ResultCode taken = TakeCellSnapshot(&snapshot_, &layer->cells, affected_);
      if (taken != kResultSuccess) return taken;
    }
  }
  // Measured while the old cells are still there, so that the update afterwards knows how far the
  // effects reached before the change.
  const Rect effects_before = layer->effects.GetEffectBounds();
  const ResultCode code = RenderAdjustment(WholeCanvas(*canvas), 0, 0);
  // On failure the buffers are kept, the snapshot with the old cells among them.
  if (code != kResultSuccess) return code;
  (void)layer->effects.UpdateEffectRegion(effects_before);
  (void)RenderDisplayRect(canvas, WholeCanvas(*canvas), -1);
  InvalidateInView(canvas, WholeCanvas(*canvas), 1);
  ReleaseBuffers();
  return kResultSuccess;
}

ResultCode CAdjustmentDlgBase::RecordAdjustmentUndo(int32_t layer_index, uint32_t message, const void* record,
                                                    uint32_t size) {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr || canvas->document == nullptr) return kResultSuccess;
  CLayerBase* layer = canvas->layerManager.GetLayer(layer_index);
  // Returns success without recording anything, so success alone does not prove that an undo step
  // exists.
  if (layer == nullptr || layer->layerType != 0) return kResultSuccess;
  SendToBackboneFlagged(adjustment::kPaintingChanged, this, 0, 0);
  return canvas->document->undoManager.RecordLayerFilter(layer_index, message, record, size);
}

// ---- the script line ----

CScriptManager* CAdjustmentDlgBase::RecordingScript() {
  CCanvas* canvas = FrontCanvas();
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  // Null while a script is playing, so replayed adjustments are not recorded again.
  return script != nullptr && script->GetState() == kScriptRecording ? script : nullptr;
}

vCString CAdjustmentDlgBase::ScriptLineStart(CScriptManager* script, AdjustmentId id) const {
  // The script must not be null, so callers test RecordingScript first. For an id of 31 and layer
  // 2 the part after the prefix reads CommandID: LayerAdjustment, ID: 0x0000001F, Idx: 2, with a
  // tab before each key.
  vCString line;
  script->MakeEventPrefix(line);
  char16_t hex[16] = {};
  FormatWide(hex, 16, u"0x%08X", static_cast<uint32_t>(id));
  line += vCString(u"\tCommandID: LayerAdjustment\tID: ") + vCString(hex) + vCString(u"\tIdx: ") +
          vCString(static_cast<int>(layer_index_));
  return line;
}

int32_t CAdjustmentDlgBase::FindScriptKey(const vCString& line, const char16_t* key) {
  const std::u16string_view text(line.c_str(), static_cast<size_t>(line.GetLength()));
  const std::u16string_view wanted(key);
  // Returns the position just after the key, or -1. A match counts only at the start or after a
  // tab or space, since "ID: " also occurs inside "CommandID: ". In a line of tab, "CommandID: X",
  // tab, "ID: 5" the match at 8 is refused and the one at 14 gives 18, where the 5 stands.
  for (size_t at = text.find(wanted); at != std::u16string_view::npos; at = text.find(wanted, at + 1)) {
    if (at == 0 || text[at - 1] == u'\t' || text[at - 1] == u' ') return static_cast<int32_t>(at + wanted.size());
  }
  return -1;
}

// ---- the preview ----

int64_t CAdjustmentDlgBase::ElapsedSinceRestart() const {
  // The difference is cut to 32 bits without sign, so it stays right when the millisecond count
  // wraps: from 0xFFFFFFF0 to 0x10 is 32.
  return static_cast<int64_t>(static_cast<uint32_t>(plat::MillisecondClock() - preview_timer_->GetStartMilliseconds()));
}

ResultCode CAdjustmentDlgBase::RestartPreview() {
  if (contentWidget == nullptr) return kResultSuccess;
  if (preview_panel_ == nullptr) return kResultResourceNotFound;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  CLayerBase* layer = canvas->layerManager.GetLayer(layer_index_);
  if (layer == nullptr || layer->layerType != 0) return kResultSuccess;
  // The layer is checked again because it may have been hidden or locked since the dialog opened.
  // Here a refusal returns success and merely starts no preview.
  if (layer->visible == 0) {
    SendToUIManagerFlagged(adjustment::kLayerHidden, this, 0, 0);
    return kResultSuccess;
  }
  if (layer->lockAll != 0 || layer->preservePixels != 0) {
    SendToUIManagerFlagged(adjustment::kLayerLocked, this, 0, 0);
    return kResultSuccess;
  }
  const ResultCode code = RenderPreviewPanel();
  if (code != kResultSuccess) return code;
  // State and timer are set after the panel is rendered, so the time that took does not count
  // towards the settling pause.
  preview_state_ = 0;
  preview_timer_->Reset();
  return kResultSuccess;
}

int32_t CAdjustmentDlgBase::Heartbeat(void* dialog, CWidget*) {
  (void)static_cast<CAdjustmentDlgBase*>(dialog)->OnAdjustmentHeartbeat();
  return 0;
}

ResultCode CAdjustmentDlgBase::OnAdjustmentHeartbeat() {
  if (preview_state_ == 2) return kResultSuccess;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr || canvas->viewWidget == nullptr) return kResultSuccess;
  if (preview_state_ == 0) {
    // Every restart resets the timer, so while a slider is moving the tiles keep waiting and only
    // the panel follows.
    if (ElapsedSinceRestart() < adjustment::kSettleMilliseconds) return kResultSuccess;
    tile_cursor_ = Point{0, 0};
    preview_state_ = 1;
  }
  // Leaves a gap after each tile, so that the program can respond between them.
  if (ElapsedSinceRestart() <= adjustment::kTileGapMilliseconds) return kResultSuccess;
  const int32_t size = adjustment::kPreviewTileSize;
  Point view_size;
  (void)canvas->viewWidget->GetViewSize(&view_size);
  const Rect view{0, 0, view_size.x, view_size.y};
  // Tiles out of view or outside the affected area are skipped within the same heartbeat, but at
  // most one is rendered before returning.
  for (;;) {
    const Rect tile{tile_cursor_.x * size, tile_cursor_.y * size, tile_cursor_.x * size + size,
                    tile_cursor_.y * size + size};
    bool last = false;
    // The last column is width / size itself, which covers a partial tile at the edge: with tiles
    // of 100, a width of 250 takes columns 0 to 2. A width of 200 does too, and column 2, lying
    // off the canvas, is dropped by the intersection with affected_.
    if (++tile_cursor_.x > canvas->width / size) {
      tile_cursor_.x = 0;
      if (++tile_cursor_.y > canvas->height / size) last = true;
    }
    // The tile's corners in the view (turned and mirrored as the view is).
    Vec2 corners[4] = {{static_cast<float>(tile.left), static_cast<float>(tile.top)},
                       {static_cast<float>(tile.right), static_cast<float>(tile.top)},
                       {static_cast<float>(tile.left), static_cast<float>(tile.bottom)},
                       {static_cast<float>(tile.right), static_cast<float>(tile.bottom)}};
    // A turned view can put any corner outermost, so the box is taken over all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2& corner : corners) {
      canvas->CanvasToView(&corner);
      x0 = std::min(x0, corner.x);
      y0 = std::min(y0, corner.y);
      x1 = std::max(x1, corner.x);
      y1 = std::max(y1, corner.y);
    }
    // Rounded outwards, so that a tile touching the view by a fraction of a pixel still counts as
    // visible.
    const Rect in_view = Intersect(Rect{static_cast<int32_t>(std::floor(x0)), static_cast<int32_t>(std::floor(y0)),
                                        static_cast<int32_t>(std::lround(x1 + 1.0f)),
                                        static_cast<int32_t>(std::lround(y1 + 1.0f))},
                                   view);
    if (!IsEmptyRect(in_view)) {
      const Rect part = Intersect(tile, affected_);
      if (!IsEmptyRect(part)) {
        const ResultCode code = RenderAdjustment(part, 1, 0);
        // The cursor has already moved on, so the next heartbeat goes to the following tile and
        // does not repeat this one.
        if (code != kResultSuccess) return code;
        InvalidateInView(canvas, Rect{part.left, part.top, part.right + 1, part.bottom + 1}, 1);
        preview_timer_->Reset();
        // The last tile has to end the preview here as well, because the return below skips the
        // check at the end of the loop.
        if (last) preview_state_ = 2;
        return kResultSuccess;
      }
    }
    if (last) {
      preview_state_ = 2;
      return kResultSuccess;
    }
  }
}

ResultCode CAdjustmentDlgBase::UpdateOverviewImage(int32_t refresh) {
  if (contentWidget == nullptr) return kResultSuccess;
  if (preview_panel_ == nullptr) return kResultResourceNotFound;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  const int32_t pw = preview_panel_rect_.right - preview_panel_rect_.left;
  const int32_t ph = preview_panel_rect_.bottom - preview_panel_rect_.top;
  // The panel's area of the canvas, centred on the affected area and kept
  // inside the canvas.
  const int32_t cx = (affected_.left + affected_.right) >> 1;
  const int32_t cy = (affected_.top + affected_.bottom) >> 1;
  // Adding pw to the left edge keeps the full width when it is odd: 5 gives cx - 2 to cx + 3.
  Rect source{cx - (pw >> 1), cy - (ph >> 1), cx - (pw >> 1) + pw, cy - (ph >> 1) + ph};
  // The area is shifted, not cut, so it keeps its size: -50..150 becomes 0..200.
  if (source.left < 0) {
    source.right -= source.left;
    source.left = 0;
  }
  if (source.right > canvas->width) {
    source.left -= source.right - canvas->width;
    source.right = canvas->width;
  }
  if (source.top < 0) {
    source.bottom -= source.top;
    source.top = 0;
  }
  if (source.bottom > canvas->height) {
    source.top -= source.bottom - canvas->height;
    source.bottom = canvas->height;
  }
  // Cuts only when the canvas is smaller than the panel. With a canvas of 120 and a panel of 200
  // the shifts above end at -80..120, and this leaves 0..120.
  preview_source_ = Intersect(source, WholeCanvas(*canvas));
  Rect fitted;
  (void)FitRectInRect(&fitted, WholeCanvas(*canvas), Rect{0, 0, pw, ph});
  overview_rect_ = fitted;
  if (overview_ == nullptr) overview_ = new CImage();
  if (overview_ == nullptr) return kResultOutOfMemory;
  if (fitted.right > fitted.left && fitted.bottom > fitted.top && canvas->displayImage != nullptr) {
    if (overview_->Resize(fitted.right - fitted.left, fitted.bottom - fitted.top) != kResultSuccess) {
      return kResultOutOfMemory;
    }
    // A reduced copy of the display as it is now; later previews do not change it.
    const ResultCode scaled = CopyImageInto(overview_, canvas->displayImage, 1);
    if (scaled != kResultSuccess) return scaled;
  }
  const ResultCode code = CopyDisplayToPanel(canvas, 0);
  if (code == kResultSuccess && refresh != 0) preview_panel_->Refresh();
  return code;
}

ResultCode CAdjustmentDlgBase::RenderPreviewPanel() {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  if (preview_panel_ == nullptr) return kResultResourceNotFound;
  // The panel's picture takes a detour through the canvas display image: the area is rendered
  // there, then copied to the panel.
  ResultCode code = RenderAdjustment(preview_source_, 1, layer_alone_);
  if (code != kResultSuccess) return code;
  // A layer shown alone keeps its transparency in the display image, so the checkerboard is added
  // during the copy; with all layers the renderer has drawn it already.
  code = CopyDisplayToPanel(canvas, layer_alone_);
  if (code != kResultSuccess) return code;
  preview_panel_->Refresh();
  // The canvas display goes back to the layers as they are, until the tiles
  // come; with the layer alone it holds only that layer.
  if (layer_alone_ != 0) (void)RenderDisplayRect(canvas, preview_source_, -1);
  return kResultSuccess;
}

CImage* CAdjustmentDlgBase::PanelPicture() {
  if (preview_panel_ == nullptr) return nullptr;
  CImage* picture = preview_panel_->GetImage();
  // The image is renewed through OnSized when it is missing or no longer fits the panel. It can
  // still be null afterwards, so callers check.
  if (picture == nullptr || picture->GetWidth() != preview_panel_->GetWidth() ||
      picture->GetHeight() != preview_panel_->GetHeight()) {
    (void)preview_panel_->OnSized();
    picture = preview_panel_->GetImage();
  }
  return picture;
}

ResultCode CAdjustmentDlgBase::CopyDisplayToPanel(CCanvas* canvas, int32_t checkerboard) {
  if (preview_panel_ == nullptr) return kResultResourceNotFound;
  CImage* picture = PanelPicture();
  const int32_t pw = preview_panel_->GetWidth();
  const int32_t ph = preview_panel_->GetHeight();
  if (picture == nullptr || canvas->displayImage == nullptr) return kResultOutOfMemory;
  CImNav target(picture);
  CImNav display(canvas->displayImage);
  if (target.IsValid() == 0 || display.IsValid() == 0) return kResultOutOfMemory;
  const Rect source = preview_source_;
  const int32_t sw = source.right - source.left;
  const int32_t sh = source.bottom - source.top;
  // The copy is one to one, with a smaller area centred: 120 pixels in a panel of 200 start at 40.
  const int32_t ox = (pw - sw) / 2;
  const int32_t oy = (ph - sh) / 2;
  // White serves if the panel sets no colour; the alpha is forced to opaque below either way.
  uint32_t ground = 0xFFFFFFFFu;
  preview_panel_->GetColour(&ground);
  target.Fill(ground | 0xFF000000u);
  for (int32_t j = 0; j < sh; ++j) {
    const int32_t ty = oy + j;
    const int32_t sy = source.top + j;
    // Rows outside the panel or the display image are skipped and keep the ground colour, as are
    // single pixels further down.
    if (ty < 0 || ty >= ph || sy < 0 || sy >= display.GetHeight()) continue;
    const CPixel* from = display.GetRow(sy);
    CPixel* to = target.GetRow(ty);
    for (int32_t i = 0; i < sw; ++i) {
      const int32_t tx = ox + i;
      const int32_t sx = source.left + i;
      if (tx < 0 || tx >= pw || sx < 0 || sx >= display.GetWidth()) continue;
      CPixel pixel = from[sx];
      if (checkerboard != 0) {
        // Anchored to the canvas, not the panel.
        const int32_t x = canvas->width / 2 + sx;
        const int32_t y = canvas->height / 2 + sy;
        // Squares of 8 pixels: 8, 0 falls in column 1 and row 0 and is light, 8, 8 falls in column
        // 1 and row 1 and is dark.
        const uint32_t checker = ((x >> 3) & 1) == ((y >> 3) & 1) ? adjustment::kCheckerDark
                                                                   : adjustment::kCheckerLight;
        pixel = OverChecker(pixel, checker);
      }
      to[tx] = pixel;
    }
  }
  return kResultSuccess;
}

// ---- the overview and its navigation ----

ResultCode CAdjustmentDlgBase::ShowOverview() {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr || preview_panel_ == nullptr) return kResultSuccess;
  CImage* picture = PanelPicture();
  if (picture == nullptr || overview_ == nullptr) return kResultOutOfMemory;
  CImNav target(picture);
  CImNav source(overview_);
  if (target.IsValid() == 0 || source.IsValid() == 0) return kResultOutOfMemory;
  uint32_t ground = 0xFFFFFFFFu;
  preview_panel_->GetColour(&ground);
  target.Fill(ground | 0xFF000000u);
  // Draws over the preview in the panel's own image; RenderPreviewPanel has to run afterwards to
  // bring the preview back.
  for (int32_t y = 0; y < source.GetHeight(); ++y) {
    const int32_t ty = overview_rect_.top + y;
    if (ty < 0 || ty >= target.GetHeight()) continue;
    const CPixel* from = source.GetRow(y);
    CPixel* to = target.GetRow(ty);
    for (int32_t x = 0; x < source.GetWidth(); ++x) {
      const int32_t tx = overview_rect_.left + x;
      if (tx >= 0 && tx < target.GetWidth()) to[tx] = from[x];
    }
  }
  preview_panel_->Refresh();
  return kResultSuccess;
}

ResultCode CAdjustmentDlgBase::ShowPreviewFrame(int32_t refresh) {
  CCanvas* canvas = FrontCanvas();
  // The canvas size is a divisor below, so zero must not get past this test.
  if (canvas == nullptr || contentWidget == nullptr || overview_ == nullptr || canvas->width <= 0 ||
      canvas->height <= 0) {
    return kResultSuccess;
  }
  const int32_t ow = overview_->GetWidth();
  const int32_t oh = overview_->GetHeight();
  const int64_t cw = canvas->width;
  const int64_t ch = canvas->height;
  // In the panel's coordinates, the overview placed in it.
  const int32_t l = static_cast<int32_t>(preview_source_.left * ow / cw) - 1 + overview_rect_.left;
  // The top and left lines sit one pixel outside the area they mark. With a canvas of 1000, an
  // overview of 200 placed at 10 and an area of 300..500, the lines fall at 60 - 1 + 10 = 69 and
  // 100 + 10 = 110.
  const int32_t t = static_cast<int32_t>(preview_source_.top * oh / ch) - 1 + overview_rect_.top;
  const int32_t r = static_cast<int32_t>(preview_source_.right * ow / cw) + overview_rect_.left;
  const int32_t b = static_cast<int32_t>(preview_source_.bottom * oh / ch) + overview_rect_.top;
  const Point panel = preview_panel_->GetPosition();
  CImNav overview(overview_);
  // Bright and dark overview pixels under a line of the frame; a line off
  // the overview counts as dark.
  auto mostly_bright = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t bright = 0;
    int32_t dark = 0;
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const int32_t ox = x - overview_rect_.left;
        const int32_t oy = y - overview_rect_.top;
        if (overview.IsValid() == 0 || ox < 0 || oy < 0 || ox >= ow || oy >= oh) continue;
        const CPixel p = overview.GetRow(oy)[ox];
        const uint32_t mean = (((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu)) / 3;
        (mean > 127 ? bright : dark) += 1;
      }
    }
    // A tie counts as dark, and so does a line without any pixel on the overview.
    return bright > dark;
  };
  // Top, left, bottom and right, each running 16 pixels past the corners so that they cross; the
  // brightness array below must keep the same order.
  const Rect lines[4] = {{l - 16, t, r + 16, t + 1}, {l, t - 16, l + 1, b + 16}, {l - 16, b, r + 16, b + 1},
                         {r, t - 16, r + 1, b + 16}};
  const bool bright[4] = {mostly_bright(l, t, r, t), mostly_bright(l, t, l, b), mostly_bright(l, b, r, b),
                          mostly_bright(r, t, r, b)};
  for (int32_t i = 0; i < 4; ++i) {
    // Markers are created at the first show and only moved after that. They join the content
    // widget as children, and the destructor here does not delete them.
    if (frame_markers_[i] == nullptr) {
      auto* marker = new CShadWidget();
      if (marker == nullptr) return kResultOutOfMemory;
      if (!AdoptChild(contentWidget, marker)) return kResultOutOfMemory;
      frame_markers_[i] = marker;
    }
    CShadWidget* marker = frame_markers_[i];
    const Rect& line = lines[i];
    (void)marker->SetPosition(panel.x + line.left, panel.y + line.top, 0);
    (void)marker->SetSize(line.right - line.left, line.bottom - line.top, 0);
    marker->SetColour(bright[i] ? adjustment::kFrameOnBright : adjustment::kFrameOnDark, 0);
    marker->SetVisible(1, 0);
  }
  if (refresh != 0) contentWidget->Refresh();
  return kResultSuccess;
}

ResultCode CAdjustmentDlgBase::HidePreviewFrame(int32_t refresh) {
  for (CShadWidget* marker : frame_markers_) {
    // Hidden rather than removed, so the next press can reuse them; before the first press the
    // entries are still null.
    if (marker != nullptr) marker->SetVisible(0, 0);
  }
  if (refresh != 0 && contentWidget != nullptr) contentWidget->Refresh();
  return kResultSuccess;
}

int32_t CAdjustmentDlgBase::PreviewPressed(void* dialog, CWidget*, CWidget**, Point point) {
  (void)static_cast<CAdjustmentDlgBase*>(dialog)->OnPreviewPress(point);
  return 1;
}

// Stays in a loop of its own until the button is released. The point handed in is not used: start
// and later positions are all read from the cursor, so they are measured alike.
ResultCode CAdjustmentDlgBase::OnPreviewPress(Point) {
  CCanvas* canvas = FrontCanvas();
  CAppBase* app = GetApp();
  if (canvas == nullptr || app == nullptr || preview_panel_ == nullptr) return kResultSuccess;
  PressAndHoldGuard guard;
  CWindowBase* main_window = GetMainWindow();
  // The dialog's own window is preferred, with the main window as the fallback.
  plat::WindowHandle handle = window != nullptr ? window->GetWindowHandle()
                                                : main_window != nullptr ? main_window->GetWindowHandle() : nullptr;
  guard.Acquire(handle);
  ResultCode code = ShowOverview();
  if (code != kResultSuccess) return code;
  auto cursor = [&] {
    Point at = app->GetCursorPosition();
    preview_panel_->ScreenToLocal(&at);
    return at;
  };
  const Point start = cursor();
  (void)ShowPreviewFrame(1);
  bool dragging = false;
  Point last = start;
  const int32_t sw = std::min(preview_panel_rect_.right - preview_panel_rect_.left, canvas->width);
  const int32_t sh = std::min(preview_panel_rect_.bottom - preview_panel_rect_.top, canvas->height);
  const int32_t ow = overview_ != nullptr ? overview_->GetWidth() : 0;
  const int32_t oh = overview_ != nullptr ? overview_->GetHeight() : 0;
  while (app->IsPrimaryButtonDown() != 0) {
    const Point at = cursor();
    if (!(at == last)) {
      last = at;
      const double dx = at.x - start.x;
      const double dy = at.y - start.y;
      // Up to 5 pixels still counts as a click: a move of 3 and 4 is exactly 5 and does not start
      // a drag. Once started, a drag continues even when the cursor comes back.
      if (!dragging && std::sqrt(dx * dx + dy * dy) > 5.0) dragging = true;
      if (dragging && ow > 0 && oh > 0) {
        // Maps the cursor from the overview back to the canvas: at 110, with an overview of 200
        // placed at 10 and a canvas of 1000, it gives 500.
        int32_t px = static_cast<int32_t>(
            std::lround(static_cast<double>(at.x - overview_rect_.left) / ow * canvas->width));
        int32_t py = static_cast<int32_t>(
            std::lround(static_cast<double>(at.y - overview_rect_.top) / oh * canvas->height));
        // Limits the centre so that the area stays on the canvas: 200 wide on a canvas of 1000, it
        // may run from 100 to 900.
        px = std::clamp(px, sw / 2, std::max(sw / 2, canvas->width - sw / 2));
        py = std::clamp(py, sh / 2, std::max(sh / 2, canvas->height - sh / 2));
        // Only the frame follows the drag; the adjustment is computed for the new area once the
        // button is up.
        preview_source_ = Rect{px - (sw >> 1), py - (sh >> 1), px - (sw >> 1) + sw, py - (sh >> 1) + sh};
        (void)ShowPreviewFrame(1);
      }
    }
    // The loop reads the cursor itself, so waiting mouse messages are dropped before the others
    // are let through.
    app->DiscardMouseMessages();
    (void)app->YieldToMessages(0);
  }
  (void)HidePreviewFrame(0);
  // Replaces the overview with the preview of the chosen area. After a plain click that is the
  // same area as before.
  code = RenderPreviewPanel();
  guard.Release();
  return code;
}
