/*
 * Defines the shared view and camera transforms, both starting as identity.
 */
#include <fx/mvu_gameView.h>

TMatrix game_view_tm = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
TMatrix game_camera_tm = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
Point3 game_camera_pos;
