// The effect-render visual: its own instance of an effect resource, updated with the act steps and
// drawn centred on the rectangle with the GUI frame ended around it.
#include "guiVisuals_local.h"
#include <guiBase/mvu_guiFxRenderVisual.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <3d/mvu_drv3d.h>
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <shaders/mvu_shaderMesh.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Draws an effect resource as part of the GUI. init() clones the named effect and enters the
// visual in a shared list, through which actAll() updates those that have an effect. The offset,
// scale and rotation calls build up tm, and render() hands it with the rectangle to
// render_gui_effect(), which ends a running GUI frame, draws with its own matrices, then restores
// them and restarts the frame. The functions at the end give scripts access to these calls.
std::vector<GuiFXRenderVisual *> &fx_visuals()
{
  static std::vector<GuiFXRenderVisual *> list;
  return list;
}

void place_identity(BaseEffectObject *e)
{
  TMatrix identity = TMatrix::IDENT;
  e->setParam(HUID_TM, &identity);
  e->setParam(HUID_EMITTER_TM, &identity);
}
} // namespace

GuiFXRenderVisual::~GuiFXRenderVisual()
{
  std::vector<GuiFXRenderVisual *> &list = fx_visuals();
  // actAll() uses each pointer in the list, so a visual must leave it before it is gone. One that
  // was never listed is simply not found.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (effect)
  {
    release_game_resource_by_name(effectName.c_str());
    delete effect;
  }
}

// A null name keeps the present effect and matrix and only makes sure that the visual is listed.
void GuiFXRenderVisual::init(const char *name)
{
  if (name)
  {
    if (effect)
    {
      // The reference was taken under the old name, so it is released before effectName changes.
      release_game_resource_by_name(effectName.c_str());
      delete effect;
      effect = nullptr;
    }
    effectName = name;
    // A resource of another class is no effect: nothing is taken or held for it.
    GameResource *r = get_game_resource_class_id_by_name(name) == EFFECT_GAMERES_CLASS ? get_game_resource(name, true) : nullptr;
    if (r)
    {
      // The visual updates and places its own clone, not the shared resource. The resource
      // reference is kept as long as the clone exists; if cloning fails it is given back at once
      // and effect stays null.
      effect = reinterpret_cast<BaseEffectObject *>(r)->clone();
      if (effect)
        place_identity(effect);
      else
        release_game_resource_by_name(name);
    }
    tm = TMatrix::IDENT;
  }
  std::vector<GuiFXRenderVisual *> &list = fx_visuals();
  // A second entry after a repeated init() would make actAll() update the effect twice in each
  // step.
  if (std::find(list.begin(), list.end(), this) == list.end())
    list.push_back(this);
}

// Offsets add up: 10 and then 5 in x move the effect by 15.
void GuiFXRenderVisual::setFxOffset(float x, float y, float z) { tm.col[3] = tm.col[3] + Point3(x, y, z); }

void GuiFXRenderVisual::setFxScale(float sx, float sy, float sz)
{
  // The x and y scales are relative to a screen of 800 by 600: at 1920 by 1080 a scale of 1
  // becomes 2.4 in x and 1.8 in y. The z scale is used as given.
  const float kx = sx * StdGuiRender::screen_width() / 800.f, ky = sy * StdGuiRender::screen_height() / 600.f;
  transformColumns([&](const Point3 &c) { return Point3(kx * c.x, ky * c.y, sz * c.z); });
}

void GuiFXRenderVisual::setFxRotateAngles(const char *axis, float degrees)
{
  // Converts degrees to radians. For example, 90 about z gives c = 0 and s = 1, which turns the
  // column (1, 0, 0) into (0, -1, 0).
  const float a = degrees * 0.017453292f;
  const float c = a == 0 ? 1.f : std::cos(a), s = a == 0 ? 0.f : std::sin(a);
  // Setting bit 0x20 makes an ASCII capital lowercase, so "X" and "x" are the same axis. A null,
  // empty or longer string gives 0 and leaves tm as it was.
  const char k = axis && axis[0] && !axis[1] ? char(axis[0] | 0x20) : 0;
  if (k == 'x')
    transformColumns([&](const Point3 &p) { return Point3(p.x, c * p.y + s * p.z, -s * p.y + c * p.z); });
  else if (k == 'y')
    transformColumns([&](const Point3 &p) { return Point3(c * p.x - s * p.z, p.y, s * p.x + c * p.z); });
  else if (k == 'z')
    transformColumns([&](const Point3 &p) { return Point3(c * p.x + s * p.y, -s * p.x + c * p.y, p.z); });
}

void GuiFXRenderVisual::setFxLife(float life)
{
  // The value is not stored, so a call without an effect is lost and a later init() won't apply
  // it.
  if (effect)
    effect->setParam(HUID_LIFE, &life);
}

void GuiFXRenderVisual::actAll(float dt)
{
  for (GuiFXRenderVisual *v : fx_visuals())
    if (v->effect)
      v->effect->update(dt);
}

void GuiFXRenderVisual::render(Event &event)
{
  if (!effect || isHidden())
    return;
  render_gui_effect(*effect, rect, tm);
  GuiVisual::render(event);
}

void render_gui_effect(BaseEffectObject &effect, const GuiRect &rect, const TMatrix &tm)
{
  // Effects may also be drawn outside a GUI frame; then none is ended here or restarted below.
  const bool framed = StdGuiRender::is_render_started();
  const Point2 logical = *StdGuiRender::get_screen_size();
  if (framed)
    StdGuiRender::end_render();
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  Matrix44 savedView, savedProj, savedWorld;
  Driver3d::gettm(Driver3d::TM_VIEW, &savedView);
  Driver3d::gettm(Driver3d::TM_PROJ, &savedProj);
  Driver3d::gettm(Driver3d::TM_WORLD, &savedWorld);
  // This global is separate from the driver's matrices, so it is saved and restored on its own.
  const TMatrix savedCamera = frame_camera_itm;
  frame_camera_itm = TMatrix::IDENT;

  Matrix44 proj = Matrix44::ZERO;
  // One unit equals one target pixel, with the origin in the middle: at width 800, x = 400 maps to
  // 400 * 2 / 800 = 1, the right edge.
  proj.m[0][0] = 2.f / float(w);
  proj.m[1][1] = 2.f / float(h);
  proj.m[2][2] = 0.0001f;
  proj.m[3][3] = 1.f;
  proj.m[3][2] = -0.000001f;
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Driver3d::settm(Driver3d::TM_PROJ, &proj);
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);

  // Converts the rectangle's centre from top-left coordinates with y down to centred ones with y
  // up. On an 800 by 600 target, left 100, top 50, width 200 and height 100 give cx = 100 - 400 +
  // 100 = -200 and cy = 300 - (50 + 50) = 200.
  const float cx = rect.left - std::floor(float(w) / 2) + rect.width * 0.5f;
  const float cy = std::floor(float(h) / 2) - (rect.height * 0.5f + rect.top);
  // A copy, so that the centre is not added to the caller's matrix again with each draw.
  TMatrix placed = tm;
  placed.col[3] = placed.col[3] + Point3(cx, cy, 1);
  effect.setParam(HUID_TM, &placed);
  shadermesh_reset_state();
  for (int stage = 0; stage < 3; stage++)
    effect.render(stage);
  shadermesh_end_render();

  frame_camera_itm = savedCamera;
  Driver3d::settm(Driver3d::TM_VIEW, &savedView);
  Driver3d::settm(Driver3d::TM_PROJ, &savedProj);
  Driver3d::settm(Driver3d::TM_WORLD, &savedWorld);
  // Again at the logical size the interrupted frame had.
  if (framed)
    StdGuiRender::start_render(int(logical.x), int(logical.y));
}

namespace
{
float number(lua_State *L, int i) { return lua_gui_to_float(L, i); }

// Only a real Lua string counts as a name; lua_tostring() alone would also accept a number. The 0
// after the comma tells Lua that there are no results.
int fx_init(GuiFXRenderVisual &v, lua_State *L) { return v.init(lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr), 0; }
int fx_offset(GuiFXRenderVisual &v, lua_State *L) { return v.setFxOffset(number(L, 1), number(L, 2), number(L, 3)), 0; }
int fx_reset(GuiFXRenderVisual &v, lua_State *) { return v.resetFxMatrix(), 0; }
int fx_rotate(GuiFXRenderVisual &v, lua_State *L) { return v.setFxRotateAngles(lua_tostring(L, 1), number(L, 2)), 0; }
int fx_scale(GuiFXRenderVisual &v, lua_State *L) { return v.setFxScale(number(L, 1), number(L, 2), number(L, 3)), 0; }
int fx_life(GuiFXRenderVisual &v, lua_State *L) { return v.setFxLife(number(L, 1)), 0; }

const LuaGuiMethod fx_methods[] = {{"init", lua_gui_method<GuiFXRenderVisual, fx_init>},
  {"setFxOffset", lua_gui_method<GuiFXRenderVisual, fx_offset>}, {"resetFxMatrix", lua_gui_method<GuiFXRenderVisual, fx_reset>},
  {"setFxRotateAngles", lua_gui_method<GuiFXRenderVisual, fx_rotate>},
  {"setFxScale", lua_gui_method<GuiFXRenderVisual, fx_scale>}, {"setFxLife", lua_gui_method<GuiFXRenderVisual, fx_life>},
  {nullptr, nullptr}};

// The cast comes before the type is lost in void *, so the pointer must be read back as GuiVisual
// *.
void *new_fx_visual(lua_State *) { return static_cast<GuiVisual *>(new GuiFXRenderVisual); }

const LuaGuiClass fx_class = gui_visual_lua_class("GuiFXRenderVisual", new_fx_visual, fx_methods);
} // namespace

void lua_register_gui_fx_visual(lua_State *L) { lua_register_gui_class(L, fx_class); }
