#pragma once
// The application's sound player: the voices that play streamed sounds. This is
// its least form, before sound output exists: nothing plays, so no voice ever
// needs freeing. Main thread only.
#include "framework/core/cmd_target.h"

class CSoundPlayer : public vCCmdTarget {
 public:
  CSoundPlayer() = default;
  ~CSoundPlayer() override = default;

  // Stops and frees the voices that have played out; the idle handler calls it
  // every 256th tick.
  virtual void FreeFinishedVoices();
  // Stops every voice (the application's destruction).
  virtual void StopAll();
};
