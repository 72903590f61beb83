/*
 * Places a speech bubble's tail, picks which of eight pictures draws it, and maps a screen point
 * to the canvas. LayOutBubble brings side and place into range before it asks BubbleTailVariant
 * for the picture, and both split the side at 0.5, so picture and offset agree.
 * ScreenPointOnCanvas shares nothing with them.
 */
#include "app/ui/script_annotations.h"

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "framework/core/cmd_target.h"

int32_t BubbleTailVariant(int32_t side, float place) {
  const bool start = place < 0.5f;
  switch (side) {
    case kBubbleTailTop:
      return start ? 2 : 3;
    case kBubbleTailBottom:
      return start ? 6 : 7;
    case kBubbleTailRight:
      return start ? 5 : 4;
    default:
      return start ? 1 : 0;
  }
}

BubbleGeometry LayOutBubble(Point body_size, int32_t side, float place) {
  // Written as a negation so that NaN also becomes 0; a plain "below 0" test would let it through
  // to the integer cast.
  if (!(place >= 0.0f)) place = 0.0f;
  if (place > 1.0f) place = 1.0f;
  if (side != kBubbleTailTop && side != kBubbleTailBottom && side != kBubbleTailRight) side = kBubbleTailLeft;
  constexpr int32_t t = kBubbleTailLength;
  BubbleGeometry g;
  g.body = Point{t, t};
  g.paneSize = Point{body_size.x + 2 * t, body_size.y + 2 * t};
  g.variant = BubbleTailVariant(side, place);
  const bool across = side == kBubbleTailTop || side == kBubbleTailBottom;
  const int32_t edge = across ? body_size.x : body_size.y;
  const int32_t along = t + static_cast<int32_t>(std::nearbyint(static_cast<float>(edge) * place));
  // The pictures that lean towards the side's end have their tip at their
  // far corner: they stand one tail length back.
  const bool leansToEnd = place >= 0.5f;
  if (across) {
    g.tip = Point{along, side == kBubbleTailTop ? 0 : g.paneSize.y};
    // For a body 200 wide at place 0.75, along is 24 + 150 = 174 and the picture starts at 150.
    g.tail = Point{leansToEnd ? along - t : along, side == kBubbleTailTop ? 0 : t + body_size.y};
  } else {
    g.tip = Point{side == kBubbleTailLeft ? 0 : g.paneSize.x, along};
    g.tail = Point{side == kBubbleTailLeft ? 0 : t + body_size.x, leansToEnd ? along - t : along};
  }
  return g;
}

bool ScreenPointOnCanvas(vCCmdTarget* asker, Point screen, Vec2* out) {
  constexpr uint32_t kCurrentCanvas = 0xFF001144u;
  if (asker == nullptr || out == nullptr) return false;
  CCanvas* canvas = nullptr;
  // The answer comes back through this address, so the null test below, not the result code, tells
  // whether a canvas was found.
  const int64_t param = ParamFromPointer(&canvas);
  (void)asker->SendToBackbone(kCurrentCanvas, asker, ParamLow(param), ParamHigh(param));
  if (canvas == nullptr || canvas->viewWidget == nullptr) return false;
  canvas->viewWidget->ScreenToView(&screen);
  Vec2 at{static_cast<float>(screen.x), static_cast<float>(screen.y)};
  canvas->ViewToCanvas(&at);
  *out = at;
  return true;
}
