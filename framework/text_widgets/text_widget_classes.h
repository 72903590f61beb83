#pragma once
// The text widgets' places in the widget factory: mask, caption and one-line
// edit widgets named in a hierarchy are built from their entries once these are
// registered. The program registers them at start-up.
#include "framework/core/result_codes.h"

ResultCode RegisterTextWidgetClasses();
