// The frame's camera, written by the game before drawing.
#include <shaders/mvu_frameCamera.h>

Point3 camera_world_pos;
TMatrix camera_world_tm = TMatrix::IDENT;
