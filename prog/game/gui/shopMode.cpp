// ShopMode: the control mode itself, its paint state and totem preview, the preview's scene part and
// the Squirrel functions of the garage.
#include "shopMode.h"
#include "shopCamera.h"
#include <carCamera.h>
#include <carPaint.h>
#include <gameMode.h>
#include <gameScene.h>
#include <gameScripts.h>
#include <shLighting.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shaderMesh.h>
#include <sqplus/mvu_sqplus.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <cmath>

namespace
{
ShopMode shop_mode;

void set_shop_control_mode() { set_control_mode(&shop_mode); }

// The preview is lit before the draw and drawn in the opaque and transparent passes.
class GaragePart final : public GameScenePart
{
public:
  void beforeRender(float, float) override { shop_mode.preparePreview(); }
  void render() override { shop_mode.renderPreview(); }
  void renderTrans() override { shop_mode.renderPreviewTrans(); }
};
GaragePart garage_part;
} // namespace

ShopMode &get_shop_mode() { return shop_mode; }

ShopMode::~ShopMode() = default; // the paint state and the preview live as long as the program

void ShopMode::getCameraTm(TMatrix &tm)
{
  if (!current_game_mode)
    return;
  if (ICarCamera *cam = current_game_mode->getCamera())
    cam->getITm(tm);
}

void ShopMode::dropPaint()
{
  delete paint;
  paint = nullptr;
}

void ShopMode::endCarPaint()
{
  vinylName.clear();
  cursorOverCar = stroke = false;
  if (paint)
  {
    paint->endPaint();
    dropPaint();
  }
  state = 0;
}

void ShopMode::setActiveTotem(const char *name)
{
  delete totemPreview;
  totemPreview = nullptr;
  // Only a model can be shown: the handles of other classes are not models (some not even objects),
  // so a resource of another class under that name is not fetched and leaves no preview.
  if (name && *name && get_game_resource_class_id_by_name(name) == DYNMODEL_GAMERES_CLASS)
    if (GameResource *res = get_game_resource(name))
    {
      totemPreview = new DynamicRenderableSceneInstance(reinterpret_cast<DynamicRenderableSceneLodsResource *>(res));
      release_game_resource(res);
    }
  totemName = name ? name : "";
  totemCentered = SquirrelFunction<bool>("guicb_totem_center")(totemName.c_str());
}

bool ShopMode::previewShown() { return get_control_mode() == this && totemPreview && previewVisible; }

void ShopMode::preparePreview()
{
  if (!previewShown())
    return;
  totemPreview->update();
  // The anchor is kept in the car's frame; the lighting is the world's at the car's point.
  Point3 at = totemAnchor;
  if (current_game_mode)
    if (IPhysCar *car = GameMode::getLocalCar())
      at = car->getTm() * totemAnchor;
  SH3Lighting sh;
  get_sh_lighting_at(at, &sh.sh[0].r);
  totemPreview->setLighting(sh);
}

void ShopMode::renderPreview()
{
  if (!previewShown())
    return;
  shadermesh_reset_state();
  totemPreview->render(1.0f);
  shadermesh_end_render();
}

void ShopMode::renderPreviewTrans()
{
  if (!previewShown())
    return;
  shadermesh_reset_state();
  totemPreview->renderTrans(1.0f);
  shadermesh_end_render();
}

uint32_t vinyl_color_of(float r, float g, float b, float a)
{
  auto byte = [](float v) { return uint32_t(truncate_to_int(v)) & 0xFF; };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void register_garage_script_api()
{
  SquirrelObject game = get_or_create_script_table("game");
  SqPlus::Register(game, &set_shop_control_mode, "setShopControlMode");
  register_gui_camera_script();
  game_scene().setPart(PART_GARAGE, &garage_part);
}
