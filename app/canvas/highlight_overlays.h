#pragma once
// The spotlight highlight on the canvas view: a ring of colour around a
// circle of the canvas, strongest at the circle's edge and fading out over a
// fixed width in view pixels, with the inside left clear. It is drawn onto the
// view image only; the painting never changes. Script playback and the
// spotlight annotation place it, the user can place and size it by dragging,
// and it can fade away over half a second.
//
// The transform overlay embeds one, draws it after its handles and calls
// TickFade on every tick. What the placing drag and the script recording ask
// of the application goes through CCanvasHighlightHost.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/stepped_value.h"
#include "framework/imaging/image.h"

class CCanvas;
class CCanvasViewWidget;

// What the highlight asks of the application and the document's script
// manager. With nothing registered: no button is down, the cursor stays at
// the root's origin, no modifier is held, yielding does nothing and no
// script records.
class CCanvasHighlightHost {
 public:
  // Whether the pen or a mouse button is down.
  virtual int32_t IsPointerButtonDown() { return 0; }
  // The cursor in the root widget's coordinates.
  virtual Point GetCursorPosition() { return Point{}; }
  // A root point in the view widget's coordinates.
  virtual Vec2 RootToView(CCanvasViewWidget* /*view*/, Point root) {
    return Vec2{static_cast<float>(root.x), static_cast<float>(root.y)};
  }
  // Whether the key that moves the highlight instead of sizing it is held.
  virtual int32_t IsModifierDown() { return 0; }
  // One step of the application's message pump.
  virtual ResultCode YieldToMessages() { return kResultSuccess; }
  // Whether the current document's script is being recorded, and its
  // spotlight event.
  virtual int32_t IsScriptRecording() { return 0; }
  virtual void RecordSpotlight(float /*strength*/, float /*radius*/, Vec2 /*centre*/, uint32_t /*colour*/) {}

 protected:
  ~CCanvasHighlightHost() = default;
};
CCanvasHighlightHost* GetCanvasHighlightHost();
void SetCanvasHighlightHost(CCanvasHighlightHost* host);

class CCanvasHighlightOverlayManager : public vCCmdTarget {
 public:
  CCanvasHighlightOverlayManager();
  ~CCanvasHighlightOverlayManager() override = default;
  CCanvasHighlightOverlayManager(const CCanvasHighlightOverlayManager&) = delete;
  CCanvasHighlightOverlayManager& operator=(const CCanvasHighlightOverlayManager&) = delete;

  // Enabled, with strength, radius and the fade's value above 0.
  int32_t IsActive() const;

  // A new circle at the canvas point: the old ring and the new one are
  // invalidated, and the fade stands at the base strength until StartFade.
  // Nothing without a canvas.
  ResultCode StartHighlight(float newRadius, uint32_t newColour, int32_t refresh, float x, float y);
  // Fades a shown highlight to 0 over 500 ms.
  ResultCode StartFade();
  // The overlay's tick: takes the fade's value as the strength and redraws
  // the ring when it changed.
  ResultCode TickFade();

  // Draws over the rectangle of the view image (view coordinates). 5 when
  // the image cannot be navigated.
  ResultCode DrawHighlight(const Rect& rect, CImageBase* image);
  ResultCode RedrawArea(int32_t refresh);
  // Invalidates in the view what a ring of that centre and radius may cover,
  // leaving out the square inside the circle.
  ResultCode InvalidateHighlight(int32_t refresh, Vec2 atCentre, float atRadius);
  // A spotlight event while the script records.
  ResultCode RecordToScript();

  // While placing is set: a press at the view point starts a circle there (or,
  // with the modifier held, takes the highlight along), and the drag that
  // follows sizes it (or moves it) until the button comes up.
  ResultCode PlaceByDrag(Vec2 viewPoint);
  // Phase 0 the press, 1 a drag step.
  ResultCode PlaceStep(Vec2 viewPoint, int32_t phase);

  // ---- fields ----
  CCanvas* canvas = nullptr;
  CCanvasViewWidget* viewWidget = nullptr;
  float baseStrength = 0.2f;
  Vec2 anchor;
  Vec2 centre{400.0f, 400.0f};
  float radius = 0.0f;
  float radiusCopy = 0.0f;
  CTimeStep fade;
  float strength = 0.0f;
  int32_t enabled = 1;
  uint32_t colour = 0xFF000000u;
  float ringWidth = 200.0f;
  int32_t placing = 0;

 private:
  Vec2 pressPoint_;
  int32_t modifierHeld_ = 0;
};
