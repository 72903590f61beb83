/*
 * Hands the text to the application object's clipboard copy; `cut` only picks the error wording,
 * and nothing is deleted here.
 */
#include "framework/text_widgets/edit_clipboard_messages.h"

#include "framework/core/error_report.h"
#include "framework/core/wide_string.h"
#include "framework/ui/app_base.h"

ResultCode CopyEditTextToClipboard(const vCString& text, bool cut) {
  if (text.IsEmpty()) return kResultSuccess;
  // Having no application object counts as a failure and is reported too.
  const ResultCode result = GetApp() != nullptr ? GetApp()->CopyTextToClipboard(text) : kResultCreateFailed;
  if (result != kResultSuccess)
    ReportError(result, vCString(cut ? u"Failed to cut the requested text." : u"Failed to copy the requested text."));
  return result;
}
