/*
 * Lays a sheet's stickers out as small cells in a floating pane and places one on the canvas by
 * click or by drag. BuildForSheet makes the cells and keeps only the sheet's GUID, so each later
 * action finds the sheet again through the sticker manager. A press on a cell runs DragStickerOut,
 * which pumps messages until the button is let go; a click goes through OnButton. Both end in
 * ChooseSticker, which sends the placing request to the backbone. dropped_ links the two: it keeps
 * the click that follows a drop from placing a second sticker.
 */
#include "app/ui/panes/floating_sticker_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/document/sticker_manager.h"
#include "app/layers/placed_sticker.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/app_services.h"
#include "framework/imaging/image.h"
#include "framework/imaging/raster.h"
#include "framework/core/timer.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/events.h"

using namespace floating_sheet;

namespace floating_sheet {

// An empty layout returns the default SheetFit, which also avoids dividing by zero below. The pane
// is a little larger than the fitted sheet: 300 x 200 asks for 302 x 245, unless kMinimumSide is
// more. The 45 rows leave room for the shadow toggle.
SheetFit FitSheetLayout(Point layout) {
  SheetFit fit;
  if (layout.x <= 0 || layout.y <= 0) return fit;
  Rect fitted;
  (void)FitRectInRect(&fitted, Rect{0, 0, layout.x, layout.y}, Rect{0, 0, kFrameSide, kFrameSide});
  const int32_t width = fitted.right - fitted.left;
  const int32_t height = fitted.bottom - fitted.top;
  // Taken from the width alone and used for both directions of a cell in CellRect.
  fit.scale = static_cast<float>(width) / static_cast<float>(layout.x);
  fit.fitted = Point{width, height};
  fit.width = std::max(kMinimumSide, width + 2);
  fit.height = std::max(kMinimumSide, height + 45);
  return fit;
}

// The grid position is the sticker's centre as a fraction of the area. A sticker of 101 x 50 at
// scale 0.5 becomes 51 x 25; at (0.5, 0.5) in an area of 300 x 200 its centre is (150, 100) and
// the result is 125, 88, 176, 113. Right and bottom are added to the rounded corner, so the size
// is exact wherever the cell lies.
Rect CellRect(Point sticker_size, Vec2 grid_position, float scale, Point area) {
  const auto width = static_cast<int32_t>(std::lround(static_cast<float>(sticker_size.x) * scale));
  const auto height = static_cast<int32_t>(std::lround(static_cast<float>(sticker_size.y) * scale));
  const auto cx = static_cast<int32_t>(std::lround(grid_position.x * static_cast<float>(area.x)));
  const auto cy = static_cast<int32_t>(std::lround(grid_position.y * static_cast<float>(area.y)));
  const int32_t left = cx - width / 2;
  const int32_t top = cy - height / 2;
  return Rect{left, top, left + width, top + height};
}

namespace {

// Gives writable pixels even from a const image, and only makes sense for 32 bits per pixel, which
// DrawPeelFrame checks. The offset is computed in intptr_t so that a large image does not overflow
// it.
uint32_t* RowOf(const CImage* image, int32_t y) {
  return reinterpret_cast<uint32_t*>(image->GetPixels() + static_cast<intptr_t>(y) * image->GetStoredRowBytes());
}

// The flap's back: each channel 181/256 of the way to (200, 200, 224),
// except a pixel of exactly that colour.
uint32_t TintedBack(uint32_t pixel) {
  constexpr uint32_t kBack = 0xC8C8E0u;
  if ((pixel & 0xFFFFFFu) == kBack) return pixel;
  uint32_t out = pixel & 0xFF000000u;
  for (int32_t shift : {16, 8, 0}) {
    // Signed, because the target may be darker than the channel: red 255 gives 255 - 55 * 181 /
    // 256 = 217, and 0 gives 141. Alpha is carried over unchanged.
    const int32_t c = static_cast<int32_t>((pixel >> shift) & 0xFFu);
    const int32_t t = static_cast<int32_t>((kBack >> shift) & 0xFFu);
    out |= static_cast<uint32_t>(c + (t - c) * 181 / 256) << shift;
  }
  return out;
}

// The flap laid over the pixel with its alpha (normal blend).
uint32_t Over(uint32_t flap, uint32_t under) {
  const uint32_t a = flap >> 24;
  // An opaque flap replaces the pixel and a clear one leaves it alone. In between, over an opaque
  // pixel, a flap value of 200 with alpha 128 on 100 gives (200 * 128 + 100 * 127) / 255 = 150.
  if (a == 255) return flap;
  if (a == 0) return under;
  const uint32_t ua = under >> 24;
  const uint32_t out_a = a + ua * (255 - a) / 255;
  uint32_t out = out_a << 24;
  for (int32_t shift : {16, 8, 0}) {
    const uint32_t f = (flap >> shift) & 0xFFu;
    const uint32_t u = (under >> shift) & 0xFFu;
    out |= ((f * a + u * (255 - a)) / 255) << shift;
  }
  return out;
}

// Hides the cursors for as long as it lives, whichever way the drag ends.
class CursorsHiddenWhileCarried {
 public:
  CursorsHiddenWhileCarried() { BeginHideCursors(&record_); }
  ~CursorsHiddenWhileCarried() { EndHideCursors(&record_); }
  CursorsHiddenWhileCarried(const CursorsHiddenWhileCarried&) = delete;
  CursorsHiddenWhileCarried& operator=(const CursorsHiddenWhileCarried&) = delete;

 private:
  // Begin and End must be given the same record, which is why the object cannot be copied.
  HideCursorsRecord record_;
};

}  // namespace

// Draws one step of a corner peeling from the bottom right. With r and b the distances to the
// right and bottom edges, the fold runs along r + b = k: nearer the corner the sticker is gone,
// beyond the fold its back lies over the picture. Every target pixel is written, so no earlier
// frame shows through. False, with nothing drawn, unless both images have pixels at 32 bits.
bool DrawPeelFrame(CImage* target, const CImage* source, int32_t k) {
  if (target == nullptr || source == nullptr || target->HasPixels() == 0 || source->HasPixels() == 0 ||
      target->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32) {
    return false;
  }
  const int32_t w = target->GetWidth();
  const int32_t h = target->GetHeight();
  const int32_t sw = source->GetWidth();
  const int32_t sh = source->GetHeight();
  // The source pixel under a target pixel, both aligned at the bottom right.
  const auto source_at = [&](int32_t x, int32_t y, uint32_t* out) {
    // The offset is the difference in size, so a target pixel left of or above a smaller source
    // gives a negative index and counts as outside.
    const int32_t sx = x - (w - sw);
    const int32_t sy = y - (h - sh);
    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return false;
    *out = RowOf(source, sy)[sx];
    return true;
  };
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = RowOf(target, y);
    const int32_t to_bottom = h - 1 - y;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t to_right = w - 1 - x;
      uint32_t pixel = 0;
      const bool inside = source_at(x, y, &pixel);
      // Further than k from either edge the reflected point would fall outside the picture, so the
      // flap cannot reach here and the sticker shows as it was.
      if (to_bottom > k || to_right > k) {
        row[x] = inside ? pixel : 0u;
        continue;
      }
      if (to_right + to_bottom < k - 1) {
        row[x] = 0u;  // peeled off
        continue;
      }
      if (!inside) pixel = 0u;
      // The flap: the corner reflected across the fold.
      uint32_t flap = 0;
      // Reflection swaps the distances: r becomes k - b and b becomes k - r. With k = 10 the pixel
      // at r = 8, b = 6 shows the one from r = 4, b = 2, which lies in the peeled corner.
      if (source_at(w - 1 - (k - to_bottom), h - 1 - (k - to_right), &flap)) pixel = Over(TintedBack(flap), pixel);
      row[x] = pixel;
    }
  }
  return true;
}

// Renders one sticker as a picture the caller then owns, or returns null for a missing sheet, an
// unknown index, an empty sheet size or a failed render.
CImage* RenderDragPicture(CStickerSheet* sheet, int32_t index, int32_t shadow) {
  if (sheet == nullptr || sheet->GetStickerAt(index) == nullptr) return nullptr;
  const Point largest = sheet->GetMaxStickerSize();
  // The size comes from the sheet's largest sticker, not from the one dragged, and is capped at
  // kLargestDragSticker.
  const int32_t longest = std::max(largest.x, largest.y);
  if (longest <= 0) return nullptr;
  PlacedSticker placed;
  placed.placement.sheet.Reset(sheet);
  placed.placement.stickerIndex = index;
  placed.placement.baseSize = std::min(kLargestDragSticker, static_cast<float>(longest));
  if (shadow == 0) {
    placed.placement.shadowColour = 0;
    placed.placement.shadowRadius = 0.0f;
  }
  // Room enough that no drag picture is brought down to a painting's size.
  constexpr int32_t kRoom = 2 * static_cast<int32_t>(kLargestDragSticker);
  if (placed.Render(0, Point{kRoom, kRoom}) != kResultSuccess || placed.image == nullptr ||
      placed.image->HasPixels() == 0) {
    return nullptr;
  }
  CImage* picture = placed.image;
  // Detached from the local PlacedSticker, so the picture outlives it and belongs to the caller
  // alone.
  placed.image = nullptr;
  return picture;
}

}  // namespace floating_sheet

CTN3FloatingStickerSheet::CTN3FloatingStickerSheet() {
  paneId = kPaneId;
  // The title is the sheet's name, set when the pane is built.
  animate = 1;
}

CTN3FloatingStickerSheet::~CTN3FloatingStickerSheet() {
  // The cell buttons are not in the pane's controls list, so they have to be destroyed here.
  for (int32_t i = 0; i < cells_.count; ++i) cells_.data[i]->destroy(1);
  cells_.Free();
}

bool CTN3FloatingStickerSheet::ShowsSheet(const uint8_t* guid) const {
  return guid != nullptr && std::memcmp(guid, guid_, kStickerGuidBytes) == 0;
}

// index counts the cells that were made. A skipped sticker shifts the later ones, so the sticker's
// own index is read from the cell's user data instead.
CWidget* CTN3FloatingStickerSheet::GetCell(int32_t index) const {
  return index >= 0 && index < cells_.count ? cells_.data[index]->GetWidget() : nullptr;
}

int32_t CTN3FloatingStickerSheet::ShadowValue() const {
  // Without a toggle the shadow is on.
  return shadow_toggle_ == nullptr || shadow_toggle_->GetState() != 0 ? 1 : 0;
}

ResultCode CTN3FloatingStickerSheet::Build(int32_t setup_value, int32_t setup_record) {
  return BuildForSheet(SetupRecord<CStickerSheet>(setup_value, setup_record));
}

ResultCode CTN3FloatingStickerSheet::BuildForSheet(CStickerSheet* sheet) {
  if (sheet == nullptr) return kResultBadParameter;
  // Copied, as the sheet pointer is not kept past this method.
  std::memcpy(guid_, sheet->GetGuid(), kStickerGuidBytes);
  title_ = sheet->GetDisplayName().IsEmpty() ? sheet->GetName() : sheet->GetDisplayName();
  (void)SetTitle(title_);
  CWidget* area = contentWidget != nullptr ? contentWidget->FindById(kStickerArea) : nullptr;
  if (area == nullptr) return kResultCreateFailed;

  const SheetFit fit = FitSheetLayout(sheet->GetSize());
  (void)SetSize(fit.width, fit.height, 0, 0);
  // The area is the fitted sheet, across the middle of the pane, the toggle
  // under it.
  const Point area_size{std::max(1, fit.fitted.x), std::max(1, fit.fitted.y)};
  (void)area->SetSize(area_size.x, area_size.y, 0);
  (void)area->SetPosition((fit.width - area_size.x) / 2, 1 + std::max(0, (fit.height - 45 - area_size.y) / 2), 0);
  // A sticker whose cell cannot be made is left out and the loop goes on; the pane still opens
  // with the rest.
  for (int32_t i = 0; i < sheet->GetStickerCount(); ++i) {
    const CSticker* sticker = sheet->GetStickerAt(i);
    if (sticker == nullptr) continue;
    CImWidget* cell = CImWidget::New(kCell, nullptr, nullptr);
    if (cell == nullptr) continue;
    if (area->AddChild(cell, 0) != kResultSuccess) {
      delete cell;
      continue;
    }
    auto* button = new CTN5BorderlessButton();
    if (button == nullptr || button->Attach(cell, this, 0, 0, -1) != kResultSuccess ||
        cells_.Add(button) != kResultSuccess) {
      // The button goes before the cell, since it may already be attached to it.
      if (button != nullptr) button->destroy(1);
      (void)area->DeleteChild(cell, 0);
      continue;
    }
    (void)cell->SetUserData(0, i, 0);
    const Rect place = CellRect(sticker->GetSize(), sticker->GetGridPosition(), fit.scale, area_size);
    (void)cell->SetSize(std::max(1, place.right - place.left), std::max(1, place.bottom - place.top), 0);
    (void)cell->SetPosition(place.left, place.top, 0);
    // The cell takes the picture over once it is drawn; only a picture that failed to draw is
    // destroyed here.
    auto* picture = new CImage(cell->GetWidth(), cell->GetHeight());
    if (picture != nullptr && sheet->DrawInto(picture, i, 1) == kResultSuccess) {
      (void)cell->SetImage(picture, 0, 0);
    } else if (picture != nullptr) {
      picture->destroy(1);
    }
    (void)cell->UpdateAndInvalidate(0);
    // Adds left button events to those the cell already receives; the press that starts a drag is
    // one of them.
    cell->AddEventMask(cell->GetEventMask() | kMaskLeft, 1);
  }

  if (CWidget* toggle_widget = contentWidget->FindById(kShadowToggle)) {
    CWidget* root = rootWidget != nullptr ? rootWidget : contentWidget;
    // Leaves a margin of 10 on either side in a pane as narrow as kMinimumSide allows.
    if (toggle_widget->GetWidth() > root->GetWidth() - 20) (void)toggle_widget->SetWidth(root->GetWidth() - 20, 0);
    (void)toggle_widget->SetPosition(10, fit.height - 32, 0);
    auto* toggle = new CTN4ToggleControl();
    if (toggle != nullptr &&
        (toggle->Attach(toggle_widget, this, kShadowProperty, 0, kShadowProperty) != kResultSuccess ||
         controls.Add(toggle) != kResultSuccess)) {
      toggle->destroy(1);
      // Nulled after the failure so that ShadowValue falls back to its default instead of reading
      // a destroyed control.
      toggle = nullptr;
    }
    shadow_toggle_ = toggle;
    if (shadow_toggle_ != nullptr) (void)shadow_toggle_->SetState(sheet->GetShadowDefault() != 0 ? 1 : 0, 0);
  }
  return kResultSuccess;
}

// Matches the sender against the cells and sends presses to the drag and clicks to the placing.
// The message data is the pointer's position, or the origin when none came with it.
ResultCode CTN3FloatingStickerSheet::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                               int32_t) {
  if (message == kShuttingDown) {
    DestroyWidgets();
    return kResultSuccess;
  }
  // The cells' buttons are kept apart from the pane's own controls, which the
  // pane base alone hands on.
  for (int32_t i = 0; i < cells_.count; ++i) {
    if (cells_.data[i] != sender) continue;
    const Point* point = PointerFromParam<const Point>(low, high);
    const Point at = point != nullptr ? *point : Point{};
    switch (message) {
      case pane_msg::kControlPressed:
        // Cleared at each new press, so a drop whose click never arrived cannot swallow a later,
        // real click.
        dropped_ = 0;
        return OnControlPressed(cells_.data[i], at) == kResultHandled ? kResultHandled : kResultSuccess;
      case pane_msg::kControlClicked:
        // DragStickerOut set this during the press that has just ended: the sticker is placed
        // already and the click is used up.
        if (dropped_ != 0) {
          dropped_ = 0;
          return 3;
        }
        (void)OnButton(cells_.data[i], at);
        return 3;
      default:
        return kResultSuccess;
    }
  }
  return kResultSuccess;
}

ResultCode CTN3FloatingStickerSheet::OnDismissed(int64_t) {
  SendToUIManagerFlagged(kShownMessage, this, 0, 0);
  return kResultSuccess;
}

ResultCode CTN3FloatingStickerSheet::OnShown() {
  SendToUIManagerFlagged(kShownMessage, this, 1, 0);
  return kResultSuccess;
}

ResultCode CTN3FloatingStickerSheet::OnControlPressed(CTN3Control* control, Point) {
  CWidget* cell = control != nullptr ? control->GetWidget() : nullptr;
  // Other controls' presses are left alone, as only a cell can be dragged.
  if (cell == nullptr || cell->GetResourceId() != kCell) return kResultSuccess;
  return DragStickerOut(cell);
}

ResultCode CTN3FloatingStickerSheet::OnButton(CTN3Control* control, Point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  // A click gives no place on the canvas, so kNoPoint is sent for both coordinates.
  if (widget->GetResourceId() == kCell) {
    (void)ChooseSticker(static_cast<int32_t>(widget->GetUserData(0)), widget, kNoPoint, kNoPoint);
    return kResultHandled;
  }
  if (widget->GetResourceId() == kPaneCloseButtonId) {
    if (CTN3UIManager* ui = GetAppUIManager()) ui->CloseFloatingStickerSheet(ParamFromPointer(guid_));
    return 3;
  }
  return kResultSuccess;
}

// Opens a small window with the picture centred on the pointer. On success the picture belongs to
// the window's widget; on null it is still the caller's to destroy.
CPaletteWindow* CTN3FloatingStickerSheet::OpenDragWindow(CImage* picture, Point pointer) {
  CImWidget* shown = CImWidget::NewBlank(picture->GetWidth(), picture->GetHeight());
  if (shown == nullptr) return nullptr;
  auto* window = new CPaletteWindow();
  if (window == nullptr) {
    shown->destroy(1);
    return nullptr;
  }
  // Half sizes round down and the far edges are added to the near ones: a picture of 101 x 60 at
  // (500, 400) gets 450, 370, 551, 430.
  Rect rect{pointer.x - picture->GetWidth() / 2, pointer.y - picture->GetHeight() / 2, 0, 0};
  rect.right = rect.left + picture->GetWidth();
  rect.bottom = rect.top + picture->GetHeight();
  if (window->CreateToolWindow(rect, 1) == 0) {  // the window is gone with its failure
    shown->destroy(1);
    return nullptr;
  }
  CBackdrop* backdrop = window->GetBackdrop();
  if (backdrop == nullptr || backdrop->AddChild(shown, 0) != kResultSuccess) {
    // The widget has no parent yet, so destroying the window would not take it along.
    shown->destroy(1);
    (void)window->Destroy();
    return nullptr;
  }
  // The window takes no presses: the drop lands under it.
  window->SetHitTransparent(1);
  (void)shown->SetImage(picture, 0, 0);
  shown->SetVisible(1, 0);
  backdrop->SetReady();
  (void)window->Show(1);
  return window;
}

// Plays the peel on a temporary widget of its own over the hidden cell. The source image stays the
// cell's and is only read, so the cell must keep it until the animation ends.
void CTN3FloatingStickerSheet::PeelCell(CWidget* cell) {
  auto* image_cell = dynamic_cast<CImWidget*>(cell);
  CWidget* parent = cell->GetParent();
  const CImage* source = image_cell != nullptr ? image_cell->GetImage() : nullptr;
  if (source == nullptr || source->HasPixels() == 0 || parent == nullptr) return;
  // A square of the longer side, so the picture fits whichever way it is long.
  const int32_t side = std::max(cell->GetWidth(), cell->GetHeight());
  CImWidget* peel = CImWidget::NewBlank(side, side);
  if (peel == nullptr) return;
  if (parent->AddChild(peel, 0) != kResultSuccess) return;
  const Point at = cell->GetPosition();
  (void)peel->SetPosition(at.x + cell->GetWidth() / 2 - side / 2, at.y + cell->GetHeight() / 2 - side / 2, 0);
  peel->SetVisible(1, 0);
  (void)PeelStickerAnimation(peel, source);
}

// Blocks until the peel is over, handling messages between frames, then removes the widget from
// its parent; the caller must not use it afterwards.
ResultCode CTN3FloatingStickerSheet::PeelStickerAnimation(CImWidget* widget, const CImage* source) {
  if (widget == nullptr) return kResultSuccess;
  CAppBase* app = GetApp();
  const int32_t size = std::max(widget->GetWidth(), widget->GetHeight());
  CTimer timer;
  for (;;) {
    const uint32_t elapsed = plat::MillisecondClock() - timer.GetStartMilliseconds();
    if (elapsed >= static_cast<uint32_t>(kPeelMilliseconds)) break;
    // The fold follows the clock, not the number of frames, so a slow machine skips steps but
    // takes no longer. For a size of 80, k is 40 at half time, and it stays below 80. The product
    // is 64 bits wide to keep it from overflowing.
    const int32_t k = static_cast<int32_t>(static_cast<int64_t>(elapsed) * size / kPeelMilliseconds);
    if (DrawPeelFrame(widget->GetImage(), source, k)) widget->InvalidateExtent(1);
    if (app == nullptr || app->YieldToMessages(1) != kResultSuccess) break;
  }
  if (CWidget* parent = widget->GetParent()) (void)parent->DeleteChild(widget, 1);
  return kResultSuccess;
}

CStickerManager* CTN3FloatingStickerSheet::AskStickerManager() {
  CStickerManager* manager = nullptr;
  // A failed request gives null even if something was written to manager.
  if (ui_backbone::Ask(this, sticker_msg::kStickerManager, &manager) != kResultSuccess) return nullptr;
  return manager;
}

// Looked up by GUID for each action; null when there is no manager or it does not find the sheet.
CStickerSheet* CTN3FloatingStickerSheet::FindOwnSheet(CStickerManager* manager) {
  return manager != nullptr ? manager->FindSheet(guid_) : nullptr;
}

void CTN3FloatingStickerSheet::Report(ResultCode code) {
  if (CTN3UIManager* ui = GetAppUIManager()) ui->ReportErrorText(code, kFailureText);
}

// Builds the placing request for a sticker and sends it. Failures are shown to the user through
// Report, and the return value is success in either case.
ResultCode CTN3FloatingStickerSheet::ChooseSticker(int32_t index, CWidget*, float x, float y) {
  CStickerManager* manager = AskStickerManager();
  if (manager == nullptr) {
    Report(kResultBadParameter);
    return kResultSuccess;
  }
  CStickerSheet* sheet = FindOwnSheet(manager);
  float zoom = 1.0f;
  float rotation = 0.0f;
  (void)ui_backbone::Ask(this, kViewZoom, &zoom);
  (void)ui_backbone::Ask(this, kViewRotation, &rotation);
  // Written as a negated comparison so that NaN is caught too; zero, negative and infinite values
  // also become 1, which keeps the division below finite.
  if (!(zoom > 0.0f) || !std::isfinite(zoom)) zoom = 1.0f;
  if (!std::isfinite(rotation)) rotation = 0.0f;

  StickerSheetQuery request;
  request.sheetIndex = manager->IndexOfSheet(sheet);
  // A sheet of a painting that the library does not hold is named by GUID.
  if (request.sheetIndex < 0 && sheet != nullptr) std::memcpy(request.guid, guid_, kStickerGuidBytes);
  request.stickerIndex = index;
  request.x = x;
  request.y = y;
  // The inverse of the view's zoom: at a zoom of 2 the request asks for 0.5.
  request.scale = 1.0f / zoom;
  request.rotation = rotation;
  request.shadow = ShadowValue();
  if (sheet == nullptr) {
    Report(kResultCreateFailed);
    return kResultSuccess;
  }
  // Sent once the sheet is known to be there, but before the placing has been tried.
  SendToUIManagerFlagged(ui_msg::kPlaySound, this, kPlaceSound, 0);
  const int64_t param = ParamFromPointer(&request);
  if (SendToBackboneFlagged(sticker_msg::kPlaceSticker, this, ParamLow(param), ParamHigh(param)) != kResultSuccess)
    Report(kResultCreateFailed);
  return kResultSuccess;
}

// Waits for the pointer to leave the press point, carries a picture of the sticker until the
// button is up, then places it at the drop. Returning success means no drag took place and the
// click may follow; kResultHandled means the sticker was dropped.
ResultCode CTN3FloatingStickerSheet::DragStickerOut(CWidget* cell) {
  CAppBase* app = GetApp();
  if (app == nullptr || cell == nullptr) return kResultSuccess;
  const Point start = app->GetCursorPosition();
  // The button may be up again by the time the press is handled; then it is a plain click.
  if (app->IsPrimaryButtonDown() == 0) return kResultSuccess;
  Point now = start;
  for (;;) {
    const float dx = static_cast<float>(now.x - start.x);
    const float dy = static_cast<float>(now.y - start.y);
    // The straight distance counts, so a move of 3 across and 4 down is 5.
    if (std::sqrt(dx * dx + dy * dy) >= kDragThreshold) break;
    if (app->YieldToMessages(1) != kResultSuccess) return kResultSuccess;
    if (app->IsPrimaryButtonDown() == 0) return kResultSuccess;
    now = app->GetCursorPosition();
  }
  SendToUIManagerFlagged(ui_msg::kPlaySound, this, kDragSound, 0);
  // Looked up after the wait above, which let other messages run. A sheet that is gone gives no
  // picture and the drag ends below, before the cell is hidden.
  CStickerSheet* sheet = FindOwnSheet(AskStickerManager());
  CImage* picture = RenderDragPicture(sheet, static_cast<int32_t>(cell->GetUserData(0)), ShadowValue());
  if (picture == nullptr) return kResultSuccess;
  // Kept apart, because the picture then passes to the drag window or is destroyed, while the loop
  // still needs its size.
  const Point size{picture->GetWidth(), picture->GetHeight()};
  cell->SetVisible(0, 1);
  PeelCell(cell);
  // The peel has pumped messages and taken time, so the pointer is read again rather than reusing
  // now.
  drag_window_ = OpenDragWindow(picture, app->GetCursorPosition());
  // Without a window the drag goes on unseen and the drop still counts.
  if (drag_window_ == nullptr) picture->destroy(1);
  // The sticker under the pointer stands for the cursor until the drop.
  const CursorsHiddenWhileCarried hidden;
  CTN3UIManager* ui = GetAppUIManager();
  // Paired with the call after the loop. The loop is left only by its condition or by break, so
  // the mode is always switched back.
  if (ui != nullptr) ui->ExecuteCommand(kSetPanelSoloMode, 1, 0, this, 0);
  while (PumpWhileButtonDown()) {
    if (plat::IsTakenPressReleased() || !IsMouseOrPenButtonDown()) break;
    const Point at = app->GetCursorPosition();
    if (drag_window_ != nullptr) (void)drag_window_->MoveTo(at.x - size.x / 2, at.y - size.y / 2, 1);
  }
  if (ui != nullptr) ui->ExecuteCommand(kSetPanelSoloMode, 0, 0, this, 0);
  // Read before the windows change, so the drop is where the button came up.
  const Point release = app->GetCursorPosition();
  if (drag_window_ != nullptr) {
    (void)drag_window_->Show(0);
    (void)drag_window_->Destroy();
    drag_window_ = nullptr;
  }
  // The cell comes back, as a sheet can give the same sticker again.
  cell->SetVisible(1, 1);
  // The panes the drag hid come back; this one stays in front of them.
  if (window != nullptr) (void)window->Show(1);
  CWindowBase* main_window = GetMainWindow();
  const Point origin = main_window != nullptr ? main_window->GetScreenOrigin() : Point{};
  // From screen to main window coordinates: a release at (900, 500) with the window at (100, 50)
  // gives (800, 450). The request below then turns the point into canvas coordinates in place.
  Vec2 point{static_cast<float>(release.x - origin.x), static_cast<float>(release.y - origin.y)};
  const int64_t param = ParamFromPointer(&point);
  (void)SendToBackbone(kViewToCanvas, this, ParamLow(param), ParamHigh(param));
  // The button's release after the drop is no click.
  dropped_ = 1;
  (void)ChooseSticker(static_cast<int32_t>(cell->GetUserData(0)), cell, std::round(point.x), std::round(point.y));
  return kResultHandled;
}
