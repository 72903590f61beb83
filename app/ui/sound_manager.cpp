/*
 * Keeps a list of loaded sounds and plays one by its index when a message asks for it, provided
 * the UI manager's switch is on.
 */
#include "app/ui/sound_manager.h"

#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/ui/sound.h"

CKDWSound::~CKDWSound() { FreeSounds(); }

void CKDWSound::FreeSounds() {
  for (int32_t i = 0; i < sounds_.count; ++i) {
    if (sounds_.data[i] != nullptr) sounds_.data[i]->destroy(1);
  }
  sounds_.Free();
}

ResultCode CKDWSound::LoadSounds() {
  for (int32_t i = 0; i < kEffectCount; ++i) {
    CSound* sound = NewSoundById(kFirstSoundId + i, nullptr, nullptr);
    // A null sound is added too, so later effects keep their index.
    if (sounds_.Add(sound) != kResultSuccess && sound != nullptr) sound->destroy(1);
  }
  return kResultSuccess;
}

ResultCode CKDWSound::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  if (message != ui_msg::kPlaySound) return kResultSuccess;
  CTN3UIManager* manager = GetAppUIManager();
  if (manager == nullptr || manager->GetSoundSwitch() == 0) return kResultSuccess;
  const int64_t index = JoinParam(low, high);
  // The joined 64-bit index is checked whole, so a large value cannot wrap into range.
  if (index < 0 || index >= sounds_.count) return kResultSuccess;
  if (CSound* sound = sounds_.data[index]) sound->Play(0.0f);
  return kResultSuccess;
}
