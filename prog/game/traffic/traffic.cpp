/*
 * Runs the pool of traffic bodies and the cars that drive them. A car is either virtual, owned by
 * virtualCars and moved in a coarse pass, or bound, owned by the body that shows it;
 * releaseHiddenBodies and activateVisibleCars move cars between the two states by what the viewers
 * can see. act moves bound cars on each call and runs trafficPass on every tenth, which updates
 * zones, cross roads, virtual cars, contacts and physics detail in a fixed order. loadConfig reads
 * the settings and car types and fills the pool once. While cars are being walked, removals are
 * only marked, and flushRemovals carries them out afterwards.
 */
#include "traffic.h"
#include "trafficSettings.h"
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <ioSys/mvu_genIo.h>
#include <math/mvu_random.h>
#include <carPlayer.h>
#include <shaders/mvu_sh3Lighting.h>
#include <shaders/mvu_shaderMesh.h>
#include <vehicleAttachments.h>
#include <algorithm>
#include <cmath>

TrafficSettings traffic_settings;

namespace
{
// The one live manager: the constructor sets it and the destructor clears it.
TrafficManager *the_manager = nullptr;

[[noreturn]] void traffic_fatal(int line, const char *format, const char *arg)
{
  set_fatal_location("traffic/traffic", line);
  fatal_error(format, arg);
}

// A draw that keeps missing every type still open ends the creation here.
constexpr int max_missed_draws = 100000;
const char *const CONFIG_FILE = "config/traffic.blk";
constexpr int MAX_BODIES = 1024;
constexpr size_t MAX_TRAILERS = 8;

// The body's car player is seen while a car drives the body (or the body lies locked in view).
void show_player(const TrafficBody &b, bool visible)
{
  // A body without a physical car has no player to show, and the call then does nothing.
  if (BaseCarPlayer *p = b.physCar ? BaseCarPlayer::of(b.physCar->getPlayer()) : nullptr)
    p->setVisible(visible);
}

} // namespace

TrafficManager *traffic_manager() { return the_manager; }
void set_traffic_lights_enabled(bool on) { traffic_settings.trafficLightsEnabled = on; }
void set_traffic_car_density(float f) { traffic_settings.trafficCarDensity = f; }

TrafficManager::TrafficManager()
{
  // The old manager goes before the pointer is set. Its destructor clears the_manager, so the
  // other order would lose or destroy the new one.
  delete the_manager;
  the_manager = this;
}

TrafficManager::~TrafficManager()
{
  // Cars and bodies hold plain pointers to car types, so the types are destroyed last.
  walking = false;
  virtualCars.clear();
  bodies.clear();
  carTypes.clear();
  if (the_manager == this)
    the_manager = nullptr;
}

// Reads a count and then 12 bytes for each joint. A negative count, or one the rest of the block
// cannot hold, returns false with the old joints untouched. Rails keep the addresses of these
// joints, so the list must be complete before rails are read and must not grow later.
bool TrafficManager::loadJoints(IGenLoad &s)
{
  const int32_t n = s.readInt();
  // The product is taken in 64 bits because a large count times 12 would overflow 32.
  if (n < 0 || int64_t(n) * 12 > s.blockRemaining())
    return false;
  joints.clear();
  joints.reserve(size_t(n < 1024 ? n : 1024)); // the block may claim more than the stream holds
  for (int32_t i = 0; i < n; i++)
  {
    Point3 p;
    s.read(&p, sizeof(p));
    joints.emplace_back(p);
  }
  return true;
}

void TrafficManager::loadConfig(int policeCount)
{
  // Tested here as well as in the overload, so a repeated call does not open the file again.
  if (!bodies.empty() || loaded)
    return;
  loadConfig(DataBlock(CONFIG_FILE), policeCount);
}

void TrafficManager::loadConfig(const DataBlock &blk, int policeCount)
{
  if (!bodies.empty() || loaded)
    return;
  // Set even if no body comes out of the file, so a second call still changes nothing.
  loaded = true;
  TrafficSettings &s = traffic_settings;
  const float deg = 3.14159265f / 180.f;
  // Stored as the cosine of half the angle, which isVisible compares with a dot product: 90
  // degrees gives cos 45, about 0.707.
  cosHalfFrontAngle = std::cos(blk.getReal("frontVisibleAngle", 90) * deg * 0.5f);
  const float front = blk.getReal("frontVisibleDistance", 200), rear = blk.getReal("rearVisibleDistance", 600);
  frontDistance2 = front * front;
  // Box sizes are full sides, twice the distance, and updateZones halves them again.
  visibleBoxSize = 2 * front;
  rearDistance2 = rear * rear;
  const float minDensity = blk.getReal("minCarsDensity", 0.2f), maxDensity = blk.getReal("maxCarsDensity", 0.3f);
  // The factor 1 selects the upper bound, 0.2 + 0.1 = 0.3 by default; the body count below
  // likewise comes to 150.
  carsDensity = minDensity + (maxDensity - minDensity) * 1;
  const int minCount = blk.getInt("minCarsCount", 100), maxCount = blk.getInt("maxCarsCount", 150);
  int count = int(float(minCount) + float(maxCount - minCount) * 1.f);
  // Each body may carry a physical car: a count beyond any city's would take all the memory.
  if (count > MAX_BODIES)
  {
    report_file_problem(CONFIG_FILE, 0, "maxCarsCount %d is more than the traffic can hold: %d bodies are made", count, MAX_BODIES);
    count = MAX_BODIES;
  }
  creationBoxSize = 2 * blk.getReal("creationCarsDistance", 600);
  s.minCarsDistance = blk.getReal("minCarsDistance", 3);
  s.stopCarsDistance = blk.getReal("stopCarsDistance", 1.5f);
  s.contactTimeForBrake = blk.getReal("contactTimeForBrake", 2);
  s.rotateBodySpeed = blk.getReal("rotateBodySpeed", 0.1f);
  s.axisSnapDisperse = blk.getReal("axisSnapDisperse", 1);
  s.rearrangeTime = blk.getReal("rearrangeTime", 1.5f);
  s.rearrangeMaxAngle = blk.getReal("rearrangeMaxAngle", 30) * deg;
  // The division by 3.6 turns km/h into m/s: the default 20 becomes about 5.56. Angles in this
  // block are turned into radians through deg.
  s.rearrangeMinSpeed = blk.getReal("rearrangeMinSpeed", 20) / 3.6f;
  s.rearrangeDelay = blk.getReal("rearrangeDelay", 3);
  s.physDisableDist = blk.getReal("physDisableDist", 1.5f);
  s.lightsRange = blk.getReal("lights_range", 20);
  s.trafficLightsCount = blk.getInt("traffic_lights_count", 4);
  s.maxPhysActiveCrashedCars = blk.getInt("max_phys_active_crashed_cars", 8);

  for (int i = 0; i < blk.blockCount(); i++)
  {
    // Each sub-block becomes a car type whatever its name. Types are held by unique_ptr, so
    // pointers to them survive the growth of the list.
    carTypes.push_back(std::make_unique<TrafficCarType>(*blk.getBlock(i)));
    if (carTypes.back()->police)
      policeType = carTypes.back().get();
  }
  createBodies(count, policeCount);
  // Only the leaders count towards the average, not their trailers; an empty pool gives 0 instead
  // of a division by zero.
  float sum = 0;
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    sum += b->type->length;
  s.averageCarLength = bodies.empty() ? 0 : sum / float(bodies.size());
}

// Fills the pool by a weighted draw among the car types, each limited by its maxCount and police
// types also by policeCount. It stops when count is reached, when no type is open, or after too
// many misses in a row.
void TrafficManager::createBodies(int count, int policeCount)
{
  float totalPrevalence = 0;
  for (const std::unique_ptr<TrafficCarType> &t : carTypes)
    totalPrevalence += t->prevalence;
  std::vector<int> remaining;
  for (const std::unique_ptr<TrafficCarType> &t : carTypes)
    remaining.push_back(t->maxCount);
  // Tells whether type i can still be drawn. Without this test the loop would go on drawing after
  // the last type is used up.
  auto open = [&](size_t i) {
    const TrafficCarType &t = *carTypes[i];
    return remaining[i] > 0 && t.prevalence > 0 && (!t.police || policeCount > 0);
  };
  int missed = 0;
  while (count > 0 && missed < max_missed_draws)
  {
    bool any = false;
    for (size_t i = 0; i < carTypes.size() && !any; i++)
      any = open(i);
    if (!any)
      break; // every type is spent: the draw could never end
    // r falls between 0 and the sum of all prevalences, and the walk below takes each passed
    // type's share off it. With prevalences 1 and 3, r = 2.5 passes the first type, becomes 1.5
    // and picks the second.
    float r = float(engine_rand()) / 32768.f * totalPrevalence;
    TrafficCarType *chosen = nullptr;
    size_t at = 0;
    for (; at < carTypes.size() && !chosen; at++)
    {
      TrafficCarType &t = *carTypes[at];
      // A spent type keeps its share of the total, so a draw that lands on it moves on to a later
      // type. If none can take it, the draw counts as missed.
      if (r > t.prevalence || remaining[at] == 0)
        r -= t.prevalence;
      else if (!t.police)
        chosen = &t;
      else if (policeCount > 0)
        policeCount--, chosen = &t;
    }
    if (!chosen)
    {
      missed++;
      continue;
    }
    missed = 0;
    // The loop has stepped once more after the choice, so the chosen type is at - 1.
    remaining[at - 1]--;
    count--;
    createBody(chosen);
  }
  // Police cars the draw did not reach are added on top of count, without trailers and without
  // regard to maxCount.
  for (; policeType && policeCount > 0; policeCount--)
    bodies.push_back(std::make_unique<TrafficBody>(policeType));
  // The slot is the body's index in the pool, the same number slotOf finds later.
  for (size_t i = 0; i < bodies.size(); i++)
    bodies[i]->parkBody(int(i));
}

// Finds the type named as this type's trailer and keeps it in trailerType, so the search runs once
// per type. Null means the type pulls nothing; a name that matches no type is fatal.
TrafficCarType *TrafficManager::resolveTrailer(TrafficCarType *type)
{
  if (type->trailer.empty())
    return nullptr;
  if (!type->trailerType)
  {
    // The search runs from the back, so of several types with the same name the last wins.
    for (size_t i = carTypes.size(); i-- > 0 && !type->trailerType;)
      if (carTypes[i]->name == type->trailer)
        type->trailerType = carTypes[i].get();
    if (!type->trailerType)
      traffic_fatal(__LINE__, "can't find description for traffic trailer %s", type->trailer.c_str());
  }
  return type->trailerType;
}

bool TrafficManager::createBody(TrafficCarType *type)
{
  // The physical car of the body comes with the physics of traffic bodies; until then the body is
  // the pool's record of its type.
  bodies.push_back(std::make_unique<TrafficBody>(type));
  TrafficBody *leader = bodies.back().get(), *last = leader;
  // Trailers chain; a type that names itself (or a loop) would chain for ever, so a chain is at most
  // as long as there are types, and never longer than a road train.
  TrafficCarType *t = type;
  // With three types, one that names itself gets three trailers. resolveTrailer ends the chain
  // earlier when a type has no trailer.
  for (size_t depth = 0; depth < std::min(carTypes.size(), MAX_TRAILERS) && (t = resolveTrailer(t)) != nullptr; depth++)
  {
    last->trailer = std::make_unique<TrafficBody>(t);
    // Each trailer is owned by the body in front of it, but leaderBody points at the head of the
    // chain.
    last->trailer->leaderBody = leader;
    last = last->trailer.get();
  }
  return true;
}

// With a name, returns the first specific type of that name, or null. Without one, picks a random
// body and takes its type, so the chance follows the number of bodies: three of one type and one
// of another give 3 in 4 for the first. Specific types are drawn again.
TrafficCarType *TrafficManager::chooseCarType(const char *name)
{
  if (name && *name)
  {
    for (const std::unique_ptr<TrafficCarType> &t : carTypes)
      if (t->specific && t->name == name)
        return t.get();
    return nullptr;
  }
  // This test is what lets the loop below end: at least one body must have a type it accepts.
  if (std::none_of(bodies.begin(), bodies.end(), [](const auto &b) { return !b->type->specific; }))
    return nullptr; // an empty pool, or one of specific types only
  for (;;)
  {
    TrafficCarType *t = bodies[size_t(engine_rand()) % bodies.size()]->type;
    if (!t->specific)
      return t;
  }
}

// The search is by address among the leaders, so a trailer must be asked for through its leader. A
// body that is not in the pool gets 0.
int TrafficManager::slotOf(const TrafficBody &body) const
{
  for (size_t i = 0; i < bodies.size(); i++)
    if (bodies[i].get() == &body)
      return int(i);
  return 0;
}

void TrafficManager::parkBodyChain(TrafficBody &body)
{
  const int slot = slotOf(body);
  // The whole chain is parked with the leader's slot.
  for (TrafficBody *b = &body; b; b = b->trailer.get())
    b->parkBody(slot);
}

// Destroys the car, so the caller's pointer is dead afterwards, except during a walk, when the car
// lives on until flushRemovals. A bound car's body is hidden and parked, which frees it for
// another car. A car that is neither virtual nor bound is fatal.
void TrafficManager::removeCar(TrafficCar *car)
{
  if (walking)
  {
    car->removalPending = true; // the walk is over this car or its neighbours
    return;
  }
  auto v = std::find_if(virtualCars.begin(), virtualCars.end(), [&](const auto &c) { return c.get() == car; });
  if (v != virtualCars.end())
  {
    virtualCars.erase(v);
    return;
  }
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car.get() == car)
    {
      b->car.reset();
      show_player(*b, false);
      parkBodyChain(*b);
      return;
    }
  set_fatal_location("traffic/traffic", __LINE__);
  fatal_error("can't remove virtual car");
}

// Must run after walking is cleared and nothing is iterating, because it erases from virtualCars
// and destroys bound cars.
void TrafficManager::flushRemovals()
{
  std::erase_if(virtualCars, [](const auto &c) { return c->removalPending; });
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car && b->car->removalPending)
    {
      b->car.reset();
      show_player(*b, false);
      parkBodyChain(*b);
    }
}

void TrafficManager::removeCarsAround(const Point3 &target, float radius)
{
  // The cars are collected first because removeCar erases from the lists being searched.
  std::vector<TrafficCar *> doomed;
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car && (b->tm.col[3] - target).length() < radius)
      doomed.push_back(b->car.get());
  for (const std::unique_ptr<TrafficCar> &c : virtualCars)
    if ((c->centrePoint() - target).length() < radius)
      doomed.push_back(c.get());
  for (TrafficCar *c : doomed)
    removeCar(c);
}

// A point is visible if it lies within the rear distance of a viewer in any direction, or within
// the front distance and inside the cone about the viewer's col[2] axis.
bool TrafficManager::isVisible(const Point3 &p) const
{
  for (const TMatrix &v : viewers)
  {
    const Point3 d = p - v.col[3];
    const float d2 = d * d;
    if (d2 < rearDistance2)
      return true;
    // d2 > 0 keeps the normalisation from dividing by zero at the viewer's own position.
    if (d2 < frontDistance2 && d2 > 0 && v.col[2] * (d * (1.f / std::sqrt(d2))) > cosHalfFrontAngle)
      return true;
  }
  return false;
}

// Gives the roads two squares around each viewer in the x-z plane, one for visibility and one for
// creating cars. Height is ignored, and without viewers both lists are empty.
void TrafficManager::updateZones()
{
  std::vector<TrafficBox> visible, creation;
  for (const TMatrix &v : viewers)
  {
    const Point3 &p = v.col[3];
    const float h = visibleBoxSize / 2, c = creationBoxSize / 2;
    visible.push_back({p.x - h, p.z - h, p.x + h, p.z + h});
    creation.push_back({p.x - c, p.z - c, p.x + c, p.z + c});
  }
  for (TrafficCrossRoad *r : crossRoads)
    r->updateVisibility(visible, creation, carsDensity);
  for (TrafficRoad *r : railRoads)
    r->updateVisibility(visible, creation, carsDensity);
}

namespace
{
Color4 body_color(const TrafficCar &car)
{
  const std::vector<Color4> &c = car.type->colors;
  // A colour index outside the type's list gives white.
  return car.colorIndex >= 0 && size_t(car.colorIndex) < c.size() ? c[size_t(car.colorIndex)] : Color4{1, 1, 1, 1};
}

void set_chain_state(TrafficBody &body, int32_t state)
{
  for (TrafficBody *b = &body; b; b = b->trailer.get())
    b->setPhysState(state);
}

// The sphere round the bounding box: its centre and half its diagonal. An empty box gives radius
// 0, which updatePhysicsLod replaces by half the type's length.
TrafficSphere car_sphere(IPhysCar &car)
{
  const BBox3 box = car.getBoundBox();
  if (box.isEmpty())
    return {car.getPos(), 0};
  return {(box.lim[0] + box.lim[1]) * 0.5f, (box.lim[1] - box.lim[0]).length() * 0.5f};
}
} // namespace

// The body and its trailers follow their cars; crashed cars' bodies are where the physics has them.
void TrafficCar::syncBody(TrafficBody &body, float dt)
{
  if (body.physCar)
    body.physCar->setSidesDamage(Color4{body.damage[0], body.damage[1], body.damage[2], body.damage[3]});
  // Damage and signals come before the tests below, so a crashed car still updates them.
  body.showSignals(*this, dt);
  if (crashed)
  {
    if (body.physCar)
      body.tm = body.physCar->getTm();
    return;
  }
  if (!frontRail || !rearRail)
    return;
  const Color4 c = body_color(*this);
  // The model is told of a colour only when it changes, since this runs for bound cars on every
  // act.
  if (body.physCar && !(c == body.color))
    body.physCar->setModelColor(c);
  body.color = c;
  body.place(computeMatrix(), speed);
  // The car chain and the body chain are walked in step, and the walk ends where either one ends.
  if (body.trailer && trailer)
    trailer->syncBody(*body.trailer, dt);
}

// Null comes back for an index outside the pool, for a body that is neither locked nor crashed,
// and for one without a physical car, so null does not mark the end of the pool.
IPhysCar *TrafficManager::getCrashedBodyCar(int i) const
{
  if (i < 0 || size_t(i) >= bodies.size())
    return nullptr;
  const TrafficBody &b = *bodies[size_t(i)];
  return b.locked || (b.car && b.car->crashed) ? b.physCar : nullptr;
}

// Locking takes the body out of the traffic: activateVisibleCars does not bind it and
// updatePhysicsLod leaves it alone. Unlocking drops any car it has and parks the chain, which
// makes it free again.
void TrafficManager::lockCar(IPhysCar *physCar, bool lock)
{
  if (!physCar)
    return;
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->physCar == physCar)
    {
      if (lock)
      {
        b->locked = true;
        b->releaseCar();
      }
      else
      {
        b->locked = false;
        b->car.reset();
        parkBodyChain(*b);
      }
      return;
    }
}

std::vector<TrafficSphere> TrafficManager::obstacleSpheres() const
{
  std::vector<TrafficSphere> spheres;
  for (IPhysCar *c : playerCars)
    if (c)
      spheres.push_back(car_sphere(*c));
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->locked || (b->car && b->car->crashed))
      spheres.push_back(b->physCar ? car_sphere(*b->physCar) : TrafficSphere{b->tm.col[3], b->type->length / 2});
  return spheres;
}

void TrafficManager::detectPlayerContacts()
{
  // The flags are cleared before the player loop; clearing them inside it would wipe a contact
  // found for an earlier player.
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car)
      b->car->contact = false;
  for (IPhysCar *p : playerCars)
  {
    CarBounds bounds;
    p->updateBounds(&bounds);
    for (const std::unique_ptr<TrafficBody> &b : bodies)
      if (b->car)
        b->car->checkPlayerContact(bounds.worldStart, bounds.worldEnd, bounds.radius);
  }
}

// Decides for each bound, uncrashed body whether it is far from all player cars and wrecks, and
// sets its chain to ghost if so, to sleeping otherwise.
void TrafficManager::updatePhysicsLod()
{
  const std::vector<TrafficSphere> spheres = obstacleSpheres();
  for (const std::unique_ptr<TrafficBody> &b : bodies)
  {
    if (!b->car || b->car->crashed || b->locked)
      continue;
    TrafficSphere own = b->physCar ? car_sphere(*b->physCar) : TrafficSphere{b->tm.col[3], 0};
    if (!(own.r > 0))
      own.r = b->type->length / 2; // a car without a box of its own is as long as its type
    bool far = true;
    // The gap between the spheres must be at least physDisableDist. With radii 2.5 and 2 and the
    // default 1.5, a body is far from a centre distance of 6 on.
    for (const TrafficSphere &s : spheres)
      far = far && (s.c - own.c).length() >= s.r + own.r + traffic_settings.physDisableDist;
    const bool wasFar = b->far;
    if (far && !wasFar)
    {
      // Parking takes the chain away from its place, so syncBody has to put it back at its car.
      parkBodyChain(*b);
      b->car->syncBody(*b, 0);
    }
    b->far = far;
    set_chain_state(*b, far ? CAR_PHYS_GHOST : CAR_PHYS_SLEEPING);
    // A body that comes near is placed again after the state change, so that the placing happens
    // in the new state.
    if (!far && wasFar)
      b->car->syncBody(*b, 0);
  }
}

void TrafficManager::act(float dt)
{
  // The physics step of this act has run: its contact reports reach the cars now.
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    for (TrafficBody *t = b.get(); t; t = t->trailer.get())
      t->deliverContacts();
  walking = true;
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car)
    {
      b->car->act(dt);
      // A car marked for removal is not synced, as flushRemovals parks its body right after the
      // walk.
      if (!b->car->removalPending)
        b->car->syncBody(*b, dt);
    }
  walking = false;
  flushRemovals();
  // The pass covers ten acts at once: with dt = 0.02 the virtual cars and cross roads advance by
  // 0.2.
  if (++traffic_settings.actCounter % 10 == 0)
    trafficPass(10 * dt);
  // The wrecks' players hear of their damage as it comes.
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->locked || (b->car && b->car->crashed))
      if (BaseCarPlayer *p = b->physCar ? BaseCarPlayer::of(b->physCar->getPlayer()) : nullptr)
        p->flushDamage();
}

void TrafficManager::beforeRender()
{
  for (TrafficCrossRoad *r : crossRoads)
    r->beforeRender();
}

void TrafficManager::render(bool trans)
{
  shadermesh_reset_state();
  for (TrafficCrossRoad *r : crossRoads)
    r->renderLights(trans);
  shadermesh_end_render();
}

// The order matters: hidden bodies are released before visible cars look for free ones, so a body
// can change cars within one pass, and the physics detail comes last so that it covers newly bound
// bodies.
void TrafficManager::trafficPass(float step)
{
  updateZones();
  for (TrafficCrossRoad *r : crossRoads)
    r->act(step);
  walking = true;
  // Walked by index, so the loop stays valid if the list grows during the walk.
  for (size_t i = 0; i < virtualCars.size(); i++)
    virtualCars[i]->act(step);
  walking = false;
  flushRemovals();
  detectPlayerContacts();
  releaseHiddenBodies();
  activateVisibleCars();
  updatePhysicsLod();
}

void TrafficManager::releaseHiddenBodies()
{
  // One visible member of the chain keeps the whole chain bound.
  auto seen = [&](const TrafficBody &b) {
    for (const TrafficBody *t = &b; t; t = t->trailer.get())
      if (isVisible(t->tm.col[3]))
        return true;
    return false;
  };
  // Hands the car back to virtualCars and frees the body. A wreck goes back as an ordinary car and
  // leaves the count of active wrecks.
  auto release = [&](TrafficBody &b) {
    std::unique_ptr<TrafficCar> car = std::move(b.car);
    if (car->crashed)
    {
      car->crashed = false;
      traffic_settings.crashedActiveCount--;
    }
    virtualCars.push_back(std::move(car));
    show_player(b, false);
    parkBodyChain(b);
  };
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car && !seen(*b))
      release(*b);
    else if (b->locked && !seen(*b))
      show_player(*b, false);
  // Over the limit, one more wreck is released per pass, so a surplus shrinks step by step.
  if (traffic_settings.crashedActiveCount <= traffic_settings.maxPhysActiveCrashedCars || viewers.empty())
    return;
  const TMatrix &v = viewers[0];
  TrafficBody *farthest = nullptr;
  float best = -1000.f;
  // A wreck on screen stays where it lies.
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->car && b->car->crashed && !(b->physCar && b->physCar->isVisible()))
    {
      // The distance behind the first viewer along its col[2] axis: 50 behind gives 50, 30 ahead
      // gives -30. The largest wins, and a wreck 1000 or more ahead is not considered.
      const float behind = v.col[2] * (v.col[3] - b->tm.col[3]);
      if (behind > best)
        best = behind, farthest = b.get();
    }
  if (farthest)
    release(*farthest);
}

// Gives each visible virtual car a free body. A car that finds none, or whose place is taken, is
// deleted rather than kept waiting.
void TrafficManager::activateVisibleCars()
{
  if (bodies.empty())
    return;
  const std::vector<TrafficSphere> spheres = obstacleSpheres();
  auto isFree = [](const TrafficBody &b) { return !b.car && !b.locked; };
  for (size_t i = 0; i < virtualCars.size();)
  {
    TrafficCar &car = *virtualCars[i];
    const Point3 centre = car.centrePoint();
    if (!isVisible(centre))
    {
      i++;
      continue;
    }
    TrafficBody *body = nullptr;
    for (size_t k = 0; k < bodies.size() && !body; k++)
      if (isFree(*bodies[k]) && bodies[k]->type == car.type)
        body = bodies[k].get();
    // Without a free body of its own type, an ordinary car takes an ordinary body no longer than
    // its totalLength.
    for (size_t k = 0; k < bodies.size() && !body && !car.type->specific; k++)
      if (isFree(*bodies[k]) && !bodies[k]->type->specific && bodies[k]->type->length <= car.totalLength)
        body = bodies[k].get();
    // On the first pass, visible virtual cars are deleted instead of bound. The flag also keeps
    // the loop below from using a null body.
    bool blocked = !body || firstPass;
    for (size_t k = 0; k < spheres.size() && !blocked; k++)
      blocked = (centre - spheres[k].c).length() < spheres[k].r + body->type->length / 2;
    if (blocked)
    {
      // i stays as it is, because the next car moves into this place.
      virtualCars.erase(virtualCars.begin() + std::ptrdiff_t(i));
      continue;
    }
    std::unique_ptr<TrafficCar> bound = std::move(virtualCars[i]);
    virtualCars.erase(virtualCars.begin() + std::ptrdiff_t(i));
    // The car takes on the type of its body, which may differ from its own after the second
    // search.
    bound->setType(body->type);
    // A new body starts as far and ghost; updatePhysicsLod, next in the pass, corrects this if an
    // obstacle is close.
    body->far = true;
    body->car = std::move(bound);
    set_chain_state(*body, CAR_PHYS_GHOST);
    body->car->syncBody(*body, 0);
    show_player(*body, true);
  }
  firstPass = false;
}

// Collects the lights of the nearest cars within lightsRange, at most trafficLightsCount of them,
// fading with distance.
void TrafficManager::collectCarLights(const Point3 &viewPos, IslLightRender &lights, SceneVisibility *visibility,
  ShadowMaps *maps)
{
  const float range = traffic_settings.lightsRange;
  std::vector<std::pair<float, VehicleAttachments *>> near;
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (VehicleAttachments *a = b->physCar ? VehicleAttachments::of(b->physCar) : nullptr; a && !a->lightList.empty())
      if (const float d = (b->physCar->getPos() - viewPos).length(); d < range)
        near.emplace_back(d, a);
  std::sort(near.begin(), near.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
  // The max with 0 keeps a negative count from becoming a huge size.
  if (near.size() > size_t(std::max(traffic_settings.trafficLightsCount, 0)))
    near.resize(size_t(std::max(traffic_settings.trafficLightsCount, 0)));
  for (const auto &[d, a] : near)
    a->collectLights(lights, visibility, maps, (range - d) / range);
}

// Adds to the light already in sh, which must hold all 27 floats. Passing a car as excluded leaves
// out its own lamps.
void TrafficManager::addCarLightsAt(const Point3 &point, float sh[27], const IPhysCar *excluded)
{
  for (const std::unique_ptr<TrafficBody> &b : bodies)
    if (b->physCar && b->physCar != excluded)
      if (VehicleAttachments *a = VehicleAttachments::of(b->physCar); a && !a->lightList.empty())
        a->addLightsAtPoint(point, *reinterpret_cast<SH3Lighting *>(sh));
}

// Tests the road's own obstacles first, then the bound cars. A road that is not a traffic road
// gives null and leaves dist alone. A later hit replaces an earlier one, so the tests rely on the
// shared dist to keep the nearest.
void *TrafficManager::traceObstacle(const Point3 &from, const Point3 &dir, BaseRoad *road, float &dist)
{
  auto *own = dynamic_cast<TrafficRoadBase *>(road);
  if (!own)
    return nullptr;
  void *hit = own->traceObstacle(from, dir, dist);
  for (const std::unique_ptr<TrafficBody> &b : bodies)
  {
    TrafficCar *c = b->car.get();
    if (!c)
      continue;
    // A crashed car is where the physics has pushed its body, not where it left its rail.
    if (c->crashed ? c->rayTestAt(c->frameOfBody(b->tm), from, dir, dist)
                   : ((c->frontRail && c->frontRail->road == own) || (c->rearRail && c->rearRail->road == own)) &&
                       c->rayTest(from, dir, dist))
      hit = c;
  }
  return hit;
}

Point3 TrafficManager::getObstacleVelocity(void *car)
{
  // The handle must be a non-null one from traceObstacle: the cast back from void* checks nothing.
  TrafficCar *c = static_cast<TrafficCar *>(car);
  return c->computeMatrix().col[2] * c->speed;
}

float TrafficManager::getObstacleMass(void *car) { return static_cast<TrafficCar *>(car)->type->mass; }
