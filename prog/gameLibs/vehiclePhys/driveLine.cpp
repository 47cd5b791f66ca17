/*
 * Simulates a car's drive line from engine through clutch and gearbox to the differentials, which
 * produce the wheels' accelerations. Each step computes torque downwards, turns it into
 * acceleration at the differentials, carries that back up through the ratios, and then integrates
 * engine and gearbox. The parts form a tree whose accumulated ratios and inertias must be
 * recalculated whenever a gear or a differential changes. The clutch joins the two halves: while
 * locked, the engine follows the gearbox; while slipping, each side has its own acceleration.
 */
#include "driveLine.h"
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fileProblem.h>
#include <infoFile/mvu_infoFile.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_timer.h>
#include <win32/w32_file.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// 1000 rpm is about 104.7 rad/s.
constexpr float RPM_TO_RAD = 2 * float(M_PI) / 60;

int system_clock() { return int(getCurTime()); }
// One clock in milliseconds serves all drive lines; gear shifts are timed with it, not with the dt
// of the step.
DriveClock drive_clock = system_clock;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The file the info-file reader opens: under the search folders, else the name as given.
long file_size(const char *name)
{
  // A file that cannot be opened gives size 0, which also brings the number of curve points down
  // to 0.
  const char *found = find_file_in_base_paths(name);
  FILE *f = w32_fopen(found ? found : name, "rb");
  if (!f)
    return 0;
  fseek(f, 0, SEEK_END);
  const long size = ftell(f);
  fclose(f);
  return std::max(size, 0L);
}

// Each point of an info-file curve has its own name in the file, "point<i>": at least 6 bytes.
const long MIN_POINT_BYTES = 6;
} // namespace

// Null restores the system clock.
void set_drive_line_clock(DriveClock clock) { drive_clock = clock ? clock : system_clock; }
int drive_line_now() { return drive_clock(); }

// ---- torque curve ----

void TorqueCurve::load(const char *fileName)
{
  // Clearing first means a failed load leaves an empty curve, for which eval() gives 0.
  points.clear();
  if (strstr(fileName, ".crv"))
  {
    InfoFile file(fileName);
    // The count is the file's word: no more points than the file has room to name.
    const int n = int(std::min<long>(file.getInt("curve.points", 0), file_size(fileName) / MIN_POINT_BYTES));
    char x[48], y[48];
    int incomplete = 0;
    for (int i = 0; i < n; i++)
    {
      snprintf(x, sizeof(x), "curve.point%d.x", i);
      snprintf(y, sizeof(y), "curve.point%d.y", i);
      // NaN as the default tells a missing value from a real 0.
      const Point2 p(file.getFloat(x, NAN), file.getFloat(y, NAN));
      incomplete += std::isnan(p.x) || std::isnan(p.y);
      points.push_back({std::isnan(p.x) ? 0 : p.x, std::isnan(p.y) ? 0 : p.y});
    }
    // The reader falls back to 0 without a word: an engine that pulls nothing must say why.
    if (n <= 0)
      report_file_problem(fileName, 0, "has no torque curve (curve.points): the engine gives no torque");
    else if (incomplete)
      report_file_problem(fileName, 0, "%d of the torque curve's %d points lack x or y: read as 0", incomplete, n);
    return;
  }
  DataBlock blk;
  if (!blk.load(fileName))
  {
    if (*fileName)
      report_file_problem(fileName, 0, "cannot be read as a torque curve: the engine gives no torque");
    return;
  }
  // Points are taken in the block's order and are not sorted, so x must rise through the file for
  // eval() to work.
  for (int i = 0; i < blk.paramCount(); i++)
    points.push_back(blk.getPoint2(i));
}

// Linear between points and flat beyond both ends. With (1000, 100) and (3000, 300), 1500 rpm
// gives 100 + 200 * 500 / 2000 = 150.
float TorqueCurve::eval(float rpm) const
{
  if (points.empty())
    return 0;
  if (rpm < points.front().x)
    return points.front().y;
  if (rpm >= points.back().x)
    return points.back().y;
  size_t i = 1;
  // After the end checks some point lies above rpm, and the strict comparison makes a.x <= rpm <
  // b.x, so the division below never has a zero divisor.
  while (i < points.size() && !(points[i].x > rpm))
    i++;
  const Point2 &a = points[i - 1], &b = points[i];
  return a.y + (b.y - a.y) * (rpm - a.x) / (b.x - a.x);
}

// ---- components ----

void DriveComponent::setRatio(float r)
{
  ratio = std::fabs(r) < 0.00001f ? 1 : r;
  invRatio = 1 / ratio;
}

// There are two slots; DriveLine checks them before adding, so neither is overwritten.
void DriveComponent::addChild(DriveComponent *c)
{
  DriveComponent *&slot = child[0] ? child[1] : child[0];
  slot = c;
  c->parent = this;
}

// Children go first because their results are needed here. The ratio follows only the first child,
// while the inertia sums both. With a differential of 4, a gear of 3 and an engine ratio of 1, the
// engine's cumRatio is 12 and its inertia of 0.1 counts as 0.1 * 144 = 14.4 at the wheels.
void DriveComponent::preCalc()
{
  for (DriveComponent *c : child)
    if (c)
      c->preCalc();
  cumRatio = ratio * (child[0] ? child[0]->cumRatio : 1);
  effInertia = inertia * cumRatio * cumRatio;
  for (DriveComponent *c : child)
    if (c)
      effInertia += c->effInertia;
}

void DriveEngine::load(const DataBlock &blk)
{
  maxRPM = blk.getReal("maxRPM", 5000);
  idleRPM = blk.getReal("idleRPM", 1000);
  curveTorqueMul = blk.getReal("curveTorqueMul", 1);
  curve.load(blk.getStr("curve", ""));
  // A zero inertia would make the free-revving engine's acceleration infinite.
  inertia = std::max(blk.getReal("inertia", 0.1f), 0.001f);
  brakingCoeff = blk.getReal("brakingCoeff", 0);
  nitroSpeed = blk.getReal("nitroChangeSpeed", 1);
  autoClutchRPM = blk.getReal("autoClutchRPM", 1500);
  float Ti = curve.eval(idleRPM) * curveTorqueMul, Bi = -brakingCoeff * idleRPM / 60;
  // The throttle at which the torque at idle is zero, from B + (T - B) * t = 0. With T = 100 and B
  // = -20, t = 20 / 120, about 0.167.
  idleThrottle = std::fabs(Bi) >= 0.00001f && Ti != Bi ? -Bi / (Ti - Bi) : 0;
  // Spreads the rest of the throttle over the input's 0 to 1000, so 0 gives the idle throttle and
  // 1000 gives exactly 1.
  throttleScale = (1 - idleThrottle) / 1000;
  reset();
}

void DriveEngine::reset()
{
  omega = idleRPM * RPM_TO_RAD;
  alpha = 0;
  torque = nitro = nitroTarget = 0;
  throttle = std::min(idleThrottle, 1.0f);
}

void DriveEngine::setThrottleInput(int perMille) { throttle = clamp01(perMille * throttleScale + idleThrottle); }

float DriveEngine::getRPM() const { return omega / RPM_TO_RAD; }

// The throttle blends between engine braking and the curve, and nitro scales the result. With a
// curve torque of 200, braking of -20 and half throttle the torque is 90; nitro of 0.2 makes it
// 108.
void DriveEngine::calcTorque()
{
  float rpm = getRPM(), B = -brakingCoeff * rpm / 60;
  torque = (B + (curve.eval(rpm) * curveTorqueMul - B) * throttle) * (1 + nitro);
}

// Used only while the clutch slips; when it is locked, step() derives alpha from the gearbox.
void DriveEngine::calcAcceleration() { alpha = (torque - clutch->torque) / inertia; }

// Must run before the gearbox's integrate(), which reads the autoClutch flag and the engagement
// set here.
void DriveEngine::integrate(float dt)
{
  omega += alpha * dt;
  float rpm = getRPM();
  if (rpm > maxRPM)
    omega = maxRPM * RPM_TO_RAD;
  else if (rpm < idleRPM)
    omega = idleRPM * RPM_TO_RAD;
  float step = nitroSpeed * dt;
  // Nitro moves towards its target by at most nitroSpeed per second.
  nitro += std::clamp(nitroTarget - nitro, -step, step);
  rpm = getRPM();
  if (rpm >= autoClutchRPM)
    clutch->autoClutch = false;
  else
  {
    clutch->autoClutch = true;
    // Below autoClutchRPM the clutch closes in proportion to the revs: with idle at 1000 and the
    // limit at 1500, 1250 rpm gives 0.5. A span of zero or less closes it fully instead of
    // dividing by it.
    float span = autoClutchRPM - idleRPM;
    clutch->setEngagement(span > 0 ? (rpm - idleRPM) / span : 1);
  }
}

void DriveGearbox::load(const DataBlock &blk)
{
  if (blk.getBool("automatic", true))
    flags |= AUTOMATIC;
  else
    flags &= ~AUTOMATIC;
  shiftUpRPM = blk.getReal("shiftUpRPM", 5000);
  shiftDownRPM = blk.getReal("shiftDownRPM", 2000);
  // Both times divide the shift's progress: at least 1 ms.
  timeToClutch = std::max(int(blk.getReal("timeToClutch", 500)), 1);
  timeToDeclutch = std::max(int(blk.getReal("timeToDeclutch", 500)), 1);
  // The table holds reverse and 8 forward gears.
  int forward = std::clamp(blk.getInt("numGears", 0), 0, MAX_GEAR_BLOCKS - 1);
  // Neutral and reverse add two to the forward gears: numGears = 5 gives indexes 0 to 6.
  gearCount = forward + 2;
  ratioMul = blk.getReal("ratioMul", 1);
  ratios[CAR_GEAR_INDEX_NEUTRAL] = 0, inertias[CAR_GEAR_INDEX_NEUTRAL] = 0.01f;
  char name[16];
  for (int j = 0; j <= forward; j++)
  {
    snprintf(name, sizeof(name), "gear%d", j);
    const DataBlock *g = blk.getBlockByName(name);
    // Block "gear<j>" fills index j + 1. A missing block gets ratio 1 and inertia 0.01.
    ratios[j + 1] = g ? g->getReal("ratio", 1) : 1;
    inertias[j + 1] = g ? g->getReal("inertia", 0.01f) : 0.01f;
  }
}

// Changes gear at once, without the clutch phases of a shift. The recalculation is needed because
// the ratio and inertia enter the totals of the parts above.
void DriveGearbox::setGear(int index)
{
  gear = target = index;
  setRatio(ratios[index] * ratioMul);
  inertia = inertias[index];
  line->recalc();
}

void DriveGearbox::reset()
{
  DriveComponent::reset();
  setGear(CAR_GEAR_INDEX_FIRST);
  shiftStart = 0;
}

// A request made during a shift is dropped, not queued.
void DriveGearbox::requestShift(int index)
{
  if (shifting())
    return;
  int now = drive_line_now();
  shiftStart = now ? now : 1; // 0 means no shift
  target = index;
}

void DriveGearbox::integrate(float dt)
{
  DriveComponent::integrate(dt);
  if (!shifting())
    return;
  // With both times at 500 ms, engagement falls to 0.5 at 250 ms, the gear changes at 500 ms with
  // the clutch open, engagement is back to 0.5 at 750 ms and the shift ends at 1000 ms. Once the
  // gear has changed, target equals gear, which is how the two halves are told apart.
  int elapsed = drive_line_now() - shiftStart;
  float c;
  // If the engine has just set an engagement for low revs, that value caps the shift's own;
  // otherwise only the shift limits the clutch.
  if (clutch->autoClutch)
    c = clutch->engagement;
  else
    clutch->autoClutch = true, c = 1;
  float e;
  if (target == gear)
  {
    if (elapsed >= timeToClutch + timeToDeclutch)
      e = 1, shiftStart = 0;
    else
      e = float(elapsed - timeToClutch) / timeToDeclutch;
  }
  else if (elapsed >= timeToDeclutch)
    setGear(target), e = 0;
  else
    e = 1 - float(elapsed) / timeToDeclutch;
  clutch->setEngagement(std::min(c, e));
}

// A reverse request takes precedence over the revs. Shifting down stops at first gear, so low revs
// alone never lead to neutral.
void DriveGearbox::autoShift(const DriveEngine &engine, bool manualClutch)
{
  if (shifting() || !(flags & AUTOMATIC) || manualClutch)
    return;
  float rpm = engine.getRPM();
  if (flags & REVERSE_REQUESTED)
    requestShift(CAR_GEAR_INDEX_REVERSE);
  else if (rpm > shiftUpRPM && gear < gearCount - 1)
    requestShift(gear == CAR_GEAR_INDEX_NEUTRAL ? CAR_GEAR_INDEX_FIRST
                 : gear == CAR_GEAR_INDEX_REVERSE ? CAR_GEAR_INDEX_NEUTRAL
                                                  : gear + 1);
  else if (rpm < shiftDownRPM && gear > CAR_GEAR_INDEX_FIRST)
    requestShift(gear - 1);
}

// In reverse the pedals swap roles: the brake pedal drives and the gas pedal brakes, and the
// caller gets the swapped values back.
void DriveGearbox::standstillRule(const DriveEngine &engine, float &gas, float &brake)
{
  if (!(flags & AUTOMATIC))
    return;
  const float gasGiven = gas;
  if (gear == CAR_GEAR_INDEX_REVERSE)
    std::swap(gas, brake);
  // Engine revs are tested, not road speed. Braking in a forward gear at 1200 rpm without gas
  // requests reverse, which autoShift() carries out. In reverse, pressing gas at 1200 rpm has
  // become braking through the swap, and first gear is engaged at once.
  if (brake > 0 && engine.getRPM() < 1500)
  {
    if (gasGiven > 0)
    {
      flags &= ~REVERSE_REQUESTED;
      setGear(CAR_GEAR_INDEX_FIRST);
    }
    else
      flags |= REVERSE_REQUESTED;
  }
}

void DriveDifferential::load(const DataBlock &blk)
{
  type = blk.getInt("type", 1);
  // A missing ratio reads as 0, which setRatio() turns into 1.
  setRatio(blk.getReal("ratio", 0));
  inertia = blk.getReal("inertia", 0);
  lockingCoeff = blk.getReal("locking_coeff", 0);
  powerAngle = blk.getReal("power_angle", 0) * float(M_PI) / 180;
  coastAngle = blk.getReal("coast_angle", 0) * float(M_PI) / 180;
  clutches = blk.getInt("clutches", 0);
  clutchFactor = blk.getReal("clutch_factor", 0);
}

void DriveDifferential::reset()
{
  DriveComponent::reset();
  housing = half = outAlpha[0] = outAlpha[1] = 0;
}

// Q is the torque arriving at the wheels and J the drive line's inertia as seen from them. The
// result is split into the mean acceleration (housing) and half the difference between the wheels
// (half). dt must be positive, which step() ensures.
void DriveDifferential::calcForces(float dt, float Q, float J)
{
  DriveWheel &A = *wheel[0], &B = *wheel[1];
  float aA, aB;
  if (std::fabs(A.brakeTorque) > std::fabs(A.tyreTorque) || std::fabs(B.brakeTorque) > std::fabs(B.tyreTorque))
  {
    // Once either brake beats its tyre, both wheels get the acceleration that stops them in
    // exactly this step: a spin of 20 with dt 0.01 gives -2000.
    aA = -A.omega / dt, aB = -B.omega / dt;
    housing = (aA + aB) / 2;
    half = housing - aA;
  }
  else
  {
    // Only type 1 resists a speed difference: the torque slows the faster wheel and speeds up the
    // slower one.
    float h = type == 1 ? -lockingCoeff * (B.omega - A.omega) : 0;
    float TA = A.tyreTorque + A.brakeTorque, TB = B.tyreTorque + B.brakeTorque;
    // Implicit in the tyre torques: each wheel answers its own change of spin with its tyre's slope.
    const float IA = A.inertia - dt * std::min(A.tyreSlope, 0.0f), IB = B.inertia - dt * std::min(B.tyreSlope, 0.0f);
    housing = (Q + TA + TB) / (J + IA + IB);
    half = (h + TB - TA) / (IA + IB);
    aB = housing + half, aA = housing - half;
  }
  auto limited = [](const DriveWheel &w, float &a) {
    if ((w.omega > 500 && a > 0) || (w.omega < -500 && a < 0))
      return a = 0, true;
    return false;
  };
  // Both wheels are tested before the || because each call may also zero an acceleration;
  // short-circuiting would skip the second.
  bool la = limited(A, aA), lb = limited(B, aB);
  if (la || lb)
  {
    // Rebuilds the mean and the difference so that they agree with the limited accelerations.
    housing = (aA + aB) / 2;
    half = housing - aA;
  }
  outAlpha[0] = aA, outAlpha[1] = aB;
}

void DriveClutch::setEngagement(float x)
{
  // While a manual clutch setting is in force, automatic changes are ignored.
  if (manual >= 0)
    return;
  float a = clamp01(x);
  engagement = a;
  // Mixes a linear and a cubic response: with linearK 0.5, an engagement of 0.5 gives 0.25 +
  // 0.0625 = 0.3125 of maxTorque.
  curve = linearK * a + (1 - linearK) * a * a * a;
  capacity = curve * maxTorque;
}

void DriveClutch::reset()
{
  engagement = curve = capacity = 0;
  autoClutch = false;
  locked = false;
  torque = 0;
}

// ---- the line ----

DriveLine::DriveLine(int wheel_count) : wheels(std::clamp(wheel_count, 0, MAX_WHEELS))
{
  // The parts point at each other inside this object, so a copied or moved line would still refer
  // to the old one.
  clutch.engine = &engine;
  clutch.gearbox = &gearbox;
  engine.clutch = &clutch;
  gearbox.clutch = &clutch;
  gearbox.line = this;
}

DriveLine::~DriveLine()
{
  for (int i = 0; i < diffs; i++)
    delete diff_[i];
}

void DriveLine::load(const DataBlock &car)
{
  // A car block lacking a part reads it from this empty block and so gets the defaults.
  static const DataBlock empty;
  const DataBlock *e = car.getBlockByName("engine"), *c = car.getBlockByName("clutch"), *g = car.getBlockByName("gearbox");
  engine.load(e ? *e : empty);
  clutch.maxTorque = (c ? c : &empty)->getReal("maxTorque", 0);
  gearbox.load(g ? *g : empty);
  // Guards against linking the gearbox a second time when another car is loaded into the same
  // line.
  if (!engine.child[0])
    engine.addChild(&gearbox);
  clutch.engineInertia = engine.inertia;
  gearbox.setGear(CAR_GEAR_INDEX_FIRST);
}

// The line owns the differentials it makes. Wheel indexes out of range, or more differentials than
// fit, are ignored without a message.
void DriveLine::addDifferential(int a, int b, const DataBlock &blk)
{
  if (diffs >= MAX_DIFFS || a < 0 || b < 0 || a >= wheels || b >= wheels)
    return;
  DriveDifferential *d = new DriveDifferential;
  d->load(blk);
  d->wheel[0] = &wheel_[a], d->wheel[1] = &wheel_[b];
  wheel_[a].diff = d, wheel_[a].side = 0;
  wheel_[b].diff = d, wheel_[b].side = 1;
  if (!gearbox.child[1])
    gearbox.addChild(d);
  diff_[diffs++] = d;
  recalc();
}

// Used both to split the torque and to weigh the accelerations coming back: a single differential
// gets all, two share by centerPowerRatio, and further ones get none.
float DriveLine::shareOf(int i) const
{
  if (diffs < 2)
    return 1;
  return i == 0 ? clutch.centerPowerRatio : i == 1 ? 1 - clutch.centerPowerRatio : 0;
}

void DriveLine::step(float dt)
{
  // Written this way round so that a NaN dt is refused too.
  if (!(dt > 0))
    return;
  engine.calcTorque();
  const float gearOmega = gearbox.omega * gearbox.ratio;
  if (gearbox.gear == CAR_GEAR_INDEX_NEUTRAL)
    clutch.locked = false, clutch.capacity = 0;
  float slipping = 0; // what a slipping clutch hands the gearbox
  if (!clutch.locked)
  {
    // With a capacity of 300 and 120 from the engine, the engine is held back by 300 while only
    // 120 goes on to the gearbox.
    clutch.torque = engine.omega > gearOmega ? clutch.capacity : -clutch.capacity;
    // Driving, it passes no more than the engine makes: the rest of its drag on the engine is heat,
    // so the flywheel is no second engine. Overrun, the wheels drag the engine up at full capacity.
    slipping = clutch.torque > 0 ? std::min(clutch.torque, std::max(engine.torque, 0.0f)) : clutch.torque;
  }
  else if (std::fabs(engine.torque) > clutch.capacity)
    clutch.locked = false;

  // A locked clutch passes the engine's torque, except driving torque to wheels that turn the engine
  // past its maximum revs in this gear.
  const float source = gearbox.gear == CAR_GEAR_INDEX_NEUTRAL ? 0 : clutch.locked ? engine.torque : slipping;
  for (int i = 0; i < diffs; i++)
  {
    const DriveDifferential &d = *diff_[i];
    // The mean wheel speed converted to the engine's speed in this gear.
    const float revs = (d.wheel[0]->omega + d.wheel[1]->omega) * 0.5f * d.ratio * gearbox.ratio;
    const float q = source > 0 && revs >= engine.maxRPM * RPM_TO_RAD ? 0 : source;
    diff_[i]->calcForces(dt, q * engine.cumRatio * shareOf(i), engine.effInertia);
  }

  if (!clutch.locked)
    engine.calcAcceleration();
  float gearAlpha = 0;
  for (int i = 0; i < diffs; i++)
  {
    float v = diff_[i]->housing;
    // Climbs from the differential to just below the gearbox, multiplying by each ratio: a housing
    // acceleration of 10 with ratio 4 adds 40 times the differential's share to the gearbox.
    for (DriveComponent *c = diff_[i]; c && c != &gearbox; c = c->parent)
      c->alpha = v, v *= c->ratio;
    gearAlpha += v * shareOf(i);
  }
  gearbox.alpha = gearAlpha;
  if (clutch.locked)
    engine.alpha = gearbox.alpha * gearbox.ratio;

  // The speed difference before integration; comparing its sign with the one afterwards shows
  // whether the two sides met within the step.
  const float b = engine.omega - gearbox.omega * gearbox.ratio;
  if (clutch.locked && std::fabs(b) > 1)
    clutch.locked = false;
  engine.integrate(dt);
  gearbox.integrate(dt);
  const float after = engine.omega - gearbox.omega * gearbox.ratio;
  // A change of sign, say from 2 to -1, means the speeds crossed, so the clutch locks and the
  // engine takes the gearbox's speed to remove the remainder.
  if (!clutch.locked && ((b > 0 && after < 0) || (b < 0 && after > 0)))
  {
    clutch.locked = true;
    engine.omega = gearbox.omega * gearbox.ratio;
  }
}

void DriveLine::reset()
{
  engine.reset();
  gearbox.reset();
  clutch.reset();
  for (int i = 0; i < diffs; i++)
    diff_[i]->reset();
}

void DriveClutch::setManual(float x, float &clutchReleaseTimer)
{
  // The timer starts only on the change from manual back to automatic.
  if (manual >= 0 && x < 0)
    clutchReleaseTimer = 2;
  // Without clearing this first, setEngagement() would ignore the new value.
  manual = -1; // applied as the automatic would
  setEngagement(x);
  manual = x;
  // A negative x hands the clutch back to the automatic, locked; 1 or more locks it too. An x of
  // 0.4 leaves it slipping at that engagement.
  locked = x < 0 || x >= 1;
}

// Steps count like the "gear<j>" blocks: step j selects index j + 1 and -1 selects index 0, while
// values beyond the last gear stop there.
void DriveLine::requestGearStep(int step) { gearbox.requestShift(std::clamp(step + 1, 0, gearbox.gearCount - 1)); }
