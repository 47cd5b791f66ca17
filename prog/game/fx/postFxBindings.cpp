// The script table "postfx" and the class ZaltoPostFxSettings over the post-effect settings.
#include "postFxSettings.h"

#include <bindSquirrel/mvu_sqBind.h>
#include <fx/mvu_zaltoPostFx.h>
#include <sqplus/mvu_sqplus.h>

using SqPlus::Register;

namespace
{
// On false the script's object keeps the field values it had, so a script has to test the result
// before it trusts the record.
bool get_zalto_settings(ZaltoPostFxSettings &out) { return postfx_get_zalto_settings(out); }
void set_zalto_settings(const ZaltoPostFxSettings &s) { postfx_set_zalto_settings(s); }
// Squirrel assignment shares an instance between variables. Returning the record by value gives
// the script a separate one to change while the first stays as it was.
ZaltoPostFxSettings clone_zalto_settings(const ZaltoPostFxSettings &s) { return s; }
// A free function whose first parameter is the object, so that scripts can call it as a method:
// s.setSunDir(azimuth, zenith).
void set_sun_dir(ZaltoPostFxSettings &s, float azimuth, float zenith) { s.setSunDir(azimuth, zenith); }
} // namespace

// Scripts change the grading in three steps: fill a record with get_zalto_settings, write its
// fields, hand it back with set_zalto_settings. Writing a field alone touches just the script's
// record, because the pipeline is updated, with its derived values, by the last step.
void register_postfx_bindings()
{
  SquirrelObject postfx = get_or_create_script_table("postfx");
  Register(postfx, &postfx_get_old_tv_scale, "getOldTvScale");
  Register(postfx, &postfx_set_old_tv_scale, "setOldTvScale");
  Register(postfx, &postfx_get_film_scale, "getFilmScale");
  Register(postfx, &postfx_set_film_scale, "setFilmScale");
  Register(postfx, &postfx_set_show_alpha, "setShowAlpha");
  Register(postfx, &postfx_get_show_alpha, "getShowAlpha");
  Register(postfx, &postfx_set_use_adaptation, "setUseAdaptation");
  Register(postfx, &postfx_get_use_adaptation, "getUseAdaptation");
  Register(postfx, &postfx_set_motion_blur_frame_k, "setMotionBlurFrameK");
  Register(postfx, &set_motion_blur_speed_k, "setMotionBlurSpeedK");
  Register(postfx, &set_motion_blur_thresholds, "setMotionBlurThresholds");
  Register(postfx, &postfx_set_after_glow_fade_speed, "setAfterGlowFadeSpeed");

  using S = ZaltoPostFxSettings;
  // The fields are bound as plain members, so a script's read or write goes straight to the
  // instance and no code runs on a change.
  SqPlus::SQClassDef<S>("ZaltoPostFxSettings")
    .var(&S::hueShift, "hueShift")
    .var(&S::saturationColor, "saturationColor")
    .var(&S::saturation, "saturation")
    .var(&S::grayColor, "grayColor")
    .var(&S::contrastColor, "contrastColor")
    .var(&S::contrast, "contrast")
    .var(&S::contrastPivotColor, "contrastPivotColor")
    .var(&S::contrastPivot, "contrastPivot")
    .var(&S::brightnessColor, "brightnessColor")
    .var(&S::brightness, "brightness")
    .var(&S::targetBrightness, "targetBrightness")
    .var(&S::adaptMin, "adaptMin")
    .var(&S::adaptMax, "adaptMax")
    .var(&S::adaptTimeDown, "adaptTimeDown") // the high-to-normal time, which no other field reaches
    .var(&S::glowRadius, "glowRadius")
    .var(&S::glowPower, "glowPower")
    .var(&S::volfogRange, "volfogRange")
    .var(&S::volfogMul, "volfogMul")
    .var(&S::volfogColor, "volfogColor")
    .var(&S::sunDir, "sunDir")
    .var(&S::useRawSkyMask, "useRawSkyMask")
    .func(&set_sun_dir, "setSunDir");

  // The record functions sit in the table, not in the class: a script writes
  // postfx.get_zalto_settings(s), and the strings here are the exact names it must use.
  Register(postfx, &set_zalto_settings, "set_zalto_settings");
  Register(postfx, &get_zalto_settings, "get_zalto_settings");
  Register(postfx, &clone_zalto_settings, "clone_zalto_settings");
  Register(postfx, &postfx_set_pre_color_matrix, "set_pre_color_matrix");
  Register(postfx, &postfx_set_post_color_matrix, "set_post_color_matrix");
}
