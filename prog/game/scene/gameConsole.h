// The game's console commands: the game scene's processor (rendering and tuning: fov, pos, d3d,
// shaderVar, call, the colour-curve preset, grass ...) and the debug processor (physics and traffic
// debugging, everything else offered to the debug-render groups). Both have priority 1000.
#pragma once

// The debug processor joins the console (game_init does it first).
void register_game_console();
// The game scene's processor joins the console.
void add_game_scene_console_processor();
// The switch the command "stream_sph" flips and the audio debug switch of "fmod_debug".
extern bool game_draw_stream_spheres, game_audio_debug;

// What the game holds elsewhere: the dynamic cube map's full update (null: nothing to update).
struct GameConsoleHooks
{
  void (*forceCubeUpdate)(bool on);
};
extern GameConsoleHooks game_console_hooks;
