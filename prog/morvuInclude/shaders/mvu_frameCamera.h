// The frame's camera as the game scene writes it before each frame's drawing: the world position
// and the 4x3 matrix (right, up and forward axes, then the position). Read by the LOD choice and
// the passes of the engine's renderers.
#pragma once
#include <math/mvu_math3d.h>

extern Point3 camera_world_pos;
extern TMatrix camera_world_tm;
