/*
 * Renders the surroundings into six pairs of face textures and blends each pair into the cube map
 * the shaders sample. After init creates the textures, forceUpdate activates the cube; until then
 * an unforced update does nothing. From then on update redraws faces whenever its timer runs out
 * and advances the cross-fades on every call. Drawing replaces the global camera and the driver's
 * target and matrices, so it happens inside a scope that saves and restores them.
 */
#include "cubTex.h"
#include "gameFx_local.h"

#include <gameScene.h>
#include <gameSettings.h>

#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <cfgReader/mvu_cfgReader.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_flareFx.h>
#include <shaders/mvu_shaders.h>
#include <stdio.h>
#include <utility>

bool (*cube_tex_game_camera)(TMatrix &camera_tm) = nullptr;
void (*cube_tex_render_car_lights)() = nullptr;

namespace
{
constexpr uint32_t CUBE_FLAGS = 0x10F6, FACE_FLAGS = 0xF0 | 0x1006;
constexpr int CLAMP = 3;
int tex0_var = -1, tex1_var = -1, factor_var = -1, texsz_var = -1;
Point3 main_camera_pos, main_camera_forward{0, 0, 1};


// The frame's camera, projection, target and visibility, put back when a face update ends.
struct SavedView
{
  RenderTarget target;
  TMatrix view, camera;
  Point3 pos;
  float wk = 1, hk = 1, zn = 0.1f, zf = 1000;
  bool persp;
  float visScale, maxVisRange;
  SavedView()
    : view(current_view_tm), camera(current_camera_tm), pos(current_camera_pos), visScale(game_scene().visScale),
      maxVisRange(game_scene().maxVisRange)
  {
    Driver3d::get_render_target(target);
    persp = Driver3d::getpersp(wk, hk, zn, zf);
  }
  ~SavedView()
  {
    Driver3d::restore_render_target(target);
    current_view_tm = view;
    // The view matrix lives both in the global and in the driver, so both have to be put back.
    Driver3d::settm43(Driver3d::TM_VIEW, view);
    current_camera_tm = camera;
    current_camera_pos = pos;
    // The projection is restored only if the driver reported a perspective one at the start.
    if (persp)
      Driver3d::setpersp(wk, hk, zn, zf);
    game_scene().visScale = visScale;
    game_scene().maxVisRange = maxVisRange;
  }
};

// The car lights' flares drawn wider and taller into a face, as long as it lives.
struct FaceFlareSize
{
  // These initialisers run before the constructor body, so they catch the old scales before it
  // overwrites them.
  float x = FlareFx::quadScaleX, y = FlareFx::quadScaleY;
  FaceFlareSize()
  {
    FlareFx::quadScaleX = 1.5f;
    FlareFx::quadScaleY = 2.f;
  }
  ~FaceFlareSize()
  {
    FlareFx::quadScaleX = x;
    FlareFx::quadScaleY = y;
  }
};
} // namespace

CubTex::CubTex() : fileSettings(read_cubtex_file_settings("config/cubetex.cfg")), level(fileSettings) {}

CubTex &get_cube_tex()
{
  static CubTex *cube = new CubTex; // kept to the end: never deleted
  return *cube;
}

void CubTex::readQualitySetting()
{
  // A file period of 0.1 s becomes about 0.017 s at high quality and 0.033 s otherwise. Only the
  // timing changes here; the size of the face textures follows the setting at the next init.
  updatePeriod = fileSettings.updatePeriod / (cubtex_high_quality(get_settings_blk()) ? 6.f : 3.f);
}

void CubTex::init(CfgReader &levelCfg)
{
  level = read_cubtex_level_settings(levelCfg, fileSettings);
  // Starts again from the level's value, since forceUpdate raises quality to 3.
  quality = level.quality;
  readQualitySetting();
  const int size = cubtex_high_quality(get_settings_blk()) ? level.size * 2 : level.size;
  cubicTexVarId = get_required_shader_variable_id("cubic_tex");
  cubicCenterVarId = get_required_shader_variable_id("cubic_center");
  tex0_var = get_required_shader_variable_id("tex0");
  tex1_var = get_required_shader_variable_id("tex1");
  factor_var = get_required_shader_variable_id("factor");
  texsz_var = get_required_shader_variable_id("texsz_consts");
  if (!level.staticTexName.empty())
  {
    staticTexId = texmgr_add(level.staticTexName.c_str());
    if ((staticTex = texmgr_acquire(staticTexId)) != nullptr)
      staticTex->setAddress(CLAMP);
  }
  if (!(cubeTex = Driver3d::create_cubetex(size, CUBE_FLAGS, 1, nullptr)))
    gamefx::driver_fatal();
  cubeTexId = texmgr_add_texture("cubic_tex", cubeTex);
  cubeTex->setAddress(CLAMP);
  for (int i = 0; i < CUBE_FACES; i++)
  {
    CubTexFace &f = faces[i];
    f.oldTex = Driver3d::create_tex(nullptr, size, size, FACE_FLAGS, 1, nullptr);
    f.newTex = Driver3d::create_tex(nullptr, size, size, FACE_FLAGS, 1, nullptr);
    if (!f.oldTex || !f.newTex)
      gamefx::driver_fatal();
    char name[32];
    snprintf(name, sizeof(name), "cubtex@face_o%d", i);
    f.oldTexId = texmgr_add_texture(name, f.oldTex);
    snprintf(name, sizeof(name), "cubtex@face_n%d", i);
    f.newTexId = texmgr_add_texture(name, f.newTex);
  }
  blendRenderer.init("blend_2tex_postfx");
  const float half_texel = 0.5f / float(size);
  // The half-texel shift depends on the face size, so it is set with every init: faces of 512
  // texels give 0.5 + 0.5 / 512, about 0.501.
  blendRenderer.material->setColor4Variable(texsz_var, Color4{0.5f, -0.5f, 0.5f + half_texel, 0.5f + half_texel});
  activeTex = nullptr;
  activeTexId = BAD_TEXTUREID;
  rotation = CubTexRotation();
}

void CubTex::unbind()
{
  if (cubicTexVarId >= 0)
    set_shader_global_texture(cubicTexVarId, BAD_TEXTUREID);
}

// Shader variables and material let go of the textures before these are released. The ids are
// reset as well, which makes a later unbind or setShaderVars skip the cube texture.
void CubTex::release()
{
  unbind();
  if (blendRenderer.material)
  {
    blendRenderer.material->setTextureVariable(tex0_var, BAD_TEXTUREID);
    blendRenderer.material->setTextureVariable(tex1_var, BAD_TEXTUREID);
  }
  blendRenderer.clear();
  for (CubTexFace &f : faces)
  {
    texmgr_release_target(f.oldTex, f.oldTexId);
    texmgr_release_target(f.newTex, f.newTexId);
    f.blendElapsed = f.blendTime = 0;
    f.settled = false;
  }
  // The activation acquired a reference of its own, separate from the one init made, so it is
  // given back separately.
  if (activeTexId != BAD_TEXTUREID)
    texmgr_release(activeTexId);
  activeTexId = BAD_TEXTUREID;
  activeTex = nullptr;
  texmgr_release_target(cubeTex, cubeTexId);
  if (staticTexId != BAD_TEXTUREID)
  {
    texmgr_release(staticTexId);
    texmgr_evict(staticTexId);
  }
  staticTex = nullptr;
  staticTexId = BAD_TEXTUREID;
  cubicTexVarId = -1;
  rotation = CubTexRotation();
}

void CubTex::setShaderVars()
{
  // Before the activation this id is BAD_TEXTUREID, so the shaders get no cube rather than an
  // undrawn one.
  if (cubicTexVarId >= 0)
    set_shader_global_texture(cubicTexVarId, activeTexId);
  if (cubicCenterVarId >= 0)
    set_shader_global_color4(cubicCenterVarId,
      Color4{level.cubicPos.x, level.cubicPos.y, level.cubicPos.z, level.invEnvSize});
}

void CubTex::forceUpdate(bool keepDynamic)
{
  if (!cubeTex)
    return;
  quality = 3;
  level.useDynamic = level.separateUpdate = true;
  // Dropping the reference of an earlier activation keeps repeated calls at one reference in
  // total.
  if (activeTexId != BAD_TEXTUREID)
    texmgr_release(activeTexId);
  activeTexId = cubeTexId;
  activeTex = texmgr_acquire(cubeTexId);
  // The time step is far longer than a fade, so the six faces are drawn and reach full weight
  // within this one call.
  update(100000.f, true);
  level.useDynamic = keepDynamic;
}

void CubTex::update(float dt, bool force)
{
  if (!cubeTex || !(force || (activeTex && level.useDynamic)))
    return;
  // The timer restarts at a full period, so a long frame causes one redraw and the overshoot is
  // dropped.
  if (!force && updateTimer - dt > 0)
    updateTimer -= dt;
  else
  {
    updateTimer = updatePeriod;
    drawFaces(force);
  }
  crossFade(dt);
}

void CubTex::drawFaces(bool force)
{
  SavedView saved;
  // Taken before the camera is replaced: the face choice needs the main view's heading, and the
  // car lights need its position.
  main_camera_pos = current_camera_pos;
  main_camera_forward = current_camera_tm.col[2];
  TMatrix camera;
  if (cube_tex_game_camera && cube_tex_game_camera(camera))
  {
    current_camera_tm = camera;
    current_camera_pos = camera.col[3];
    current_view_tm = inverse(camera);
  }
  else
    current_camera_pos = Point3(0, 0, 0);
  game_scene().visScale = level.visibleScale;
  game_scene().maxVisRange = level.visibleRange;
  // When all faces are drawn together they share a fade of one period. Otherwise one face is drawn
  // and its fade lasts as many periods as the rotation says.
  if (!level.separateUpdate || force)
    for (int i = 0; i < CUBE_FACES; i++)
      renderFace(i, updatePeriod);
  else
  {
    const CubTexRotation::Pick pick = rotation.next(main_camera_forward);
    renderFace(pick.face, pick.fadePeriods * updatePeriod);
  }
}

void CubTex::renderFace(int face, float fadeTime)
{
  const TMatrix camera = cubtex_face_camera(face, current_camera_pos);
  current_camera_tm = camera;
  current_view_tm = inverse(camera);
  Driver3d::settm43(Driver3d::TM_VIEW, current_view_tm);
  Driver3d::setpersp(1.f, 1.f, level.zNear, level.zFar);
  CubTexFace &f = faces[face];
  // The newest image becomes the one to fade from, and the older texture is overwritten. Ids and
  // pointers must be swapped together, because drawing uses the pointer and blending uses the id.
  std::swap(f.oldTex, f.newTex);
  std::swap(f.oldTexId, f.newTexId);
  if (!Driver3d::set_render_target(0, f.newTex, 0, true) || !Driver3d::clearview(7, E3DCOLOR(0), 1.f, 0))
    gamefx::driver_fatal();
  Driver3d::beginscene();
  const Point3 pos = current_camera_pos;
  // For the background only the global camera moves to the origin. It is put back before the world
  // is drawn, which needs the real position.
  current_camera_tm.col[3] = Point3(0, 0, 0);
  current_camera_pos = Point3(0, 0, 0);
  render_environment_background();
  current_camera_tm = camera;
  current_camera_pos = pos;
  if (quality >= 2)
    render_world_for_environment();
  if (cube_tex_render_car_lights)
  {
    // The height is mirrored about the face camera's: with the face at 10 and the main camera at
    // 13 the lights are drawn from 7. The x and z come from the main camera.
    current_camera_pos = Point3(main_camera_pos.x, 2 * pos.y - main_camera_pos.y, main_camera_pos.z);
    current_camera_tm.col[3] = current_camera_pos;
    current_view_tm = inverse(current_camera_tm);
    Driver3d::settm43(Driver3d::TM_VIEW, current_view_tm);
    {
      FaceFlareSize flares;
      cube_tex_render_car_lights();
    }
    current_camera_tm = camera;
    current_camera_pos = pos;
    current_view_tm = inverse(camera);
    Driver3d::settm43(Driver3d::TM_VIEW, current_view_tm);
  }
  Driver3d::endscene();
  // Restarting the fade and clearing settled makes crossFade pick the face up again.
  f.blendElapsed = 0;
  f.blendTime = fadeTime;
  f.settled = false;
}

void CubTex::crossFade(float dt)
{
  if (!activeTex)
    return;
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  for (int i = 0; i < CUBE_FACES; i++)
  {
    CubTexFace &f = faces[i];
    if (f.blendTime > 0)
    {
      f.blendElapsed += dt;
      // An expired fade zeroes both times, so blendFactor returns 1. The face is still blended
      // once more at full weight below, then marked settled and skipped until it is redrawn.
      if (f.blendElapsed > f.blendTime)
        f.blendElapsed = f.blendTime = 0;
    }
    else if (f.settled)
      continue;
    Driver3d::set_cube_render_target(activeTex, i, 0, false);
    blendRenderer.material->setTextureVariable(tex0_var, f.oldTexId);
    blendRenderer.material->setTextureVariable(tex1_var, f.newTexId);
    blendRenderer.material->setRealVariable(factor_var, blendFactor(f));
    blendRenderer.render();
    f.settled = f.blendTime == 0;
  }
  Driver3d::restore_render_target(saved);
}
