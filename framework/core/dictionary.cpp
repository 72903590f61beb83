#include "framework/core/dictionary.h"

void ReportMissingKeyFunction() {}
