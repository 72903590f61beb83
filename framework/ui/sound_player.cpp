/*
 * Does nothing in either call, as there are no voices.
 */
#include "framework/ui/sound_player.h"

void CSoundPlayer::FreeFinishedVoices() {}

void CSoundPlayer::StopAll() {}
