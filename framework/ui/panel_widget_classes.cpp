/*
 * Gives the widget factory one constructor for each of three type tags; each passes the entry's
 * name and stream on to its class's NewByName, with null as the third argument.
 */
#include "framework/ui/panel_widget_classes.h"

#include "framework/ui/frame_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/shadow_panel.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

CWidget* NewRoRect(const vCString& name, vCStream* stream) { return CRoRectWidget::NewByName(name, stream, nullptr); }
CWidget* NewFrame(const vCString& name, vCStream* stream) { return CFrameWidget::NewByName(name, stream, nullptr); }
CWidget* NewShad(const vCString& name, vCStream* stream) { return CShadWidget::NewByName(name, stream, nullptr); }

}  // namespace

ResultCode RegisterPanelWidgetClasses() {
  ResultCode code =
      RegisterWidgetClass(WidgetTypeTag::kRoRectWidget, NewRoRect, u"Widget Constructor rorectwidget create failed.");
  // Each registration runs only if the one before succeeded, so the first failure's code is
  // returned and later types stay unregistered, while earlier ones are not undone.
  if (code == kResultSuccess) {
    code = RegisterWidgetClass(WidgetTypeTag::kFrameWidget, NewFrame, u"Widget Constructor framewidget create failed.");
  }
  if (code == kResultSuccess) {
    code = RegisterWidgetClass(WidgetTypeTag::kShadWidget, NewShad, u"Widget Constructor shadwidget create failed.");
  }
  return code;
}
