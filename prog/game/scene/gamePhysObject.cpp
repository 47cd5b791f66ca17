// Loose physical objects of the level.
#include "gamePhysObject.h"

#include "gamePhysWorld.h"
#include "physRenderInstance.h"
#include "shLighting.h"

#include <NxPhysics.h>
#include <gameRes/mvu_gameResSystem.h>
#include <math/mvu_random.h>
#include <phys/mvu_physBody.h>
#include <phys/mvu_physResource.h>
#include <math.h>
#include <string.h>

namespace
{
GameResource *as_game_resource(const PhysObjSource *source)
{
  return reinterpret_cast<GameResource *>(const_cast<PhysObjSource *>(source));
}

// Runs f on the bodies in index order, and does nothing without an instance or a system, so
// callers need no check of their own.
template <class F>
void each_body(const PhysSystemInstance *inst, F f)
{
  if (PhysSystem *sys = inst ? inst->getSystem() : nullptr)
    for (int i = 0; i < sys->bodyCount(); i++)
      f(*sys->getBody(i));
}
} // namespace

GamePhysObject *GamePhysObject::create(const char *name)
{
  const PhysObjSource *source = reinterpret_cast<const PhysObjSource *>(get_game_resource(name, true));
  if (!source)
    return nullptr;
  // An instance needs a physical world to live in; without one the result is null, and the
  // resource reference just taken is given back below.
  PhysSystemInstance *inst =
    game_phys_world ? create_phys_system_instance(source, &game_phys_world->ensurePhysWorld()) : nullptr;
  if (!inst)
  {
    release_game_resource(as_game_resource(source));
    return nullptr;
  }
  GamePhysObject *o = new GamePhysObject;
  o->instance = inst;
  o->source = source;
  if (PhysSystem *sys = inst->getSystem())
    sys->setGroupsMask(15);
  for (int i = 0; i < inst->partCount(); i++)
    set_phys_render_lod(inst->getPart(i), 0);
  if (source->physics)
    o->computeBoundingSphere(*source);
  o->light = create_grid_sh_light(1.f);
  return o;
}

// Grows the running sphere to hold another. A negative radius means no sphere: as input it is
// ignored, as the running value it is replaced.
void GamePhysObject::mergeSphere(const Point3 &c, float r)
{
  if (r < 0)
    return;
  if (sphereRadius < 0)
  {
    sphereCenter = c, sphereRadius = r;
    return;
  }
  const Point3 delta = c - sphereCenter;
  const float d = sqrtf(delta * delta);
  if (sphereRadius >= r + d)
    return;
  if (r > d + sphereRadius)
  {
    sphereCenter = c, sphereRadius = r;
    return;
  }
  // The distance cannot be 0 here: with equal centres one sphere holds the other, and a return
  // above has been taken.
  const Point3 u = delta * (1.f / d);
  // p and q are the far ends of the two spheres on the line of centres. Two spheres of radius 1
  // placed 4 apart span 6, so the centre is halfway and the radius 3 plus one percent, 3.03.
  const Point3 p = sphereCenter - u * sphereRadius, q = c + u * r;
  sphereCenter = (p + q) * 0.5f;
  const Point3 pq = q - p;
  sphereRadius = 1.01f * sqrtf(pq * pq) * 0.5f;
}

void GamePhysObject::computeBoundingSphere(const PhysObjSource &source)
{
  for (const PhysicsResource::Body &body : source.physics->bodies)
  {
    for (const auto &s : body.spheres)
      mergeSphere(s.center, s.radius);
    // Half the box's diagonal: sides 2, 2 and 1 give a diagonal of 3 and a radius of 1.5, whatever
    // the box's rotation.
    for (const auto &b : body.boxes)
      mergeSphere(b.tm.col[3], sqrtf(b.size * b.size) * 0.5f);
    for (const auto &c : body.capsules)
      mergeSphere(c.center, sqrtf(c.halfAxis * c.halfAxis) + c.radius);
  }
}

// The instance goes before the resource it was made from is released. The object deletes itself,
// so the caller's pointer is dead afterwards.
void GamePhysObject::destroy()
{
  delete instance;
  release_game_resource(as_game_resource(source));
  if (light)
    light->destroy();
  delete this;
}

void GamePhysObject::setTm(const TMatrix &tm)
{
  instance->setTm(tm);
  light->update(tm.col[3], true);
}

// The first body stands for the whole object; without bodies the result is the identity.
TMatrix GamePhysObject::getTm() const
{
  TMatrix tm = TMatrix::IDENT;
  bool first = true;
  each_body(instance, [&](PhysBody &b) {
    if (first)
      tm = b.getTm();
    first = false;
  });
  return tm;
}

void GamePhysObject::sleep()
{
  each_body(instance, [](PhysBody &b) { b.getActor()->putToSleep(); });
}

void GamePhysObject::push(const Point3 &force)
{
  each_body(instance, [&](PhysBody &b) {
    Point3 at = b.getTm().col[3];
    // Maps the random number to -0.2..0.2: 0 gives -0.2, 16384 gives 0 and 32767 just under 0.2.
    for (int k = 0; k < 3; k++)
      at[k] += 0.2f * float(2 * engine_rand() - 32768) / 32768.f;
    b.addForceAtPos(at, force, true);
  });
}

Point3 GamePhysObject::getCenter() const
{
  Point3 sum(0, 0, 0);
  int n = 0;
  each_body(instance, [&](PhysBody &b) {
    sum = sum + b.getTm().col[3];
    n++;
  });
  // Without bodies the sum is still zero and is returned undivided.
  return n ? sum * (1.f / float(n)) : sum;
}

void GamePhysObject::beforeRender()
{
  // Without a scene visibility the object counts as visible. The answer is kept for render,
  // renderTrans and castsShadow, so this must run before them.
  const SceneVisibility *scene = get_scene_visibility();
  visible = !scene || scene->isVisible(this);
  if (!visible)
    return;
  const Point3 centre = getCenter();
  BBox3 box;
  // Each part gets the box of the whole object, not its own.
  getBoundingBox(box);
  for (int i = 0; i < instance->partCount(); i++)
    instance->getPart(i)->setBoundingBox(box);
  light->update(centre, false);
  // Works on a copy of the nine RGB coefficients, so that car lights do not pile up in the
  // provider from frame to frame. The cloud adjustment comes first and thus acts on the grid light
  // alone.
  float sh[27];
  memcpy(sh, light->getSh(), sizeof(sh));
  apply_cloudy_lighting(sh);
  if (add_player_car_lights_at)
    add_player_car_lights_at(centre, nullptr, sh);
  if (add_car_lights_at)
    add_car_lights_at(centre, nullptr, sh);
  for (int i = 0; i < instance->partCount(); i++)
    instance->getPart(i)->setLighting(sh);
  instance->beforeRender();
  instance->updateRenderInstance();
}

void GamePhysObject::render()
{
  if (visible)
    instance->render();
}

void GamePhysObject::renderTrans()
{
  if (visible)
    instance->renderTrans();
}

const float *GamePhysObject::getLighting() const { return light->getSh(); }

void GamePhysObject::getBoundingSphere(BSphere3 &out)
{
  out.c = getCenter() + sphereCenter;
  out.r = sphereRadius;
  out.r2 = sphereRadius * sphereRadius;
}

void GamePhysObject::getBoundingBox(BBox3 &out)
{
  out = BBox3();
  if (sphereRadius < 0)
    return;
  BSphere3 s;
  getBoundingSphere(s);
  out.lim[0] = s.c - Point3(s.r, s.r, s.r);
  out.lim[1] = s.c + Point3(s.r, s.r, s.r);
}

// Only an object of a single part has a range of its own; otherwise -1 is returned.
float GamePhysObject::getVisibilityRange()
{
  return instance->partCount() == 1 ? phys_render_visibility_range(instance->getPart(0)) : -1;
}

void GamePhysObject::getLighting(SH3Lighting &out)
{
  const float *sh = light->getSh();
  // The floats are interleaved by colour: coefficient 2 takes its red, green and blue from 6, 7
  // and 8.
  for (int i = 0; i < 9; i++)
    out.sh[i] = {sh[i * 3], sh[i * 3 + 1], sh[i * 3 + 2]};
}
