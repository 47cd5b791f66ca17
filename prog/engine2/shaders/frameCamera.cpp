// The frame's camera and the light renderer, written by the game before drawing.
#include <shaders/mvu_frameCamera.h>
#include <shaders/mvu_islLightRender.h>

Point3 camera_world_pos;
TMatrix camera_world_tm = TMatrix::IDENT;
IslLightRender *isl_light_render = nullptr;
