// One pedestrian: choosing the next point, turning and walking, lingering, keeping apart, handing
// itself to the next point, jumping away from cars, and its character's matrix and animation state.
#include "pedestrians.h"
#include <animChar/mvu_animCharacter2.h>
#include <animObjects.h>
#include <debug/mvu_fatal.h>
#include <math/mvu_random.h>
#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265f;

float rand_unit() { return float(engine_rand()) / 32768.f; }

Point3 rotate_y(const Point3 &v, float a)
{
  const float c = std::cos(a), s = std::sin(a);
  return Point3(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
}

float safe_acos(float c) { return c >= 1 ? 0.f : c <= -1 ? pi : std::acos(c); }

Point3 unit_or_zero(const Point3 &v)
{
  const float l = v.length();
  return l > 0 ? v * (1 / l) : Point3(0, 0, 0);
}

[[noreturn]] void cant_remove()
{
  set_fatal_location("traffic/pedestrians", __LINE__);
  fatal_error("can't remove pedestrian");
}
} // namespace

Pedestrian::~Pedestrian()
{
  if (!currentPoint)
    return;
  std::vector<Pedestrian *> &list = currentPoint->pedestrians;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end())
    cant_remove();
  list.erase(it);
}

bool PedPoint::addPedestrian(Pedestrian *p, bool spawn)
{
  const float w = ped_config.pedHalfWidth;
  if (!spawn)
  {
    // A point out of every zone takes nobody: the caller deletes the pedestrian.
    if (!inZone[PED_NEAR] && !inZone[PED_VISIBLE])
      return false;
    pedestrians.push_back(p);
    return true;
  }
  for (int attempt = 0; attempt < 100; attempt++)
  {
    const float u1 = rand_unit(), u2 = rand_unit();
    const float rho = u1 * (radius - w), phi = 2 * pi * u2;
    const Point3 spot(pos.x + std::cos(phi) * rho, pos.y, pos.z + std::sin(phi) * rho);
    bool busy = false;
    for (const Pedestrian *o : pedestrians)
      busy = busy || len_sq(o->pos - spot) < 9 * w * w;
    if (busy)
      continue;
    p->pos = p->targetPos = spot;
    p->currentPoint = this;
    p->inside = true;
    p->targetPoint = p->previousPoint = nullptr;
    p->dir = Point3(0, 0, 0);
    p->turnLeft = p->lastDistSq = p->waitTimer = 0;
    p->state = 0;
    std::copy(std::begin(lighting), std::end(lighting), p->lighting);
    pedestrians.push_back(p);
    p->chooseTarget(nullptr);
    return true;
  }
  return false;
}

void PedPoint::sendWaiting(PedPoint *to)
{
  for (Pedestrian *p : pedestrians)
    if (p->inside)
      p->chooseTarget(to);
}

int PedPoint::countCrossing(PedPoint *other) const
{
  int n = 0;
  for (const Pedestrian *p : pedestrians)
    n += p->targetPoint == other;
  if (other)
    for (const Pedestrian *p : other->pedestrians)
      n += p->targetPoint == this;
  return n;
}

void Pedestrian::chooseTarget(PedPoint *given)
{
  PedPoint *c = currentPoint;
  if (!c)
    return;
  PedPoint *t = given;
  if (!t)
  {
    // No link, or only the way back among several: the pedestrian keeps waiting here.
    const std::vector<PedPoint *> &links = c->links;
    if (links.size() == 1)
      t = links[0];
    else if (std::any_of(links.begin(), links.end(), [&](const PedPoint *l) { return l != previousPoint; }))
      do
        t = links[size_t(engine_rand()) % links.size()];
      while (t == previousPoint);
    if (!t)
    {
      state = 0;
      waitTimer = ped_config.pedWaitTime;
      return;
    }
  }
  if (t->carOnPoint)
    for (PedPoint *l : c->links)
      if (!l->carOnPoint)
      {
        t = l;
        break;
      }
  const Point3 e = unit_or_zero(t->pos - c->pos);
  float a = safe_acos(e.x);
  if (e.z < 0)
    a = -a;
  const float w = ped_config.pedHalfWidth;
  const float theta = a - pi * rand_unit();
  const float rho = w + rand_unit() * (t->radius - 2 * w);
  setTarget(t, Point3(t->pos.x + std::cos(theta) * rho, t->pos.y, t->pos.z + std::sin(theta) * rho));
}

bool Pedestrian::setTarget(PedPoint *t, const Point3 &spot)
{
  if (state >= 4 && state <= 7)
    return false;
  targetPoint = t;
  previousPoint = nullptr;
  targetPos = spot;
  turnLeft = 0;
  state = 1;
  waitTimer = 0;
  lastDistSq = len_sq(spot - pos);
  if (len_sq(dir) > 0)
    aim(spot - pos);
  else
    dir = unit_or_zero(Point3(spot.x - pos.x, 0, spot.z - pos.z));
  return true;
}

void Pedestrian::aim(const Point3 &v)
{
  const float l = std::sqrt(v.x * v.x + v.z * v.z);
  if (!(l > 0))
    return;
  const float a = v.x / l, b = v.z / l;
  float e = safe_acos(a * dir.x + b * dir.z);
  if (e > 1.0471976f)
    state = 2;
  // Already heading there: the turn under way stays. Keeping apart aims again every step at the way
  // past the other pedestrian, and cancelling the turn back to the target there sent the pedestrian
  // on along that line, off its path, until the target stopped coming nearer.
  if (e < 0.001f)
    return;
  turnLeft = a * dir.z - b * dir.x > 0 ? -e : e;
}

bool Pedestrian::inZone(PedZone z) const
{
  if (!currentPoint)
    return false;
  if (currentPoint->inZone[z])
    return true;
  return !inside && targetPoint && targetPoint->inZone[z];
}

void ped_avoid(Pedestrian &a, Pedestrian &b)
{
  if (a.state == 4 || a.state == 5)
    return;
  const float w = ped_config.pedHalfWidth;
  const float dx = b.pos.x - a.pos.x, dz = b.pos.z - a.pos.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  if (!(d > 0))
    return; // no direction to part along
  const Point3 along(dx / d, 0, dz / d);
  if (d < 2 * w)
  {
    a.pos = a.pos - along * (w - d / 2);
    return;
  }
  if (a.state != 1)
    return;
  const float t = a.dir * along;
  if (!(t > 0.5f))
    return;
  const Point3 o = a.dir * (d * t) - Point3(dx, 0, dz);
  if (len_sq(o) < 9 * w * w)
    a.aim(Point3(dx, 0, dz) + unit_or_zero(o) * (3 * w));
}

namespace
{
void keep_apart(Pedestrian &p, const std::vector<Pedestrian *> &others, bool afterP)
{
  const float w = ped_config.pedHalfWidth;
  auto it = others.begin();
  if (afterP)
  {
    it = std::find(others.begin(), others.end(), &p);
    if (it != others.end())
      ++it;
  }
  for (; it != others.end(); ++it)
    if (*it != &p && len_sq((*it)->pos - p.pos) < 36 * w * w)
    {
      ped_avoid(p, **it);
      ped_avoid(**it, p);
    }
}
} // namespace

bool Pedestrian::update(float dt)
{
  const PedConfig &cfg = ped_config;
  if (state >= 5)
    return true;
  if (state == 0)
  {
    waitTimer -= dt;
    if (waitTimer >= 0)
      return true;
    waitTimer = 0;
    chooseTarget(nullptr);
  }
  if (turnLeft != 0)
  {
    float step = std::copysign(cfg.pedRotationSpeed * dt, turnLeft);
    if (state == 2)
      step *= 2;
    if (std::fabs(step) < std::fabs(turnLeft))
    {
      dir = rotate_y(dir, step);
      turnLeft -= step;
    }
    else
    {
      dir = rotate_y(dir, turnLeft);
      turnLeft = 0;
      if (targetPoint)
      {
        state = 1;
        aim(unit_or_zero(targetPos - pos));
      }
      else
      {
        state = 0;
        chooseTarget(nullptr);
      }
    }
  }
  if (state == 2)
    return true;
  if (inside && targetPoint && len_sq(pos - currentPoint->pos) >= currentPoint->innerSq)
    inside = false;
  if (PedPoint *t = targetPoint; t && len_sq(pos - t->pos) < t->innerSq)
  {
    // The pedestrian belongs to the point it has reached before it lingers there: lingering first
    // left it to its old point, whose links it then chose from, walking straight from here to any
    // of them, across whatever lay between.
    const bool linger = rand_unit() < cfg.pedWaitProbability;
    if (!handOver(t))
      return false;
    if (linger)
    {
      state = 0;
      waitTimer = cfg.pedWaitTime;
      return true;
    }
  }
  if (state == 4)
  {
    const float l = wallNormal ? cfg.pedJumpBackwardLength : cfg.pedJumpForwardLength;
    const float time = wallNormal ? cfg.pedJumpBackwardTime : cfg.pedJumpForwardTime;
    pos = pos + (time > 0 ? dir * (dt * l / time) : targetPos - pos); // a jump of no time lands at once
  }
  else
    pos = pos + dir * (dt * cfg.pedSpeed * speedFactor);
  const float d = len_sq(targetPos - pos);
  if (d < lastDistSq)
    lastDistSq = d;
  else if (state == 4)
  {
    if (wallNormal)
    {
      state = 5;
      dir = *wallNormal;
      wallNormal.reset();
    }
    else
      state = 8;
  }
  else
  {
    // A walk over in the target point is an arrival too (a spot near the point's rim lies outside
    // its inner circle), and one over short of it (pushed back in a crowd) goes on to it: either
    // way the pedestrian chose its next walk from the point it had left, and walked straight across
    // from here to that point's other links.
    PedPoint *t = targetPoint;
    if (t && len_sq(pos - t->pos) < t->radius * t->radius)
    {
      if (!handOver(t))
        return false;
      t = nullptr;
    }
    state = 0;
    chooseTarget(t);
  }
  keep_apart(*this, currentPoint->pedestrians, true);
  for (PedPoint *l : currentPoint->links)
    keep_apart(*this, l->pedestrians, false);
  return true;
}

bool Pedestrian::handOver(PedPoint *t)
{
  std::vector<Pedestrian *> &list = currentPoint->pedestrians;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end())
    cant_remove();
  list.erase(it);
  previousPoint = currentPoint;
  currentPoint = nullptr;
  if (!t->addPedestrian(this, false))
    return false;
  currentPoint = t;
  targetPoint = nullptr;
  inside = true;
  return true;
}

void Pedestrian::dodge(const Point3 &carPos, const Point3 &carVelocity)
{
  const PedConfig &cfg = ped_config;
  const Point3 away = unit_or_zero(pos - carPos);
  const Point3 v = unit_or_zero(carVelocity);
  const bool side = away.z * carVelocity.x - away.x * carVelocity.z > 0;
  Point3 jump;
  bool taken = false;
  for (float a = cfg.pedJumpAngle; !taken && a < 1.5707964f; a += 0.1f)
  {
    jump = rotate_y(-v, side ? -a : a);
    taken = !ped_on_road(pos + jump * cfg.pedJumpForwardLength);
  }
  for (float b = 2.1991148f; !taken && b > cfg.pedJumpAngle; b -= 0.1f)
  {
    jump = rotate_y(-away, side ? b : -b);
    taken = !ped_on_road(pos + jump * cfg.pedJumpForwardLength);
  }
  if (!taken)
    return;
  dir = jump;
  float t = 100;
  Point3 normal;
  float freeLength = 100;
  if (ped_trace(Point3(pos.x, pos.y + cfg.pedHeight / 2, pos.z), jump, t, normal))
  {
    if (t < cfg.pedJumpBackwardLength)
      wallNormal = std::make_unique<Point3>(normal);
    freeLength = t - cfg.pedHalfWidth;
  }
  const float length = std::min(freeLength, cfg.pedJumpForwardLength);
  targetPos = pos + jump * length;
  state = 4;
  lastDistSq = length * length;
  turnLeft = 0;
}

TMatrix Pedestrian::characterMatrix()
{
  const float h = ped_config.pedHeight;
  const Point3 top(pos.x, pos.y + h, pos.z);
  float ground = pos.y;
  if (len_sq(top - probePos) > 0.09f)
  {
    float dist = 20;
    Point3 normal;
    if (ped_trace(top, Point3(0, -1, 0), dist, normal))
    {
      probePos = pos;
      ground = pos.y + h - dist;
    }
  }
  pos.y = 0.8f * pos.y + 0.2f * ground;
  TMatrix m = TMatrix::IDENT;
  const Point3 flat(dir.x, 0, dir.z);
  if (len_sq(flat) > 0)
  {
    m.col[2] = -unit_or_zero(flat);
    m.col[1] = Point3(0, 1, 0);
    m.col[0] = unit_or_zero(Point3(-dir.z, 0, dir.x));
  }
  m.col[3] = pos;
  return m;
}

void Pedestrian::updateCharacter(PedCharacterSlot &slot)
{
  TMatrix m = characterMatrix();
  int id = 0;
  switch (state)
  {
    case 0: id = slot.wait; break;
    case 1: id = slot.walk; break;
    case 2: id = turnLeft > 0 ? slot.left : slot.right; break;
    case 3: id = 0; break;
    case 4:
      id = wallNormal ? slot.jumpBackward : slot.jumpForward;
      if (wallNormal)
      {
        m.col[0] = -m.col[0];
        m.col[2] = -m.col[2];
      }
      break;
    case 5:
    case 6:
    case 7: id = slot.fixed[state - 5]; break;
    case 8:
      if (slot.currentAnimState != -1)
      {
        slot.currentAnimState = 8;
        return;
      }
      state = 0;
      id = 0;
      break;
    default: break;
  }
  if (slot.character)
    slot.character->setTm(m);
  if (state == slot.currentAnimState)
    return;
  const float offset = rand_unit() * ped_config.pedStateTimeDisperse;
  if (slot.character)
  {
    start_anim_state(*slot.character, id);
    slot.character->act(offset);
  }
  slot.currentAnimState = state;
}
