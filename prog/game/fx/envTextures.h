// The environment textures joining the game scene: the reflection texture and the cube map are set up
// with each level (from the level's settings, which have no file here: every default), advanced in
// the scene's before-draw and redrawn in full after a device reset.
#pragma once

void init_env_textures();
// The level unload: the cube map's textures.
void release_level_env_textures();
// The level module's end: the reflection texture too.
void release_env_textures();
// All six faces drawn at once (shown only once the cube is active).
void force_cube_map_update();
