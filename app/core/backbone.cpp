#include "app/core/backbone.h"

ResultCode CKDWBackbone::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  return texture_fill_manager_.HandleMessage(message, sender, low, high, set);
}

ResultCode CKDWBackbone::Initialise() { return kResultSuccess; }

ResultCode CKDWBackbone::Tick() { return kResultSuccess; }

void CKDWBackbone::SetAirbrushWheel(float value) { airbrush_wheel_ = value; }

void CKDWBackbone::ReapplyAirbrushWheel() {}

void CKDWBackbone::SelectStylus(int32_t, int32_t) {}
