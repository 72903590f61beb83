#pragma once
// CKDWSound: the interface's seven short sound effects, the sound resources
// 90000 to 90006 of the main resource file, played on request. Any command
// target asks for one by sending kPlaySound with the effect's index to the UI
// manager, which hands the message here. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CSound;

class CKDWSound : public vCCmdTarget {
 public:
  static constexpr int32_t kFirstSoundId = 90000;
  static constexpr int32_t kEffectCount = 7;

  CKDWSound() = default;
  ~CKDWSound() override;
  CKDWSound(const CKDWSound&) = delete;
  CKDWSound& operator=(const CKDWSound&) = delete;

  // Loads the effects in index order; one that cannot be loaded stays a null
  // entry and plays nothing. A list that cannot grow skips that effect (the later
  // ones then move down one). Answers 0.
  ResultCode LoadSounds();

  // Plays the effect of kPlaySound's index while the UI manager's sound switch is
  // on; an index outside the list or a null entry plays nothing. Answers 0.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;

  const vCArray<CSound*>& GetSounds() const { return sounds_; }

 private:
  void FreeSounds();

  vCArray<CSound*> sounds_;
};
