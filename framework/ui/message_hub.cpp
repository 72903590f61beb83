#include "framework/ui/message_hub.h"

int32_t CMessageHub::HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  const int32_t count = listeners_.count;
  // A listener may remove entries while it is asked: the index is then clamped
  // into what is left, and once nothing is left no stale entry is asked.
  for (int32_t i = 0; i < count && listeners_.count > 0; ++i) {
    const int32_t answer = listeners_.ElementAt(i)->HandleAppMessage(message, sender, low, high);
    if (answer != 0) return answer;
  }
  return 0;
}

void CMessageHub::AddListener(vCCmdTarget* target) { (void)listeners_.Add(target); }

void CMessageHub::RemoveListener(vCCmdTarget* target) {
  for (int32_t i = 0; i < listeners_.count; ++i) {
    if (listeners_.data[i] == target) {
      listeners_.RemoveAt(i);
      return;
    }
  }
}
