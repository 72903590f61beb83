#include "app/core/backbone.h"

ResultCode CKDWBackbone::HandleMessage(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) { return kResultSuccess; }

ResultCode CKDWBackbone::Initialise() { return kResultSuccess; }

ResultCode CKDWBackbone::Tick() { return kResultSuccess; }

void CKDWBackbone::SetAirbrushWheel(float value) { airbrush_wheel_ = value; }

void CKDWBackbone::ReapplyAirbrushWheel() {}

void CKDWBackbone::SelectStylus(int32_t, int32_t) {}
