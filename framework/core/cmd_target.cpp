/*
 * Routes object allocation through MemAlloc and MemFree and forwards messages to two registered
 * receivers. The four sends read one of two file-local pointers, call HandleMessage on it and hand
 * its answer back; they differ only in the pointer and in the last argument. The setters just
 * overwrite a pointer and take no ownership, so a receiver must be unregistered before it is
 * destroyed.
 */
#include "framework/core/cmd_target.h"

#include <cstdint>

#include "framework/core/memory_hooks.h"

namespace {

vCCmdTarget* g_ui_manager = nullptr;
vCCmdTarget* g_backbone = nullptr;

void* AllocateObject(std::size_t size) noexcept {
  // MemAlloc takes a 32-bit size. Without this test the cast would turn a request for 0x100000010
  // bytes into one for 16.
  if (size > UINT32_MAX) return nullptr;
  return MemAlloc(static_cast<uint32_t>(size));
}

}  // namespace

void* vCBaseObject::operator new(std::size_t size) noexcept { return AllocateObject(size); }
void* vCBaseObject::operator new[](std::size_t size) noexcept { return AllocateObject(size); }
void vCBaseObject::operator delete(void* block) noexcept { MemFree(block); }
void vCBaseObject::operator delete[](void* block) noexcept { MemFree(block); }

void vCCmdTarget::destroy(int32_t flags) {
  // The block starts at the most derived object, which need not be this base.
  void* block = dynamic_cast<void*>(this);
  // The call is virtual, so it starts at the most derived destructor. The block address has to be
  // taken before it, because dynamic_cast needs a living object.
  this->~vCCmdTarget();
  // Only bit 0 decides: 1 and 3 free the block, 0 and 0xFE leave it.
  if ((flags & 1) != 0) MemFree(block);
}

int32_t vCCmdTarget::HandleAppMessage(uint32_t, vCCmdTarget*, int32_t, int32_t) { return 0; }

ResultCode vCCmdTarget::SendToUIManagerFlagged(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  return g_ui_manager != nullptr ? g_ui_manager->HandleMessage(message, sender, low, high, 1) : kResultSuccess;
}

ResultCode vCCmdTarget::SendToBackboneFlagged(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  return g_backbone != nullptr ? g_backbone->HandleMessage(message, sender, low, high, 1) : kResultSuccess;
}

ResultCode vCCmdTarget::SendToUIManager(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  return g_ui_manager != nullptr ? g_ui_manager->HandleMessage(message, sender, low, high, 0) : kResultSuccess;
}

ResultCode vCCmdTarget::SendToBackbone(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  return g_backbone != nullptr ? g_backbone->HandleMessage(message, sender, low, high, 0) : kResultSuccess;
}

// The default accepts any message with success, so a sender cannot tell from the answer that a
// receiver ignored it.
ResultCode vCCmdTarget::HandleMessage(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) { return kResultSuccess; }

void SetGlobalUIManager(vCCmdTarget* target) { g_ui_manager = target; }
void SetGlobalBackbone(vCCmdTarget* target) { g_backbone = target; }
vCCmdTarget* GetGlobalUIManager() { return g_ui_manager; }
vCCmdTarget* GetGlobalBackbone() { return g_backbone; }

float vCResourceObject::GetDefaultFactor() { return 0.7f; }
