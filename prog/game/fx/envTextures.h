// The environment textures joining the game scene: the reflection texture and the cube map are set up
// with each level (from the level's settings, which have no file here: every default), advanced in
// the scene's before-draw and redrawn in full after a device reset.
#pragma once
#include <math/mvu_math3d.h>

void init_env_textures();
// The level unload: the cube map's textures.
void release_level_env_textures();
// The level module's end: the reflection texture too.
void release_env_textures();
// All six faces drawn at once, as after that many seconds (shown only once the cube is active).
void force_cube_map_update(float seconds);

// The environment clouds' texture and movement (1 / tile size, seconds per tile) into their shader
// variables ("environmentCloudsTex", "environmentCloudsMove"; a missing one is fatal); the release
// unbinds the texture.
void init_environment_clouds(const char *texture, const Point2 &inv_size, const Point2 &period);
void release_environment_clouds();
