// The game's world for its sound: the level's traces, the car players' cars, the human controller, the
// frame's camera and the physical materials' names. Installed with the materials ("kestrovan_mod_once"),
// before any car makes the sounds that read them; the null world is back when they go.
#pragma once

class SoundWorld;

SoundWorld &game_sound_world();
