/*
 * Keeps two lists of animated characters, the objects placed by a level's data and the fans
 * created by scripts, and runs them as two parts of the game scene. Both kinds are cloned and
 * posed by place_character and may start in a named animation state. The scene then calls their
 * act, beforeRender and render steps through the part objects, which forward to the free functions
 * here. Level objects are lit by whatever their character does itself, while fans get lighting
 * sampled at creation and adjusted before rendering. Each list owns its characters until its own
 * clearing function destroys them.
 */
#include "animObjects.h"

#include <animChar/mvu_animCharacter2.h>
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animGraph.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <gameScene.h>
#include <shLighting.h>
#include <shaders/mvu_shaderMesh.h>
#include <sqplus/mvu_sqplus.h>
#include <string.h>
#include <vector>

// Optional hook, null until other code sets it. It receives a fan's position and adds to the 27
// floats in place.
void (*fans_add_car_lights_at)(const Point3 &pos, float sh[27]) = nullptr;

namespace
{
struct Fan
{
  IAnimCharacter2 *character;
  // Sampled once at creation for the fixed position; later per-frame changes go into a copy.
  float lighting[27];
  Point3 position;
};
std::vector<IAnimCharacter2 *> animated_objects;
std::vector<Fan> fans;

// An own instance of the named "Character" placed and posed once; null when the resource is missing.
IAnimCharacter2 *place_character(const char *name, const TMatrix &tm)
{
  auto *res = reinterpret_cast<IAnimCharacter2 *>(get_game_resource(name));
  if (!res)
    return nullptr;
  IAnimCharacter2 *c = res->clone(true);
  // The clone is what gets used, so the reference taken by get_game_resource is given back here,
  // before the null test, and a failed clone does not keep it.
  release_game_resource(reinterpret_cast<GameResource *>(res));
  if (!c)
    return nullptr;
  c->setEnabled(true);
  c->invalidateAnimation();
  c->setTm(tm);
  // Has to come after setTm, so that the world matrices are built from the new placement.
  c->refreshWorldMatrices();
  c->prepareRender(true);
  return c;
}

void start_named(IAnimCharacter2 &c, const char *state)
{
  // A null or empty name starts nothing, and an unknown one is dropped by the range test in
  // start_anim_state.
  if (state && *state)
    start_anim_state(c, find_anim_state(c, state));
}

template <class F>
void render_list(const F &draw)
{
  shadermesh_reset_state();
  draw();
  shadermesh_end_render();
}

struct AnimObjectsPart final : GameScenePart
{
  void act(float dt) override { act_animated_objects(dt); }
  void beforeRender(float, float) override { before_render_animated_objects(); }
  void render() override { render_animated_objects(); }
} anim_objects_part;

struct FansPart final : GameScenePart
{
  void act(float dt) override { act_fans(dt); }
  void beforeRender(float, float) override { before_render_fans(); }
  void render() override { render_fans(); }
  void renderTrans() override { render_fans_trans(); }
} fans_part;
} // namespace

// The id doubles as an index into blendNodes, which is how start_anim_state uses it; -1 stands for
// no graph or no name.
int find_anim_state(IAnimCharacter2 &c, const char *name)
{
  AnimationGraph *graph = c.getGraph();
  return graph && name ? graph->blendNodeNames.getNameId(name) : -1;
}

void start_anim_state(IAnimCharacter2 &c, int state)
{
  AnimationGraph *graph = c.getGraph();
  IAnimGraphState *gs = c.getGraphState();
  // With five blend nodes only states 0 to 4 pass, and an empty slot among them is refused as
  // well.
  if (state < 0 || !graph || !gs || state >= int(graph->blendNodes.size()) || !graph->blendNodes[state])
    return;
  IAnimBlendNode *root = graph->getRoot();
  // The class id test is what makes this cast valid. A graph whose root is another kind of node is
  // left as it is, as is a state that is the root itself.
  if (root && root != graph->blendNodes[state] && root->isSubOf(ANIM_CTRL_FIFO3_CID))
    static_cast<AnimBlendCtrlFifo3 *>(root)->enqueue(*gs, graph->blendNodes[state], 0.f);
}

// Adds to the list without clearing it, so unload_animated_objects must run between levels or the
// old objects stay.
void load_animated_objects(const DataBlock &level)
{
  for (int i = 0; i < level.blockCount(); i++)
  {
    const DataBlock &b = *level.getBlock(i);
    const char *name = b.getStr("name", nullptr);
    // Blocks of other classes are skipped here, before place_character casts the resource to a
    // character.
    if (!name || get_game_resource_class_id_by_name(name) != CHARACTER_GAMERES_CLASS)
      continue;
    IAnimCharacter2 *c = place_character(name, b.getTm("matrix", TMatrix::IDENT));
    if (!c)
      continue;
    start_named(*c, b.getStr("defAnim", ""));
    animated_objects.push_back(c);
  }
}

void act_animated_objects(float dt)
{
  for (IAnimCharacter2 *c : animated_objects)
    c->act(dt);
}

void before_render_animated_objects()
{
  for (IAnimCharacter2 *c : animated_objects)
    c->beforeRender();
}

void render_animated_objects()
{
  render_list([] {
    for (IAnimCharacter2 *c : animated_objects)
      c->render(1.f);
  });
}

void unload_animated_objects()
{
  for (IAnimCharacter2 *c : animated_objects)
    c->destroy();
  animated_objects.clear();
}

int animated_object_count() { return int(animated_objects.size()); }
// No range check: i must be from 0 to animated_object_count() - 1, and the pointer is dead after
// unloading.
IAnimCharacter2 *animated_object(int i) { return animated_objects[size_t(i)]; }

void create_fan(const char *resource, const char *state, const TMatrix &tm, float start_time)
{
  if (get_game_resource_class_id_by_name(resource) != CHARACTER_GAMERES_CLASS)
    return;
  IAnimCharacter2 *c = place_character(resource, tm);
  if (!c)
    return;
  start_named(*c, state);
  // Column 3 of the matrix is its translation, the point where the lighting is sampled.
  Fan fan{c, {}, tm.col[3]};
  get_sh_lighting_at(fan.position, fan.lighting);
  // With start times 0 and 0.5, the second fan begins half a second ahead.
  c->act(start_time); // fans made together move out of step
  fans.push_back(fan);
}

void remove_fans()
{
  for (Fan &f : fans)
  {
    f.character->destroy();
    f.character = nullptr;
  }
  fans.clear();
}

void register_fans_script_api()
{
  SquirrelObject scene = get_or_create_script_table("scene");
  SqPlus::Register(scene, &create_fan, "createFan");
  SqPlus::Register(scene, &remove_fans, "removeFans");
}

void act_fans(float dt)
{
  for (Fan &f : fans)
    if (f.character->isVisible())
      f.character->act(dt);
}

void before_render_fans()
{
  for (Fan &f : fans)
  {
    if (f.character->isVisible())
    {
      float sh[27];
      // Both steps below change the array in place; working on f.lighting itself would pile up the
      // clouds and car lights frame after frame.
      memcpy(sh, f.lighting, sizeof(sh));
      apply_cloudy_lighting(sh);
      if (fans_add_car_lights_at)
        fans_add_car_lights_at(f.position, sh);
      f.character->setLighting(sh);
    }
    // Outside the visibility test on purpose of order: unseen fans get this call too, and visible
    // ones get it after their lighting is set.
    f.character->beforeRender();
  }
}

void render_fans()
{
  render_list([] {
    for (Fan &f : fans)
      f.character->render(1.f);
  });
}

void render_fans_trans()
{
  render_list([] {
    for (Fan &f : fans)
      f.character->renderTrans(1.f);
  });
}

int fan_count() { return int(fans.size()); }
IAnimCharacter2 *fan_character(int i) { return fans[size_t(i)].character; }

void install_anim_object_parts()
{
  // Reuses an existing "scene" table, so functions already registered there by others are kept.
  game_scene().setPart(PART_ANIM_OBJECTS, &anim_objects_part);
  game_scene().setPart(PART_FANS, &fans_part);
}
