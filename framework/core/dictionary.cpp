/*
 * Keeps the message box call out of the template header, which only declares this function.
 */
#include "framework/core/dictionary.h"

#include "framework/core/app_services.h"
#include "framework/core/wide_string.h"

void ReportMissingKeyFunction() {
  ShowMessageBox(vCString(u"vCDictionary::AddKey() called without a valid key return function set"),
                 vCString(u"Message"));
}
