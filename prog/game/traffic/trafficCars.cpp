/*
 * Drives virtual cars along rail queues and shows them through pooled bodies that may own a
 * physical car. Each act step picks an acceleration from the car ahead or the rail's end, moves
 * the lead car, hands it from rail to rail and pulls its trailers along; the matrix is worked out
 * from the rails only when asked for. TrafficBody::place passes that matrix to the physical car,
 * whose collision reports wait until deliverContacts turns them into a crash and side damage. Both
 * classes share traffic_settings, where crashedActiveCount has to match the cars flagged as
 * crashed.
 */
#include "traffic.h"
#include "trafficGeometry.h"
#include "trafficSettings.h"
#include <carPlayer.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <math/mvu_random.h>
#include <shLighting.h>
#include <vehicleAttachments.h>
#include <algorithm>
#include <cmath>

namespace
{
constexpr float deg_to_rad = 3.14159265f / 180.f;

// Stays in [0, 1) as long as engine_rand() yields 0 to 32767.
float rand_unit() { return float(engine_rand()) / 32768.f; }
} // namespace

// The block's maxSpeed is divided by 3.6, so 50 km/h is kept as about 13.9 m/s. The brake is
// written positive in the block and kept negative, ready to use as an acceleration.
TrafficCarType::TrafficCarType(const DataBlock &b) :
  name(block_name_text(b)),
  resource(b.getStr("resource", "")),
  trailer(b.getStr("trailer", "")),
  mass(b.getReal("mass", 2000)),
  prevalence(b.getReal("prevalence", 1)),
  maxSpeed(b.getReal("maxSpeed", 50) / 3.6f),
  brake(-b.getReal("brake", 20)),
  accelerate(b.getReal("accelerate", 25)),
  brakeBodyAngle(b.getReal("brakeBodyAngle", 2) * deg_to_rad),
  rollBodyAngle(b.getReal("rollBodyAngle", 2) * deg_to_rad),
  fragility(b.getReal("fragility", 1)),
  verticalOffset(b.getReal("verticalOffset", 0)),
  police(b.getBool("police", false)),
  specific(b.getBool("specific", false)),
  maxCount(b.getInt("maxCount", 1000))
{
  const DataBlock *c = b.getBlockByName("colors");
  for (int i = 0; c && i < c->paramCount(); i++)
  {
    // A parameter that is no colour still takes a place in the list, as all zeros, so colour
    // indices match the block's parameter order.
    const E3DCOLOR v = c->getParamType(i) == DataBlock::TYPE_E3DCOLOR ? c->getColor(i) : E3DCOLOR(0);
    colors.push_back({float(v.r()) / 255.f, float(v.g()) / 255.f, float(v.b()) / 255.f, float(v.a()) / 255.f});
  }
}

TrafficCar::TrafficCar(TrafficCarType *t, TrafficCar *lead) : type(t), leader(lead)
{
  // Spreads cars evenly from -axisSnapDisperse to +axisSnapDisperse off the rail's axis; cars of a
  // specific type stay on it.
  lateralOffset = t->specific ? 0 : rand_unit() * traffic_settings.axisSnapDisperse * 2 - traffic_settings.axisSnapDisperse;
  drawColor();
  // trailerType has to be resolved before the car is made; the trailer's name alone adds nothing.
  // Each trailer in a chain gets the head car as its leader, not the car just in front of it.
  if (t->trailerType)
    trailer = std::make_unique<TrafficCar>(t->trailerType, leader ? leader : this);
  computeTotalLength();
}

TrafficCar::~TrafficCar()
{
  if (!leader) // trailers are never queued: their leader is
  {
    // A car can be queued on up to three rails at once: front, rear and the one it is changing to.
    // The holds() checks let a car go that was placed on a rail without being queued, and the
    // rearRail test keeps it from being popped twice off one rail.
    if (frontRail && frontRail->holds(this))
      frontRail->popCar(this);
    if (rearRail && rearRail != frontRail && rearRail->holds(this))
      rearRail->popCar(this);
    if (changeTarget && changeTarget->holds(this))
      changeTarget->popCar(this);
  }
  // Balances the increment made in crash() for a car deleted while still crashed.
  if (crashed)
    traffic_settings.crashedActiveCount--;
}

void TrafficCar::drawColor()
{
  const int n = int(type->colors.size());
  colorIndex = n ? engine_rand() % n : -1;
}

// Counts from this car to the end of its chain, so the head has the whole length and a trailer
// only its own part and what follows.
void TrafficCar::computeTotalLength()
{
  totalLength = 0;
  for (const TrafficCar *c = this; c; c = c->trailer.get())
    totalLength += c->type->length;
}

// The tail's distance on the rail it stands on. With position 3, totalLength 10 and a rear rail 50
// long, the tail is at 43 on the rear rail. computeAcceleration subtracts the follower's position
// from this to get the gap.
float TrafficCar::rearPosition() const
{
  float rear = position - totalLength;
  if (rearRail && rearRail != frontRail)
    rear += rearRail->getLength(leader ? leader : this);
  return rear;
}

// Distances count from the front rail's start, so a negative one lies on the rear rail: -4 with a
// rear rail 50 long is 46 on that rail. Rails are always asked on behalf of the head car, also for
// trailers.
std::pair<const TrafficRail *, float> TrafficCar::railAt(float d) const
{
  if (d >= 0 || !rearRail)
    return {frontRail, d};
  return {rearRail, d + rearRail->getLength(leader ? leader : this)};
}

Point3 TrafficCar::pointAt(float d) const
{
  const auto [rail, at] = railAt(d);
  return rail->getPoint(leader ? leader : this, at);
}

Point3 TrafficCar::centrePoint() const { return frontRail ? pointAt(position - totalLength / 2) : matrix.col[3]; }

// Needs a front rail, which TrafficBody::setPos checks before calling.
const float *TrafficCar::centreLighting() const
{
  const auto [rail, at] = railAt(position - totalLength / 2);
  return rail->getLighting(leader ? leader : this, at);
}

// Sets only this car's own state: it joins no rail queue here, and its trailers get their rails
// from followLeader on the next act.
void TrafficCar::placeOnRail(TrafficRail *rail, float pos)
{
  frontRail = rearRail = rail;
  position = pos;
  if (crashed)
  {
    // The flag and the counter change together, or the destructor would count the same crash down
    // a second time.
    crashed = false;
    traffic_settings.crashedActiveCount--;
  }
  matrixValid = false;
}

// Trailers stay as they are; the length is summed again because the new type may be longer or
// shorter.
void TrafficCar::setType(TrafficCarType *t)
{
  type = t;
  drawColor();
  computeTotalLength();
}

void TrafficCar::crash()
{
  // Repeated contacts on a wreck must not raise the counter again.
  if (crashed)
    return;
  traffic_settings.crashedActiveCount++;
  crashed = true;
  speed = 0;
  if (!parked)
    honkTimer = rand_unit() * 2.0f;
}

// One step of a lead car; trailers are not stepped themselves but copied from it in followLeader.
// The order matters: acceleration first, then rail change, movement, crossing onto the next rail,
// and letting go of the old one.
void TrafficCar::act(float dt)
{
  if (crashed || parked)
    return;
  if (honkTimer > 0)
    honkTimer -= dt;
  matrixValid = false;

  computeAcceleration(dt);
  // Keeps a running sum of the last 10 accelerations by swapping the oldest for the newest.
  // braking() reads its sign, so the brake lamps don't flicker on single steps: nine steps of 2
  // and one of -10 sum to 8, lamps off.
  accelerationSum += acceleration - accelerationHistory[historyAt];
  accelerationHistory[historyAt] = acceleration;
  historyAt = (historyAt + 1) % 10;

  const TrafficSettings &s = traffic_settings;
  if (changeTarget)
  {
    // The change advances with distance driven rather than time: at rearrangeMinSpeed it runs in
    // real time, at twice that speed a step of 0.1 s adds 0.2, and a stopped car makes no
    // progress. With a zero minimum it is plain time.
    changeProgress += s.rearrangeMinSpeed > 0 ? dt * speed / s.rearrangeMinSpeed : dt;
    acceleration = std::min(acceleration, 0.f);
    if (changeProgress >= s.rearrangeTime)
    {
      // The target rail has held the car since tryChangeRail, so only the old rail is left here.
      frontRail->popCar(this);
      changeCooldown = s.rearrangeDelay;
      frontRail = rearRail = changeTarget;
      changeTarget = nullptr;
      changeProgress = 0;
    }
  }
  if (changeCooldown > 0)
    changeCooldown -= dt;
  if (contact && acceleration > 0)
    acceleration = type->brake;

  // The position moves with the old speed, and the clamp stops braking from turning into reverse:
  // speed 2 with acceleration -20 over 0.2 s moves 0.4 and ends at 0, not -2.
  position += speed * dt;
  speed = std::clamp(speed + acceleration * dt, 0.f, type->maxSpeed);

  const float length = frontRail->getLength(this);
  // A car keeps track of two rails only, front and rear, so it may not enter a third until its
  // tail has left the one behind.
  if (position > length && onOneRail())
  {
    // No next rail is taken during a rail change, since the change itself will replace the front
    // rail. The car is held at the rail's end but keeps its speed, so changeProgress can go on
    // growing.
    TrafficRail *next = changeTarget ? nullptr : frontRail->getNextRail(this);
    if (changeTarget)
      position = length;
    else if (!next || !next->pushCar(this, false))
      position = length, speed = 0, acceleration = 0;
    else
    {
      // The overshoot carries over: 50.4 on a rail 50 long becomes 0.4 on the next. rearRail stays
      // on the old rail, whose queue still holds the car until the tail is across.
      position -= length;
      frontRail = next;
    }
  }
  // The whole chain is now past the joint, so the old rail can let the car go.
  if (frontRail != rearRail && position - totalLength > 0)
  {
    rearRail->popCar(this);
    rearRail = frontRail;
    const TrafficRoadBase *road = frontRail->road;
    // Checked just when the tail clears a joint: a car that has moved fully onto a road neither
    // visible nor in the creation zone is given up.
    if (road && !road->visible && !road->inCreationZone)
      if (TrafficManager *m = traffic_manager())
      {
        m->removeCar(this);
        if (removalPending)
          return; // gone after the walk: nothing more of it moves
      }
  }
  followLeader();
  // brakeTimer stays at 1 while contact lasts, then runs down; timedSignals turns it into lamps
  // and horn.
  if (contact)
    brakeTimer = 1;
  else if (brakeTimer > 0)
    brakeTimer -= dt;
}

// Puts each trailer's front where the car before it ends: a head 5 long at 30 puts its trailer at
// 25. The result may be negative just after a joint, which railAt reads as a place on the rear
// rail. The matrices are marked stale so that they follow.
void TrafficCar::followLeader()
{
  float at = position;
  for (TrafficCar *c = this, *t = trailer.get(); t; c = t, t = t->trailer.get())
  {
    at -= c->type->length;
    t->position = at;
    t->speed = speed;
    t->acceleration = acceleration;
    t->frontRail = frontRail;
    t->rearRail = rearRail;
    t->matrixValid = false;
  }
}

void TrafficCar::computeAcceleration(float dt)
{
  const TrafficSettings &s = traffic_settings;
  // Starts from the last acceleration but drops any braking left from the step before, so braking
  // has to be justified afresh each step.
  acceleration = std::max(acceleration, 0.f) + type->accelerate * dt;
  if (TrafficCar *ahead = frontRail->getCarAhead(this))
  {
    const float gap = ahead->rearPosition() - position;
    // Too close: the speed is cut at once to 0.9 of the car ahead's instead of braking, so the gap
    // opens again; behind a standing car it becomes 0.
    if (gap < s.stopCarsDistance)
    {
      acceleration = 0;
      if (speed >= ahead->speed)
        speed = ahead->speed * 0.9f;
      return;
    }
    if (speed > ahead->speed)
    {
      const float room = gap - s.stopCarsDistance;
      const float dv = speed - ahead->speed;
      // The deceleration that would just match speeds within the remaining room, dv squared over
      // twice the room. With a brake of -20, closing at 10 with 25 left needs -2, so the car keeps
      // accelerating; with 2 left it needs -25 and brakes at that, beyond the type's own figure.
      // Braking thus starts as late as it can.
      const float needed = room > 0 ? -dv * dv / 2 / room : type->brake;
      if (needed <= type->brake)
        acceleration = needed;
      return;
    }
    if (ahead->type->maxSpeed < type->maxSpeed && changeCooldown <= 0)
    {
      const float toContact = speed != ahead->speed ? gap / (speed - ahead->speed) : s.contactTimeForBrake;
      if (s.rearrangeTime < toContact)
        tryChangeRail();
    }
    return;
  }
  // The rail goes on, so the car need not slow down for its end; pushCar in act may still refuse
  // it there.
  if (frontRail->getNextRail(this))
    return;
  const float room = frontRail->getLength(this) - position;
  if (speed == 0)
  {
    if (room <= 0)
      acceleration = 0; // held at the dead end, not creeping past it every other step
    return;
  }
  // The same late braking, with the dead end as a standing obstacle.
  const float needed = room > 0 ? -speed * speed / 2 / room : type->brake;
  if (needed <= type->brake)
    acceleration = needed;
}

// Starts a change only for a fast enough car without trailers, standing on one rail. followLeader
// does not copy changeTarget, so a trailer would not take part in the sideways move. On success
// the car is queued on both rails until act ends the change.
bool TrafficCar::tryChangeRail()
{
  if (speed < traffic_settings.rearrangeMinSpeed || changeTarget || !onOneRail() || type->specific || trailer)
    return false;
  changeTarget = frontRail->chooseChangeTarget(this);
  if (!changeTarget)
    return false;
  changeProgress = 0;
  // A refused push has to clear changeTarget, or act would carry on a change the target rail knows
  // nothing of.
  if (!changeTarget->pushCar(this, true))
  {
    changeTarget = nullptr;
    return false;
  }
  return true;
}

// Returns the cached matrix until act, placeOnRail or followLeader marks it stale; a car without a
// front rail keeps its last one. The position is the middle between the front and rear points on
// the rails, so in a bend the car sits on the chord.
const TMatrix &TrafficCar::computeMatrix()
{
  if (matrixValid || !frontRail)
    return matrix;
  const TrafficCar *asked = leader ? leader : this;
  const float halfLen = type->length / 2;
  const Point3 front = pointAt(position), rear = pointAt(position - type->length);
  const Point3 middle = (front + rear) * 0.5f;
  Point3 up = position > 0 || !rearRail ? frontRail->getUp(asked, position) : rearRail->getUp(asked, position + rearRail->getLength(asked));
  // Coinciding points or an up parallel to forward would give a zero vector, so fixed axes stand
  // in.
  Point3 forward = (front - rear).length() > 0 ? (front - rear).normalized() : Point3(0, 0, 1);
  Point3 side = (forward % up).length() > 0 ? (forward % up).normalized() : Point3(1, 0, 0);
  Point3 pos = middle;
  if (!changeTarget)
    pos = pos + side * lateralOffset;
  else
  {
    const TrafficSettings &s = traffic_settings;
    const float u = s.rearrangeTime > 0 ? changeProgress / s.rearrangeTime : 1;
    const float pi = 3.14159265f;
    const Point3 target = changeTarget->getPoint(asked, position - halfLen);
    // The sideways blend runs quickly at first and eases in: u 0.5 is already 0.71 of the way
    // over. The yaw is 0 at both ends and reaches rearrangeMaxAngle halfway.
    const float blend = std::sin(u * pi / 2);
    float yaw = std::cos((2 * u - 1) * pi / 2) * s.rearrangeMaxAngle;
    if (changeTarget == frontRail->link1)
      yaw = -yaw;
    const float c = std::cos(yaw), sn = std::sin(yaw);
    const Point3 f2 = forward * c + side * sn, s2 = side * c - forward * sn;
    const Point3 targetUp = changeTarget->getUp(asked, position - halfLen);
    const Point3 targetSide = (forward % targetUp).length() > 0 ? (forward % targetUp).normalized() : side;
    // The lateral offset turns from this rail's side axis to the target's, so the car does not
    // jump when the change ends.
    pos = middle + (target - middle) * blend + (targetSide * u + side * (1 - u)) * lateralOffset;
    forward = f2;
    side = s2;
  }
  // Taken anew from side and forward, since the rail's own up need not be square to the car's
  // direction.
  up = (side % forward).normalized();
  matrix.col[0] = side;
  matrix.col[1] = up;
  matrix.col[2] = forward;
  matrix.col[3] = pos;
  const Point3 flat(forward.x, 0, forward.z);
  flatForward = flat.length() > 0 ? flat.normalized() : Point3(0, 0, 1);
  matrixValid = true;
  return matrix;
}

// A change to the axis flip or offsets in place has to be mirrored here, or rays would be tested
// against a shifted box.
TMatrix TrafficCar::frameOfBody(const TMatrix &body) const
{
  // The inverse of TrafficBody::place.
  TMatrix m = body;
  m.col[0] = -body.col[0];
  m.col[3] = body.col[3] + body.col[0] * type->centre.x + body.col[1] * type->centre.y + body.col[2] * type->centre.z -
    Point3(0, type->verticalOffset, 0);
  return m;
}

bool TrafficCar::rayTest(const Point3 &start, const Point3 &dir, float &dist)
{
  return rayTestAt(computeMatrix(), start, dir, dist);
}

// Clips the ray against the box one axis at a time. dist is the limit going in and the hit
// distance coming out, untouched on a miss: a box 4 long whose centre lies 10 ahead is hit at 8. A
// start inside the box hits at 0.
bool TrafficCar::rayTestAt(const TMatrix &m, const Point3 &start, const Point3 &dir, float &dist) const
{
  const Point3 half(type->width / 2, type->height / 2, type->length / 2);
  // The matrix stands at the bottom of the box, so the centre is half a height up.
  const Point3 rel = start - m.col[3] - m.col[1] * half.y;
  float lo = 0, hi = dist;
  for (int k = 0; k < 3; k++)
  {
    const float o = rel * m.col[k], d = dir * m.col[k], h = half[k];
    // A ray parallel to these faces never crosses them: it misses if it starts outside them, and
    // otherwise the axis sets no limit. This also avoids a division by almost zero.
    if (std::fabs(d) < 1e-9f)
    {
      if (o < -h || o > h)
        return false;
      continue;
    }
    float t0 = (-h - o) / d, t1 = (h - o) / d;
    if (t0 > t1)
      std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi)
      return false;
  }
  // A hit has to be strictly nearer than the limit, so an equal distance leaves an earlier hit in
  // place.
  if (!(lo < dist))
    return false;
  dist = lo;
  return true;
}

bool TrafficCar::checkPlayerContact(const Point3 &a, const Point3 &b, float radius)
{
  if (crashed || speed == 0 || !(acceleration > 0))
    return false;
  const TrafficSettings &s = traffic_settings;
  // Measured from the car's centre. With totalLength 4, stopCarsDistance 3, speed 10 and
  // contactTimeForBrake 2, the reach is 2 + max(6, 20) = 22.
  const float reach = totalLength / 2 + std::max(2 * s.stopCarsDistance, speed * s.contactTimeForBrake);
  const TMatrix &m = computeMatrix();
  const float half = type->width / 2;
  // Tests the centre line and both sides, so a player clipping only a corner is noticed too.
  for (float side : {0.f, -half, half})
  {
    const Point3 from = m.col[3] + m.col[0] * side;
    if (segment_distance(from, from + m.col[2] * reach, a, b) <= radius)
    {
      contact = true;
      tryChangeRail();
      if (!parked)
        honkTimer = rand_unit() * 2.0f;
      return true;
    }
  }
  return false;
}

// A body made while this is null has no physical car, and its methods then keep only the body's
// own record.
IPhysCar *(*traffic_make_phys_car)(const char *, const TMatrix &) = nullptr;
void (*traffic_drop_phys_car)(IPhysCar *) = nullptr;

TrafficBody::TrafficBody(TrafficCarType *t) : type(t)
{
  if (traffic_make_phys_car && !t->resource.empty())
    physCar = traffic_make_phys_car(t->resource.c_str(), TMatrix::IDENT);
  if (!physCar)
    return;
  physCar->setCollisionCallback(this);
  physCar->setLightProbe(this);
  // The type's measures come from its last body made, at the origin.
  const BBox3 box = physCar->getBoundBox();
  // An empty box leaves the type's measures as they were, at first 4 long, 2 wide and 2 high.
  if (!box.isEmpty())
  {
    t->length = box.lim[1].z - box.lim[0].z;
    t->width = box.lim[1].x - box.lim[0].x;
    t->height = box.lim[1].y - box.lim[0].y;
    t->centre = (box.lim[0] + box.lim[1]) * 0.5f;
    // A car's box is its body's, above the wheels; the car stands on its wheels at its origin, and
    // measured from the box bottom its body sank into the road with the wheels under it.
    t->centre.y = std::min(box.lim[0].y, 0.f) + 0.12f;
  }
}

TrafficBody::~TrafficBody()
{
  // The virtual car goes first, which takes it off its rails and off the crashed count.
  car.reset();
  trailer.reset();
  if (lightSource)
    lightSource->destroy();
  if (!physCar)
    return;
  // The player lets go of the car before the script reference is dropped, as that may be the last
  // one to the player, and before the car itself is handed back.
  if (BaseCarPlayer *p = BaseCarPlayer::of(physCar->getPlayer()))
    p->setCar(nullptr);
  playerInstance = SquirrelObject();
  physCar->setCollisionCallback(nullptr);
  // The world may delete the car after the body is gone.
  physCar->setLightProbe(nullptr);
  if (traffic_drop_phys_car)
    traffic_drop_phys_car(physCar);
}

void TrafficBody::setPhysState(int32_t state)
{
  if (physCar)
    physCar->setPhysState(state);
}

void TrafficBody::place(const TMatrix &m, float speed)
{
  tm = m;
  if (!physCar)
    return;
  // The car's side axis is forward x up, which points left: as the body's x axis the matrix would be
  // a mirror, and the body's faces would turn away from the camera (its wheels alone showed).
  TMatrix body = m;
  body.col[0] = -m.col[0];
  // Shifts the origin so that the type's centre lands on the given point. For an upright car
  // facing +z, a centre of (0, 0.12, 0.5) puts the origin 0.12 lower and 0.5 further back.
  // verticalOffset is added along the world's up, not the car's.
  body.col[3] = m.col[3] - (body.col[0] * type->centre.x + m.col[1] * type->centre.y + m.col[2] * type->centre.z) +
    Point3(0, type->verticalOffset, 0);
  physCar->setTm(body);
  physCar->setSpeed(speed);
}

TrafficSignals TrafficCar::timedSignals() const
{
  TrafficSignals s;
  s.head = !parked && (traffic_settings.trafficLightsEnabled || brakeTimer > 0);
  // brakeTimer is 1 during contact, so the horn sounds for about 0.2 s after it ends, while the
  // headlights above stay on for the full second.
  s.horn = !crashed && (brakeTimer > 0.8f || honkTimer > 0);
  // A crashed car shows both turn lights, like hazard lights; otherwise only the side it is
  // changing to.
  s.left = crashed || (changeTarget && frontRail && changeTarget == frontRail->link1);
  s.right = crashed || (changeTarget && frontRail && changeTarget == frontRail->link2);
  s.alarm = parked && crashed;
  return s;
}

void TrafficBody::showSignals(const TrafficCar &c, float dt)
{
  // Between refreshes the last shown signals are carried over. With dt 0.03 the timer passes 0.1
  // on the fourth call and goes back to exactly 0, so every fourth call refreshes them.
  TrafficSignals s = signals;
  if (lightTimer == 0)
    s = c.timedSignals();
  lightTimer += dt;
  if (lightTimer > 0.1f)
    lightTimer = 0;
  s.stop = c.braking();
  applySignals(s);
}

void TrafficBody::applySignals(const TrafficSignals &s, bool force)
{
  if (VehicleAttachments *a = physCar ? VehicleAttachments::of(physCar) : nullptr)
  {
    if (force || s.head != signals.head)
      a->setLights(s.head);
    if (force || s.stop != signals.stop)
      a->setStopLights(s.stop);
    // Turn lights are asked again every call while on: the set blinks them.
    if (force || s.left || signals.left)
      a->setTurnLeftLights(s.left);
    if (force || s.right || signals.right)
      a->setTurnRightLights(s.right);
    if (force || s.alarm != signals.alarm)
      a->setAlarmSignal(s.alarm);
    if (force || s.horn != signals.horn)
      a->setSoundState(a->getHelperId("horn"), s.horn);
  }
  // Recorded even without a physical car, since showSignals starts from this.
  signals = s;
}

bool TrafficBody::chainHolds(const IPhysCar *c) const
{
  const TrafficBody *head = leaderBody ? leaderBody : this;
  // The first test skips bodies without a physical car, so a null c, as from a contact without
  // another car, matches nothing.
  for (const TrafficBody *b = head; b; b = b->trailer.get())
    if (b->physCar && b->physCar == c)
      return true;
  return false;
}

void TrafficBody::parkBody(int s)
{
  slot = s;
  tm = TMatrix::IDENT;
  // Free bodies stand 10 apart by slot so they do not overlap: slot 7 waits at x 70, 1000 below
  // the origin.
  tm.col[3] = Point3(10.f * float(s), -1000.f, 0);
  color = {1, 1, 1, 1};
  std::fill(std::begin(damage), std::end(damage), 0.f);
  far = true;
  contacts.clear();
  // The next setPos takes its target whole, so lighting from the previous car does not linger.
  lightingFresh = true;
  if (!physCar)
    return;
  physCar->setTm(tm);
  physCar->setSpeed(0);
  physCar->setAngularVelocity(Point3(0, 0, 0));
  physCar->setSidesDamage(Color4{0, 0, 0, 0});
  physCar->setModelColor(color);
  physCar->setPhysState(CAR_PHYS_DISABLED);
  lightTimer = 0;
  // Forced, so horn, alarm and lamps go off whatever the record says they show.
  applySignals({}, true);
}

void TrafficBody::releaseCar()
{
  TrafficSignals s;
  s.head = traffic_settings.trafficLightsEnabled;
  applySignals(s, true);
  far = false;
  setPhysState(CAR_PHYS_ACTIVE);
  // Has to come before the car is deleted, as the point is taken from the car.
  if (car)
    sampleLightAt(car->centrePoint());
  if (car && car->crashed)
  {
    // Cleared along with the counter, so the destructor run by the reset below does not count it
    // down again.
    car->crashed = false;
    traffic_settings.crashedActiveCount--;
  }
  car.reset();
}

void TrafficBody::onCarCollision(IPhysCar *, IPhysCar *other, float magnitude) { contacts.emplace_back(other, magnitude); }

void TrafficBody::deliverContacts()
{
  std::vector<std::pair<IPhysCar *, float>> pending;
  // Swapped out first, so a contact reported during delivery waits for the next call and does not
  // disturb this loop.
  pending.swap(contacts);
  const Point3 self = physCar ? physCar->getPos() : tm.col[3];
  for (const auto &[other, impulse] : pending)
    // Without the other object there is no direction: the contact crashes the car, no damage.
    onContact(other ? other->getPos() : self, self, other ? impulse : 0.f, chainHolds(other));
}

void TrafficBody::onContact(const Point3 &otherPos, const Point3 &selfPos, float impulse, bool otherIsOwnCar)
{
  // A trailer body has no car of its own: the contact is its leader's car's.
  TrafficCar *car = this->car ? this->car.get() : leaderBody ? leaderBody->car.get() : nullptr;
  if (!car)
  {
    // A locked body has left the traffic and has no car, so its contacts mean nothing here; any
    // other body without a car should not be colliding at all.
    if (locked)
      return;
    set_fatal_location("traffic/traffic_cars", __LINE__);
    fatal_error("collide inactive car!, car player %p", static_cast<void *>(this));
  }
  if (!car->crashed)
  {
    // Placed before crash(), which zeroes the speed the physical car is to be given.
    if (far)
      place(car->computeMatrix(), car->speed);
    far = false;
    setPhysState(CAR_PHYS_ACTIVE);
    car->crash();
  }
  sampleLightAt(car->centrePoint());
  // Weak contacts have already crashed the car above but leave no dents.
  if (!(impulse > 1000.f))
    return;
  // An impulse of 10000 at fragility 1 gives 0.5.
  const float amount = impulse * 5e-05f * car->type->fragility;
  Point3 d = otherPos - selfPos;
  d = d.length() > 0 ? d.normalized() : Point3(0, 0, 0);
  if (otherIsOwnCar)
    d = d * -1.f;
  const TMatrix &m = car->computeMatrix();
  // Splits the hit along the car's side and forward axes. A hit of 0.5 from straight ahead adds
  // 0.5 to damage[2]; a second fills it to 1, where it stays.
  const float x = (d * m.col[0]) * amount, z = (d * m.col[2]) * amount;
  auto add = [&](int i, float v) { damage[i] = std::min(1.f, damage[i] + v); };
  add(x > 0 ? 0 : 1, std::fabs(x));
  add(z > 0 ? 2 : 3, std::fabs(z));
}
