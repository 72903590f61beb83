#pragma once
// The error report: the fixed English message of a result code, optionally
// followed on a new line by a detail text, in a modal message box captioned
// "Error." with an OK button, owned by the main window when there is one.
//
// While a report is showing, another report (from a timer, a nested message loop
// or the command that caused the first) is dropped without a trace. Every report
// stops the main window's timers 0 to 31; their owners start them again when they
// need them. The report answers nothing and cannot fail in a way its caller sees.
// Main thread only.
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// Codes 0 to 31 show their own message; every other code (negative ones too)
// shows the message of code 1, "Generic Failure.".
void ReportError(ResultCode code, const vCString& detail);
void ReportErrorCode(ResultCode code);
// The fixed message of the code as a report shows it (that of code 1 for
// every code outside 0 to 31).
vCString ResultCodeMessage(ResultCode code);
