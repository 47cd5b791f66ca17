/*
 * Wraps one instance of a dynamic model and shows or hides its three lamp nodes by a bit mask. The
 * constructor finds the nodes by name; after that each change of matrix or state places all nodes
 * again, so the two setters may come in any order.
 */
#include "trafficLightObject.h"
#include <debug/mvu_fatal.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <nameMap/mvu_nameMap.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_sh3Lighting.h>

TrafficLightObject::TrafficLightObject(const std::string &resource)
{
  GameResource *res = get_game_resource_class_id_by_name(resource.c_str()) == DYNMODEL_GAMERES_CLASS
    ? get_game_resource(resource.c_str())
    : nullptr;
  auto *model = reinterpret_cast<DObject *>(res);
  if (model && model->isSubOf(DynamicRenderableSceneLodsResource::classId))
    instance = new DynamicRenderableSceneInstance(static_cast<DynamicRenderableSceneLodsResource *>(model));
  // Released only after the instance is built from it, and also when the resource turned out to be
  // of no use.
  if (res)
    release_game_resource(res);
  if (!instance)
  {
    set_fatal_location("traffic/traffic_roads", __LINE__);
    fatal_error("traffic light resource %s not found", resource.c_str());
  }
  const NameMap *names = instance->getLods()->nodeNames.get();
  const char *headNames[] = {"red", "yellow", "green"};
  // Without a name map the ids stay -1, match no node, and the whole model is drawn.
  for (int i = 0; i < 3; i++)
    heads[i] = names ? names->getNameId(headNames[i]) : -1;
  placeNodes();
}

TrafficLightObject::~TrafficLightObject() { delete instance; }

void TrafficLightObject::setTm(const TMatrix &m)
{
  tm = m;
  placeNodes();
}

void TrafficLightObject::setLighting(const float sh[27])
{
  SH3Lighting l;
  for (int i = 0; i < 9; i++)
    l.sh[i] = {sh[3 * i], sh[3 * i + 1], sh[3 * i + 2]};
  instance->setLighting(l);
}

void TrafficLightObject::setState(int s)
{
  state = s;
  placeNodes();
}

// A head that is dark is drawn at no size.
void TrafficLightObject::placeNodes()
{
  TMatrix dark = tm;
  // Zero axes shrink the node to a point while its position stays.
  dark.col[0] = dark.col[1] = dark.col[2] = Point3(0, 0, 0);
  for (int n = 0; n < instance->nodeCount(); n++)
  {
    // State 5 has bits 1 and 4, so red and green show and yellow is shrunk.
    bool lit = true;
    for (int i = 0; i < 3; i++)
      if (n == heads[i])
        lit = (state & (1 << i)) != 0;
    instance->setNodeTm(n, lit ? tm : dark);
  }
  instance->update();
}

void TrafficLightObject::beforeRender() { instance->chooseLod(); }
void TrafficLightObject::render() { instance->render(1.f); }
void TrafficLightObject::renderTrans() { instance->renderTrans(1.f); }
