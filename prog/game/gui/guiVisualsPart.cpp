// The GUI visuals' scene part and the game-side HUD minimap.
#include "guiVisualsPart.h"
#include "effectVisuals.h"
#include "minimap.h"
#include "shopMode.h"
#include <carPlayer.h>
#include <gameMode.h>
#include <gameScene.h>
#include <gameScripts.h>
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_guiFxRenderVisual.h>
#include <guiBase/mvu_guiModules.h>
#include <guiLua/mvu_eventSys.h>
#include <memory>

namespace
{
std::unique_ptr<GuiMinimapVisual> hud;
bool hud_shown = false;

// The HUD minimap's rectangle: a quarter of the screen's height, square, in the top-right corner.
void place_hud(GuiMinimapVisual &m)
{
  const float w = StdGuiRender::screen_width(), h = StdGuiRender::screen_height(), side = float(int(h / 4));
  m.rect.left = w - side - 16, m.rect.top = 16, m.rect.width = side, m.rect.height = side;
}

// The map's target is cleared transparent where no road is: a dark disc under it is the map's ground.
void draw_hud_ground(GuiMinimapVisual &m)
{
  m.buildDisc();
  GuiVertex ground[GuiMinimapVisual::DISC_VERTICES];
  for (int i = 0; i < GuiMinimapVisual::DISC_VERTICES; i++)
    ground[i] = m.disc[i], ground[i].color = E3DCOLOR(20, 20, 60, 220);
  StdGuiRender::set_texture(BAD_TEXTUREID);
  StdGuiRender::render_faces(ground, GuiMinimapVisual::DISC_VERTICES, m.discIndices, GuiMinimapVisual::DISC_FACES);
}

// The HUD belongs to a drive: no map (nor its ground) under the menu, the intro or the garage.
bool hud_follows_car()
{
  BaseCarPlayer *player = current_game_mode ? current_game_mode->getCamViewPlayer() : nullptr;
  return player && player->getCar() && get_control_mode() != &get_shop_mode();
}

class GuiVisualsPart final : public GameScenePart
{
public:
  void act(float gdt) override
  {
    GuiFXRenderVisual::actAll(gdt);
    FireVisual::actAll(gdt);
    LightningVisual::actAll(gdt);
  }
  void beforeRender(float, float) override
  {
    if (hud_shown && !hud) // the shaders are loaded by the first frame
      hud_minimap();
    GuiMinimapVisual::beforeRenderAll();
  }
};

GuiVisualsPart part;

void (*draw_after_hud)() = nullptr;

// Inside the GUI's frame, under the screen messages.
void draw_hud()
{
  if (hud_shown && hud && hud_follows_car())
  {
    place_hud(*hud);
    draw_hud_ground(*hud);
    Event event(-1);
    hud->render(event);
  }
  if (draw_after_hud)
    draw_after_hud();
}
} // namespace

GuiMinimapVisual *hud_minimap()
{
  if (!hud)
  {
    hud = std::make_unique<GuiMinimapVisual>();
    hud->cameraDistance = 60; // the demo city's road loop is some 60 m across, not a whole city
  }
  return hud.get();
}

void show_hud_minimap(bool on) { hud_shown = on; }

void install_game_gui_visuals()
{
  game_scene().setPart(PART_GUI_VISUALS, &part);
  game_script_hooks.forgetGameMode = GuiMinimapVisual::forgetGameMode;
  if (gui_draw_seam.drawScreenMessages != draw_hud)
  {
    draw_after_hud = gui_draw_seam.drawScreenMessages;
    gui_draw_seam.drawScreenMessages = draw_hud;
  }
}
