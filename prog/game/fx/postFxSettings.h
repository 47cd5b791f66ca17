// What game scripts change of the post-effect chain: the old TV and film scales, the Zalto
// pipeline's alpha view, adaptation, colour matrices and settings record, and the motion blur that
// follows the camera every act step. Everything does nothing (getters answer 0 or false) while the
// chain, its Zalto pipeline or its old TV effect is missing.
#pragma once
#include <math/mvu_math3d.h>

class PostFx;
struct ZaltoPostFxSettings;

// The world renderer's chain; null while there is none.
#include "worldRenderer.h" // post_fx

float postfx_get_old_tv_scale();
void postfx_set_old_tv_scale(float v);
float postfx_get_film_scale();
void postfx_set_film_scale(float v);
void postfx_set_show_alpha(bool on);
bool postfx_get_show_alpha();
void postfx_set_use_adaptation(bool on);
bool postfx_get_use_adaptation();
void postfx_set_motion_blur_frame_k(float k);
void postfx_set_after_glow_fade_speed(float v);
void postfx_set_pre_color_matrix(const TMatrix &m);
void postfx_set_post_color_matrix(const TMatrix &m);
// Copies the record in and recomputes the colour matrix and derived parameters.
void postfx_set_zalto_settings(const ZaltoPostFxSettings &s);
// False (out unchanged) without the pipeline.
bool postfx_get_zalto_settings(ZaltoPostFxSettings &out);

// Blur vector components from the camera's speed (speed) and turning (turnX, turnY).
void set_motion_blur_speed_k(const Point3 &speed, float turnX, float turnY);
// Blur begins at low and is full at high, per camera axis.
void set_motion_blur_thresholds(const Point3 &low, const Point3 &high);
void update_motion_blur_from_camera(const TMatrix &camera_tm, const TMatrix &view_tm, float dt);

// The table "postfx" and the class ZaltoPostFxSettings (in the root table).
void register_postfx_bindings();
