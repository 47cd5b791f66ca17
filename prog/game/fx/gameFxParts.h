// The game's effects joining the game scene: the car shadows, spark trails and explosion sprites of
// a level (made after the level, released with it) and the level effects pool (made once by
// "racers"), each in its scene slot. The start-up modules call these through their hooks.
#pragma once

// One loading step each.
void init_car_shadows();
void init_spark_trails();
void init_explosions();
// Also destroys the scripts' effect objects that are left.
void term_level_effects();
// Any previous pool is deleted.
void create_fx_pool();
bool fx_pool_exists();
// The pool's level ray, the scripted effects' physical world and the motion blur's camera update.
void install_game_fx_world_hooks();
