// The pause switch.
#include "gamePause.h"

#include <gameSound.h>

namespace
{
// A flag, not a depth count: however often pause_game ran, one resume_game clears it and unmutes
// both categories.
int paused = 0;

void mute_world_sounds(bool mute)
{
  set_sound_category_mute("sfx", mute);
  set_sound_category_mute("engines", mute);
}
} // namespace

void pause_game()
{
  mute_world_sounds(true);
  paused = 1;
}

void resume_game()
{
  mute_world_sounds(false);
  paused = 0;
}

bool is_game_paused() { return paused != 0; }
