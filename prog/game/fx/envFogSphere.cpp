/*
 * Draws a model centred on the camera and passes the fog's colour and density to the shaders. The
 * two halves are independent: render needs the instance made by the constructor, while setFog
 * needs only the shader variables, whose ids are looked up on first use and kept.
 */
#include "envFogSphere.h"

#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_postFxRenderer.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>

namespace
{
int fog_color_var = -1, fog_intensity_var = -1;
int variable(const char *name, int &id) { return id >= 0 ? id : (id = get_required_shader_variable_id(name)); }
} // namespace

EnvFogSphere::EnvFogSphere(const char *resourceName)
{
  if (get_game_resource_class_id_by_name(resourceName) != DYNMODEL_GAMERES_CLASS)
    return;
  auto *model = reinterpret_cast<DObject *>(get_game_resource(resourceName));
  if (!model)
    return;
  if (model->isSubOf(DynamicRenderableSceneLodsResource::classId))
    instance = new DynamicRenderableSceneInstance(static_cast<DynamicRenderableSceneLodsResource *>(model));
  // Gives back the reference from get_game_resource whether or not the model had the right type.
  release_game_resource(reinterpret_cast<GameResource *>(model));
}

EnvFogSphere::~EnvFogSphere() { delete instance; }

void EnvFogSphere::render()
{
  if (!instance)
    return;
  TMatrix tm = TMatrix::IDENT;
  // Only the camera's position is taken, so the sphere follows the view without turning with it.
  tm.col[3] = current_camera_tm.col[3];
  instance->setNodeTm(0, tm);
  instance->update();
  shadermesh_reset_state();
  instance->render(1.f);
  instance->renderTrans(1.f);
  shadermesh_end_render();
}

void EnvFogSphere::setFog(const Color3 &color, float density)
{
  const int color_id = variable("fogcolor", fog_color_var);
  // A density of 0.005 is intensity 1, and 0.01 is 2.
  set_shader_global_real(variable("fog_intensity", fog_intensity_var), density / 0.005f);
  set_shader_global_color4(color_id, Color4{color.r, color.g, color.b, 1.f});
}

void create_env_fog_sphere()
{
  if (!game_scene().fogSphere)
    game_scene().fogSphere = new EnvFogSphere("fog_sphera_env");
}
