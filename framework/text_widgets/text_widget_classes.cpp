#include "framework/text_widgets/text_widget_classes.h"

#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

CWidget* NewMask(const vCString& name, vCStream* stream) { return CMaskWidget::NewByName(name, stream, nullptr); }
CWidget* NewCaption(const vCString& name, vCStream* stream) { return CTxWidget::NewByName(name, stream, nullptr); }
// The factory adds the widget to its parent itself.
CWidget* NewEdit(const vCString& name, vCStream* stream) { return CTxEdWidget::NewByName(name, nullptr, stream); }

}  // namespace

ResultCode RegisterTextWidgetClasses() {
  ResultCode code =
      RegisterWidgetClass(WidgetTypeTag::kMaskWidget, NewMask, u"Widget Constructor maskwidget create failed.");
  if (code == kResultSuccess)
    code = RegisterWidgetClass(WidgetTypeTag::kTxWidget, NewCaption, u"Widget Constructor txwidget create failed.");
  if (code == kResultSuccess)
    code = RegisterWidgetClass(WidgetTypeTag::kTxEdWidget, NewEdit, u"Widget Constructor txedwidget create failed.");
  return code;
}
