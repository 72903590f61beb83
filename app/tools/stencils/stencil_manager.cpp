/*
 * Keeps the list of stencil widgets lying over the canvases of open documents, and makes, changes,
 * hides and deletes them in answer to messages. HandleMessage is the entry for requests: it joins
 * the two halves of a parameter into a pointer or number and hands it to a handler. The Add
 * functions each prepare a widget in their own way and meet in AttachStencil, which puts it in
 * stencils_ and in the host widget. The list mixes the stencils of all documents, and
 * currentCanvas_ decides which of them count as current. Initialise must have found a host before
 * a stencil can be added.
 */
#include "app/tools/stencils/stencil_manager.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/stencils/ruler_rendering.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/frisket_shadow.h"
#include "platform/clock.h"

using namespace stencil_msg;

namespace {

// Set by the manager's constructor and cleared by its destructor, so it is null whenever no
// manager has been made yet.
CTN3FrisketManager* g_stencilManager = nullptr;
// Borrowed and possibly null: nothing here makes or destroys it, and RemoveStencil checks it
// before use.
CStencilServices* g_stencilServices = nullptr;

constexpr uint32_t kStencilWidgetId = 0x6672736Bu;  // 'frsk'
// The event flags a stencil adds: its heartbeat (the fades) and gestures.
constexpr uint32_t kStencilEvents = kMaskHeartbeat | kMaskGesture;
// The overlay's alpha from which a point belongs to the stencil.
constexpr uint32_t kStencilHitOpacity = 32;

// A message carries a pointer as two 32-bit halves; this joins them without checking that the
// result points to a T, so the message number alone decides the type.
template <typename T>
T* Record(int32_t low, int32_t high) {
  return PointerFromParam<T>(low, high);
}

int64_t Address(const void* p) { return ParamFromPointer(p); }

// The context is the stencil that owns the pin, as registered in AttachStencil. The press counts
// as taken whatever the stencil answers.
int32_t PinPressed(void* context, CWidget*, CWidget**, Point) {
  (void)static_cast<CFrisketWidget*>(context)->OnPinLeftDown();
  return 1;
}

// A stencil widget of the manager on the canvas's document; null without
// memory.
CFrisketWidget* NewStencilOf(CTN3FrisketManager* manager, CCanvas* canvas) {
  auto* widget = new CFrisketWidget();
  if (widget == nullptr) return nullptr;
  widget->manager = manager;
  widget->canvas = canvas;
  widget->document = canvas->document;
  return widget;
}

// A widget made but not attached goes without touching the list.
void DiscardStencil(CFrisketWidget* widget) {
  widget->manager = nullptr;
  widget->destroy(1);
}

}  // namespace

CStencilServices* GetStencilServices() { return g_stencilServices; }
void SetStencilServices(CStencilServices* services) { g_stencilServices = services; }
CTN3FrisketManager* GetStencilManager() { return g_stencilManager; }

CTN3FrisketManager::CTN3FrisketManager() {
  const uint32_t now = plat::MillisecondClock();
  // The product wraps modulo 2 to the 32nd, and the lowest bit is forced on in both seeds, so
  // neither is zero even when the clock reads 0.
  random_.Seed(now | 1u, (now * 2654435761u) | 1u);
  // With two managers alive the newer one is the global; the destructor therefore clears the
  // pointer only when it still names the manager going away.
  g_stencilManager = this;
}

CTN3FrisketManager::~CTN3FrisketManager() {
  // The widgets outlive the manager in their host: none may reach it after.
  for (int32_t i = 0; i < stencils_.count; ++i) stencils_.data[i]->manager = nullptr;
  // This frees the array of pointers, not the widgets, which belong to their host. The loop above
  // has to come first, as it walks that array.
  stencils_.Free();
  snapPoints_.Free();
  if (edgeMask_ != nullptr) edgeMask_->destroy(1);
  if (g_stencilManager == this) g_stencilManager = nullptr;
  // The rulers' glyphs are kept while stencils may be drawn; they are made
  // again when a later manager's ruler needs them.
  ClearRulerGlyphs();
}

ResultCode CTN3FrisketManager::Initialise(CWidget* root) {
  CCanvas* canvas = nullptr;
  (void)SendToBackbone(kCanvasQuery, this, ParamLow(Address(&canvas)), ParamHigh(Address(&canvas)));
  // Stays null when nobody answers the query, and AddStencil and its siblings then decline to make
  // anything.
  currentCanvas_ = canvas;
  if (root == nullptr) return kResultSuccess;
  hostWidget_ = root->FindById(kStencilHostWidgetId);
  // A tree without the dedicated host still works: the stencils then become children of the root
  // itself.
  if (hostWidget_ == nullptr) hostWidget_ = root;
  hostWidget_->AddEventMask(kMaskGesture | kMaskHeartbeat, 1);
  return kResultSuccess;
}

// ---- finding ----

int32_t CTN3FrisketManager::IsCurrent(const CFrisketWidget* widget) const {
  // The test on currentCanvas_ matters: without it a stencil with a null canvas would count as
  // current while no document is in front.
  return widget != nullptr && currentCanvas_ != nullptr && widget->canvas == currentCanvas_ ? 1 : 0;
}

int32_t CTN3FrisketManager::CountCurrentStencils() const {
  int32_t count = 0;
  for (int32_t i = 0; i < stencils_.count; ++i) count += IsCurrent(stencils_.data[i]);
  return count;
}

// The index counts current stencils only, passing over those of other documents. With the list A,
// B, C and B on another canvas, index 1 gives C. IndexOfStencil is the reverse and gives 1 for C.
CFrisketWidget* CTN3FrisketManager::CurrentStencilAt(int32_t index) const {
  if (index < 0) return nullptr;
  for (int32_t i = 0; i < stencils_.count; ++i) {
    if (IsCurrent(stencils_.data[i]) == 0) continue;
    if (index-- == 0) return stencils_.data[i];
  }
  return nullptr;
}

// Searches the current canvas only; should two of its stencils share an Idx, the earlier one in
// the list is returned.
CFrisketWidget* CTN3FrisketManager::FindStencilById(int32_t id) const {
  if (currentCanvas_ == nullptr) return nullptr;
  for (int32_t i = 0; i < stencils_.count; ++i)
    if (IsCurrent(stencils_.data[i]) != 0 && stencils_.data[i]->Idx == id) return stencils_.data[i];
  return nullptr;
}

// Unlike the other searches this one covers the stencils of all documents. A storedId of -1 means
// that none was stored; otherwise just its low 32 bits are compared and the high half is ignored.
CFrisketWidget* CTN3FrisketManager::FindStencilByToolboxId(int32_t key) const {
  for (int32_t i = 0; i < stencils_.count; ++i) {
    const int64_t stored = stencils_.data[i]->storedId;
    if (stored != -1 && static_cast<int32_t>(stored & 0xFFFFFFFF) == key) return stencils_.data[i];
  }
  return nullptr;
}

int32_t CTN3FrisketManager::IndexOfStencil(const CFrisketWidget* widget) const {
  if (widget == nullptr || currentCanvas_ == nullptr) return -1;
  int32_t index = 0;
  for (int32_t i = 0; i < stencils_.count; ++i) {
    if (IsCurrent(stencils_.data[i]) == 0) continue;
    if (stencils_.data[i] == widget) return index;
    ++index;
  }
  return -1;
}

namespace {

// A widget named by a message is used only when it is one of the list: the
// parameter comes from elsewhere.
CFrisketWidget* Listed(const vCArray<CFrisketWidget*>& list, const void* candidate) {
  // The candidate is compared as an address and not read through. Null comes back both for null
  // and for an unknown address; SetModeOf, SetFlagOf and DeleteStencils take null to mean all
  // stencils.
  if (candidate == nullptr) return nullptr;
  for (int32_t i = 0; i < list.count; ++i)
    if (list.data[i] == candidate) return list.data[i];
  return nullptr;
}

}  // namespace

// ---- view mapping ----

Vec2 CTN3FrisketManager::CanvasToView(Vec2 point) const {
  // Scales by the zoom, then turns about the middle of the view; rotation is in whole turns. With
  // a view of 0, 0, 800, 600, zoom 2 and rotation 0.25, the point (100, 50) becomes (-200, -200)
  // from the middle, turns to (200, -200) and lands at (600, 100).
  const CCanvas* c = currentCanvas_;
  if (c == nullptr) return point;
  const Rect& r = c->viewRect;
  const double z = c->zoom > 0.0f ? c->zoom : 1.0f;
  // Half the view's width, rounded down by the integer shift. ViewToCanvas has to use the same
  // rounding, or a point sent there and back would drift when the width is odd.
  const double mx = ((r.left + r.right) >> 1) - r.left;
  const double my = ((r.top + r.bottom) >> 1) - r.top;
  const double angle = static_cast<double>(c->rotation) * 6.283185307179586;
  const double x = point.x * z - mx;
  const double y = point.y * z - my;
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  return Vec2{static_cast<float>(x * cs - y * sn + mx + r.left), static_cast<float>(x * sn + y * cs + my + r.top)};
}

Vec2 CTN3FrisketManager::ViewToCanvas(Vec2 point) const {
  // Undoes CanvasToView step by step in the opposite order: off with the middle, turn by the
  // negated angle, add the middle, and divide by the zoom last. The point (600, 100) of the
  // example there comes back as (100, 50). A zoom of zero or less counts as 1, which keeps the
  // division defined.
  const CCanvas* c = currentCanvas_;
  if (c == nullptr) return point;
  const Rect& r = c->viewRect;
  const double z = c->zoom > 0.0f ? c->zoom : 1.0f;
  const double mx = ((r.left + r.right) >> 1) - r.left;
  const double my = ((r.top + r.bottom) >> 1) - r.top;
  const double angle = -static_cast<double>(c->rotation) * 6.283185307179586;
  const double x = point.x - r.left - mx;
  const double y = point.y - r.top - my;
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  return Vec2{static_cast<float>((x * cs - y * sn + mx) / z), static_cast<float>((x * sn + y * cs + my) / z)};
}

// ---- making ----

Vec2 CTN3FrisketManager::RandomViewPoint() {
  const float w = hostWidget_ != nullptr ? static_cast<float>(hostWidget_->GetWidth()) : 0.0f;
  const float h = hostWidget_ != nullptr ? static_cast<float>(hostWidget_->GetHeight()) : 0.0f;
  const float r1 = random_.NextFloat();
  const float r2 = random_.NextFloat();
  // A draw of 0 gives the middle of the host and a draw of 1 gives 80 percent of its width or
  // height, so new stencils spread out from the centre instead of stacking up.
  return Vec2{w * (0.5f + 0.3f * r1), h * (0.5f + 0.3f * r2)};
}

void CTN3FrisketManager::AskRulerUnit(CFrisketWidget* widget) {
  // An answer of 0 falls back to unit 1, other answers are held to 0 through 4, and without a
  // successful answer the widget keeps the unit it had.
  int32_t unit = 1;
  if (SendToBackbone(kUnit, this, ParamLow(Address(&unit)), ParamHigh(Address(&unit))) == kResultSuccess)
    widget->UnitA = unit != 0 ? std::clamp(unit, 0, 4) : 1;
}

// Takes over the image, on failure too. When an image is given, kind no longer chooses the shape;
// x and y are a point in the host's view or one of the special values handled below.
CFrisketWidget* CTN3FrisketManager::AddStencil(CImage8* image, int32_t kind, int32_t mode, const vCString& name,
                                               CCanvas* canvas, int32_t x, int32_t y) {
  // Used while the image is still ours. A pooled image is left alone because its pool owns it.
  // From SetMaskImage on, the image is left to the widget, so the fail path below discards the
  // widget alone.
  const auto dropImage = [image]() -> CFrisketWidget* {
    if (image != nullptr && image->IsPooled() == 0) image->destroy(1);
    return nullptr;
  };
  if (currentCanvas_ == nullptr || hostWidget_ == nullptr) return dropImage();
  if (canvas == nullptr) canvas = currentCanvas_;
  CFrisketWidget* widget = NewStencilOf(this, canvas);
  if (widget == nullptr) return dropImage();
  widget->name = name;
  const auto fail = [&]() -> CFrisketWidget* {
    DiscardStencil(widget);
    return nullptr;
  };
  // The 400 stands in for the side of a bitmap stencil that has no picture yet; it takes part only
  // in the scale computed below.
  const int32_t side = image != nullptr ? std::max(image->GetWidth(), image->GetHeight()) : 400;
  if (image != nullptr) {
    if (widget->SetMaskImage(image) != kResultSuccess) return fail();
  } else if (kind != kStencilBitmap) {
    (void)widget->SetShapeKind(kind);
  }
  if (mode != widget->Mode) widget->SetMode(mode);

  const float zoom = canvas->zoom > 0.0f ? canvas->zoom : 1.0f;
  // A third of the average of the host's width and height, in canvas units. A host of 1200 by 600
  // at zoom 1 gives 300, and at zoom 2 gives 150, so the stencil looks equally large on screen at
  // either zoom.
  const float t =
      (static_cast<float>(hostWidget_->GetWidth()) + static_cast<float>(hostWidget_->GetHeight())) / 6.0f / zoom;
  float scale = 1.0f / zoom;
  if (widget->kind == kStencilBitmap || (image == nullptr && kind == kStencilBitmap)) {
    // Makes the longer side of the picture t units long: with t at 300, a picture 600 wide gets
    // scale 0.5. The max keeps an empty picture from dividing by zero.
    scale = t / static_cast<float>(std::max(side, 1));
  } else if (widget->kind == kStencilRuler) {
    // A ruler grows by its length, not by its scale, which stays at 1 / zoom. With t at 300 this
    // is 365.7, cut to 365.
    widget->Len = std::clamp(std::trunc(t * 1.219f), 100.0f, 1000.0f);
    AskRulerUnit(widget);
  }

  Vec2 at{static_cast<float>(x), static_cast<float>(y)};
  // A -1 in either coordinate asks for a random place and a -2 for the cursor; -1 is tested first
  // and wins when both occur.
  if (x == -1 || y == -1) {
    at = RandomViewPoint();
  } else if (x == -2 || y == -2) {
    Point cursor{};
    if (CAppBase* app = GetApp()) cursor = app->GetCursorPosition();
    hostWidget_->ScreenToLocal(&cursor);
    at = Vec2{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
  }
  Vec2 onCanvas = ViewToCanvas(at);
  // A stencil's Loc is measured from the centre of the canvas, not its corner: on a canvas of 1000
  // by 800 the point (500, 400) becomes (0, 0).
  onCanvas.x -= static_cast<float>(canvas->width) / 2.0f;
  onCanvas.y -= static_cast<float>(canvas->height) / 2.0f;
  if (AttachStencil(widget, onCanvas, scale, 0.0f) != kResultSuccess) return fail();
  // AttachStencil appends to the list, so the new stencil's index is the last one.
  StencilLookup added{stencils_.count - 1, widget};
  (void)SendToBackboneFlagged(kAdded, this, ParamLow(Address(&added)), ParamHigh(Address(&added)));
  (void)SendToBackboneFlagged(kChanged, this, 0, 0);
  return widget;
}

// Differs from AddStencil in that the position is already measured from the canvas's centre and
// needs no view mapping, and in that the caller chooses the id and gets a result code.
ResultCode CTN3FrisketManager::AddStencilFromScript(int32_t id, int32_t kind, int32_t mode, Vec2 position,
                                                    float scale, float rotation, Vec2 pin, vCStream* image) {
  // A bitmap needs a stream and another kind must not have one; a mismatch either way is refused
  // before anything is made.
  if ((kind == kStencilBitmap) != (image != nullptr)) return kResultBadParameter;
  if (currentCanvas_ == nullptr || hostWidget_ == nullptr) return kResultBadParameter;
  CImage8* decoded = nullptr;
  if (kind == kStencilBitmap) {
    // Owned here until SetMaskImage receives it, which is why the two early returns below destroy
    // it and the later ones do not.
    decoded = new CImage8();
    if (decoded == nullptr) return kResultOutOfMemory;
    const ResultCode read = LoadImageFromStream(image, decoded, nullptr);
    if (read != kResultSuccess) {
      decoded->destroy(1);
      return read;
    }
  }
  CFrisketWidget* widget = NewStencilOf(this, currentCanvas_);
  if (widget == nullptr) {
    if (decoded != nullptr) decoded->destroy(1);
    return kResultOutOfMemory;
  }
  const auto fail = [&](ResultCode code) {
    DiscardStencil(widget);
    return code;
  };
  if (decoded != nullptr) {
    const ResultCode taken = widget->SetMaskImage(decoded);
    if (taken != kResultSuccess) return fail(taken);
  } else if (kind != kStencilKindNone) {
    const ResultCode shaped = widget->SetShapeKind(kind);
    if (shaped != kResultSuccess) return fail(shaped);
  }
  if (mode != widget->Mode) widget->SetMode(mode);
  // The finite test comes before the clamp because a NaN fails each comparison in the clamp and
  // would pass straight through it.
  widget->Pin = Vec2{std::isfinite(pin.x) ? std::clamp(pin.x, -kStencilMaxPosition, kStencilMaxPosition) : 0.0f,
                     std::isfinite(pin.y) ? std::clamp(pin.y, -kStencilMaxPosition, kStencilMaxPosition) : 0.0f};
  if (widget->kind == kStencilRuler) {
    const float zoom = currentCanvas_->zoom > 0.0f ? currentCanvas_->zoom : 1.0f;
    const float t =
        (static_cast<float>(hostWidget_->GetWidth()) + static_cast<float>(hostWidget_->GetHeight())) / 6.0f / zoom;
    widget->Len = std::clamp(std::trunc(t * 1.219f), kStencilMinLength, kStencilMaxLength);
    AskRulerUnit(widget);
  }
  // Replaces the widget's own id by the caller's, so that FindStencilById finds the stencil under
  // the number the script knows.
  widget->Idx = id;
  // One coordinate that is not finite discards both, putting the stencil at the canvas's centre.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) position = Vec2{};
  position = Vec2{std::clamp(position.x, -kStencilMaxPosition, kStencilMaxPosition),
                  std::clamp(position.y, -kStencilMaxPosition, kStencilMaxPosition)};
  const ResultCode attached = AttachStencil(widget, position, std::isfinite(scale) ? scale : 1.0f, rotation);
  if (attached != kResultSuccess) return fail(attached);
  // This path reports the stencil with kRecordAdded after kAdded, where AddStencil sends kChanged.
  StencilLookup added{stencils_.count - 1, widget};
  (void)SendToBackboneFlagged(kAdded, this, ParamLow(Address(&added)), ParamHigh(Address(&added)));
  (void)SendToBackboneFlagged(kRecordAdded, widget, ParamLow(Address(widget)), ParamHigh(Address(widget)));
  return kResultSuccess;
}

// Reads one record of size bytes from the stream's present position. No message announces the
// stencil; the caller learns of it through made, which is null unless everything succeeded.
ResultCode CTN3FrisketManager::AddStencilFromStream(vCStream* stream, int64_t size, CFrisketWidget** made) {
  if (made != nullptr) *made = nullptr;
  if (stream == nullptr || size <= 0 || currentCanvas_ == nullptr || hostWidget_ == nullptr)
    return kResultBadParameter;
  CFrisketWidget* widget = NewStencilOf(this, currentCanvas_);
  if (widget == nullptr) return kResultOutOfMemory;
  const auto fail = [&](ResultCode code) {
    DiscardStencil(widget);
    return code;
  };
  const int64_t start = stream->GetPosition();
  ResultCode code = widget->ReadRecord(stream, start + size);
  if (code != kResultSuccess) return fail(code);
  // The record has already set these values on the widget; handing them back sends them through
  // AttachStencil's limits, so a stored scale that is too small is raised.
  code = AttachStencil(widget, widget->Loc, widget->Scale, widget->Rot);
  if (code != kResultSuccess) return fail(code);
  if (made != nullptr) *made = widget;
  return kResultSuccess;
}

ResultCode CTN3FrisketManager::AddStencilFromLayer(StencilFromLayerRequest* request) {
  if (request == nullptr) return kResultBadParameter;
  CCanvas* canvas = currentCanvas_;
  // Without a canvas, a view or a host this is a quiet success that leaves the request's widget
  // and image as they were, so a caller has to look at them and not at the result alone.
  if (canvas == nullptr || canvas->viewWidget == nullptr || hostWidget_ == nullptr) return kResultSuccess;
  CLayer* layer = AsPaintLayer(canvas->layerManager.GetLayer(request->layerIndex));
  if (layer == nullptr || canvas->width <= 0 || canvas->height <= 0) return kResultBadParameter;
  // The layer's coverage over the whole canvas, inverted: the unpainted
  // cells are the ones the stencil covers.
  auto* image = new CImage8(canvas->width, canvas->height);
  if (image == nullptr) return kResultOutOfMemory;
  CImNav8 out(image);
  if (image->HasPixels() == 0 || out.IsValid() == 0) {
    image->destroy(1);
    return kResultOutOfMemory;
  }
  // The layer's cells may cover less than the canvas. What the loop below does not reach keeps
  // 255, the same value as an unpainted cell.
  out.Fill(255);
  {
    // The navigator lives just for this block, so it is gone before AttachStencil calls
    // MergeBufferLayer.
    CPaintCellNav cells(layer->GetCells());
    if (cells.IsValid() == 0) {
      image->destroy(1);
      return kResultOutOfMemory;
    }
    const int32_t w = std::min(cells.GetWidth(), out.GetWidth());
    const int32_t h = std::min(cells.GetHeight(), out.GetHeight());
    for (int32_t y = 0; y < h; ++y) {
      cells.BeginRow(y);
      uint8_t* row = out.GetRow(y);
      for (int32_t x = 0; x < w; ++x) {
        const CPaintCell* cell = cells.Next();
        // The top byte of the colour is its alpha: full alpha 255 gives 0, alpha 64 gives 191, and
        // a missing cell counts as alpha 0 and gives 255.
        row[x] = static_cast<uint8_t>(255u - (cell != nullptr ? cell->colour >> 24 : 0u));
      }
    }
  }
  CFrisketWidget* widget = NewStencilOf(this, canvas);
  if (widget == nullptr) {
    image->destroy(1);
    return kResultOutOfMemory;
  }
  const auto fail = [&](ResultCode code) {
    DiscardStencil(widget);
    return code;
  };
  ResultCode code = widget->SetMaskImage(image);
  if (code != kResultSuccess) return fail(code);
  const Vec2 position{-0.5f, -0.5f};  // the image is the canvas's size: its cells fall on the canvas's
  const int32_t before = stencils_.count;
  code = AttachStencil(widget, position, 1.0f, 0.0f);
  if (code != kResultSuccess) return fail(code);
  if (request->hideLayer != 0)
    (void)SendToBackboneFlagged(kRecordFromLayer, widget, request->layerIndex, 0);
  // The last entry is taken as the new stencil just below, which holds only if exactly one was
  // added.
  if (stencils_.count != before + 1) return kResultOutOfMemory;
  request->widget = stencils_.data[stencils_.count - 1];
  // The bitmap is asked of the widget, which has had charge of the image since SetMaskImage.
  request->image = widget->GetBitmap();
  (void)SendToBackboneFlagged(kChanged, this, 0, 0);
  (void)SendToUIManagerFlagged(kMadeFromLayer, this, 0, 0);
  return kResultSuccess;
}

// The common end of all the ways to make a stencil: limits the placement, adds shadow and
// handlers, enters the widget in the list and the host, gives it a pin and brings the masks up to
// date.
ResultCode CTN3FrisketManager::AttachStencil(CFrisketWidget* widget, Vec2 position, float scale, float rotation) {
  if (widget == nullptr || hostWidget_ == nullptr) return kResultBadParameter;
  // Done before the widget is touched, so a failure here leaves nothing to undo.
  ResultCode code = MergeBufferLayer();
  if (code != kResultSuccess) return code;
  const int32_t side = std::max(widget->bitmapBounds.Width(), widget->bitmapBounds.Height());
  // The smallest scale keeps the longer side at 20 canvas units: a side of 400 gives 0.05. Without
  // any bounds a fixed 0.001 avoids dividing by zero.
  const float smallest = side > 0 ? 20.0f / static_cast<float>(side) : 0.001f;
  // Written as a negated comparison so that a NaN scale, which fails every comparison, also
  // becomes the smallest one.
  if (!(scale >= smallest)) scale = smallest;
  scale = std::min(scale, kStencilMaxScale);
  const float turns = WrapTurns(rotation);
  // Scale and rotation mark the stencil dirty, a new position does not.
  if (scale != widget->Scale || turns != widget->Rot) widget->dirty = 1;
  widget->Scale = scale;
  widget->Rot = turns;
  widget->Loc = position;

  // visibleAsLoaded serves once: it sets the first visibility, is copied to shown for
  // HideForAWhile, and goes back to 1.
  widget->SetVisible(widget->visibleAsLoaded, 0);
  widget->shown = widget->visibleAsLoaded;
  widget->visibleAsLoaded = 1;

  // Two sets of values are given, a tight shadow at rest and a softer one, further off, when
  // lifted. The widget owns the effect once SetEffect0 succeeds; until then it is deleted here on
  // failure.
  auto* shadow = new CWidgetEffectFrisketShadow();
  if (shadow == nullptr) return kResultCreateFailed;
  shadow->SetRestingSoftness(1.5f);
  (void)shadow->SetRestingOffset(Point{1, 1}, 0);
  shadow->SetLiftedSoftness(4.0f);
  (void)shadow->SetLiftedOffset(Point{3, 3}, 0);
  shadow->SetStrength(148);
  code = widget->SetEffect0(shadow, 0, 0);
  if (code != kResultSuccess) {
    delete shadow;
    return kResultCreateFailed;
  }
  // A press on the stencil's own pixels reaches its handlers, which pass on
  // to the canvas under it what they do not take (a painting tool's press
  // without a modifier).
  widget->SetHitOpacity(kStencilHitOpacity);
  // The handlers are static and get the manager as their context, which must therefore outlive the
  // presses they serve.
  widget->SetLeftDownHandler(&CTN3FrisketManager::OnStencilLeftDown, this);
  widget->SetRightDownHandler(&CTN3FrisketManager::OnStencilRightDown, this);
  widget->SetGestureHandler(&CTN3FrisketManager::OnStencilGesture, this);
  widget->SetFocusOnClick(0);
  // Given to the widget alone for now; the mask is added again after AddChild, when there is a
  // parent to pass it up to.
  widget->AddEventMask(kStencilEvents, 0);
  widget->SetResourceId(static_cast<int32_t>(kStencilWidgetId));

  // The list comes first because its entry is easy to take back: if the host refuses the child,
  // the entry just appended is removed again.
  code = stencils_.Add(widget);
  if (code != kResultSuccess) return code;
  code = hostWidget_->AddChild(widget, 0);
  if (code != kResultSuccess) {
    stencils_.RemoveAt(stencils_.count - 1, 1);
    return code;
  }
  // Its presses pass through the host and the widgets above it.
  widget->AddEventMask(widget->GetEventMask(), 1);

  // The pin is optional. A missing picture or a refused child does not fail the stencil, so
  // pinWidget may stay null and has to be tested wherever it is used.
  if (CImage* picture = LoadImageResource(kStencilPinImageId, nullptr, nullptr)) {
    auto* pin = new CImWidget();
    if (pin != nullptr) {
      pin->SetResourceId(0);
      pin->SetVisible(widget->IsVisible(), 0);
      // Only the pin's own pixels take a press.
      pin->SetHitOpacity(10);
      // The pin keeps a bare pointer to its stencil, and must not be left to take presses after
      // that stencil is gone.
      pin->SetLeftDownHandler(&PinPressed, widget);
      if (pin->SetImage(picture, 1, 0) == kResultSuccess && hostWidget_->AddChild(pin, 0) == kResultSuccess) {
        // Set only once the host has accepted the pin, so a non-null pinWidget began as a child of
        // the host.
        widget->pinWidget = pin;
        widget->ShowPin();
      } else {
        pin->destroy(1);
      }
    }
  }

  // The outline is brought up to date before the masks, the same order as in SetModeOf and in the
  // invert case of SetFlagOf.
  code = widget->UpdateOutline(0);
  if (code != kResultSuccess) return code;
  code = RefreshStencilMasks(widget);
  if (code != kResultSuccess) return code;
  widget->FadeIn(0);
  // The stencil and its pin are drawn now, not at the view's next change.
  (void)hostWidget_->Refresh();
  return kResultSuccess;
}

// Takes the stencil out of the list and the masks without destroying it. A widget not in the list
// is a success, so a second call does nothing.
ResultCode CTN3FrisketManager::RemoveStencil(CFrisketWidget* widget) {
  int32_t index = -1;
  for (int32_t i = 0; i < stencils_.count; ++i)
    if (stencils_.data[i] == widget) index = i;
  if (index < 0) return kResultSuccess;
  // An open transform session is ended first, while the stencil is still listed and visible.
  if (CStencilServices* services = GetStencilServices()) services->EndTransformSession(this);
  // Hidden before the masks are refreshed, so that the refresh meets a stencil that no longer
  // shows.
  widget->SetVisible(0, 0);
  // The entry goes whatever the masks answer: a destroyed widget is never
  // left in the list.
  const ResultCode refreshed = RefreshStencilMasks(widget);
  stencils_.RemoveAt(index, 1);
  return refreshed;
}

// Null deletes the stencils of all documents. Any other pointer must be a live stencil, since its
// Idx is read before the list is searched; HandleMessage ensures this through Listed.
ResultCode CTN3FrisketManager::DeleteStencils(CFrisketWidget* widget) {
  // Read now because kDeleted is sent after the widget is gone; 0 is sent when all are deleted.
  const int32_t id = widget != nullptr ? widget->Idx : 0;
  // The removal is recorded before anything is destroyed, while the stencils can still be read,
  // and not at all when the list is empty.
  const int32_t hadStencils = stencils_.count > 0 ? 1 : 0;
  if (hadStencils != 0)
    (void)SendToBackboneFlagged(kRecordRemoval, this, ParamLow(Address(widget)), ParamHigh(Address(widget)));
  // The pin goes first because it is a separate child of the host whose handler points at the
  // stencil. A widget with a parent is deleted through it, so that the parent does not keep a
  // dangling child.
  const auto destroy = [](CFrisketWidget* w) {
    if (w->pinWidget != nullptr) {
      CImWidget* pin = w->pinWidget;
      w->pinWidget = nullptr;
      if (pin->GetParent() != nullptr)
        (void)pin->GetParent()->DeleteChild(pin, 0);
      else
        pin->destroy(1);
    }
    if (w->GetParent() != nullptr)
      (void)w->GetParent()->DeleteChild(w, 0);
    else
      w->destroy(1);
  };
  // The loop below ends only because destroying a stencil also takes its entry out of stencils_;
  // the last entry is read afresh each time for the same reason.
  if (widget == nullptr) {
    while (stencils_.count > 0) destroy(stencils_.data[stencils_.count - 1]);
    if (hadStencils != 0) (void)SendToBackboneFlagged(kChanged, this, 0, 0);
  } else if (Listed(stencils_, widget) != nullptr) {
    destroy(widget);
    (void)SendToBackboneFlagged(kChanged, this, 0, 0);
  }
  RefreshView();
  // Sent even when there was nothing to delete.
  return SendToUIManagerFlagged(kDeleted, this, id, 0);
}

// Applies to the stencils of every document, not just the current ones, after the present state
// has been recorded.
ResultCode CTN3FrisketManager::ShowAllStencils(int32_t visible) {
  (void)SendToBackboneFlagged(kRecordState, this, 0, 0);
  CBackdrop* backdrop = hostWidget_ != nullptr ? static_cast<CBackdrop*>(hostWidget_->GetRootBackdrop()) : nullptr;
  // Held across the loop and refreshed once at the end, so the change is drawn in one go.
  if (backdrop != nullptr) backdrop->Hold(1);
  for (int32_t i = 0; i < stencils_.count; ++i) (void)stencils_.data[i]->ShowStencil(visible, 0, 0);
  if (backdrop != nullptr) {
    backdrop->Hold(0);
    (void)backdrop->Refresh();
  }
  return kResultSuccess;
}

void CTN3FrisketManager::RefreshView() {
  if (currentCanvas_ != nullptr && currentCanvas_->viewWidget != nullptr) currentCanvas_->viewWidget->InvalidateFrame(0);
  if (hostWidget_ != nullptr) hostWidget_->InvalidateFrame(0);
}

// ---- the canvas's changes ----

ResultCode CTN3FrisketManager::OnCanvasResized(const int32_t* request) {
  // The request is an array: entries 0 and 1 are the new width and height, entry 4 tells whether
  // the content is scaled, and 5 and 6 are the offset of the old content when it is not.
  if (request == nullptr || currentCanvas_ == nullptr) return kResultSuccess;
  // The old size is read from the canvas itself, so this has to run before the canvas takes its
  // new size.
  const int32_t oldWidth = currentCanvas_->width;
  const int32_t oldHeight = currentCanvas_->height;
  if (oldWidth <= 0 || oldHeight <= 0) return kResultSuccess;
  const float sx = static_cast<float>(request[0]) / static_cast<float>(oldWidth);
  const float sy = static_cast<float>(request[1]) / static_cast<float>(oldHeight);
  CBackdrop* backdrop = hostWidget_ != nullptr ? static_cast<CBackdrop*>(hostWidget_->GetRootBackdrop()) : nullptr;
  if (backdrop != nullptr) backdrop->Hold(1);
  for (int32_t i = 0; i < stencils_.count; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    if (w->canvas != currentCanvas_) continue;
    if (request[4] != 0) {
      // A stencil has a single scale, so the horizontal factor drives scale and pin while the
      // position follows both. Going from 1000 by 1000 to 2000 by 1000 turns Loc (100, 50) into
      // (200, 50) and scale 0.25 into 0.5, within the same limits as in AttachStencil.
      const int32_t side = std::max(w->bitmapBounds.Width(), w->bitmapBounds.Height());
      const float smallest = side > 0 ? 20.0f / static_cast<float>(side) : 0.001f;
      const float scale = std::min(std::max(w->Scale * sx, smallest), kStencilMaxScale);
      if (scale != w->Scale) w->dirty = 1;
      w->Scale = scale;
      w->Pin = Vec2{w->Pin.x * sx, w->Pin.y * sx};
      w->Loc = Vec2{w->Loc.x * sx, w->Loc.y * sy};
    } else {
      // Loc counts from the centre, which moves when the canvas grows. From 1000 to 1200 wide with
      // offset 0 the centre moves by 100, so x 50 becomes -50; with offset 100 the content stays
      // centred and x remains 50.
      w->Loc = Vec2{w->Loc.x - (static_cast<float>(request[0] - oldWidth) / 2.0f - static_cast<float>(request[5])),
                    w->Loc.y - (static_cast<float>(request[1] - oldHeight) / 2.0f - static_cast<float>(request[6]))};
    }
  }
  if (backdrop != nullptr) backdrop->Hold(0);
  return kResultSuccess;
}

ResultCode CTN3FrisketManager::OnDocumentActivated(const StencilDocumentRecord& record) {
  // Set first, because IsCurrent below decides by it.
  currentCanvas_ = record.canvas;
  for (int32_t i = 0; i < stencils_.count; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    // A null canvas makes every stencil inactive.
    w->SetDocumentActive(record.canvas != nullptr && w->canvas == record.canvas ? 1 : 0);
  }
  // The edge mask is the view's: it takes the new document's stencils.
  ResultCode code = kResultSuccess;
  if (CImage8* mask = EdgeMask()) {
    // Cleared once, then each current stencil with an edge mode draws itself in. The same frame is
    // passed as old and new area, since nothing has moved.
    mask->ClearPixels();
    for (int32_t i = 0; i < stencils_.count && code == kResultSuccess; ++i) {
      CFrisketWidget* w = stencils_.data[i];
      if (IsCurrent(w) == 0) continue;
      (void)w->UpdateOutline(0);
      if (w->Mode == kStencilMaskAndEdge || w->Mode == kStencilEdge) code = UpdateEdgeMask(w->GetFrame(), w->GetFrame());
    }
  }
  (void)SendToUIManagerFlagged(kActivated, this, 0, 0);
  // A failure stops the mask loop but not the kActivated message, and is reported here.
  return code;
}

void CTN3FrisketManager::OnDocumentClosing(CDocument* document) {
  // Runs backwards because each deletion shortens the list; entries already passed cannot be
  // skipped that way.
  for (int32_t i = stencils_.count - 1; i >= 0; --i) {
    // Destroying one stencil may shorten the list by more than one, so the index is checked again
    // before use.
    if (i >= stencils_.count) continue;
    CFrisketWidget* w = stencils_.data[i];
    // A null document matches nothing, not even stencils whose own document is null. Nothing is
    // recorded for these deletions, unlike in DeleteStencils.
    if (w->document != document || document == nullptr) continue;
    if (w->pinWidget != nullptr) {
      CImWidget* pin = w->pinWidget;
      w->pinWidget = nullptr;
      if (pin->GetParent() != nullptr) (void)pin->GetParent()->DeleteChild(pin, 0);
    }
    if (w->GetParent() != nullptr)
      (void)w->GetParent()->DeleteChild(w, 0);
    else
      w->destroy(1);
  }
}

// ---- the messages ----

ResultCode CTN3FrisketManager::RebuildSameArea(CFrisketWidget* widget, int32_t mode, const Rect& oldCanvas,
                                               const Rect& oldView) {
  // The caller must take oldCanvas and oldView before it changes the stencil, as both the area
  // left and the area now covered need rebuilding. The paint mask works in canvas coordinates and
  // the edge mask in view coordinates, hence the two rectangles.
  ResultCode code = kResultSuccess;
  if (mode == kStencilMask || mode == kStencilMaskAndEdge) code = UpdatePaintMask(oldCanvas, widget->GetCanvasBounds());
  if (code == kResultSuccess && (mode == kStencilEdge || mode == kStencilMaskAndEdge))
    code = UpdateEdgeMask(oldView, widget->GetFrame());
  // Runs after a failure as well, so the view shows whatever was rebuilt.
  RefreshView();
  return code;
}

ResultCode CTN3FrisketManager::SetModeOf(StencilIntRequest* request, int32_t set) {
  // Null here means all stencils when setting; when asking, it leaves the request's value
  // unchanged.
  CFrisketWidget* widget = Listed(stencils_, request->widget);
  if (set == 0) {
    if (widget != nullptr) request->value = widget->Mode;
    return kResultSuccess;
  }
  (void)SendToBackboneFlagged(kRecordState, this, ParamLow(Address(widget)), ParamHigh(Address(widget)));
  for (int32_t i = 0; i < stencils_.count; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    // Stencils already in the wanted mode are passed over, which saves their masks a needless
    // rebuild.
    if ((widget != nullptr && w != widget) || w->Mode == request->value) continue;
    const int32_t oldMode = w->Mode;
    const Rect oldCanvas = w->GetCanvasBounds();
    const Rect oldView = w->GetFrame();
    w->SetMode(request->value);
    ResultCode code = w->UpdateOutline(0);
    // The masks the stencil left and the ones it joins.
    if (code == kResultSuccess) code = RebuildSameArea(w, kStencilMaskAndEdge, oldCanvas, oldView);
    (void)oldMode;
    // Stops at the first failure; stencils handled earlier in the loop keep their new mode.
    if (code != kResultSuccess) return code;
    (void)w->RecordTransform();
  }
  return kResultSuccess;
}

ResultCode CTN3FrisketManager::SetFlagOf(uint32_t message, StencilIntRequest* request, int32_t set) {
  CFrisketWidget* widget = Listed(stencils_, request->widget);
  // Whatever is neither of the two flips is read as the invert flag, so callers must pass just
  // those three messages.
  auto valueOf = [message](const CFrisketWidget* w) {
    return message == kFlipHorizontal ? w->MirH : (message == kFlipVertical ? w->MirV : w->Invert);
  };
  if (set == 0) {
    if (widget != nullptr) request->value = valueOf(widget);
    return kResultSuccess;
  }
  // Brought to 0 or 1 so that the comparison in the loop does not take, say, 5 and 1 for different
  // states.
  const int32_t value = request->value != 0 ? 1 : 0;
  (void)SendToBackboneFlagged(kRecordState, this, ParamLow(Address(widget)), ParamHigh(Address(widget)));
  for (int32_t i = 0; i < stencils_.count; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    if ((widget != nullptr && w != widget) || valueOf(w) == value) continue;
    const Rect oldCanvas = w->GetCanvasBounds();
    const Rect oldView = w->GetFrame();
    ResultCode code = kResultSuccess;
    if (message == kFlipHorizontal) {
      code = w->SetFlipHorizontal(value);
    } else if (message == kFlipVertical) {
      code = w->SetFlipVertical(value);
    } else {
      // Inverting is done by hand and refreshes the stencil's own masks. The flips go through
      // setters and then RebuildSameArea with the old area.
      w->Invert = value;
      w->dirty = 1;
      w->InvalidateExtent(0);
      code = w->UpdateOutline(0);
      if (code == kResultSuccess) code = RefreshStencilMasks(w);
    }
    if (code == kResultSuccess && message != kInvert) code = RebuildSameArea(w, w->Mode, oldCanvas, oldView);
    if (code != kResultSuccess) return code;
    (void)w->RecordTransform();
  }
  return kResultSuccess;
}

// Works on one listed stencil and ignores the request otherwise; there is no form for all
// stencils. kResetScale uses the same record but does not read its value.
ResultCode CTN3FrisketManager::SetTransformOf(uint32_t message, void* record, int32_t set) {
  if (record == nullptr) return kResultSuccess;
  auto* floats = static_cast<StencilFloatRequest*>(record);
  CFrisketWidget* widget = Listed(stencils_, floats->widget);
  if (widget == nullptr) return kResultSuccess;
  if (set == 0) {
    if (message == kRotation) floats->value = widget->Rot;
    if (message == kScale) floats->value = widget->Scale;
    if (message == kAspect) floats->value = widget->Aspect;
    return kResultSuccess;
  }
  float value = floats->value;
  // A value that is not finite is dropped without an error, before the clamp or the wrap could
  // meet it.
  if (message != kResetScale && !std::isfinite(value)) return kResultSuccess;
  bool changes = false;
  switch (message) {
    case kRotation:
      // Wrapped before the comparison, because AttachStencil stores Rot wrapped too and the raw
      // value could differ from an equal angle.
      value = WrapTurns(value);
      changes = value != widget->Rot;
      break;
    case kScale:
      value = std::clamp(value, kStencilMinScale, kStencilMaxScale);
      changes = value != widget->Scale;
      break;
    case kAspect:
      value = std::clamp(value, kStencilMinAspect, kStencilMaxAspect);
      changes = value != widget->Aspect;
      break;
    default:
      changes = widget->Scale != 1.0f || widget->Aspect != 1.0f;
      break;
  }
  // Leaving here keeps a request that changes nothing, or that the limits bring back to the
  // present value, from being recorded.
  if (!changes) return kResultSuccess;
  (void)SendToBackboneFlagged(kRecordState, this, ParamLow(Address(widget)), ParamHigh(Address(widget)));
  // Both areas are taken before the setter runs; afterwards the place the stencil leaves would be
  // unknown and could not be cleaned from the masks.
  const Rect oldCanvas = widget->GetCanvasBounds();
  const Rect oldView = widget->GetFrame();
  ResultCode code = kResultSuccess;
  switch (message) {
    case kRotation: code = widget->SetRotation(value, 1, 1); break;
    case kScale: code = widget->SetScale(value, 1, 1); break;
    case kAspect: code = widget->SetAspect(value, 1); break;
    default:
      (void)widget->SetAspect(1.0f, 0);
      code = widget->SetScale(1.0f, 1, 1);
      break;
  }
  if (code == kResultSuccess) code = RebuildSameArea(widget, widget->Mode, oldCanvas, oldView);
  if (code == kResultSuccess) (void)widget->RecordTransform();
  return code;
}

// Hides the current stencils with 0 and brings them back with 1. The two have to alternate: a
// second hide would overwrite shown with 0, and the return would then leave the stencils hidden.
ResultCode CTN3FrisketManager::HideForAWhile(int32_t back) {
  // Announced before hiding starts, while the return is announced after the stencils are back.
  if (back == 0) (void)SendToUIManagerFlagged(kHidden, this, 0, 0);
  for (int32_t i = 0; i < stencils_.count; ++i) {
    CFrisketWidget* w = stencils_.data[i];
    if (IsCurrent(w) == 0) continue;
    if (back == 1) {
      w->dirty = 1;
      (void)w->UpdateOutline(0);
      // A stencil that was already invisible when the hiding began has shown at 0 and stays
      // invisible.
      if (w->shown != 0) w->SetVisible(1, 0);
    } else {
      w->shown = w->IsVisible();
      w->SetVisible(0, 0);
      // The pin is a child of the host and not of the stencil, so hiding the stencil does not hide
      // it.
      if (w->pinWidget != nullptr) w->pinWidget->SetVisible(0, 0);
    }
    if (w->Mode == kStencilMaskAndEdge || w->Mode == kStencilEdge) (void)UpdateEdgeMask(w->GetFrame(), w->GetFrame());
  }
  if (back == 1) (void)SendToUIManagerFlagged(kHidden, this, 1, 0);
  RefreshView();
  return kResultSuccess;
}

// A set of 0 asks for a value and anything else changes it, for the messages that know both.
// Unknown messages and most useless parameters end in success.
ResultCode CTN3FrisketManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                             int32_t set) {
  switch (message) {
    case kRestartIds:
      // Ids start again at 0 only when there is no application or its ticks are off.
      if (CAppBase* app = GetApp(); app == nullptr || app->AreTicksOn() == 0) g_stencilIdCounter = 0;
      return kResultSuccess;
    case kCurrentCanvas:
      // Only swaps the pointer; activating the stencils and rebuilding the edge mask is left to
      // kDocumentActivated.
      currentCanvas_ = Record<CCanvas>(low, high);
      return kResultSuccess;
    case kRebuildMasks:
      return RebuildAllMasks();
    case kCursorQuery:
      // Every stencil gets the query, those of other documents included, and their results are
      // dropped.
      for (int32_t i = 0; i < stencils_.count; ++i) (void)stencils_.data[i]->HandleMessage(message, sender, low, high, set);
      return kResultSuccess;
    case kResolution:
    case kUnit:
      // Passed on to the stencils only when a value is set; a question is left unanswered here.
      if (set != 0)
        for (int32_t i = 0; i < stencils_.count; ++i)
          (void)stencils_.data[i]->HandleMessage(message, sender, low, high, set);
      return kResultSuccess;
    case kUndoStarts:
    case kBeforeChange:
      return MergeBufferLayer();
    case kAddShape: {
      // The kind travels in the low half itself, not behind a pointer. The two -1 coordinates ask
      // AddStencil for a random place.
      const int32_t kind = low;
      (void)AddStencil(nullptr, kind, kind != kStencilBitmap ? kStencilMaskAndEdge : kStencilMask, vCString(),
                       currentCanvas_, -1, -1);
      return kResultSuccess;
    }
    case kHideForAWhile:
      return HideForAWhile(low == 1 ? 1 : 0);
    case kMode:
      if (auto* request = Record<StencilIntRequest>(low, high)) return SetModeOf(request, set);
      return kResultSuccess;
    case kDelete:
      return DeleteStencils(Listed(stencils_, Record<CFrisketWidget>(low, high)));
    case kDeleteAll:
      // Empties the list without recording or announcing anything, where DeleteStencils does both.
      // It too relies on each deletion removing its entry.
      while (stencils_.count > 0) {
        CFrisketWidget* w = stencils_.data[stencils_.count - 1];
        if (w->pinWidget != nullptr && w->pinWidget->GetParent() != nullptr) {
          CImWidget* pin = w->pinWidget;
          w->pinWidget = nullptr;
          (void)pin->GetParent()->DeleteChild(pin, 0);
        }
        if (w->GetParent() != nullptr)
          (void)w->GetParent()->DeleteChild(w, 0);
        else
          w->destroy(1);
      }
      return kResultSuccess;
    case kCanvasResized:
      return OnCanvasResized(Record<const int32_t>(low, high));
    case kFromLayer:
      if (auto* request = Record<StencilFromLayerRequest>(low, high)) return AddStencilFromLayer(request);
      return kResultSuccess;
    case kFlipHorizontal:
    case kFlipVertical:
    case kInvert:
      if (auto* request = Record<StencilIntRequest>(low, high)) return SetFlagOf(message, request, set);
      return kResultSuccess;
    case kCount:
      // The answer is written through the pointer in the message, and covers the current canvas
      // only.
      if (set == 0)
        if (auto* count = Record<int32_t>(low, high)) *count = CountCurrentStencils();
      return kResultSuccess;
    case kAtListIndex:
      // This key is a position in the whole list across all documents, while kAtIndex counts
      // current stencils only. A key out of range gives null.
      if (set == 0)
        if (auto* lookup = Record<StencilLookup>(low, high))
          lookup->widget = lookup->key >= 0 && lookup->key < stencils_.count ? stencils_.data[lookup->key] : nullptr;
      return kResultSuccess;
    case kById:
      if (set == 0)
        if (auto* lookup = Record<StencilLookup>(low, high)) lookup->widget = FindStencilById(lookup->key);
      return kResultSuccess;
    case kAtIndex:
      if (set == 0)
        if (auto* lookup = Record<StencilLookup>(low, high)) lookup->widget = CurrentStencilAt(lookup->key);
      return kResultSuccess;
    case kRefreshMasks: {
      // A listed stencil is refreshed alone, whichever canvas it is on. Otherwise all current ones
      // are, up to the first failure.
      if (CFrisketWidget* widget = Listed(stencils_, Record<CFrisketWidget>(low, high)))
        return RefreshStencilMasks(widget);
      ResultCode code = kResultSuccess;
      for (int32_t i = 0; i < stencils_.count && code == kResultSuccess; ++i)
        if (IsCurrent(stencils_.data[i]) != 0) code = RefreshStencilMasks(stencils_.data[i]);
      return code;
    }
    case kFromStream: {
      // Here the two halves form a 64-bit size, not a pointer.
      const int64_t size = JoinParam(low, high);
      if (sender == nullptr || size <= 0) return kResultSuccess;
      // For this message the sender parameter carries the stream itself, so whoever sends it must
      // pass a vCStream there.
      return AddStencilFromStream(reinterpret_cast<vCStream*>(sender), size);
    }
    case kResetPin: {
      CFrisketWidget* widget = Listed(stencils_, Record<CFrisketWidget>(low, high));
      if (widget == nullptr) return kResultSuccess;
      // A pin already at its origin is neither recorded nor rebuilt, but it is still shown.
      if (widget->Pin.x != 0.0f || widget->Pin.y != 0.0f) {
        (void)SendToBackboneFlagged(kRecordState, this, low, high);
        widget->Pin = Vec2{};
        widget->dirty = 1;
        (void)widget->UpdateOutline(1);
        (void)widget->RecordTransform();
      }
      widget->ShowPin();
      return kResultSuccess;
    }
    case kRotation:
    case kScale:
    case kAspect:
    case kResetScale:
      return SetTransformOf(message, Record<void>(low, high), set);
    case kCanvasTurned:
      // The flag is reversed on the way: a low half of 0 reaches TurnQuarter as 1 and any other
      // value as 0.
      for (int32_t i = 0; i < stencils_.count; ++i)
        if (IsCurrent(stencils_.data[i]) != 0) (void)stencils_.data[i]->TurnQuarter(low == 0 ? 1 : 0);
      return kResultSuccess;
    case kCanvasHalfTurned:
      for (int32_t i = 0; i < stencils_.count; ++i)
        if (IsCurrent(stencils_.data[i]) != 0) (void)stencils_.data[i]->TurnHalf();
      return kResultSuccess;
    case kDocumentActivated: {
      // The sender is the document now in front; its canvas is the
      // backbone's current one.
      CCanvas* canvas = nullptr;
      (void)SendToBackbone(kCanvasQuery, this, ParamLow(Address(&canvas)), ParamHigh(Address(&canvas)));
      // The document is taken from the canvas that answered; without one both fields are null and
      // all stencils become inactive.
      StencilDocumentRecord record{canvas != nullptr ? canvas->document : nullptr, canvas};
      return OnDocumentActivated(record);
    }
    case kDocumentClosing:
      // The sender is matched to a document through the canvas's documentTarget. The first match
      // is enough, since OnDocumentClosing removes all stencils of that document, and the break is
      // needed because the list has changed by then.
      for (int32_t i = 0; i < stencils_.count; ++i) {
        CFrisketWidget* w = stencils_.data[i];
        if (w->canvas != nullptr && sender != nullptr && w->canvas->documentTarget == sender) {
          OnDocumentClosing(w->document);
          break;
        }
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
