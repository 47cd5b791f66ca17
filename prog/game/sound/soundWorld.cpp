/*
 * Keeps the world in use, not owned, with a null-object fallback.
 */
#include "soundWorld.h"

namespace
{
NullSoundWorld null_world;
SoundWorld *current = &null_world;
} // namespace

void set_sound_world(SoundWorld *world) { current = world ? world : &null_world; }
SoundWorld &sound_world() { return *current; }
