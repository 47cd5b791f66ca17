// The game's current view, filled by the game scene before every draw and read by the renderers:
// the view matrix, the camera matrix (its z axis looks forward) and the camera position. A
// renderer drawing from another point of view may set both matrices to identity and restore them.
#pragma once
#include <math/mvu_math3d.h>

extern TMatrix game_view_tm;
extern TMatrix game_camera_tm;
extern Point3 game_camera_pos;
