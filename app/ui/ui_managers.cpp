#include "app/ui/ui_managers.h"

#include "framework/core/app_services.h"
