// The mouse sample a script takes now (SampleMouse): where the pen or the
// mouse is on the current canvas and how it is held.
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/document/script_manager.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"

void CScriptManager::SampleMouse() {
  StrokeSample sample;
  sample.x = 0.0f;
  sample.y = 0.0f;
  sample.pressure = 1.0f;
  sample.tilt = 1.0f;
  int32_t inverted = 0;
  int32_t down = 0;
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(script_msg::kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  if (canvas != nullptr && tablet != nullptr) {
    PenState pen;
    const int32_t mouse = tablet->GetPenState(pen);
    sample.pressure = pen.pressure;
    sample.tilt = pen.tilt;
    sample.azimuth = pen.azimuth - canvas->rotation;
    sample.penData = pen.fromPen;
    sample.wheel = pen.wheel;
    // Pen states come in the root widget's pixels, the mouse's in the
    // screen's; the view's pixels then go to the canvas's.
    Vec2 at{pen.x, pen.y};
    if (canvas->viewWidget != nullptr && std::isfinite(pen.x) && std::isfinite(pen.y)) {
      Point p{static_cast<int32_t>(std::floor(pen.x)), static_cast<int32_t>(std::floor(pen.y))};
      const float fx = pen.x - static_cast<float>(p.x);
      const float fy = pen.y - static_cast<float>(p.y);
      if (mouse != 0)
        canvas->viewWidget->ScreenToView(&p);
      else
        canvas->viewWidget->RootToView(&p);
      at = Vec2{static_cast<float>(p.x) + fx, static_cast<float>(p.y) + fy};
    }
    canvas->ViewToCanvas(&at);
    sample.x = at.x;
    sample.y = at.y;
    inverted = PenInverted;
    down = tablet->GetPenButtons() != 0 ? 1 : 0;
  }
  picked.sample = sample;
  picked.inverted = inverted;
  picked.viewWord = down != 0 ? 1 : -1;
}
