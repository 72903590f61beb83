// How the rest of the program talks to a canvas: view commands (zoom,
// rotation, mirroring, origin, fit), redraw requests, selection commands, the
// set-up of a new painting and a few program-wide switches. After its own
// case a message goes on to the tracing manager, the layer manager and the
// updater; the first that answers non-zero decides the result.
#include <algorithm>
#include <bit>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_export.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"
#include "framework/ui/tablet_manager.h"

namespace {

enum : uint32_t {
  kMessageNewPainting = 0xFF000002,
  kMessageRedrawRect = 0xFF00100C,
  kMessageCopyDisplayInto = 0xFF001059,
  kMessageCanvasRotation = 0xFF00106C,
  kMessageCanvasOffset = 0xFF00106D,
  kMessageViewToCanvas = 0xFF00106E,
  kMessageCanvasToView = 0xFF00106F,
  kMessageFlipX = 0xFF001070,
  kMessageFlipY = 0xFF001071,
  kMessageHalfTurn = 0xFF001072,
  kMessageFitInWindow = 0xFF001073,
  kMessageColourAtPoint = 0xFF001080,
  kMessageReliefSwitch = 0xFF0010CA,
  kMessageSelectAll = 0xFF001125,
  kMessageDeselectAll = 0xFF001126,
  kMessageInvertSelection = 0xFF001127,
  kMessageSelectLayerContents = 0xFF001128,
  kMessageSelectionOverlayColour = 0xFF001129,
  kMessageSelectionOverlayOpacity = 0xFF00112A,
  kMessageTransformSelection = 0xFF00112B,
  kMessageHasSelection = 0xFF00112C,
  kMessageSurroundColour = 0xFF001133,
  kMessageWhichCanvas = 0xFF001144,
  kMessageWheelMode = 0xFF00116E,
  kMessageToolChanged = 0xFF000039,
  kMessageToolReleased = 0xFF00003A,
  kMessageTransformTarget = 0xFF000005,
  kMessageTransformSelectionTo = 0xFF001081,
  kMessageExportLayer = 0xFF00101A,
  kMessageZoomOut = 0xFF000026,
  kMessageZoomIn = 0xFF000027,
  kMessageInjectedPress = 0xFF000017,
  kMessageInjectedPointerMove = 0xFF001155,
};

// With the move tool, these are the tools that may take over while a layer transform is still
// pending; see the tool-changed case.
constexpr int32_t kToolIdRotate = 4911;
constexpr int32_t kToolIdZoom = 4912;

// The text the error report of a failed new painting carries.
constexpr uint32_t kStringNewPaintingFailed = 0xB2D05EF7;

template <typename T>
T* Param(int32_t low, int32_t high) {
  // Puts the two halves of a pointer, carried in low and high, back together. The type is the
  // sender's promise: each message has to be sent with what its case reads.
  return PointerFromParam<T>(low, high);
}

// Both halves zero stand for a null pointer. Cases that read the parameter without asking here
// need a sender that always gives one.
bool HasParam(int32_t low, int32_t high) { return JoinParam(low, high) != 0; }

void SendViewChangeNotice(CCanvas& canvas) { canvas.SendToBackboneFlagged(kMessageViewChanged, nullptr, 0, 0); }

// An end of 0 opens the bracket and 1 closes it. The bracket case in HandleMessage drops the
// selection outline at the opening and renders it again at the closing, so the two must be sent in
// pairs.
void SendViewChangeBracket(CCanvas& canvas, int32_t end) {
  canvas.SendToBackboneFlagged(kMessageViewChangeBracket, &canvas, end, 0);
}

void UpdateOverlay(CCanvas& canvas) {
  if (canvas.viewUpdater != nullptr) canvas.viewUpdater->InvalidateView(0);
  if (canvas.viewWidget != nullptr) GetCanvasViewHost()->UpdateTransformOverlay(0);
}

void RedrawWholeView(CCanvas& canvas) {
  CCanvasViewHost* host = GetCanvasViewHost();
  Point root;
  // The updater may be serving another canvas, and the root may have no size yet; in both cases
  // there is nothing of this canvas to redraw.
  if (canvas.viewUpdater == nullptr || canvas.viewUpdater->GetCanvas() != &canvas || host->GetRootSize(&root) == 0) {
    return;
  }
  // The falloff is built before the region is invalidated and the root refreshed, so that the
  // repaint finds it ready.
  canvas.viewUpdater->BuildEdgeFalloff();
  if (canvas.viewWidget != nullptr && !canvas.viewRect.IsEmpty()) canvas.viewUpdater->InvalidateRegion(canvas.viewRect);
  host->RefreshRoot();
}

void RefreshViewWithOverlay(CCanvas& canvas) {
  if (canvas.viewWidget == nullptr) return;
  UpdateOverlay(canvas);
  canvas.viewWidget->Refresh();
}

// One layer as a picture of its own: the whole canvas, or with a selection
// the selected cells' bounds with each pixel's alpha scaled by the mask. The
// request's image is the caller's on success; on failure none is left.
ResultCode RenderLayerPicture(CCanvas& canvas, LayerRenderRequest* request) {
  // Cleared first, so each failure return below leaves the caller without an image.
  request->image = nullptr;
  Rect rect{0, 0, canvas.width, canvas.height};
  const bool selected = canvas.hasSelection != 0 && canvas.selectionMask != nullptr;
  if (selected) {
    {
      // A trial access to the mask, in a block of its own so that the navigator is gone before the
      // bounds are taken. An unreadable mask ends here as out of memory.
      CImNav16 readable(canvas.selectionMask, nullptr);
      if (!readable.IsValid()) return kResultOutOfMemory;
    }
    const Rect bounds = GetSelectionMaskBounds(&canvas, 0);
    // Empty bounds keep the whole canvas as the picture, though the mask is still applied to it.
    if (!bounds.IsEmpty()) rect = bounds;
  }
  auto* image = new CImage(rect.Width(), rect.Height());
  if (image == nullptr) return kResultOutOfMemory;
  if (image->HasPixels() == 0 || (selected && canvas.displayImage == nullptr)) {
    image->destroy(1);
    return kResultCreateFailed;
  }
  // With a selection the layer is drawn alone into the display image, used as scratch space, and
  // then copied through the mask. Without one it goes straight into the new image.
  CImage* target = selected ? canvas.displayImage : image;
  ResultCode code = canvas.RenderLayerAlone(request->layerIndex, target, rect);
  if (code == kResultSuccess) {
    canvas.AddDirtyRect(rect);
    if (selected) {
      // The display and the mask are opened at rect while the new image is opened whole, so row y
      // and column x mean the same cell in all three.
      CImNav from(canvas.displayImage, &rect);
      CImNav16 mask(canvas.selectionMask, &rect);
      CImNav to(image, nullptr);
      if (!from.IsValid() || !mask.IsValid() || !to.IsValid()) {
        code = kResultOutOfMemory;
      } else {
        for (int32_t y = 0; y < rect.Height(); ++y) {
          const CPixel* src = from.GetRow(y);
          const uint16_t* weight = mask.GetRow(y);
          CPixel* dst = to.GetRow(y);
          for (int32_t x = 0; x < rect.Width(); ++x) {
            // The mask is inverted: 0 keeps the pixel fully (256) and 0xFFFF leaves a factor of 1.
            const uint32_t keep = 256u - (weight[x] >> 8);
            // The alpha sits in bits 16 to 23 after the shift, and 24 bits times at most 256 still
            // fit in 32. An alpha of 200 with weight 0x8000 gives 200 * 128 / 256 = 100; with
            // weight 0xFFFF it gives 0.
            const uint32_t alpha = ((src[x] >> 8) * keep) >> 24;
            dst[x] = (src[x] & 0x00FFFFFFu) | (alpha << 24);
          }
        }
      }
      if (code == kResultSuccess) {
        // The display shows the whole stack again.
        code = canvas.RenderRect(Rect{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, 1);
        canvas.ResetDirtySpans();
      }
    }
  }
  // The image is still owned here, so a failure of the rendering, the navigators or the restored
  // display destroys it. The request gets it after this point.
  if (code != kResultSuccess) {
    image->destroy(1);
    return code;
  }
  request->image = image;
  return kResultSuccess;
}

// Value messages: set stores *param, get writes the value through it.
template <typename T>
void ExchangeValue(T* value, int32_t low, int32_t high, int32_t set) {
  // There is no null test here, so a caller checks HasParam first.
  T* param = Param<T>(low, high);
  if (set != 0) {
    *value = *param;
  } else {
    *param = *value;
  }
}

}  // namespace

// Each case does the canvas's own part. A break lets the message travel on to the managers and the
// updater at the end, while a return keeps it from them. For value messages set = 0 reads the
// value through the parameter and any other set stores it. The result code doubles as a stop
// signal: kResultHandled ends the journey just as an error does.
ResultCode CCanvas::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  CCanvasViewHost* host = GetCanvasViewHost();
  ResultCode code = kResultSuccess;
  switch (message) {
    case kMessageNewPainting: {
      auto* project = Param<CProjectInfo>(low, high);
      // Sent before SetUp, while the old painting's view is still in place.
      SendViewChangeNotice(*this);
      code = SetUp(*project);
      if (code != kResultSuccess) {
        host->ShowErrorMessage(code, kStringNewPaintingFailed);
        // A painting too large for the memory left is offered once at a size
        // that fits nearly anywhere.
        if ((code == kResultOutOfMemory || code == kResultCreateFailed) &&
            (project->width > 800 || project->height > 600)) {
          // Both sides are replaced, so the proportions are not kept: 4000 x 3000 and 500 x 700
          // both become 800 x 600. The message sent again then fails the size test above, which is
          // what ends the retries.
          project->width = 800;
          project->height = 600;
          return SendToBackboneFlagged(kMessageNewPainting, this, low, high);
        }
        return code;
      }
      NotifyChanged();
      code = InitView(nullptr);
      if (code != kResultSuccess) return code;
      break;
    }
    case kMessageToolChanged: {
      CToolBase* tool = host->GetCurrentTool();
      // A pending layer transform is written into the layers once a tool that
      // cannot go on with it takes over.
      const int32_t toolId = host->GetToolId(tool);
      // A change sent by the transform overlay manager itself is exempt, since writing the
      // transform would end the work it is in the middle of.
      if (host->IsTransformOverlayManager(sender) == 0 && toolId != kToolIdMove && toolId != kToolIdRotate &&
          toolId != kToolIdZoom) {
        code = layerManager.ApplyPendingTransform();
        if (code != kResultSuccess) return code;
      }
      // Taken from the outgoing tool, so it must be read before currentTool is replaced.
      const int32_t oldMode = host->GetSelectionMode(currentTool);
      if ((oldMode == 2 || oldMode == 3) && viewWidget != nullptr) host->ClearPointTrail();
      currentTool = tool;
      // The clone source is derived from the tool, so the two fields change together here and are
      // cleared together when the tool is released.
      cloneBrush = host->GetCloneSource(tool);
      if (viewWidget != nullptr) {
        if (host->GetSelectionMode(tool) == kSelectionModeTinted) {
          SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
          viewWidget->InvalidateFrame(0);
        }
        if (toolId == kToolIdPerspective) host->InstallPerspectiveViewHooks(document);
      }
      break;
    }
    case kMessageToolReleased:
      currentTool = nullptr;
      cloneBrush = nullptr;
      break;
    case kMessageCanvasRedraw: {
      CTN3Renderer* renderer = GetProgramRenderer();
      if (displayImage != nullptr && viewWidget != nullptr && renderer != nullptr) {
        // The display image is rendered anew before the view is redrawn; on a failure the view is
        // left as it was.
        code = renderer->RenderRegion(displayImage, this, 1, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
        if (code != kResultSuccess) return code;
        RedrawWholeView(*this);
      }
      break;
    }
    case kMessageRedrawRect: {
      if (displayImage == nullptr || viewWidget == nullptr || !HasParam(low, high)) break;
      // Older spans are dropped so that the ones added below cover this rectangle alone.
      ResetDirtySpans();
      // The sender's rectangle may reach past the picture. On a 100 x 100 display, 90 to 120 is
      // cut to 90 to 100, and one wholly outside comes out empty and is ignored.
      const Rect rect = ClipRectToRect(*Param<Rect>(low, high), Rect{0, 0, displayImage->GetWidth(),
                                                                      displayImage->GetHeight()});
      if (rect.IsEmpty()) break;
      AddDirtyRect(rect);
      code = RenderRect(rect, 0);
      if (code != kResultSuccess) return code;
      // The sender may be any command target or null; the cast lets through just real layers,
      // whose preview and listeners then learn of the changed cells.
      if (auto* layer = dynamic_cast<CLayer*>(sender); layer != nullptr && IsPaintBearing(layer->layerType)) {
        layer->AddPreviewDirty(rect);
        SendToBackboneFlagged(kMessageLayerCellsChanged, this, layerManager.IndexOfLayer(layer), 0);
      }
      break;
    }
    case kMessageInjectedPress: {
      TabletManager* tablet = CanvasTabletManager();
      Point container;
      if (viewWidget == nullptr || viewWidget->GetContainerSize(&container) == 0 || tablet == nullptr) break;
      PenState state;
      // Fills the state and tells by its result which coordinates it holds: non-zero for the
      // mouse's, zero for the pen's.
      const int32_t mouse = tablet->GetPenState(state);
      Point at{static_cast<int32_t>(std::lround(state.x)), static_cast<int32_t>(std::lround(state.y))};
      // Pen states come in root-widget pixels, the mouse's in the screen's.
      if (mouse != 0) {
        viewWidget->ScreenToView(&at);
      } else {
        viewWidget->RootToView(&at);
      }
      // The point goes back to root coordinates to ask whether the view is the widget at that
      // place. If it is not, the press is not taken as a stroke on the canvas.
      Point root = at;
      viewWidget->ViewToRoot(&root);
      if (host->IsViewWidgetAt(viewWidget, root) == 0) break;
      int32_t handled = 0;
      code = OnLeftButtonDown(at, &handled);
      // Success is turned into kResultHandled, so the sender can tell that the press was used.
      return code == kResultSuccess ? kResultHandled : code;
    }
    case kMessageInjectedPointerMove: {
      // Any other parameter pair is answered at once and not passed on.
      if (low != 1 || high != 0) return kResultSuccess;
      TabletManager* tablet = CanvasTabletManager();
      if (viewWidget == nullptr || tablet == nullptr) break;
      Point at = tablet->GetPenScreenPosition();
      viewWidget->ScreenToView(&at);
      int32_t handled = 0;
      code = OnPointerMove(at, &handled);
      if (code != kResultSuccess) return code;
      break;
    }
    case kMessageRenderLayerImage:
      code = RenderLayerPicture(*this, Param<LayerRenderRequest>(low, high));
      if (code != kResultSuccess) return code;
      break;
    case kMessageAddImageLayer:
      // Announced before the paste, so that receivers can act while the layer stack is still
      // unchanged.
      SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
      code = PasteLayerAndTransform(Param<CImage>(low, high));
      if (code != kResultSuccess) return code;
      break;
    case kMessageExportLayer:
      code = layerManager.ExportLayerToImages(Param<LayerExportRequest>(low, high));
      if (code != kResultSuccess) return code;
      break;
    case kMessageCopyDisplayInto: {
      // The painting as it shows, scaled into the caller's picture.
      auto* image = Param<CImage>(low, high);
      if (image != nullptr && image->HasPixels() != 0 && displayImage != nullptr) {
        code = CopyImageInto(image, displayImage, 1);
        if (code != kResultSuccess) return code;
      }
      break;
    }
    case kMessageCanvasZoom:
    case kMessageCanvasRotation: {
      if (set == 0) {
        *Param<float>(low, high) = message == kMessageCanvasZoom ? zoom : rotation;
        break;
      }
      // The overlay is invalidated here under the old zoom or rotation, and again by
      // RefreshViewWithOverlay under the new one, so that both places get repainted.
      UpdateOverlay(*this);
      SendViewChangeNotice(*this);
      if (message == kMessageCanvasZoom) {
        SetZoom(*Param<float>(low, high));
      } else {
        SetRotation(*Param<float>(low, high));
      }
      RedrawTransformPreview(0);
      RefreshViewWithOverlay(*this);
      break;
    }
    case kMessageCanvasOffset: {
      if (set == 0 || !HasParam(low, high)) break;
      const Point offset = *Param<Point>(low, high);
      SendViewChangeNotice(*this);
      // The parameter is a distance, unlike the position of the origin message: a view at (100,
      // 50) with the offset (-20, 10) moves to (80, 60).
      if (viewUpdater != nullptr) viewUpdater->MoveCanvasTo(viewRect.left + offset.x, viewRect.top + offset.y);
      RedrawTransformPreview(1);
      break;
    }
    case kMessageViewToCanvas:
      // The point is converted in place, so the caller's own value is overwritten; the next case
      // does the reverse.
      ViewToCanvas(Param<Vec2>(low, high));
      break;
    case kMessageCanvasToView:
      CanvasToView(Param<Vec2>(low, high));
      break;
    case kMessageFlipX:
    case kMessageFlipY: {
      // A reference to the member, so the code below stores into the canvas itself for either
      // direction.
      int32_t& flip = message == kMessageFlipX ? flipX : flipY;
      if (set == 0) {
        *Param<int32_t>(low, high) = flip;
        break;
      }
      if (viewWidget != nullptr) host->UpdateTransformOverlay(0);
      // The horizontal flag is stored before the notice and the vertical one after it, so a
      // receiver that reads them during the notice sees the new flipX but the old flipY.
      if (message == kMessageFlipX) flip = *Param<int32_t>(low, high);
      SendViewChangeNotice(*this);
      if (message == kMessageFlipY) flip = *Param<int32_t>(low, high);
      NotifyChanged();
      RedrawTransformPreview(0);
      RedrawWholeView(*this);
      RefreshViewWithOverlay(*this);
      break;
    }
    case kMessageHalfTurn: {
      if (set == 0) break;
      // Rotation is counted in whole turns and kept below 1: 0.25 becomes 0.75, and 0.75 becomes
      // 1.25 and wraps to 0.25.
      float turns = rotation + 0.5f;
      if (turns >= 1.0f) turns -= 1.0f;
      SendViewChangeBracket(*this, 0);
      UpdateOverlay(*this);
      SendViewChangeNotice(*this);
      SetRotation(turns);
      RedrawTransformPreview(0);
      NotifyChanged();
      RefreshViewWithOverlay(*this);
      SendViewChangeBracket(*this, 1);
      break;
    }
    case kMessageFitInWindow: {
      Point container;
      Point root;
      // The two sizes are asked for just to learn that the window exists; the fit itself uses the
      // view area read below. The tests on width and height keep the divisions from meeting a
      // zero.
      if (set == 0 || viewWidget == nullptr || viewWidget->GetContainerSize(&container) == 0 ||
          host->GetRootSize(&root) == 0 || width < 1 || height < 1) {
        break;
      }
      // An area not laid out yet (a painting made while the window is still
      // being built) has nothing to fit into: a zoom of 0 would lose the view.
      const Rect r = host->GetUIViewRect();
      if (r.Width() <= 0 || r.Height() <= 0) break;
      // Must be matched by the HoldBackdrop(0) below, so no return or break may be put in between.
      host->HoldBackdrop(1);
      SendViewChangeBracket(*this, 0);
      UpdateOverlay(*this);
      if (viewUpdater != nullptr) viewUpdater->InvalidateView(0);
      // The tighter side decides. A 2000 x 1000 painting in an area of 1000 x 800 gives 0.5 and
      // 0.8, so the zoom is 0.5.
      float fit = std::min(static_cast<float>(r.Width()) / static_cast<float>(width),
                           static_cast<float>(r.Height()) / static_cast<float>(height));
      // A painting smaller than the area is shown at its own size, not enlarged.
      if (fit >= 1.0f) fit = 1.0f;
      SetRotation(0.0f);
      // The origin is the area's centre less half the zoomed painting. In the example, with the
      // area starting at (0, 0), it is (500 - 500, 400 - 250) = (0, 150).
      Point origin{((r.left + r.right) >> 1) - static_cast<int32_t>(std::lround(width * fit * 0.5f)),
                   ((r.top + r.bottom) >> 1) - static_cast<int32_t>(std::lround(height * fit * 0.5f))};
      SendViewChangeNotice(*this);
      // The zoom goes before the origin, because the origin case keeps the view rectangle's
      // current size and clamps it, so that size has to be the new one already. Both messages
      // carry addresses of locals, which are valid just while this case runs.
      SendToBackboneFlagged(kMessageCanvasZoom, this, ParamLow(ParamFromPointer(&fit)),
                            ParamHigh(ParamFromPointer(&fit)));
      SendToBackboneFlagged(kMessageCanvasOrigin, this, ParamLow(ParamFromPointer(&origin)),
                            ParamHigh(ParamFromPointer(&origin)));
      flipX = 0;
      flipY = 0;
      RedrawTransformPreview(0);
      SendViewChangeBracket(*this, 1);
      NotifyChanged();
      RefreshViewWithOverlay(*this);
      host->HoldBackdrop(0);
      // The refresh above came while the backdrop was held, which only
      // counts it: nothing else repaints the moved view until the next press.
      host->RefreshRoot();
      break;
    }
    case kMessageColourAtPoint:
      if (HasParam(low, high) && sender != nullptr) {
        // The sender's address carries the canvas point.
        const Point point = *reinterpret_cast<const Point*>(sender);
        *Param<CPixel>(low, high) = GetColourAtCanvasPoint(point, 0, 0);
      }
      break;
    case kMessageViewChangeBracket: {
      CSelectionBackdrop* backdrop = host->GetSelectionBackdrop();
      if (backdrop == nullptr) break;
      // The outline counts as valid after a closing bracket with a selection present; an opening
      // one, or a canvas without a selection, makes it invalid.
      backdrop->outlineValid = (low == 1 && high == 0 && hasSelection != 0) ? 1 : 0;
      if (hasSelection == 0 || viewWidget == nullptr) break;
      // At the opening the area of the old outline is repainted without it; at the closing the
      // mask is rendered again for the view as it now stands.
      if (low == 0 && !backdrop->outlineRect.IsEmpty()) {
        viewWidget->InvalidateRect(backdrop->outlineRect, 0);
      } else if (backdrop->outlineValid != 0) {
        code = GetCanvasSelectionServices()->RenderSelectionMaskToView(this, backdrop);
        if (code != kResultSuccess) return code;
      }
      break;
    }
    case kMessageReliefSwitch:
      if (set == 0) {
        *Param<int32_t>(low, high) = reliefSwitch;
        break;
      }
      reliefSwitch = *Param<int32_t>(low, high);
      // The switch is already stored when this notice and the redraw go out, so the redraw uses
      // the new value.
      SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
      code = SendToBackboneFlagged(kMessageCanvasRedraw, this, 0, 0);
      if (code != kResultSuccess) return code;
      break;
    case kMessageSelectAll: {
      CLayerBase* layer = GetCurrentLayer();
      // Just a layer that bears paint can be selected whole; on another kind the message does
      // nothing here and still travels on.
      if (layer != nullptr && IsPaintBearing(layer->layerType)) {
        code = GetCanvasSelectionServices()->SelectAllMask(this);
        if (code != kResultSuccess) return code;
      }
      break;
    }
    case kMessageDeselectAll:
      code = GetCanvasSelectionServices()->ClearSelectionMask(this);
      if (code != kResultSuccess) return code;
      break;
    case kMessageInvertSelection:
      code = GetCanvasSelectionServices()->InvertSelectionMask(this);
      if (code != kResultSuccess) return code;
      break;
    case kMessageSelectLayerContents: {
      CLayerBase* layer = GetCurrentLayer();
      if (layer == nullptr || !IsPaintBearing(layer->layerType)) break;
      if (layer->layerType == kLayerTypeText) {
        // Text editing is ended first, so the contents are taken from a layer that is no longer
        // being typed into.
        if (auto* editing = dynamic_cast<CTextLayerEditing*>(layer); editing != nullptr) editing->SetEditing(0);
      }
      code = GetCanvasSelectionServices()->SelectLayerContents(this, layer);
      if (code != kResultSuccess) return code;
      break;
    }
    case kMessageSelectionOverlayColour:
    case kMessageSelectionOverlayOpacity: {
      if (!HasParam(low, high)) break;
      CanvasViewSettings& settings = GetCanvasViewSettings();
      if (message == kMessageSelectionOverlayColour) {
        ExchangeValue(&settings.selectionOverlayColour, low, high, set);
      } else {
        ExchangeValue(&settings.selectionOverlayOpacity, low, high, set);
      }
      // The overlay shows in the tinted mode alone, so a change under another tool is stored
      // without a repaint.
      if (set != 0 && viewWidget != nullptr && host->GetSelectionMode(currentTool) == kSelectionModeTinted) {
        viewWidget->InvalidateFrame(0);
      }
      break;
    }
    case kMessageTransformSelection: {
      const Rect bounds = GetSelectionMaskBounds(this, 0);
      // A selection of 4 cells or fewer on either side is ignored without an error. This covers
      // empty bounds too, so no separate test for a selection is needed.
      if (bounds.Width() <= 4 || bounds.Height() <= 4) return kResultSuccess;
      const CProjectInfo* painting = nullptr;
      // The receiver writes a pointer to the painting's data into the local variable whose address
      // is sent.
      code = SendToBackbone(kMessageTransformTarget, this, ParamLow(ParamFromPointer(&painting)),
                            ParamHigh(ParamFromPointer(&painting)));
      // Without an answer code is still success, so the command then ends quietly.
      if (code != kResultSuccess || painting == nullptr) return code;
      // The painting is cut to the selection's bounds, not scaled, and keeps
      // its resolution and unit: the resize takes a whole resize record,
      // whose offset is where the old top-left cell lands.
      CanvasResizeRecord record;
      record.newWidth = bounds.Width();
      record.newHeight = bounds.Height();
      // The resolution's bits are carried unchanged in an integer field; a normal conversion would
      // round the number.
      record.reserved[0] = std::bit_cast<int32_t>(painting->resolution);
      record.reserved[1] = painting->unit;
      record.stretch = 0;
      // With bounds starting at (30, 12) the offset is (-30, -12), which brings the cell at (30,
      // 12) to (0, 0).
      record.offsetX = -bounds.left;
      record.offsetY = -bounds.top;
      return SendToBackboneFlagged(kMessageTransformSelectionTo, this, ParamLow(ParamFromPointer(&record)),
                                   ParamHigh(ParamFromPointer(&record)));
    }
    case kMessageHasSelection:
      // Read only: a set is ignored, since the selection changes through the commands above.
      if (set == 0) *Param<int32_t>(low, high) = hasSelection;
      break;
    case kMessageSurroundColour:
      if (set == 0) {
        *Param<uint32_t>(low, high) = host->GetBackgroundColour();
        break;
      }
      host->SetBackgroundColour(*Param<uint32_t>(low, high));
      host->InvalidateRoot(1);
      if (viewWidget != nullptr) viewWidget->InvalidateFrame(1);
      break;
    case kMessageWhichCanvas:
      if (set == 0) *Param<CCanvas*>(low, high) = this;
      // Returned at once, so that no later receiver handles a question already answered.
      return kResultSuccess;
    case kMessageWheelMode:
      if (HasParam(low, high)) ExchangeValue(&GetCanvasViewSettings().wheelMode, low, high, set);
      break;
    case kMessageCanvasOrigin: {
      if (set == 0) {
        *Param<Point>(low, high) = Point{viewRect.left, viewRect.top};
        break;
      }
      const Point origin = *Param<Point>(low, high);
      UpdateOverlay(*this);
      SendViewChangeNotice(*this);
      // Just the position changes; the width and height are carried over. ClampViewRect may then
      // move the result, so the origin read back can differ from the one set.
      viewRect = Rect{origin.x, origin.y, origin.x + viewRect.Width(), origin.y + viewRect.Height()};
      ClampViewRect();
      if (viewWidget != nullptr) host->UpdateTransformOverlay(0);
      RedrawTransformPreview(0);
      NotifyChanged();
      // The outline on the backdrop is tied to the view's position, so it is rendered again once
      // the final rectangle is known.
      code = GetCanvasSelectionServices()->RenderSelectionMaskToView(this, host->GetSelectionBackdrop());
      if (code != kResultSuccess) return code;
      break;
    }
    case kMessageZoomOut:
    case kMessageZoomIn:
      SendViewChangeNotice(*this);
      ZoomStep(message == kMessageZoomIn ? 1 : 0);
      break;
    default:
      break;
  }

  // The order matters: a non-zero answer from the tracing manager hides the message from the
  // layers, and one from the layers hides it from the updater.
  code = tracingManager.HandleMessage(message, sender, low, high, set);
  if (code != kResultSuccess) return code;
  code = layerManager.HandleMessage(message, sender, low, high, set);
  if (code != kResultSuccess) return code;
  if (viewUpdater != nullptr) return viewUpdater->HandleMessage(message, sender, low, high, set);
  return kResultSuccess;
}

void CCanvas::InvalidateViewRect(const Rect& rect) {
  // A rectangle without width or height, or turned inside out, asks for no repaint.
  if (viewWidget != nullptr && rect.right > rect.left && rect.bottom > rect.top) viewWidget->InvalidateRect(rect, 0);
}

ResultCode CCanvas::PasteLayerAndTransform(CImage* image) {
  // The new layer takes the image; its size is read before it goes.
  const int32_t imageWidth = image != nullptr ? image->GetWidth() : 0;
  const int32_t imageHeight = image != nullptr ? image->GetHeight() : 0;
  ResultCode code = layerManager.AddImageAsLayer(image);
  // The image was dealt with in another way, so there is no preview to render and no transform to
  // start; the caller sees plain success.
  if (code == kResultHandled) return kResultSuccess;
  if (code != kResultSuccess) return code;

  if (CTN3Renderer* renderer = GetProgramRenderer(); renderer != nullptr) {
    CDynamicRenderer& dynamic = renderer->dynamicRenderer;
    // A picture centred on a canvas of the other parity sits half a cell off
    // the cell grid; the preview starts where the layer really is.
    dynamic.record.offsetX = ((width ^ imageWidth) & 1) != 0 ? 0.5f : 0.0f;
    // The lowest bit of the XOR is set when one size is odd and the other even. A picture 50 high
    // on a canvas 101 high starts at 25.5, hence the half; 50 on 100 starts at 25 and needs none.
    dynamic.record.offsetY = ((height ^ imageHeight) & 1) != 0 ? 0.5f : 0.0f;
    // Distortion data left from an earlier transform is let go before the preview is rendered.
    dynamic.ReleaseDistortion();
    Point size{};
    // Without a view of known size the preview is skipped, but the transform command and the
    // landing of the layer below still run.
    if (viewWidget != nullptr && displayImage != nullptr && viewWidget->GetViewSize(&size) != 0) {
      CRegion region;
      code = region.AddRect(Rect{0, 0, size.x, size.y});
      if (code != kResultSuccess) return code;
      code = dynamic.Render(displayImage, this, region, GetCurrentLayerIndex(), 1, 0,
                            layerManager.GetLayerCount() - 1);
      if (code != kResultSuccess) return code;
    }
  }
  RedrawWholeView(*this);

  // The transform session may move the selection; the pasted layer stays the
  // one the user works on.
  const int32_t pasted = GetCurrentLayerIndex();
  // A UI manager that takes no commands, or none at all, starts no session; the paste then goes
  // straight on to be landed.
  if (auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager()); dispatch != nullptr) {
    dispatch->ExecuteCommand(kCommandTransformLayer, 0, 0, this);
  }
  // Selected again before the last step, so the landing works with the pasted layer as the current
  // one.
  layerManager.SetCurrentLayer(pasted);
  // The transform's session takes the preview over. When none began (its
  // pane could not be opened), the layer would stay a picture of its own
  // size seen only through the preview, which would go on holding the view:
  // no stroke or undo after it would show.
  return layerManager.LandPasteWithoutSession(pasted);
}
