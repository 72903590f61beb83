/*
 * Turns a font index that arrives as a float notification into the push button's label text,
 * looking the name up in the text tool's font list.
 */
#include "app/ui/controls/font_button.h"

#include <cmath>

#include "app/tools/painting/text/text_tool.h"
#include "framework/core/string_table.h"
#include "framework/text/font_list.h"

CTN4FontButton::CTN4FontButton() { type_code_ = kControlFontButton; }

vCString CTN4FontButton::LabelFor(float index) {
  vCString label;
  GetResourceString(label, kLabelString, 0);
  label.Append(vCString(u": "));
  const CRichTextFontList* fonts = GetTextToolFontList();
  if (fonts == nullptr || !std::isfinite(index)) return label;
  // Truncation and range test are done in double, before the cast, so a huge value cannot overflow
  // int32_t. 2.9 gives entry 2, and -0.5 truncates to zero and gives entry 0.
  const double whole = std::trunc(static_cast<double>(index));
  if (whole < 0.0 || whole >= static_cast<double>(fonts->GetCount())) return label;
  if (const CRichTextFont* font = fonts->GetFont(static_cast<int32_t>(whole))) label.Append(GetPlainText(*font));
  return label;
}

ResultCode CTN4FontButton::HandleNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t high,
                                              int32_t set) {
  // Without the set flag this is a query, which goes unanswered.
  if (message != control_msg::kSetValue || set == 0) return kResultSuccess;
  const auto* value = PointerFromParam<const float>(low, high);
  if (value == nullptr) return kResultSuccess;
  (void)SetLabel(LabelFor(*value), 1);
  return kResultSuccess;
}
