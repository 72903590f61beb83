#include "framework/ui/tablet_manager.h"

ResultCode TabletManager::StartTabletInput() { return kResultHandled; }

void TabletManager::QueryStylusState() {}

void TabletManager::DiscardPenPackets() {}
