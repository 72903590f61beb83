#pragma once
// The panel widgets' places in the widget factory: rounded-rectangle, frame
// and shadow-panel widgets named in a hierarchy are built from their entries
// once these are registered. The program registers them at start-up.
#include "framework/core/result_codes.h"

ResultCode RegisterPanelWidgetClasses();
