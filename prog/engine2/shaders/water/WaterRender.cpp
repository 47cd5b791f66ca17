/*
 * Feeds the water shader its textures and animated parameters, and tracks whether water is seen.
 * The constructor reads the settings, looks up each shader variable and computes the direction
 * matrices once. setShaderVars() then adds only what changes: scroll offsets from the current time
 * and bump vectors from the view matrix. Two texture slots, reflection and refraction, hold
 * references that releaseTextures() gives back. markVisible() and endVisibilityQuery() bracket the
 * water's draw calls with an optional occlusion query and share the query and queryEnded state.
 */
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_timer.h>
#include <shaders/mvu_postFxRenderer.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_waterRender.h>
#include <workCycle/mvu_initVideo.h>

#include <cmath>
#include <cstdio>


namespace
{
// Shader names count from 1 while the arrays count from 0, so "wave_dir%d" with n = 0 looks up
// wave_dir1.
int numbered_variable(const char *pattern, int n)
{
  char name[32];
  snprintf(name, sizeof(name), pattern, n + 1);
  return get_required_shader_variable_id(name);
}

Color4 offset_vector(const Point2 &p) { return {p.x, p.y, 0, 0}; }

// Rotated by -a when a is not 0, normalised (zero stays zero), scaled.
Point2 bump_vector(Point2 v, float a, float scale)
{
  // Both components are computed from the old v before it is assigned. With a at 90 degrees, (1,
  // 0) becomes (0, -1).
  if (a != 0)
  {
    const float c = std::cos(a), s = std::sin(a);
    v = {c * v.x + s * v.y, -s * v.x + c * v.y};
  }
  // Rotation keeps the length, so measuring after it is fine. For example (3, 4) with scale 2 has
  // length 5 and becomes (1.2, 1.6). The test for zero avoids a division by zero.
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0 ? v * (scale / len) : Point2{0, 0};
}
} // namespace

WaterRender::WaterRender(const DataBlock *block, bool useQuery) : useOcclusionQuery(useQuery)
{
  // Has to come first, since the matrices below are computed from these angles and sizes. They are
  // not recomputed later, so a change to params would not reach them.
  read_water_params(block, params);
  // Looked up in the shader's order, so a dump without water names the same variable first.
  reflectionTexVar = get_required_shader_variable_id("reflectionTex");
  refractionTexVar = get_required_shader_variable_id("refractionTex");
  for (int n = 0; n < 4; n++)
  {
    waveScaleOffsetVar[n] = numbered_variable("waveScaleOffset%d", n);
    waveDirVar[n] = numbered_variable("wave_dir%d", n);
    waveMatrix[n] = water_direction_matrix(params.waveAngle[n], params.waveSize[n]);
    waveOffsetVar[n] = numbered_variable("wave_offset%d", n);
  }
  foamDirVar = get_required_shader_variable_id("foam_dir");
  foamMatrix = water_direction_matrix(params.foamAngle, params.foamSize);
  foamOffsetVar = get_required_shader_variable_id("foam_offset");
  foamParallaxScaleVar = get_required_shader_variable_id("foam_parallax_scale");
  amplitudeDirVar = get_required_shader_variable_id("amplitude_dir");
  amplitudeMatrix = water_direction_matrix(params.amplitudeAngle, params.amplitudeSize);
  amplitudeOffsetVar = get_required_shader_variable_id("amplitude_offset");
  normalToOffsetXVar = get_required_shader_variable_id("normal_to_offset_x");
  normalToOffsetYVar = get_required_shader_variable_id("normal_to_offset_y");
  enviBumpScaleVar = get_required_shader_variable_id("envi_bump_scale");
  foamVisibilityThresholdVar = get_required_shader_variable_id("foam_visibility_threshold");
  waterQualityVar = get_required_shader_variable_id("water_quality");
}

WaterRender::~WaterRender()
{
  // The query exists only if markVisible() began one, so the pointer may still be null here.
  if (query)
    Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RELEASE, &query, nullptr, nullptr);
  releaseTextures();
}

// The index picks the texture's name and filter. A refused texture is fatal, so callers never get
// null.
BaseTexture *WaterRender::createTarget(int index, int formatFlags)
{
  BaseTexture *tex = Driver3d::create_tex(nullptr, TARGET_SIZE, TARGET_SIZE, uint32_t(formatFlags) | TEXCF_ZBUF_RT |
    TEXCF_RTARGET, 1, index == REFLECTION ? "water@hdrReflection" : "water@hdrRefraction");
  if (!tex)
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  tex->setAddress(3); // clamp
  if (index == REFLECTION)
    tex->setFilter(TEXFILTER_POINT);
  return tex;
}

// Takes a reference that releaseTextures() later drops. An id already in the slot is not released
// here, so the slot should be empty before the call.
void WaterRender::setTexture(int index, TextureId id)
{
  textureId[index] = id;
  texture[index] = texmgr_acquire(id);
}

void WaterRender::releaseTextures()
{
  for (int i = 0; i < 2; i++)
  {
    if (textureId[i] != BAD_TEXTUREID)
      texmgr_release(textureId[i]);
    // Resetting the id makes a second call harmless: each reference is dropped once, even when the
    // destructor calls this again.
    textureId[i] = BAD_TEXTUREID;
    texture[i] = nullptr;
  }
}

void WaterRender::setShaderVars(ShaderMaterial &m)
{
  // One instant for the whole element, so its layers stay in step.
  const double t = double(getCurTime());
  m.setTextureVariable(reflectionTexVar, textureId[REFLECTION]);
  m.setTextureVariable(refractionTexVar, textureId[REFRACTION]);
  for (int n = 0; n < 4; n++)
  {
    // The size is used as a divisor, so neither component may be 0. A layer of size 4 gets the
    // scale 0.25.
    const Point2 &size = params.layerSize[n];
    const Point2 scroll = water_scroll(t, params.layerSpeed[n], size);
    m.setColor4Variable(waveScaleOffsetVar[n], {1 / size.x, 1 / size.y, scroll.x, scroll.y});
  }
  for (int n = 0; n < 4; n++)
  {
    m.setColor4Variable(waveDirVar[n], waveMatrix[n]);
    // Wave, foam and amplitude offsets are negated, unlike the scroll of the layers above.
    m.setColor4Variable(waveOffsetVar[n], offset_vector(water_scroll(t, params.waveSpeed[n], params.waveSize[n]) * -1));
  }
  m.setColor4Variable(foamDirVar, foamMatrix);
  m.setColor4Variable(foamOffsetVar, offset_vector(water_scroll(t, params.foamSpeed, params.foamSize) * -1));
  m.setRealVariable(foamParallaxScaleVar, params.foamParallaxScale);
  m.setColor4Variable(amplitudeDirVar, amplitudeMatrix);
  m.setColor4Variable(amplitudeOffsetVar,
    offset_vector(water_scroll(t, params.amplitudeSpeed, params.amplitudeSize) * -1));

  // Only the x and z parts of the view matrix's first and third columns are used. Both vectors are
  // turned by the angle of the first wave, then scaled separately for x and y.
  const TMatrix &v = game_view_tm;
  const Point2 x = bump_vector({v.col[0].x, -v.col[2].x}, params.waveAngle[0], params.reflectionBumpScale.x);
  const Point2 y = bump_vector({v.col[0].z, -v.col[2].z}, params.waveAngle[0], params.reflectionBumpScale.y);
  m.setColor4Variable(normalToOffsetXVar, offset_vector(x));
  m.setColor4Variable(normalToOffsetYVar, offset_vector(y));
  m.setRealVariable(enviBumpScaleVar, params.enviBumpScale);
  m.setRealVariable(foamVisibilityThresholdVar, params.foamVisibilityThreshold);
  // Set as a global shader variable, not on the material like the others.
  set_shader_global_int(waterQualityVar, water_quality);
}

void WaterRender::markVisible(const RenderSceneNode *, float height)
{
  // While the water's own targets are being drawn, only the flag is set: the height stays as it
  // was and no query starts.
  if (renderingTargets)
  {
    seenInTargets = true;
    return;
  }
  seen = true;
  waterHeight = height;
  if (useOcclusionQuery && !queryEnded)
  {
    // Geometry still waiting in the cache is drawn first, otherwise its pixels would be counted as
    // water.
    shadermesh_flush_cache();
    Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_BEGIN, &query, nullptr, nullptr);
  }
}

void WaterRender::endVisibilityQuery()
{
  // Does nothing if no query was begun or it has already ended, so it can be called without
  // checking first.
  if (!query || queryEnded)
    return;
  // The water itself may still be in the cache and must be drawn before the query closes, or its
  // pixels would be missed.
  shadermesh_flush_cache();
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_END, query, nullptr, nullptr);
  // While this is set, markVisible() begins no further query.
  queryEnded = true;
}
