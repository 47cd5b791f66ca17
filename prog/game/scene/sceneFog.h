// The arithmetic of the game scene's fog and projection, kept apart from the drawing so that it can be
// checked on its own: the byte of a colour channel, the mix of the level's two fog sides by the camera's
// heading, the script's colour blend, and the perspective factors for a field of view.
#pragma once
#include <math/mvu_math3d.h>

// A 0..1 channel as a byte from the bits of v + 1: 0 for v <= 0, 255 for v >= 1, else floor(v * 256).
uint8_t fog_channel_byte(float v);
// Where the camera looks between fog side 1 (t = 0) and side 2 (t = 1), the fog angle pointing at side 2.
float fog_side_mix(const TMatrix &camera_tm, float angle);
E3DCOLOR mix_fog_colors(E3DCOLOR c1, E3DCOLOR c2, float t);
// setFogColors: each side's script colour over its base colour by the script alpha, greyed by 1 - x;
// colour 2 also moves toward colour 1 by 1 - x.
void blend_script_fog_colors(const E3DCOLOR base[2], const Color4 &c1, const Color4 &c2, float x, E3DCOLOR out[2]);
// hk from the field of view as the horizontal angle of a 4:3 target, wk = hk * h / w.
void scene_perspective(float fov_degrees, int width, int height, float &wk, float &hk);
