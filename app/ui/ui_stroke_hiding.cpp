// The panels and bars the pen passes over while a stroke is painted: they
// hide under the pen and all show again when the stroke ends.
#include "app/ui/panes/pane.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/ui/widget.h"

namespace {

// Edges belong to the area.
bool Contains(const Rect& area, int32_t x, int32_t y) {
  return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

}  // namespace

ResultCode CTN3UIManager::QueuePanelHide(CTN3PanelHideData* record) {
  if (record == nullptr) return kResultBadParameter;
  if (record->widget == nullptr && record->pane == nullptr) {
    delete record;
    return kResultSuccess;
  }
  const Rect view = GetViewRect();
  Rect& area = record->area;
  area.left = area.left > view.left ? area.left : view.left;
  area.top = area.top > view.top ? area.top : view.top;
  area.right = area.right < view.right ? area.right : view.right;
  area.bottom = area.bottom < view.bottom ? area.bottom : view.bottom;
  // An area beside the view clips to a negative size, which the pen can
  // never be over either.
  if (area.Width() <= 0 || area.Height() <= 0) {
    delete record;
    return kResultSuccess;
  }
  const ResultCode queued = AddHideArea(record);
  if (queued != kResultSuccess) delete record;
  return queued;
}

ResultCode CTN3UIManager::AddStrokeWidget(CWidget* widget, const Rect& rect) {
  if (widget == nullptr) return kResultBadParameter;
  StrokeWidgetRecord record;
  record.widget = widget;
  record.rect = rect;
  return stroke_widgets_.Add(record);
}

void CTN3UIManager::HideUnderPoint(int32_t x, int32_t y) {
  if (pod_manager_ != nullptr) (void)pod_manager_->HideUnderPoint(x, y);
  for (int32_t i = hide_areas_.count - 1; i >= 0; --i) {
    CTN3PanelHideData* record = hide_areas_.data[i];
    if (record == nullptr || !Contains(record->area, x, y)) continue;
    if (record->widget != nullptr) {
      record->widget->SetVisible(0, 1);
      HiddenPanelWidget hidden;
      hidden.widget = record->widget;
      hidden.pane = record->pane;
      (void)hidden_widgets_.Add(hidden);
    } else {
      (void)record->pane->SetVisible(0, 1);
      (void)AddHiddenPane(record->pane);
    }
    hide_areas_.RemoveAt(i);
    delete record;
  }
  for (int32_t i = stroke_widgets_.count - 1; i >= 0; --i) {
    const StrokeWidgetRecord record = stroke_widgets_.data[i];
    if (!Contains(record.rect, x, y)) continue;
    record.widget->SetVisible(0, 1);
    (void)hidden_stroke_widgets_.Add(record.widget);
    stroke_widgets_.RemoveAt(i);
  }
}

void CTN3UIManager::ShowHiddenPanels() {
  // The pods redraw themselves; the backdrop redraws when a panel or bar
  // comes back, and only then.
  const bool shown_again = hidden_widgets_.count > 0 || hidden_panes_.count > 0 || hidden_stroke_widgets_.count > 0;
  for (int32_t i = 0; i < hidden_widgets_.count; ++i) {
    CWidget* widget = hidden_widgets_.data[i].widget;
    if (widget->IsVisible() == 0) widget->SetVisible(1, 1);
  }
  for (int32_t i = 0; i < hidden_panes_.count; ++i) (void)hidden_panes_.data[i]->SetVisible(1, 1);
  for (int32_t i = 0; i < hidden_stroke_widgets_.count; ++i) hidden_stroke_widgets_.data[i]->SetVisible(1, 1);
  if (pod_manager_ != nullptr) (void)pod_manager_->ShowHiddenPods();
  ClearHideRecords();
  if (shown_again) {
    if (auto* backdrop = dynamic_cast<CWidget*>(delegate_)) (void)backdrop->Refresh();
  }

}

void CTN3UIManager::ClearHideRecords() {
  while (hide_areas_.count > 0) {
    CTN3PanelHideData* record = hide_areas_.data[hide_areas_.count - 1];
    hide_areas_.RemoveAt(hide_areas_.count - 1);
    delete record;
  }
  hide_areas_.Free();
  hidden_panes_.Free();
  hidden_widgets_.Free();
  stroke_widgets_.Free();
  hidden_stroke_widgets_.Free();
}
