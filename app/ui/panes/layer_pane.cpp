// The layer pane's rows: how they are built from the layer manager's
// answers, laid out, marked and refreshed, and the broadcasts they follow.
#include "app/ui/panes/layer_pane.h"

#include <algorithm>
#include <cmath>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/project_info.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"

using namespace layer_pane;

namespace {

constexpr uint32_t kApplySettings = 0xFF000002u;     // the new painting's description
constexpr uint32_t kFrontDescription = 0xFF000005u;  // out: the painting's description
constexpr uint32_t kLayerCellsChanged = 0xFF000011u;
constexpr uint32_t kTracingToPaint = 0xFF00003Du;
constexpr uint32_t kLargeThumbnails = 0xFF00103Bu;   // the switch's address
constexpr uint32_t kRevealedLayer = 0xFF00100Du;
constexpr uint32_t kDocumentCurrent = 0xFF00120Au;  // from the document that came to the front
constexpr uint32_t kLayerPainted = 0xFF001087u;
constexpr uint32_t kThumbnailsRenewed = 0xFF001067u;
// The five effect messages are consecutive numbers. UpdateEffectsMark steps through them from
// first to last and the end of OnMessage tests the same range, so both ends must change together.
constexpr uint32_t kEffectFirst = 0xFF001217u;       // .. 0xFF00121B: effect 0 .. 4 on
constexpr uint32_t kEffectLast = 0xFF00121Bu;

constexpr uint32_t kLockHintText = 0xB2DFA24Du;
constexpr uint32_t kVisibilityTip = 0xB2D05F29u;
constexpr uint32_t kGroupTip = 0xB2D05F27u;
constexpr uint32_t kOpacityTip = 0xB2D05F28u;
constexpr uint32_t kNormalBlend = 0xB2D05EA9u;
constexpr CommandId kAddNewLayer = 0xB2DFA055u;
constexpr CommandId kAddLayerGroup = 0xB2DFA063u;
constexpr CommandId kDeleteLayer = 0xB2DFA056u;

// Opacities for the two effects of a row's main button, handed over by SetHighlight: this one for
// the first, an accent value for the second. A row built as the current one gets accent 255, one
// that becomes current later gets 220.
constexpr int32_t kHighlightStrength = 100;
constexpr int32_t kAccentAtCreation = 255;
constexpr int32_t kAccentWhenMoved = 220;
// Pixels per nesting level, used for a layer's thumbnail and for a group's name: at depth 2 both
// stand 20 pixels further right.
constexpr int32_t kIndentPerDepth = 10;

// Row user objects: the opacity, menu, visibility and lock buttons.
constexpr int32_t kOpacitySlot = 0;
// Group rows share the menu and visibility slots, but slot 0 of a group row holds its main button,
// so slot 0 stands for the opacity button on layer rows alone.
constexpr int32_t kMenuSlot = 1;
constexpr int32_t kVisibilitySlot = 2;
constexpr int32_t kLockSlot = 3;

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

CWidget* MakeWidget(const char16_t* name) { return CreateWidgetByName(vCString(name), nullptr); }

// A null widget, or one that is not a coloured widget, fails the cast and is passed over, so
// callers hand in FindById results unchecked.
void SetColourOf(CWidget* widget, uint32_t colour) {
  if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) coloured->SetColour(colour, 0);
}

int32_t IndexOf(const CWidget* widget) { return static_cast<int32_t>(widget->GetUserData(kIndexWord)); }
bool IsRetired(const CWidget* widget) { return widget->GetUserData(kRetiredWord) != 0; }
// Rows retired by ClearRows during a gesture are still children of the list. Excluding them here
// keeps searches, marking and shading off rows that have already been replaced.
bool IsRow(const CWidget* widget) {
  const int32_t id = widget->GetResourceId();
  return (id == kLayerRow || id == kGroupRow) && !IsRetired(widget);
}

// The heartbeat of a row's button holder: its buttons fade in while the
// pointer is over it and out when it leaves, those pinned staying shown.
int32_t FadeRowButtons(void*, CWidget* holder) {
  // The fade's progress lives in the CTimeStep kept as the holder's user object 0. Without one, or
  // while the holder is hidden, the beat does nothing.
  auto* timer = dynamic_cast<CTimeStep*>(holder->GetUserObject(0));
  if (timer == nullptr || !holder->IsVisible()) return 0;
  const Point pointer = PointerInWidget(holder);
  const bool inside = pointer.x >= 0 && pointer.y >= 0 && pointer.x < holder->GetWidth() && pointer.y < holder->GetHeight();
  const float target = inside ? 255.0f : 0.0f;
  // The ramp restarts when the pointer has crossed the holder's edge and the target flips between
  // 0 and 255. On the beats between, the running ramp is left to go on.
  if (timer->GetTarget() != target) timer->Restart(target);
  // Rounded and clamped before the cast: a value slightly below zero would otherwise wrap to a
  // huge unsigned opacity.
  const auto opacity = static_cast<uint32_t>(std::clamp(std::lround(timer->GetValue()), 0L, 255L));
  bool changed = false;
  for (int32_t i = 0; i < holder->GetChildCount(); ++i) {
    CWidget* child = holder->GetChild(i);
    // A pinned button keeps the opacity set by the code that pinned it. Children already at the
    // wanted opacity are skipped too, so once a fade has finished, the beats cause no redraw.
    if (!child->IsVisible() || child->GetUserData(kPinnedWord) != 0 || child->GetOpacity() == opacity) continue;
    child->SetOpacity(opacity, 0);
    changed = true;
  }
  if (changed) holder->InvalidateExtent(0);
  return 0;
}

// The thumbnail widget as the layer manager draws into it.
class ThumbnailView : public CPreviewWidget {
 public:
  // Borrows the widget without owning it. Its users create it on the stack around a single draw
  // request, so the view need not outlast that call.
  explicit ThumbnailView(CWidget* widget) : widget_(widget) {}
  CImage* GetOwnImage() override {
    auto* image = dynamic_cast<CImWidget*>(widget_);
    return image != nullptr ? image->GetImage() : nullptr;
  }
  void InvalidateArea(const Rect& rect, int32_t flag) override { widget_->InvalidateRect(rect, flag); }

 private:
  CWidget* widget_;
};

}  // namespace

namespace layer_pane {

// Scales a painting down to the thumbnail box, doubled on both sides for large thumbnails, and
// keeps its proportions. A painting that already fits keeps its own size. One twice as wide as the
// box and exactly as high takes the box's full width and half its height.
Point FitThumbnail(int32_t painting_width, int32_t painting_height, int32_t large) {
  const int32_t box_w = large != 0 ? 2 * kThumbnailBoxWidth : kThumbnailBoxWidth;
  const int32_t box_h = large != 0 ? 2 * kThumbnailBoxHeight : kThumbnailBoxHeight;
  const int32_t w = std::max(1, painting_width);
  const int32_t h = std::max(1, painting_height);
  if (w <= box_w && h <= box_h) return {w, h};
  Point size;
  // The side with the smaller scale decides. If the height has the more generous ratio, the width
  // fills the box and the height follows from it.
  if (static_cast<float>(box_h) / static_cast<float>(h) > static_cast<float>(box_w) / static_cast<float>(w)) {
    // The product is formed in 64 bits, since a box side times a painting side could overflow 32
    // bits before the division.
    size = {box_w, static_cast<int32_t>(static_cast<int64_t>(box_w) * h / w)};
  } else {
    size = {static_cast<int32_t>(static_cast<int64_t>(box_h) * w / h), box_h};
  }
  // A strip of a painting would round a side down to nothing.
  return {std::max(1, size.x), std::max(1, size.y)};
}

// One pixel of dragging is one percent, and up means more: from 0.5, a move from y 100 to y 80
// gives 0.5 + 0.20 = 0.7. The result stays within 0 and 1 however far the pointer goes.
float DraggedOpacity(float opacity, int32_t previous_y, int32_t new_y) {
  return std::clamp(opacity - 0.01f * static_cast<float>(new_y - previous_y), 0.0f, 1.0f);
}

// The scroll distance grows by 2 after every five steps and stops at 40: steps up to 4 give 4,
// step 5 gives 6, step 25 gives 14, and from step 90 on it is 40. Zero and negative steps count as
// step 1.
int32_t AutoScrollStep(int32_t step) { return std::min(40, 4 + 2 * (std::max(1, step) / 5)); }

// Turns a pointer height into the layer index a drop lands on. Indices grow upwards in the list,
// so landing above a row means its index plus one. For a layer row of index 3, top 50 and height
// 40, y 60 lies in the upper half and gives 4, while y 80 gives 3.
int32_t DropIndexAt(const std::vector<RowPlace>& rows, int32_t y, int32_t list_height, int32_t dragged_index) {
  // A pointer above or below the list counts as its nearest end. The lower bound is 1 because
  // LayoutRows puts the first row there, and the inner max keeps the two clamp bounds in order for
  // an empty list.
  const int32_t clamped = std::clamp(y, 1, std::max(1, list_height));
  for (const RowPlace& row : rows) {
    // The bottom edge counts as inside. LayoutRows leaves one pixel between rows, so a row at 1
    // with height 40 answers for 1 to 41 and the next begins at 42: no whole y falls between
    // neighbours.
    const int32_t bottom = row.top + row.height;
    if (clamped < row.top || clamped > bottom) continue;
    // Over the dragged layer's own row the drop changes nothing. A dragged group does not take
    // this way out and goes through the zones below.
    if (row.index == dragged_index && row.group == 0) return dragged_index;
    if (row.group != 0) {
      // A group has three zones. With index 3, top 50 and height 40, in a longer list, y 52 means
      // above it (4), y 70 means the group itself (3) and y 88 means below it (2). In the first 11
      // pixels of the list a group counts as "above", which gives a group at the very top a larger
      // zone to aim for.
      if (clamped > 11 && clamped >= row.top + 4) {
        if (clamped <= bottom - 4) return row.index;
        // At the very end of the list, below a group, the drop goes to the bottom of the stack,
        // whatever index that group has.
        if (clamped >= list_height) return 0;
        return std::max(0, row.index - 1);
      }
      return row.index + 1;
    }
    return clamped < row.top + row.height / 2 ? row.index + 1 : row.index;
  }
  return 0;
}

// Finds the y at which the drop marker is drawn: a row's top or bottom edge, or the middle of a
// group for a drop onto it. For a group with top 50 and height 40 in a longer list, y 52 gives 50,
// y 70 gives 70 and y 88 gives 90. If no row lies under the pointer it returns false and leaves
// the line untouched.
bool DropMarkerLine(const std::vector<RowPlace>& rows, int32_t y, int32_t list_height, int32_t* line) {
  const int32_t clamped = std::clamp(y, 1, std::max(1, list_height - 1));
  for (const RowPlace& row : rows) {
    const int32_t bottom = row.top + row.height;
    if (clamped < row.top || clamped > bottom) continue;
    if (row.group != 0) {
      if (clamped <= 1 || (clamped < list_height - 1 && clamped <= row.top + 4)) {
        *line = row.top;
      } else if (clamped < list_height - 1 && clamped <= bottom - 4) {
        *line = row.top + row.height / 2;
      } else {
        *line = bottom;
      }
    } else {
      *line = clamped < row.top + row.height / 2 ? row.top : bottom;
    }
    return true;
  }
  return false;
}

}  // namespace layer_pane

CTN3LayerPane::CTN3LayerPane() {
  paneId = kPaneId;
  panelStateId = kPanelStateKey;
  resizable = 1;
  minContentHeight = 200;
  hasOptionsButton = 1;
  deleteWhenClosed = 1;
}

CTN3LayerPane::~CTN3LayerPane() {
  // The rows hold handlers of the main buttons: they go first, unless the
  // pane's widgets are gone already.
  if (contentWidget != nullptr && list_ != nullptr) list_->DeleteAllChildren(0);
  // Layer rows' main buttons are deleted by the pane, not along with their row widgets. A button
  // is in one of the two arrays at a time, because ClearRows moves it from the first to the
  // second, so none is destroyed twice.
  for (int32_t i = 0; i < rowButtons_.count; ++i) rowButtons_.data[i]->destroy(1);
  for (int32_t i = 0; i < retiredButtons_.count; ++i) retiredButtons_.data[i]->destroy(1);
  rowButtons_.Free();
  retiredButtons_.Free();
  if (indentPattern_ != nullptr) indentPattern_->destroy(1);
  indentPattern_ = nullptr;
}

// ---- talking to the layer side ----

ResultCode CTN3LayerPane::Query(uint32_t message, void* record) {
  // The record's address travels as the two 32-bit halves of the message's parameter. Whoever
  // answers writes through it, and callers read their record as soon as the call returns.
  const int64_t param = ParamFromPointer(record);
  return SendToBackbone(message, this, ParamLow(param), ParamHigh(param));
}

// Sends through the flagged route, where Query uses the plain one. The pane uses it for requests
// that alter something, such as setting the thumbnail size or drawing into a thumbnail.
ResultCode CTN3LayerPane::Change(uint32_t message, void* record) {
  return ChangeValue(message, ParamFromPointer(record));
}

ResultCode CTN3LayerPane::ChangeValue(uint32_t message, int64_t value) {
  return SendToBackboneFlagged(message, this, ParamLow(value), ParamHigh(value));
}

// Asks for one layer's place in the hierarchy. The record is filled with defaults first, and
// layerType -1 doubles as the "not answered" mark: a call that succeeds without filling the record
// still returns false. On failure the caller finds groupIndex -1 and listed 1. The index stays in
// callerWord, from which the row builders take it.
bool CTN3LayerPane::Describe(int32_t index, LayerHierarchyInfo* info) {
  *info = LayerHierarchyInfo{};
  info->callerWord = index;
  info->layerType = -1;
  info->groupIndex = -1;
  info->listed = 1;
  if (index < 0 || index >= LayerCount()) return false;
  return IsSuccess(Query(kMessageHierarchyInfo, info)) && info->layerType >= 0;
}

// A failed question counts as no layers, so Describe refuses the index and loops over the count do
// nothing.
int32_t CTN3LayerPane::LayerCount() {
  int32_t count = 0;
  if (!IsSuccess(Query(kMessageLayerCount, &count))) return 0;
  return count;
}

// The -1 given on failure matches no row's index, so callers can pass it straight to FindRow.
int32_t CTN3LayerPane::CurrentIndex() {
  int32_t current = -1;
  if (!IsSuccess(Query(kMessageCurrentLayerIndex, &current))) return -1;
  return current;
}

// The fallback is also written into the record beforehand, so it comes back both when the question
// fails and when it succeeds without a value being filled in.
float CTN3LayerPane::LayerFloat(uint32_t message, int32_t index, float fallback) {
  LayerPropertyParam record;
  record.index = index;
  record.SetFloat(fallback);
  if (!IsSuccess(Query(message, &record))) return fallback;
  return record.Float();
}

// Runs a command through the UI manager, naming the pane as its target if asked to. Without a UI
// manager nothing happens and the call still reports success.
ResultCode CTN3LayerPane::Run(uint32_t command, int64_t parameter, int32_t with_target) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  return ui->ExecuteCommand(command, ParamLow(parameter), ParamHigh(parameter), with_target != 0 ? this : nullptr, 0);
}

void CTN3LayerPane::Redraw(CWidget* widget) {
  if (widget != nullptr) widget->InvalidateExtent(1);
}

// ---- building ----

ResultCode CTN3LayerPane::Build(int32_t, int32_t) {
  vCString hint = TextOf(kLockHintText);
  // The hint is cut at its first '>': "abc>def" would become "abc". A text without that sign is
  // kept whole. The loop must stop at the cut, since the string it walks has just been shortened.
  for (int32_t i = 0; i < hint.GetLength(); ++i) {
    if (hint[i] == u'>') {
      hint = hint.Left(i);
      break;
    }
  }
  lockHint_ = hint;
  visibilityTip_ = TextOf(kVisibilityTip);
  groupTip_ = TextOf(kGroupTip);
  opacityTip_ = TextOf(kOpacityTip);
  if (contentWidget == nullptr) return kResultBadParameter;
  // The list and its parent, the viewport, are required and their absence fails the build. The
  // scroll bar and the three buttons below are optional: a layout without one of them is accepted.
  list_ = contentWidget->FindById(kList);
  if (list_ == nullptr) return kResultBadParameter;
  viewport_ = list_->GetParent();
  if (viewport_ == nullptr) return kResultBadParameter;
  // The list's own presses pass down to its rows through the pane's frame.
  list_->AddEventMask(kMaskLeft | kMaskRight | kMaskMouseMove | kMaskHeartbeat, 1);
  list_->SetRightDownHandler(
      [](void* pane, CWidget*, CWidget**, Point) -> int32_t {
        static_cast<CTN3LayerPane*>(pane)->DragScrollList();
        return 1;
      },
      this);
  if (CWidget* track = contentWidget->FindById(kScrollBar)) {
    track->AddEventMask(track->GetEventMask(), 1);
    CTN3ScrollBarConstruction record(viewport_, list_);
    record.bottom_aligned = 1;
    auto* bar = new CTN3ScrollBar();
    if (bar == nullptr) return kResultCreateFailed;
    // Until controls has taken the bar, a failure must destroy it here. scrollBar_ is set after
    // both steps have succeeded and is just a shortcut: the pane's destructor does not delete
    // through it.
    if (bar->Attach(track, this, ParamFromPointer(&record), 0, track->GetResourceId()) != kResultSuccess ||
        controls.Add(bar) != kResultSuccess) {
      bar->destroy(1);
      return kResultCreateFailed;
    }
    scrollBar_ = bar;
  }
  // Ties each widget id to a command and a picture number. The command's id also serves as the id
  // of the button's tooltip.
  const struct {
    int32_t id;
    CommandId tip;
    int32_t picture;
  } buttons[] = {{kAddLayerButton, kAddNewLayer, 130057}, {kAddGroupButton, kAddLayerGroup, 120101},
                 {kDeleteButton, kDeleteLayer, 120100}};
  for (const auto& entry : buttons) {
    CWidget* widget = contentWidget->FindById(entry.id);
    if (widget == nullptr) continue;
    widget->AddEventMask(widget->GetEventMask(), 1);
    auto* button = new CTN3PushButton();
    if (button == nullptr) return kResultCreateFailed;
    button->SetToolTipId(static_cast<int32_t>(entry.tip));
    if (button->Attach(widget, this, entry.picture, 0, entry.id) != kResultSuccess ||
        controls.Add(button) != kResultSuccess) {
      button->destroy(1);
      return kResultCreateFailed;
    }
  }
  if (scrollBar_ != nullptr) scrollBar_->Relayout(0);
  return kResultSuccess;
}

// Reads the thumbnail setting and the accent colour before the rows are built, as both go into
// them. The rebuild is forced because RebuildRows otherwise does nothing while the pane is not
// shown.
ResultCode CTN3LayerPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  if (CTN3UIManager* ui = GetAppUIManager()) {
    largeThumbnails_ = ui->GetLargeLayerDisplay() != 0 ? 1 : 0;
    accent_ = ui->GetInterfaceTint();
  }
  return RebuildRows(0, 1);
}

// Builds everything again through Setup but drops its result, so a failed rebuild is still
// reported as success.
ResultCode CTN3LayerPane::Reload() {
  (void)Setup(0, 0, 0, 0);
  return kResultSuccess;
}

ResultCode CTN3LayerPane::OnClosed() {
  ClearRows();
  return kResultSuccess;
}

void CTN3LayerPane::OnContentResized(int32_t, int32_t) {
  if (scrollBar_ != nullptr) scrollBar_->Relayout(0);
}

ResultCode CTN3LayerPane::GetPlacement(CTN5PanePositioner* positioner) {
  // Against the main window's right edge, 92 pixels in, where the layer pod
  // stands: a point 92 pixels from its left edge would put the pane off
  // the window's side.
  const CWidget* main = nullptr;
  if (CWindowBase* window = GetMainWindow()) main = window->GetBackdrop();
  // In a main window 1000 pixels wide this gives x 908. The y below is half the pane's own height,
  // so it does not depend on the window.
  positioner->x = (main != nullptr ? main->GetWidth() : 0) - 92;
  positioner->y = contentWidget != nullptr ? contentWidget->GetHeight() / 2 : 0;
  positioner->frameKind = pane_frame::kMainWindow;
  positioner->anchorFlags = pane_anchor::kRight;
  positioner->centred = 0;
  return kResultHandled;
}

// The state points to a colour. With null the rows are tinted again with the accent already held
// and the scroll bar is left alone. The tint is renewed on unselected rows too, without touching
// its opacity, so they stay unmarked and have the right colour when they are selected.
ResultCode CTN3LayerPane::OnUIState(const void* ui_state) {
  if (const auto* colour = static_cast<const uint32_t*>(ui_state)) accent_ = *colour;
  for (int32_t i = 0; i < rowButtons_.count; ++i) {
    CWidget* widget = rowButtons_.data[i]->GetWidget();
    CWidgetEffectBase* tint = widget != nullptr ? widget->GetEffect2(0) : nullptr;
    if (tint != nullptr) TintGradientEffect(tint, accent_, -1);
  }
  if (scrollBar_ != nullptr && ui_state != nullptr) {
    scrollBar_->SetUIColour(*static_cast<const uint32_t*>(ui_state), 0);
  }
  return kResultSuccess;
}

// Recolours the existing rows in place. Rows built later take their colours from the pane's shade
// member instead.
ResultCode CTN3LayerPane::OnShadeChanged(int32_t new_shade) {
  if (list_ == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < list_->GetChildCount(); ++i) {
    CWidget* row = list_->GetChild(i);
    if (IsRow(row)) ApplyRowShade(row, new_shade);
  }
  return kResultSuccess;
}

// ---- the rows ----

void CTN3LayerPane::SetFittedText(CTxWidget* widget, const vCString& text) {
  constexpr float kLargest = 14.0f;
  constexpr float kSmallest = 10.0f;
  const int32_t width = widget->GetWidth();
  CTextRenderer& renderer = widget->GetTextRenderer();
  // The largest size from 14 points down that fits the width, as
  // FitWidgetText fits a text already set, but drawn once. Measuring at
  // another size empties the font's glyph cache, so a rebuild would measure
  // every long name afresh: the sizes found are kept by the name.
  std::u16string key(text.c_str());
  // The same name can need different sizes in a layer row and a group row, or in a narrower
  // widget, so the widget's id and width, cut to 16 bits, become part of the key.
  key.push_back(static_cast<char16_t>(widget->GetResourceId() & 0xFFFF));
  key.push_back(static_cast<char16_t>(width & 0xFFFF));
  float size = kLargest;
  // A widget without width is not measured, since no size would fit it: the text is set at 14
  // points.
  if (width > 0) {
    const auto known = fittedSizes_.find(key);
    if (known != fittedSizes_.end()) {
      size = known->second;
    } else {
      renderer.pixel_size = 0;
      renderer.point_size = size;
      while (renderer.MeasureWidth(text) > width) {
        // This test comes before the step down, so a name still too wide at 10 points is tried at
        // 9. There the loop ends, and 9 is kept even if the text does not fit.
        if (size < kSmallest) break;
        size -= 1.0f;
        renderer.point_size = size;
      }
      // Keeps the cache from growing without limit. Emptying it costs no more than measuring the
      // names again.
      if (fittedSizes_.size() >= 4096) fittedSizes_.clear();
      fittedSizes_.emplace(std::move(key), size);
    }
  }
  // Set here for both paths: after a cache hit the renderer has not been given its size yet. It
  // has to come before SetText.
  renderer.pixel_size = 0;
  renderer.point_size = size;
  widget->SetText(text, 1, 0);
}

// Stores the size that fits the painting and, if asked, tells the layer side. Without sending, the
// two may differ for a while: RebuildRows compares them and sends when they do.
void CTN3LayerPane::TakeThumbnailSize(int32_t width, int32_t height, int32_t send) {
  const Point size = FitThumbnail(width, height, largeThumbnails_);
  thumbWidth_ = size.x;
  thumbHeight_ = size.y;
  if (send != 0) {
    Point sent = size;
    Change(kMessageThumbnailSize, &sent);
  }
}

// Deletes the rows put away during a gesture, and does nothing while one is still running. It
// walks backwards so that a deletion does not shift the children still to be visited. The widgets
// go before the buttons because the rows hold handlers of those buttons.
void CTN3LayerPane::PurgeRetiredRows() {
  if (gestureDepth_ != 0 || list_ == nullptr) return;
  for (int32_t i = list_->GetChildCount() - 1; i >= 0; --i) {
    if (IsRetired(list_->GetChild(i))) list_->DeleteChildAt(i, 0);
  }
  for (int32_t i = 0; i < retiredButtons_.count; ++i) retiredButtons_.data[i]->destroy(1);
  retiredButtons_.Free();
}

// Empties the list in one of two ways. With no gesture running, rows and buttons are destroyed at
// once. During a gesture they are hidden and kept, because the press being handled may belong to
// one of them; PurgeRetiredRows removes them once the gesture is over.
ResultCode CTN3LayerPane::ClearRows() {
  if (list_ == nullptr) return kResultSuccess;
  if (gestureDepth_ == 0) {
    list_->DeleteAllChildren(0);
    for (int32_t i = 0; i < rowButtons_.count; ++i) rowButtons_.data[i]->destroy(1);
    rowButtons_.Free();
    // The retired rows were deleted with the other children just above. What remains for this call
    // is to destroy their buttons.
    PurgeRetiredRows();
    return kResultSuccess;
  }
  // A press of one of these rows is still running: they are put away.
  for (int32_t i = list_->GetChildCount() - 1; i >= 0; --i) {
    CWidget* child = list_->GetChild(i);
    if (IsRetired(child)) continue;
    if (child->GetResourceId() == kLayerRow || child->GetResourceId() == kGroupRow) {
      // The mark makes IsRow pass over this row, so a new row with the same index can stand beside
      // it in the list without FindRow returning the old one.
      child->SetUserData(kRetiredWord, 1, 0);
      child->SetVisible(0, 0);
      child->SetActive(0);
    } else {
      list_->DeleteChildAt(i, 0);
    }
  }
  // The buttons are moved rather than destroyed, and the first array is emptied so that it fills
  // up again with the new rows' buttons alone.
  for (int32_t i = 0; i < rowButtons_.count; ++i) retiredButtons_.Add(rowButtons_.data[i]);
  rowButtons_.Free();
  return kResultSuccess;
}

// Throws the rows away and builds them afresh from the layer side's answers. A pane that is not
// shown skips the work unless forced. If a question fails after ClearRows, the list stays without
// the missing rows and the failure is returned.
ResultCode CTN3LayerPane::RebuildRows(int32_t refresh, int32_t force) {
  if (force == 0 && !IsShown()) return kResultSuccess;
  if (list_ == nullptr) return kResultSuccess;
  CBackdrop* backdrop = rootWidget != nullptr ? dynamic_cast<CBackdrop*>(rootWidget->GetRootBackdrop()) : nullptr;
  // Holds the backdrop while rows are deleted and created. The hold is released before the redraw
  // at the end.
  HoldBackdrop hold(backdrop);
  CProjectInfo* painting = nullptr;
  Query(kFrontDescription, &painting);
  if (painting != nullptr) {
    Point used{-1, -1};
    Query(kMessageThumbnailSize, &used);
    // Sends the size when the layer side holds another one. The test for a negative width is
    // needed because an unanswered question leaves -1 in used, which would equal a size of -1 that
    // has not been chosen yet.
    if (used.x != thumbWidth_ || used.y != thumbHeight_ || thumbWidth_ < 0) {
      TakeThumbnailSize(painting->width, painting->height, 1);
    }
  }
  ClearRows();
  int32_t current = -1;
  int32_t count = 0;
  ResultCode asked = Query(kMessageCurrentLayerIndex, &current);
  if (IsSuccess(asked)) asked = Query(kMessageLayerCount, &count);
  if (!IsSuccess(asked)) return asked;
  // Goes from the top layer down. The row builders place a new row last among the list's children,
  // so three layers end up as rows 2, 1, 0, with layer 0 at the bottom.
  for (int32_t index = count - 1; index >= 0; --index) {
    LayerHierarchyInfo info;
    if (!Describe(index, &info)) return kResultCreateFailed;
    CWidget* row = nullptr;
    switch (info.layerType) {
      case kLayerTypeGroupExpanded:
      case kLayerTypeGroupCollapsed:
        row = CreateGroupRow(info);
        break;
      case kLayerTypePaint:
      case kLayerTypeText:
      case kLayerTypeSticker:
        row = CreateLayerRow(info, index == current ? 1 : 0);
        break;
      default:
        break;
    }
    if (row != nullptr) row->SetUserData(kIndexWord, index, 0);
  }
  LayoutRows(-1, 0);
  hold.ReleaseBackdropHold();
  if (refresh != 0) Redraw(contentWidget);
  return kResultSuccess;
}

// Attaches a borderless button to a widget and makes the given number its control id. For row
// buttons that is the layer index, by which HighlightCurrentRow finds the current row; for badges
// it is the badge's id. On failure the button is already destroyed and the caller gets null.
CTN5BorderlessButton* CTN3LayerPane::AttachRowButton(CWidget* widget, int32_t index, int32_t double_clicks) {
  auto* button = new CTN5BorderlessButton();
  if (button == nullptr) return nullptr;
  // The pane's frame and content pass the widget's presses down to it.
  widget->AddEventMask(widget->GetEventMask(), 1);
  button->SetDetectDoubleClicks(double_clicks);
  if (button->Attach(widget, this, 0, 0, index) != kResultSuccess) {
    button->destroy(1);
    return nullptr;
  }
  return button;
}

CTN5BorderlessButton* CTN3LayerPane::RowButton(CWidget* row, int32_t slot) const {
  return row != nullptr ? dynamic_cast<CTN5BorderlessButton*>(row->GetUserObject(slot)) : nullptr;
}

// Pinning merely tells FadeRowButtons to leave the widget alone, so callers set full opacity
// themselves. After unpinning, the fade takes over again with the next beat.
void CTN3LayerPane::SetPinned(CWidget* widget, int32_t pinned) {
  if (widget != nullptr) widget->SetUserData(kPinnedWord, pinned, 0);
}

// Descends through first children until it meets a mask widget, because the picture may lie inside
// the button's widget. A null widget, or a mask without an image list, is left as it is.
void CTN3LayerPane::SetButtonState(CWidget* widget, int32_t state) {
  // The button's picture: an image list of its default and its other state.
  for (CWidget* at = widget; at != nullptr; at = at->GetChildCount() > 0 ? at->GetChild(0) : nullptr) {
    if (auto* mask = dynamic_cast<CMaskWidget*>(at)) {
      if (mask->GetImageList() != nullptr) mask->SetImageIndex(state, 0, 0);
      return;
    }
  }
}

// Sets the two layers of a row's marking: first for the shade effect, second for the accent tint.
// Zero for both removes the marking. The tint's colour is renewed on the way, so a changed accent
// shows here too.
void CTN3LayerPane::SetHighlight(CTN5BorderlessButton* button, int32_t first, int32_t second) {
  CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
  if (widget == nullptr) return;
  if (CWidgetEffectBase* shade_effect = widget->GetEffect1(0)) shade_effect->SetOpacity(first, 0);
  if (CWidgetEffectBase* tint = widget->GetEffect2(0)) {
    TintGradientEffect(tint, accent_, -1);
    tint->SetOpacity(second, 0);
  }
}

// Loaded on first use and kept until the pane's destructor destroys it. After a failed load the
// pointer stays null, and the next call tries again.
CImage8* CTN3LayerPane::IndentPattern() {
  if (indentPattern_ == nullptr) indentPattern_ = NewImage8FromResource(kIndentPattern, nullptr, nullptr);
  return indentPattern_;
}

// Builds a layer's row completely before handing it to the list, then adds the name and the
// badges. Until then the function owns both the row and its main button and must destroy them on
// failure. A negative is_current means "find out": the layer side is asked for the current index.
CWidget* CTN3LayerPane::CreateLayerRow(const LayerHierarchyInfo& info, int32_t is_current) {
  const int32_t index = info.callerWord;
  if (is_current < 0) is_current = CurrentIndex() == index ? 1 : 0;
  CWidget* row = MakeWidget(u"LayerRow");
  if (row == nullptr) return nullptr;
  row->SetUserData(kIndexWord, index, 0);
  row->SetUserData(kTypeWord, info.layerType, 0);
  // The height must be set before the thumbnail is placed, as the thumbnail is centred in it.
  if (largeThumbnails_ != 0) row->SetHeight(kLargeRowHeight, 0);
  CTN5BorderlessButton* main = AttachRowButton(row, index, 1);
  if (main == nullptr) {
    row->destroy(1);
    return nullptr;
  }
  // For failures before the list has taken the row. The row goes first because it holds handlers
  // of the main button.
  auto fail = [&]() -> CWidget* {
    row->destroy(1);
    main->destroy(1);
    return nullptr;
  };
  if (is_current != 0) SetHighlight(main, kHighlightStrength, kAccentAtCreation);

  CWidget* thumbnail = row->FindById(kThumbnail);
  if (thumbnail != nullptr) {
    const int32_t w = std::max(1, thumbWidth_);
    const int32_t h = std::max(1, thumbHeight_);
    thumbnail->SetSize(w, h, 0);
    thumbnail->OnSized();
    // Centres the thumbnail: 40 pixels in a row of 50 start at y 5. One higher than the row starts
    // at 0 instead of above the edge.
    thumbnail->SetY(std::max(0, (row->GetHeight() - h) / 2), 0);
    thumbnail->SetUserData(kIndexWord, index, 0);
    if (info.groupDepth > 0) {
      thumbnail->MoveBy(kIndentPerDepth * info.groupDepth, 0, 0);
      if (auto* strip = dynamic_cast<CMaskWidget*>(row->FindById(kIndentStrip))) {
        const int32_t unit = strip->GetWidth();
        // The strip's width in the layout is the width of one level, so a layer at depth 3 gets a
        // strip three times as wide.
        strip->SetSize(unit * info.groupDepth, strip->GetHeight(), 0);
        strip->OnSized();
        CImage8* pattern = IndentPattern();
        CImage8* mask = strip->GetImage();
        // The pattern's size is checked for zero because both loops take remainders by it to
        // repeat the pattern across the strip.
        if (pattern != nullptr && mask != nullptr && pattern->GetPixels() != nullptr && mask->GetPixels() != nullptr &&
            pattern->GetWidth() > 0 && pattern->GetHeight() > 0) {
          for (int32_t y = 0; y < mask->GetHeight(); ++y) {
            uint8_t* to = mask->GetPixels() + static_cast<ptrdiff_t>(y) * mask->GetRowBytes();
            const uint8_t* from =
                pattern->GetPixels() + static_cast<ptrdiff_t>(y % pattern->GetHeight()) * pattern->GetRowBytes();
            for (int32_t x = 0; x < mask->GetWidth(); ++x) to[x] = from[x % pattern->GetWidth()];
          }
        }
        strip->SetVisible(1, 0);
      }
    }
    // The thumbnail must have its final size by now, since the layer manager draws straight into
    // the widget's image. The view and the request live on the stack and serve this one call.
    // Unlike RefreshRowThumbnail, a new row sets force.
    ThumbnailView view(thumbnail);
    PreviewDrawRequest request;
    request.widget = &view;
    request.layerIndex = index;
    request.force = 1;
    Change(kMessageDrawThumbnail, &request);
    thumbnail->InvalidateExtent(0);
  }
  // Done after the thumbnail has been indented: the frame is laid exactly over it and the name
  // begins 25 pixels to its right, so both follow the nesting.
  if (CWidget* frame = row->FindById(kThumbnailFrame); frame != nullptr && thumbnail != nullptr) {
    const Rect place = thumbnail->GetFrame();
    frame->SetPosition(place.left, place.top, 0);
    frame->SetSize(place.right - place.left, place.bottom - place.top, 0);
    if (CWidget* name = row->FindById(kLayerName)) {
      name->SetX(place.right + 25, 0);
      name->Layout(0);
    }
  }
  InstallHoverFade(row->FindById(kButtonHolder), &FadeRowButtons);

  const int32_t children[] = {kVisibilityButton, kLayerMenuButton, kOpacityButton, kLockButton};
  for (int32_t id : children) {
    CWidget* child = row->FindById(id);
    if (child == nullptr) continue;
    if (id == kLockButton) {
      child->SetUserData(kTypeWord, info.layerType, 0);
      // Text and sticker layers show their type's picture where a paint layer has its lock. Zero
      // leaves the picture from the layout.
      const int32_t image = info.layerType == kLayerTypeText      ? kTextLayerImage
                            : info.layerType == kLayerTypeSticker ? kStickerLayerImage
                                                                  : 0;
      if (image != 0) {
        if (auto* mask = dynamic_cast<CMaskWidget*>(child->GetChildCount() > 0 ? child->GetChild(0) : child)) {
          if (CImage8* picture = NewImage8FromResource(image, nullptr, nullptr)) {
            // A picture the mask has accepted is no longer this function's concern; a refused one
            // must be destroyed here.
            if (mask->SetImage(picture, 0, 0) != kResultSuccess) picture->destroy(1);
          }
        }
      }
    }
    CTN5BorderlessButton* button = AttachRowButton(child, index, 0);
    if (button == nullptr) return fail();
    // Buttons start out transparent and appear when the pointer comes near. This has to precede
    // the switch, where hidden, locked or translucent layers raise their button to full opacity
    // and pin it.
    child->SetOpacity(0, 0);
    switch (id) {
      case kVisibilityButton:
        button->SetToolTipText(visibilityTip_);
        // The button must be in its slot before the mark is updated, because the update finds it
        // there. The row is passed along since it is not yet in the list and FindRow could not
        // find it.
        row->SetUserObject(kVisibilitySlot, button);
        UpdateVisibilityMark(index, 0, row);
        break;
      case kLayerMenuButton:
        row->SetUserObject(kMenuSlot, button);
        break;
      case kOpacityButton:
        row->SetUserObject(kOpacitySlot, button);
        UpdateOpacityDial(-1.0f, index, 0, row);
        break;
      default:
        row->SetUserObject(kLockSlot, button);
        if (info.layerType == kLayerTypeText || info.layerType == kLayerTypeSticker) {
          // The picture tells what kind of layer this is, so it stays shown instead of fading, and
          // no lock state is asked for.
          child->SetOpacity(255, 0);
          SetPinned(child, 1);
        } else {
          button->SetToolTipText(lockHint_);
          UpdateLockMark(index, 0, row);
        }
        break;
    }
  }
  if (list_->AddChild(row, 0) != kResultSuccess) {
    main->destroy(1);
    return nullptr;  // the list deleted the row it refused
  }
  // Being in this array gives the row its highlight and accent changes, and lets ClearRows destroy
  // the button. If the array refuses it, the row is taken out of the list again before the button
  // goes.
  if (rowButtons_.Add(main) != kResultSuccess) {
    list_->DeleteChild(row, 0);
    main->destroy(1);
    return nullptr;
  }
  // The list's first child is drawn in front: rows are kept in list order.
  row->MakeLastChild(0);
  vCString name;
  LayerPropertyParam record;
  record.index = index;
  record.object = &name;
  // The name is fitted to its widget's width, so it comes after the widget has been moved and laid
  // out.
  if (IsSuccess(Query(kMessageLayerName, &record))) SetRowName(index, name, 0, row);
  UpdateEffectsMark(index, 0, row);
  UpdateBlendMark(index, -1, 0, row);
  ApplyRowShade(row, shade);
  return row;
}

// Unlike a layer row, a group row joins the list before its buttons are attached. Its main button
// goes into user object 0 and not into rowButtons_, so HighlightCurrentRow and OnUIState, which
// walk that array, pass groups by.
CWidget* CTN3LayerPane::CreateGroupRow(const LayerHierarchyInfo& info) {
  const int32_t index = info.callerWord;
  CWidget* row = MakeWidget(u"LayerGroupRow");
  if (row == nullptr) return nullptr;
  if (list_->AddChild(row, 0) != kResultSuccess) return nullptr;
  row->MakeLastChild(0);
  row->SetUserData(kIndexWord, index, 0);
  row->SetUserData(kTypeWord, info.layerType, 0);
  CTN5BorderlessButton* main = AttachRowButton(row, index, 0);
  if (main == nullptr) return nullptr;
  main->SetToolTipText(groupTip_);
  row->SetUserObject(0, main);
  CWidget* arrow = row->FindById(kGroupArrow);
  SetButtonState(arrow, info.layerType == kLayerTypeGroupExpanded ? 1 : 0);
  if (auto* name = dynamic_cast<CTxWidget*>(row->FindById(kGroupName))) {
    vCString text;
    LayerPropertyParam record;
    record.index = index;
    record.object = &text;
    if (IsSuccess(Query(kMessageLayerName, &record))) {
      name->MoveBy(kIndentPerDepth * info.groupDepth, 0, 0);
      name->Layout(0);
      SetFittedText(name, text);
    }
    // Placed from the name's frame, two pixels to its left, so it must come after the indent and
    // moves along with it.
    if (arrow != nullptr) arrow->SetX(name->GetFrame().left - 2 - arrow->GetWidth(), 0);
  }
  for (const auto& [id, slot] : {std::pair{kGroupMenuButton, kMenuSlot}, std::pair{kGroupVisibilityButton, kVisibilitySlot}}) {
    CWidget* child = row->FindById(id);
    if (child == nullptr) continue;
    CTN5BorderlessButton* button = AttachRowButton(child, index, 0);
    if (button == nullptr) return nullptr;
    child->SetOpacity(0, 0);
    if (id == kGroupVisibilityButton) button->SetToolTipText(visibilityTip_);
    row->SetUserObject(slot, button);
  }
  UpdateVisibilityMark(index, 0, row);
  InstallHoverFade(row->FindById(kGroupButtonHolder), &FadeRowButtons);
  ApplyRowShade(row, shade);
  return row;
}

// Stacks the rows from the given index down to 0 and sizes the list to fit; an index out of range
// means from the top. Three rows of 40 pixels get the tops 1, 42 and 83 and a list height of 123.
ResultCode CTN3LayerPane::LayoutRows(int32_t start, int32_t redraw) {
  if (list_ == nullptr) return kResultSuccess;
  const int32_t count = LayerCount();
  if (start < 0 || start >= count) start = count - 1;
  int32_t y = 1;
  if (start != count - 1) {
    // Starting further down, the row above supplies the y to go on from. If it does not exist, the
    // whole list is laid out instead.
    CWidget* above = FindRow(start + 1);
    if (above != nullptr) {
      y = above->GetFrame().bottom + 1;
    } else {
      start = count - 1;
    }
  }
  for (int32_t index = start; index >= 0; --index) {
    CWidget* row = FindRow(index);
    if (row == nullptr) continue;
    LayerHierarchyInfo info;
    if (!Describe(index, &info)) continue;
    // Layers inside a collapsed group are hidden, not deleted, and take no space. Opening the
    // group again therefore needs just another layout, not a rebuild.
    if (info.listed == 0) {
      row->SetVisible(0, 0);
      continue;
    }
    if (row->GetResourceId() == kGroupRow) {
      // Opening or closing a group leads here without a rebuild, so the arrow has to be brought up
      // to date as well.
      SetButtonState(row->FindById(kGroupArrow), info.layerType == kLayerTypeGroupExpanded ? 1 : 0);
    }
    row->SetVisible(1, 0);
    row->SetY(y, 0);
    y += row->GetHeight();
    if (index > 0) y += 1;
  }
  // The scroll bar is laid out after the list has its new height, because it works from the list
  // and its viewport.
  list_->SetHeight(y, 0);
  if (scrollBar_ != nullptr) scrollBar_->Relayout(0);
  if (redraw != 0) Redraw(contentWidget);
  return kResultSuccess;
}

// Matches by the index stored in the row, not by child position, as the list may also hold retired
// rows. Rows hidden by a collapsed group are found too. Null means no such row.
CWidget* CTN3LayerPane::FindRow(int32_t index) const {
  if (list_ == nullptr) return nullptr;
  for (int32_t i = 0; i < list_->GetChildCount(); ++i) {
    CWidget* row = list_->GetChild(i);
    if (IsRow(row) && IndexOf(row) == index) return row;
  }
  return nullptr;
}

// Gathers the visible rows in the form that DropIndexAt and DropMarkerLine take, leaving out one
// row if asked. They are sorted by top edge, so the order does not depend on that of the child
// widgets.
std::vector<RowPlace> CTN3LayerPane::ShownRows(CWidget* except) const {
  std::vector<RowPlace> rows;
  if (list_ == nullptr) return rows;
  for (int32_t i = 0; i < list_->GetChildCount(); ++i) {
    CWidget* row = list_->GetChild(i);
    if (row == except || !IsRow(row) || !row->IsVisible()) continue;
    rows.push_back({row->GetFrame().top, row->GetHeight(), IndexOf(row), row->GetResourceId() == kGroupRow ? 1 : 0});
  }
  std::sort(rows.begin(), rows.end(), [](const RowPlace& a, const RowPlace& b) { return a.top < b.top; });
  return rows;
}

// The layer's type decides which text widget holds the name. With a null row the index is used to
// find it; the row builder passes its own. An unknown type, or a row without that widget, is
// quietly left alone.
ResultCode CTN3LayerPane::SetRowName(int32_t index, const vCString& name, int32_t redraw, CWidget* row) {
  if (row == nullptr) row = FindRow(index);
  if (row == nullptr) return kResultSuccess;
  LayerHierarchyInfo info;
  if (!Describe(index, &info)) return kResultSuccess;
  int32_t id = -1;
  if (info.layerType == kLayerTypePaint || info.layerType == kLayerTypeText || info.layerType == kLayerTypeSticker) {
    id = kLayerName;
  } else if (info.layerType == kLayerTypeGroupExpanded || info.layerType == kLayerTypeGroupCollapsed) {
    id = kGroupName;
  }
  auto* text = id != -1 ? dynamic_cast<CTxWidget*>(row->FindById(id)) : nullptr;
  if (text == nullptr) return kResultSuccess;
  SetFittedText(text, name);
  if (redraw != 0) Redraw(row);
  return kResultSuccess;
}

// Index -1 without a row updates the whole list by calling itself with each row. The layer side is
// asked for the present state, so callers need not hand over a value.
ResultCode CTN3LayerPane::UpdateVisibilityMark(int32_t index, int32_t redraw, CWidget* row) {
  if (index == -1 && row == nullptr) {
    for (int32_t i = 0; list_ != nullptr && i < list_->GetChildCount(); ++i) {
      CWidget* each = list_->GetChild(i);
      if (IsRow(each)) UpdateVisibilityMark(IndexOf(each), redraw, each);
    }
    return kResultSuccess;
  }
  if (row == nullptr) row = FindRow(index);
  CTN5BorderlessButton* button = RowButton(row, kVisibilitySlot);
  CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  LayerPropertyParam record;
  record.index = index;
  record.SetFloat(1.0f);
  if (!IsSuccess(Query(kMessageLayerVisibility, &record))) return kResultSuccess;
  // Anything but exactly 1 counts as hidden. A hidden layer's button shows its other picture, is
  // pinned and made opaque. When the layer is visible again the button is unpinned and the fade
  // decides its opacity.
  const bool hidden = record.Float() != 1.0f;
  SetButtonState(widget, hidden ? 1 : 0);
  SetPinned(widget, hidden ? 1 : 0);
  if (hidden) widget->SetOpacity(255, 0);
  if (redraw != 0) Redraw(row);
  return kResultSuccess;
}

ResultCode CTN3LayerPane::UpdateLockMark(int32_t index, int32_t redraw, CWidget* row) {
  if (row == nullptr) {
    // Text and sticker rows keep their type picture.
    for (int32_t i = 0; list_ != nullptr && i < list_->GetChildCount(); ++i) {
      CWidget* each = list_->GetChild(i);
      if (!IsRow(each) || (index != -1 && IndexOf(each) != index)) continue;
      CTN5BorderlessButton* button = RowButton(each, kLockSlot);
      // CreateLayerRow stored the layer's type in the lock button's widget, and a type other than
      // zero is skipped here. Group rows have nothing in this slot and drop out through the null
      // test.
      if (button != nullptr && button->GetWidget() != nullptr && button->GetWidget()->GetUserData(kTypeWord) == 0) {
        UpdateLockMark(IndexOf(each), redraw, each);
      }
    }
    return kResultSuccess;
  }
  CTN5BorderlessButton* button = RowButton(row, kLockSlot);
  CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  LayerPropertyParam record;
  record.index = index;
  // Four different lock messages lead here. The combined state is asked for instead of using the
  // message's own value, because lifting one lock may leave another in force.
  if (!IsSuccess(Query(kMessageAnyLock, &record))) return kResultSuccess;
  const bool locked = record.Float() != 0.0f;
  SetButtonState(widget, locked ? 1 : 0);
  SetPinned(widget, locked ? 1 : 0);
  if (locked) widget->SetOpacity(255, 0);
  if (redraw != 0) Redraw(row);
  return kResultSuccess;
}

// Draws the dial as a full pie with the part beyond the opacity cut away, clockwise from the top.
// Nothing is changed if a picture is missing; at zero the mask is simply emptied.
void CTN3LayerPane::DrawPie(CMaskWidget* pie, float opacity) {
  CImage8* full = LoadImage8Resource(kFullPie, nullptr, nullptr);
  CImage8* mask = pie->GetImage();
  if (full == nullptr || mask == nullptr || mask->GetPixels() == nullptr) return;
  const int32_t w = mask->GetWidth();
  const int32_t h = mask->GetHeight();
  if (opacity <= 0.0f) {
    mask->ClearPixels();
    return;
  }
  (void)CopyImageInto(mask, full, 0);
  // The full pie was copied in first, which also restores what an earlier, lower opacity had cut
  // away. At full opacity nothing more is to be done.
  if (opacity >= 1.0f) return;
  const float cx = static_cast<float>(w - 1) / 2.0f;
  const float cy = static_cast<float>(h - 1) / 2.0f;
  const float radius = std::max(1.0f, static_cast<float>(std::min(w - 1, h - 1)) / 2.0f - 2.0f);
  constexpr float kTwoPi = 6.28318530718f;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = mask->GetPixels() + static_cast<ptrdiff_t>(y) * mask->GetRowBytes();
    for (int32_t x = 0; x < w; ++x) {
      const float dx = cx - static_cast<float>(x);
      const float dy = cy - static_cast<float>(y);
      // The pixel's direction as a fraction of a full turn, clockwise from the top: 0.25 to the
      // right, 0.5 at the bottom, 0.75 to the left. An opacity of 0.25 thus keeps the upper right
      // quarter.
      const float a = std::atan2(dx, -dy) / kTwoPi + 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Half the width of the soft edge, measured in turns. It shrinks with the distance from the
      // centre, so the blend does not fan out too widely at the rim. At the exact centre it is
      // zero.
      const float e = r > 0.0f ? 0.008f / std::exp(r / radius) : 0.0f;
      if (a <= opacity - e) continue;
      // Pixels past the edge are cleared. The zero width of the centre is caught here as well,
      // before the division by e below.
      if (a >= opacity + e || e <= 0.0f) {
        row[x] = 0;
        continue;
      }
      // Falls from 255 to 0 across the edge. For a pixel exactly at the opacity's angle, e / (2 *
      // e) leaves half, about 128.
      const int32_t edge = static_cast<int32_t>(std::lround((opacity + e - a) * 255.0f / (2.0f * e)));
      // Taking the smaller value keeps the pie's own soft rim from being brightened by the edge.
      row[x] = static_cast<uint8_t>(std::min<int32_t>(row[x], std::clamp(edge, 0, 255)));
    }
  }
}

ResultCode CTN3LayerPane::UpdateOpacityDial(float opacity, int32_t index, int32_t redraw, CWidget* row) {
  if (row == nullptr) row = FindRow(index);
  CTN5BorderlessButton* button = RowButton(row, kOpacitySlot);
  CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
  auto* pie = widget != nullptr ? dynamic_cast<CMaskWidget*>(widget->FindById(kOpacityPie)) : nullptr;
  if (pie == nullptr || LoadImage8Resource(kFullPie, nullptr, nullptr) == nullptr) return kResultSuccess;
  // Exactly -1 means "ask the layer side", so the comparison must come before the clamp, which
  // would turn it into 0.
  if (opacity == -1.0f) opacity = LayerFloat(kMessageLayerOpacity, index, 1.0f);
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  vCString tip = opacityTip_;
  tip.Append(vCString(static_cast<int>(std::lround(opacity * 100.0f))));
  tip.Append(vCString(u"%"));
  button->SetToolTipText(tip);
  // A layer below full opacity keeps its dial in view. At full opacity the button is just unpinned
  // and fades with its neighbours.
  if (opacity < 1.0f) {
    widget->SetOpacity(255, 0);
    SetPinned(widget, 1);
  } else {
    SetPinned(widget, 0);
  }
  DrawPie(pie, opacity);
  pie->InvalidateExtent(redraw);
  return kResultSuccess;
}

// Badges are created when first needed and deleted when no longer wanted, so a plain row has none.
// The row must not be null: both callers have checked it.
ResultCode CTN3LayerPane::UpdateBadge(int32_t badge_id, int32_t wanted, int32_t index, int32_t redraw, CWidget* row) {
  CWidget* badge = row->FindById(badge_id);
  if (wanted == 0) {
    if (badge != nullptr) {
      row->DeleteChild(badge, 0);
      if (redraw != 0) Redraw(row);
    }
    return kResultSuccess;
  }
  if (badge == nullptr) {
    badge = MakeWidget(badge_id == kBlendBadge ? u"LayerBlendBadge" : u"LayerEffectsBadge");
    if (badge == nullptr || row->AddChild(badge, 0) != kResultSuccess) return kResultSuccess;
    badge->SetUserData(kPinnedWord, index, 0);
    // The control id here is the badge's own id and not the layer index, so the two kinds of badge
    // can be told apart by it.
    CTN5BorderlessButton* button = AttachRowButton(badge, badge_id, 0);
    if (button == nullptr) {
      row->DeleteChild(badge, 0);
      return kResultSuccess;
    }
    badge->SetUserObject(0, button);
    if (redraw != 0) Redraw(row);
  } else if (!badge->IsVisible()) {
    badge->SetVisible(1, redraw);
  }
  return kResultSuccess;
}

ResultCode CTN3LayerPane::UpdateBlendMark(int32_t index, int64_t blend_name, int32_t redraw, CWidget* row) {
  if (row == nullptr) row = FindRow(index);
  if (row == nullptr || row->GetResourceId() == kGroupRow) return kResultSuccess;
  // -1 asks the layer side for the blend mode. The record is preset to the normal mode, so an
  // answer without a value shows no badge.
  if (blend_name == -1) {
    LayerPropertyParam record;
    record.index = index;
    record.value = kNormalBlend;
    if (!IsSuccess(Query(kMessageBlendMode, &record))) return kResultSuccess;
    blend_name = record.value;
  }
  return UpdateBadge(kBlendBadge, static_cast<uint32_t>(blend_name) != kNormalBlend ? 1 : 0, index, redraw, row);
}

ResultCode CTN3LayerPane::UpdateEffectsMark(int32_t index, int32_t redraw, CWidget* row) {
  if (row == nullptr) row = FindRow(index);
  if (row == nullptr || row->GetResourceId() == kGroupRow) return kResultSuccess;
  int32_t any = 0;
  for (uint32_t message = kEffectFirst; message <= kEffectLast && any == 0; ++message) {
    LayerPropertyParam record;
    record.index = index;
    // An effect counts as on whether the answer comes as the float 1 or as the integer 1, whose
    // bits differ. The loop ends at the first effect found on.
    if (IsSuccess(Query(message, &record)) && (record.Float() == 1.0f || record.value == 1u)) any = 1;
  }
  return UpdateBadge(kEffectsBadge, any, index, redraw, row);
}

// Moves the marking without rebuilding: the button whose control id is the index gets it, the
// others lose it. The row is then scrolled into view, which may open the group it lies in.
ResultCode CTN3LayerPane::HighlightCurrentRow(int32_t index) {
  if (contentWidget == nullptr || !contentWidget->IsVisible()) return kResultSuccess;
  for (int32_t i = 0; i < rowButtons_.count; ++i) {
    CTN5BorderlessButton* button = rowButtons_.data[i];
    if (button->GetControlId() == index) {
      SetHighlight(button, kHighlightStrength, kAccentWhenMoved);
    } else {
      SetHighlight(button, 0, 0);
    }
  }
  ScrollToRow(index, 0, 1);
  Redraw(contentWidget);
  return kResultSuccess;
}

// Index -1 means the current layer. If there is none, or it has no thumbnail, nothing happens.
ResultCode CTN3LayerPane::RefreshRowThumbnail(int32_t index) {
  if (index == -1) index = CurrentIndex();
  CWidget* row = FindRow(index);
  CWidget* thumbnail = row != nullptr ? row->FindById(kThumbnail) : nullptr;
  if (thumbnail == nullptr) return kResultSuccess;
  ThumbnailView view(thumbnail);
  PreviewDrawRequest request;
  request.widget = &view;
  request.layerIndex = index;
  Change(kMessageDrawThumbnail, &request);
  if (auto* image = dynamic_cast<CImWidget*>(thumbnail)) image->UpdateAndInvalidate(0);
  Redraw(row);
  return kResultSuccess;
}

// Copies the layer side's finished thumbnails instead of having them drawn again. Index -1 goes
// through the layers from 0 up, another index does that one layer.
ResultCode CTN3LayerPane::CopyLayerThumbnails(int32_t index) {
  const int32_t count = LayerCount();
  if (index >= count) return kResultSuccess;
  for (int32_t at = index == -1 ? 0 : index; at < count; ++at) {
    CWidget* row = FindRow(at);
    if (row != nullptr) {
      if (at >= rowButtons_.count) break;
      CImage* cached = nullptr;
      // The layer manager answers into the sender's place.
      SendToBackbone(kMessageThumbnailImage, reinterpret_cast<vCCmdTarget*>(&cached), at, 0);
      auto* thumbnail = dynamic_cast<CImWidget*>(row->FindById(kThumbnail));
      // A hidden row gets its new picture too, so it is right when its group opens. Just visible
      // rows are invalidated.
      if (cached != nullptr && thumbnail != nullptr && thumbnail->GetImage() != nullptr &&
          CopyImageInto(thumbnail->GetImage(), cached, 0) == kResultSuccess && row->IsVisible()) {
        thumbnail->InvalidateExtent(0);
      }
    }
    if (index != -1) break;
  }
  Redraw(contentWidget);
  return kResultSuccess;
}

ResultCode CTN3LayerPane::ScrollToRow(int32_t index, int32_t refresh, int32_t reveal) {
  LayerHierarchyInfo info;
  const bool described = Describe(index, &info);
  int32_t aim = index;
  if (reveal != 0) {
    // A layer inside a group may be out of sight, so the layer side is asked to reveal it, and the
    // rows are laid out again before its position is read.
    if (!described || info.groupIndex != -1) {
      if (IsSuccess(ChangeValue(kMessageRevealLayer, index))) LayoutRows(-1, 0);
    }
  } else if (described && info.listed == 0 && info.groupIndex >= 0) {
    aim = info.groupIndex;
  }
  CWidget* row = FindRow(aim);
  if (row == nullptr || viewport_ == nullptr || list_ == nullptr) return kResultSuccess;
  Rect place = row->GetFrame();
  // From here on the position is relative to the viewport. With a viewport of 200, a row ending at
  // 230 moves the list up by 30, and one starting at -15 moves it down by 15. A row already in
  // full view moves nothing.
  list_->RectToParent(&place);
  if (place.top < 0) {
    list_->SetY(list_->GetFrame().top - place.top, 0);
  } else if (place.bottom > viewport_->GetHeight()) {
    list_->SetY(list_->GetFrame().top - (place.bottom - viewport_->GetHeight()), 0);
  }
  if (scrollBar_ != nullptr) scrollBar_->PlaceThumb(0);
  if (refresh != 0) Redraw(contentWidget);
  return kResultSuccess;
}

// Colours a row for the light or dark shade: a background, and black or white ink for names,
// arrows and button pictures. Missing parts are skipped by SetColourOf.
ResultCode CTN3LayerPane::ApplyRowShade(CWidget* row, int32_t row_shade) {
  if (row == nullptr) return kResultSuccess;
  const bool dark = row_shade != 0;
  const uint32_t ink = dark ? 0xFFFFFFFFu : 0xFF000000u;
  if (row->GetResourceId() == kGroupRow) {
    SetColourOf(row, dark ? 0xFF484848u : 0xFFF2F2F2u);
    for (CWidget* part : {row->FindById(kGroupName), row->FindById(kGroupArrow)}) SetColourOf(part, ink);
    if (CWidget* holder = row->FindById(kGroupButtonHolder)) {
      for (int32_t i = 0; i < holder->GetChildCount(); ++i) {
        CWidget* child = holder->GetChild(i);
        SetColourOf(child->GetChildCount() > 0 ? child->GetChild(0) : child, ink);
      }
    }
    return kResultSuccess;
  }
  SetColourOf(row, dark ? pane_colour::kRowDark : pane_colour::kRowLight);
  SetColourOf(row->FindById(kLayerName), ink);
  SetColourOf(row->FindById(kIndentStrip), ink);
  for (int32_t slot = 0; slot < 5; ++slot) {
    CTN5BorderlessButton* button = RowButton(row, slot);
    CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
    // The slots are filtered by widget id, which relies on the ids of a layer row's buttons lying
    // between the visibility and the lock button's.
    if (widget == nullptr || widget->GetResourceId() < kVisibilityButton || widget->GetResourceId() > kLockButton) {
      continue;
    }
    if (dynamic_cast<CMaskWidget*>(widget) != nullptr) SetColourOf(widget, ink);
    if (widget->GetChildCount() > 0) SetColourOf(widget->GetChild(0), ink);
  }
  return kResultSuccess;
}

// ---- following the layer side ----

ResultCode CTN3LayerPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  if (message == pane_msg::kControlPressed || message == pane_msg::kControlClicked ||
      message == pane_msg::kControlRightClicked || message == pane_msg::kControlDoubleClicked) {
    auto* control = dynamic_cast<CTN3Control*>(sender);
    bool own = false;
    // The pane's own controls, the scroll bar and the main buttons, are told apart by pointer.
    // Only presses from other controls that target this pane, meaning the rows' buttons, go to
    // RouteRowControl.
    for (int32_t i = 0; i < controls.count && !own; ++i) own = controls.data[i] == sender;
    if (control != nullptr && control->GetTarget() == this && !own) {
      return RouteRowControl(message, control, low, high);
    }
    return kResultSuccess;
  }
  // Just a reading of the parameter. It is valid for messages that carry a property record; others
  // pass a plain number in low, and their cases must not touch it.
  const auto* property = PointerFromParam<const LayerPropertyParam>(low, high);
  // These messages are handled even when the pane is not shown, because the sizes and settings
  // they bring must be kept. RebuildRows itself then skips the work unless forced.
  switch (message) {
    case kApplySettings: {
      const auto* painting = PointerFromParam<const CProjectInfo>(low, high);
      if (painting == nullptr) return kResultBadParameter;
      TakeThumbnailSize(painting->width, painting->height, 1);
      return RebuildRows(1, 0);
    }
    case kDocumentCurrent: {
      // The sender is the document that came to the front.
      CProjectInfo* painting = nullptr;
      Query(kFrontDescription, &painting);
      if (sender == nullptr) return kResultSuccess;
      // The size is not sent here; the rebuild compares it with the one the layer side holds and
      // sends it if they differ.
      if (painting != nullptr) TakeThumbnailSize(painting->width, painting->height, 0);
      return RebuildRows(1, 0);
    }
    case kLargeThumbnails: {
      const auto* value = PointerFromParam<const int32_t>(low, high);
      largeThumbnails_ = value != nullptr && *value != 0 ? 1 : 0;
      CProjectInfo* painting = nullptr;
      Query(kFrontDescription, &painting);
      if (painting != nullptr) {
        TakeThumbnailSize(painting->width, painting->height, 1);
        return RebuildRows(1, 1);
      }
      return kResultSuccess;
    }
    case kMessageLayersChanged:
      if (JoinParam(low, high) != 0) return RebuildRows(1, 0);
      return kResultSuccess;
    case kMessageRasteriseLayer:
      return RebuildRows(1, 0);
    default:
      break;
  }
  // The messages below just touch up existing rows. A hidden pane can let them pass, since a
  // rebuild asks for names, marks and thumbnails afresh.
  if (!IsShown()) return kResultSuccess;
  switch (message) {
    case kMessageCurrentLayerChanged:
      return HighlightCurrentRow(low);
    case kLayerCellsChanged:
    case kTracingToPaint:
    case kMessageClearLayer:
    case kLayerPainted:
      return RefreshRowThumbnail(low);
    case kThumbnailsRenewed:
      return CopyLayerThumbnails(low);
    case kMessageLayerOpacity:
      // LayerFloat uses the same message to ask for the opacity, so the record is read as a new
      // value only when set says so.
      if (set != 0 && property != nullptr) UpdateOpacityDial(property->Float(), property->index, 1, nullptr);
      return kResultSuccess;
    case kMessageLayerVisibility:
      if (property != nullptr) UpdateVisibilityMark(property->index, 1, nullptr);
      return kResultSuccess;
    case kMessagePreserveTransparency:
    case kMessagePreservePosition:
    case kMessagePreservePixels:
    case kMessageLockAll:
      if (property != nullptr) UpdateLockMark(property->index, 1, nullptr);
      return kResultSuccess;
    case kMessageBlendMode:
      if (property != nullptr) UpdateBlendMark(property->index, property->value, 1, nullptr);
      return kResultSuccess;
    case kMessageLayerName:
      if (property != nullptr && property->object != nullptr) {
        const vCString name = *static_cast<const vCString*>(property->object);
        SetRowName(property->index, name, 0, nullptr);
      }
      return kResultSuccess;
    case kMessageGroupType:
      // A group that opens or closes moves the rows below it, so the layout starts at the group's
      // own row.
      if (set != 0 && property != nullptr) LayoutRows(property->index, 1);
      return kResultSuccess;
    case kRevealedLayer:
      return ScrollToRow(low, 1, 1);
    case kMessageAddLayer:
    case kMessageAddSprayLayer: {
      // The message's own parameter is not used: the layer side is asked which layer is current,
      // and that one is scrolled into view.
      int32_t current = -1;
      const ResultCode asked = Query(kMessageCurrentLayerIndex, &current);
      if (!IsSuccess(asked)) return asked;
      return ScrollToRow(current, 1, 1);
    }
    default:
      break;
  }
  if (message >= kEffectFirst && message <= kEffectLast && property != nullptr) {
    UpdateEffectsMark(property->index, 1, nullptr);
  }
  return kResultSuccess;
}
