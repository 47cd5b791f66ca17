/*
 * Links a script player with its car and controller, and lets traces find players' cars as
 * obstacles. A player joins the shared space when constructed and leaves it in its destructor, so
 * the space's raw pointers do not outlive it. Damage is gathered per opponent and handed to the
 * script in one go by flushDamage. For tracing, the cars' bounds are copied into capsules sorted
 * along x, which narrows each search before the exact test.
 */
#include "carPlayer.h"
#include <algorithm>

CarPlayerHooks car_player_hooks = {};

namespace
{
void players_changed()
{
  if (car_player_hooks.playersChanged)
    car_player_hooks.playersChanged();
}

CarPlayerSpace *the_space = nullptr;
} // namespace

BaseCarPlayer::BaseCarPlayer(HSQUIRRELVM v) : ScriptLink(v)
{
  onDamageFn = getMember("onDamage");
  resetAfterDestroyFn = getMember("resetAfterDestroy");
  setVisibleFn = getMember("setVisible");
}

BaseCarPlayer::~BaseCarPlayer()
{
  CarPlayerSpace::remove(this);
  // The car may have been given to another player since, and that newer link must stay.
  if (car && car->getPlayer() == this)
    car->setPlayer(nullptr);
  players_changed();
}

SQInteger BaseCarPlayer::construct(HSQUIRRELVM v)
{
  BaseCarPlayer *player = new BaseCarPlayer(v);
  CarPlayerSpace::add(player); // the AI's obstacle maps see every player's car; the destructor takes it out
  players_changed();
  bind(v, player);
  player->callPostConstruct();
  return 0;
}

bool BaseCarPlayer::isLocal() const
{
  // Without a controller or the hook the player counts as not local.
  return controller && car_player_hooks.localCarController && controller == car_player_hooks.localCarController();
}

// Some ids depend on the controller, so the answer for the same player can change after
// setController.
bool BaseCarPlayer::isSubOf(unsigned classId)
{
  switch (classId)
  {
    case CLASS_ID: return true;
    case 0x375BC089:
    case 0x65EAF53E: return isLocal();
    case 0x9E4895AE: return !isLocal();
    default: return false;
  }
}

// Hits from the same player add up in one entry: 3 and then 2 become a single 5. Damage with no
// other car is kept under a null player.
void BaseCarPlayer::onDamage(IPhysCar *other, float amount)
{
  if (amount <= 0)
    return;
  BaseCarPlayer *by = other ? of(other->getPlayer()) : nullptr;
  for (int i = 0; i < damage.size(); i++)
    if (damage[i].other == by)
    {
      damage[i].amount += amount;
      return;
    }
  damage.append(Damage{by, amount});
}

void BaseCarPlayer::flushDamage()
{
  if (!damage.size())
    return;
  if (!onDamageFn.IsNull())
    for (int i = 0; i < damage.size(); i++)
      call(onDamageFn, false, damage[i].other, damage[i].amount);
  // Cleared even without a script hook, so the list cannot keep growing.
  damage.clear();
}

void BaseCarPlayer::setVisible(bool visible)
{
  if (!setVisibleFn.IsNull())
    call(setVisibleFn, false, visible);
}

// Keeps both directions of the link in step. The old car is let go first, which also makes setting
// the same car again harmless.
void BaseCarPlayer::setCar(IPhysCar *new_car)
{
  if (car && car->getPlayer() == this)
    car->setPlayer(nullptr);
  car = new_car;
  if (car)
    car->setPlayer(this);
}

void BaseCarPlayer::setController(ICarController *new_controller, const SquirrelObject &script_controller)
{
  const bool local = car_player_hooks.localCarController && new_controller == car_player_hooks.localCarController();
  // The script object is held only for a controller that is neither null nor the local one.
  controllerScript = !new_controller || local ? SquirrelObject() : script_controller;
  controller = new_controller;
}

CarPlayerSpace &CarPlayerSpace::get()
{
  if (!the_space)
    the_space = new CarPlayerSpace; // lives to the end of the process
  return *the_space;
}

bool CarPlayerSpace::exists() { return the_space != nullptr; }

void CarPlayerSpace::add(BaseCarPlayer *player)
{
  Tab<BaseCarPlayer *> &list = get().players;
  for (int i = 0; i < list.size(); i++)
    if (list[i] == player)
      return;
  list.append(player);
}

void CarPlayerSpace::remove(BaseCarPlayer *player)
{
  // Does not create the space just to remove from it.
  if (!the_space)
    return;
  Tab<BaseCarPlayer *> &list = the_space->players;
  for (int i = 0; i < list.size(); i++)
    if (list[i] == player)
    {
      list.erase(i);
      break;
    }
  // The capsule and the ignored player are raw pointers as well; left behind, a later trace could
  // return a player already deleted.
  Tab<Capsule> &caps = the_space->capsules;
  for (int i = 0; i < caps.size(); i++)
    if (caps[i].player == player)
    {
      caps.erase(i);
      break;
    }
  if (the_space->ignoredPlayer == player)
    the_space->ignoredPlayer = nullptr;
}

void CarPlayerSpace::setIgnoredPlayer(BaseCarPlayer *player) { get().ignoredPlayer = player; }

// Takes a snapshot of the cars' bounds, each with a bounding sphere about its centre. Radius 1 and
// length 4 give a reach of 3 * 1.001 + 0.001 = 3.004.
void CarPlayerSpace::takeCapsules()
{
  capsules.clear();
  maxReach = 0;
  for (int i = 0; i < players.size(); i++)
    if (IPhysCar *car = players[i]->getCar())
    {
      CarBounds b;
      car->updateBounds(&b);
      const Point3 half = b.worldDir * (b.length * 0.5f);
      // A little more than the sphere, so that rounding never drops a capsule that is hit.
      const float reach = (b.radius + half.length()) * 1.001f + 1e-3f;
      maxReach = reach > maxReach ? reach : maxReach;
      capsules.append(Capsule{players[i], i, b.worldStart, b.worldDir, b.worldStart + half, b.radius, b.length, reach * reach});
    }
  std::sort(capsules.begin(), capsules.end(), [](const Capsule &a, const Capsule &b) { return a.centre.x < b.centre.x; });
}

// While tracing is set, traces reuse this snapshot and do not see cars move, which saves
// rebuilding it for each trace.
void CarPlayerSpace::beginTraces()
{
  takeCapsules();
  tracing = true;
}

// Tests the segment from F along D, which must be of unit length, over the distance t. On a hit t
// is shortened and the player returned; otherwise t is unchanged and the result is null.
void *CarPlayerSpace::traceObstacle(const Point3 &F, const Point3 &D, BaseRoad *, float &t)
{
  if (!tracing)
    takeCapsules();
  // Only capsules whose centres lie within the widest reach of the segment's x range can be hit.
  const float x1 = F.x, x2 = F.x + D.x * t;
  const float lo = (x1 < x2 ? x1 : x2) - maxReach, hi = (x1 < x2 ? x2 : x1) + maxReach;
  const Capsule *cap = std::lower_bound(capsules.begin(), capsules.end(), lo,
    [](const Capsule &c, float x) { return c.centre.x < x; });
  near.clear();
  for (; cap != capsules.end() && cap->centre.x <= hi; ++cap)
  {
    if (cap->player == ignoredPlayer)
      continue;
    // Finds the segment's nearest point to the capsule's centre and drops the capsule if that
    // point lies outside its sphere.
    float m = (cap->centre - F) * D;
    m = m < 0 ? 0 : (m < t ? m : t);
    const Point3 off = F + D * m - cap->centre;
    if (off * off <= cap->reach2)
      near.append(cap);
  }
  // Back to the order of the player list: each hit shortens the segment for those after it, so the
  // order can decide the result.
  std::sort(near.begin(), near.end(), [](const Capsule *a, const Capsule *b) { return a->order < b->order; });
  BaseCarPlayer *result = nullptr;
  for (const Capsule *c : near)
  {
    const Point3 C = c->start, A = c->dir;
    const float r = c->radius, L = c->length;
    const float b = A * D;
    const Point3 w = F - C;
    float s;
    // For parallel lines the division would be by zero, and a fixed point on the axis serves
    // instead.
    if (1 - b * b == 0)
      s = L < 0.5f ? L : 0.5f;
    else
    {
      s = (w * (A - D * b)) / (1 - b * b);
      s = s < 0 ? 0 : (s < L ? s : L);
    }
    float u = (C + A * s - F) * D;
    u = u < 0 ? 0 : (u < t ? u : t);
    const Point3 P = F + D * u;
    float s2 = (P - C) * A;
    s2 = s2 < 0 ? 0 : (s2 < L ? s2 : L);
    if ((C + A * s2 - P).length() <= r)
    {
      // This is the point of closest approach, not of entry: a capsule of radius 1 crossing the
      // line at 10 gives 10, not 9.
      t = u;
      result = c->player;
    }
  }
  return result;
}

// The obstacle must be a non-null pointer from traceObstacle whose player still exists. A player
// that has since lost its car counts as standing still.
Point3 CarPlayerSpace::getObstacleVelocity(void *obstacle)
{
  IPhysCar *car = static_cast<BaseCarPlayer *>(obstacle)->getCar();
  return car ? car->getSpeed() : Point3(0, 0, 0);
}

float CarPlayerSpace::getObstacleMass(void *obstacle)
{
  IPhysCar *car = static_cast<BaseCarPlayer *>(obstacle)->getCar();
  return car ? car->getMass() : 0.f;
}

void release_car_player(IPhysCar *car)
{
  if (!car)
    return;
  // The player is unlinked before the car is forgotten, so it keeps no pointer to it; the player
  // itself lives on.
  if (BaseCarPlayer *player = BaseCarPlayer::of(car->getPlayer()))
    player->setCar(nullptr);
  forget_script_car(car);
}
