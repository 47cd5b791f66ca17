// The fire visual: its own copy of an effect resource whose particles are born on an elliptic arc
// that follows the visual's size; drawn like the effect-render visual.
#include "effectVisuals.h"
#include "effectVisuals_local.h"
#include <guiBase/mvu_guiFxRenderVisual.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <fx/mvu_baseEffectObject.h>
#include <gameRes/mvu_gameResSystem.h>
#include <math/mvu_random.h>
#include <algorithm>
#include <cmath>

namespace
{
// Keeps the list of started fire visuals and runs each one's private copy of an effect. init
// clones the resource, hands the clone this visual's emitter and lists the visual. actAll then
// walks the list, sizes the emitters from the visuals' rectangles and updates the effects, and
// render draws the result. The clone asks the emitter for birth points, so the emitter is detached
// before the clone is deleted.
std::vector<FireVisual *> &fire_visuals()
{
  static std::vector<FireVisual *> list;
  return list;
}
} // namespace

void FireArcEmitter::getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float, float, float)
{
  // A draw of 0 gives minAngle and 32767 gives maxAngle. With the default quarter turn the latter
  // is 1.5708, so pos is (0, -halfHeight, 0), the end of the ellipse's vertical half axis.
  const float a = minAngle + float(engine_rand()) * (maxAngle - minAngle) / 32767.f;
  pos = Point3(std::cos(a) * halfWidth, -std::sin(a) * halfHeight, 0);
  normal = Point3(0, 1, 0);
  velocity = Point3(0, 0, 0);
}

// The visual's own reference keeps the emitter alive while effects come and go. The visual is not
// listed yet: until init, actAll passes it by.
FireVisual::FireVisual() : GuiClassVisual(CLSID_GuiVisual, "FireVisual"), emitter(new FireArcEmitter) { emitter->addRef(); }

FireVisual::~FireVisual()
{
  std::vector<FireVisual *> &list = fire_visuals();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end())
  {
    // Dropping only in the listed case is enough, because effect is set nowhere but in init, which
    // lists the visual as well. The emitter's reference goes last, after the effect has let go of
    // it.
    dropEffect();
    list.erase(it);
  }
  emitter->delRef();
}

void FireVisual::dropEffect()
{
  if (!effect)
    return;
  effect->setParam(HUID_EMITTER, nullptr);
  // Releases what init got by name, so effectName must still hold the name the present effect was
  // made from.
  release_game_resource_by_name(effectName.c_str());
  delete effect;
  effect = nullptr;
}

void FireVisual::init(const char *name)
{
  if (name)
  {
    // Must come before effectName is overwritten, since dropEffect releases the old resource by
    // that name.
    dropEffect();
    effectName = name;
    if (GameResource *r = get_game_resource(name, true))
      if ((effect = reinterpret_cast<BaseEffectObject *>(r)->clone()))
      {
        TMatrix identity = TMatrix::IDENT;
        effect->setParam(HUID_TM, &identity);
        effect->setParam(HUID_EMITTER_TM, &identity);
        effect->setParam(HUID_EMITTER, emitter);
      }
  }
  std::vector<FireVisual *> &list = fire_visuals();
  // Repeated init calls must not list the visual twice: actAll would update the effect twice a
  // step, and the destructor, which erases one entry, would leave a dangling pointer.
  if (std::find(list.begin(), list.end(), this) == list.end())
    list.push_back(this);
}

void FireVisual::setCount(float count)
{
  // The count goes straight to the present effect and is not stored, so a call before init has no
  // effect and a later init starts with the clone's own rate.
  if (effect)
    effect->setParam(HUID_SPAWN_RATE, &count);
}

void FireVisual::actAll(float dt)
{
  for (FireVisual *v : fire_visuals())
  {
    // Sizes are refreshed before the update, so particles born in this step already follow a
    // rectangle that was moved or resized.
    v->emitter->halfWidth = v->rect.width / 2;
    v->emitter->halfHeight = v->rect.height / 2;
    if (v->effect)
      v->effect->update(dt);
  }
}

void FireVisual::render(Event &event)
{
  if (!effect || isHidden())
    return;
  render_gui_effect(*effect, rect, TMatrix::IDENT);
  GuiVisual::render(event);
}

namespace
{
constexpr float degrees = 3.1415927f / 180.f;

// lua_isstring also accepts numbers, which are then used as names. Any other argument becomes null
// and only lists the visual.
int fire_init(FireVisual &v, lua_State *L) { return v.init(lua_isstring(L, 1) ? lua_tostring(L, 1) : nullptr), 0; }
int fire_min(FireVisual &v, lua_State *L) { return v.emitter->minAngle = lua_gui_to_float(L, 1) * degrees, 0; }
int fire_max(FireVisual &v, lua_State *L) { return v.emitter->maxAngle = lua_gui_to_float(L, 1) * degrees, 0; }
int fire_count(FireVisual &v, lua_State *L) { return v.setCount(lua_gui_to_float(L, 1)), 0; }

const LuaGuiMethod fire_methods[] = {{"init", lua_gui_method<FireVisual, fire_init>},
  {"setMinAngle", lua_gui_method<FireVisual, fire_min>}, {"setMaxAngle", lua_gui_method<FireVisual, fire_max>},
  {"setCount", lua_gui_method<FireVisual, fire_count>}, {nullptr, nullptr}};

// A void pointer keeps no type, so it must hold the address of the GuiVisual base that the shared
// lua_gui_visual functions work with.
void *new_fire(lua_State *) { return static_cast<GuiVisual *>(new FireVisual); }
} // namespace

const LuaGuiClass fire_visual_lua_class = {"FireVisual", "GuiVisual", new_fire, lua_gui_visual_destroy, fire_methods,
  lua_gui_visual_index, lua_gui_visual_newindex, lua_gui_visual_name, nullptr, nullptr};

void lua_register_effect_visuals(lua_State *L)
{
  // GuiFXRenderVisual again, as the engine's registration gave it: the game's state gets a fresh table.
  lua_register_gui_fx_visual(L);
  for (const LuaGuiClass *c : {&fire_visual_lua_class, &lightning_visual_lua_class, &arc_visual_lua_class})
    lua_register_gui_class(L, *c);
}
