#include "app/ui/guide_buttons.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/ui/controls/push_button.h"
#include "framework/ui/widget.h"

namespace {

using namespace guide_buttons;

struct GuideButton {
  int32_t widget;
  int32_t data;
};
constexpr GuideButton kButtons[kButtonCount] = {{155461, 155465}, {155462, 155467}, {155463, 155466}};

CGuideManager* FrontGuides() {
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  CDocument* front = backbone != nullptr ? backbone->GetDocumentManager().GetFrontDocument() : nullptr;
  return front != nullptr ? &front->guides : nullptr;
}

Point InRoot(CWidget* widget, Point point) {
  Rect at{point.x, point.y, point.x, point.y};
  widget->LocalRectToRoot(&at);
  return {at.left, at.top};
}

}  // namespace

void AttachGuideButtons(CWidget* strip, vCCmdTarget* target) {
  if (strip == nullptr) return;
  for (const GuideButton& guide : kButtons) {
    CWidget* child = strip->FindById(guide.widget);
    if (child == nullptr) continue;
    auto* button = new CTN3PushButton();
    if (button == nullptr) continue;
    if (button->Attach(child, target, guide.data, 0, -1) != kResultSuccess) {
      button->destroy(1);
      continue;
    }
    child->SetUserObject(kButtonSlot, button);
    // The guides take the presses in place of the button's own tracking.
    child->SetLeftDownHandler(&GuideButtonHandler, nullptr);
    // A press reaches the button only through ancestors that let it pass;
    // the strip itself has no handler, so without this the press went to
    // the canvas under it and painted there.
    child->AddEventMask(child->GetEventMask(), 1);
  }
}

CTN2Control* GuideButtonControl(CWidget* strip, int32_t index) {
  if (strip == nullptr || index < 0 || index >= kButtonCount) return nullptr;
  CWidget* child = strip->FindById(kButtons[index].widget);
  return child != nullptr ? dynamic_cast<CTN2Control*>(child->GetUserObject(kButtonSlot)) : nullptr;
}

int32_t GuideButtonHandler(void*, CWidget* widget, CWidget** out, Point point) {
  if (out != nullptr) *out = widget;
  if (widget == nullptr) return 1;
  const int32_t id = widget->GetResourceId();
  int32_t dragged[2] = {-1, -1};
  Point last = InRoot(widget, point);
  // Asked for at each step: the pump may close the document meanwhile.
  const auto send = [&](int32_t phase) {
    CGuideManager* guides = FrontGuides();
    return guides != nullptr ? guides->HandleButtonEvent(id, last, phase, dragged) : kResultBadParameter;
  };
  if (send(0) != kResultSuccess) return 1;
  {
    WidgetCapture capture(widget);
    while (PumpWhileButtonDown()) {
      const Point now = InRoot(widget, PointerInWidget(widget));
      if (now.x == last.x && now.y == last.y) continue;
      last = now;
      (void)send(1);
    }
  }
  (void)send(2);
  return 1;
}
