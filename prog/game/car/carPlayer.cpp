#include "carPlayer.h"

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
  if (car && car->getPlayer() == this)
    car->setPlayer(nullptr);
  players_changed();
}

SQInteger BaseCarPlayer::construct(HSQUIRRELVM v)
{
  BaseCarPlayer *player = new BaseCarPlayer(v);
  players_changed();
  bind(v, player);
  player->callPostConstruct();
  return 0;
}

bool BaseCarPlayer::isLocal() const
{
  return controller && car_player_hooks.localCarController && controller == car_player_hooks.localCarController();
}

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
  damage.clear();
}

void BaseCarPlayer::setVisible(bool visible)
{
  if (!setVisibleFn.IsNull())
    call(setVisibleFn, false, visible);
}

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
  if (!the_space)
    return;
  Tab<BaseCarPlayer *> &list = the_space->players;
  for (int i = 0; i < list.size(); i++)
    if (list[i] == player)
    {
      list.erase(i);
      break;
    }
  if (the_space->ignoredPlayer == player)
    the_space->ignoredPlayer = nullptr;
}

void CarPlayerSpace::setIgnoredPlayer(BaseCarPlayer *player) { get().ignoredPlayer = player; }

void *CarPlayerSpace::traceObstacle(const Point3 &F, const Point3 &D, BaseRoad *, float &t)
{
  BaseCarPlayer *result = nullptr;
  for (int i = 0; i < players.size(); i++)
  {
    BaseCarPlayer *p = players[i];
    IPhysCar *car = p->getCar();
    if (p == ignoredPlayer || !car)
      continue;
    CarBounds cap;
    car->updateBounds(&cap);
    const Point3 C = cap.worldStart, A = cap.worldDir;
    const float r = cap.radius, L = cap.length;
    const float b = A * D;
    const Point3 w = F - C;
    float s;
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
      t = u;
      result = p;
    }
  }
  return result;
}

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
  if (BaseCarPlayer *player = BaseCarPlayer::of(car->getPlayer()))
    player->setCar(nullptr);
  forget_script_car(car);
}
