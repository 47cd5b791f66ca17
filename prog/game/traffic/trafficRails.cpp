/*
 * Keeps the queues of cars on the driving lines and answers questions about position, lighting and
 * free room along them. A rail's cars stay ordered from entry to exit, so the car ahead is simply
 * the next element; whatever inserts a car must keep that order. Rails meet at joints with one
 * incoming and one outgoing slot, and a rail finds its successor through its exit's outgoing slot,
 * so filling or clearing a slot opens or closes the way. A cross road's phase puts itself into
 * those slots and forwards to its sub-rails. Rails hold bare pointers, while the traffic manager
 * owns the cars that populating creates.
 */
#include "traffic.h"
#include "trafficSettings.h"
#include <3d/mvu_debug3d.h>
#include <debug/mvu_fatal.h>
#include <math/mvu_random.h>
#include <algorithm>
#include <cmath>

namespace
{
[[noreturn]] void rails_fatal(int line, const char *text)
{
  set_fatal_location("traffic/traffic_roads", line);
  fatal_error("%s", text);
}

// The lighting of rails without samples: a plain grey ambient.
const float no_samples_lighting[27] = {0.5f, 0.5f, 0.5f};
float lighting_buffer[27];

// A population's car count stays within what a level can hold, whatever the rail's numbers say.
constexpr float max_cars_per_rail = 10000.f;
} // namespace

void TrafficJoint::render() { draw_cached_debug_sphere(pos, 1.f, E3DCOLOR(0xFF00FF00), 24); }

// The index is clamped but the fraction is not, so distances beyond the ends extrapolate. With
// five samples 2 apart, distance 5 gives i = 2 and fraction 0.5, while distance 9 gives i = 3 and
// fraction 1.5.
bool TrafficRail::segmentAt(float distance, int &i, float &fraction) const
{
  if (samples.size() < 2 || !(sampleStep > 0))
    return false;
  const int last = int(samples.size()) - 2;
  const float f = distance / sampleStep;
  // The negated test also sends a NaN to segment 0, and the range is checked before the cast to
  // int.
  i = !(f >= 0) ? 0 : f >= float(last) ? last : int(f);
  fraction = (distance - float(i) * sampleStep) / sampleStep;
  return true;
}

Point3 TrafficRail::getPoint(const TrafficCar *, float d) const
{
  int i;
  float f;
  if (segmentAt(d, i, f))
    return samples[size_t(i)].pos + samples[size_t(i)].slope * (d - float(i) * sampleStep);
  // Without usable samples the rail is a straight line from entry to exit; lacking a joint too, it
  // is a single point.
  if (!entry || !exit)
    return samples.empty() ? Point3(0, 0, 0) : samples[0].pos;
  return entry->pos + (exit->pos - entry->pos).normalized() * d;
}

Point3 TrafficRail::getUp(const TrafficCar *, float d) const
{
  int i;
  float f;
  if (!segmentAt(d, i, f))
    return Point3(0, 1, 0);
  const Point3 u = samples[size_t(i)].up * (1 - f) + samples[size_t(i) + 1].up * f;
  // Opposite up vectors can cancel out, and a zero vector has no direction, so straight up is used
  // instead.
  return u.length() > 0 ? u.normalized() : Point3(0, 1, 0);
}

const float *TrafficRail::getLighting(const TrafficCar *, float d) const
{
  int i;
  float f;
  if (!segmentAt(d, i, f))
    return no_samples_lighting;
  const float *a = samples[size_t(i)].lighting, *b = samples[size_t(i) + 1].lighting;
  for (int k = 0; k < 27; k++)
    lighting_buffer[k] = a[k] * (1 - f) + b[k] * f;
  return lighting_buffer;
}

TrafficRail *TrafficRail::getNextRail(const TrafficCar *) const { return exit ? exit->outgoing : nullptr; }

// Null means either that the car is the last before the exit or that it is not on this rail.
TrafficCar *TrafficRail::getCarAhead(const TrafficCar *car) const
{
  auto it = std::find(cars.begin(), cars.end(), car);
  return it == cars.end() || it + 1 == cars.end() ? nullptr : *(it + 1);
}

bool TrafficRail::holds(const TrafficCar *car) const { return std::find(cars.begin(), cars.end(), car) != cars.end(); }

// An unsorted car is one arriving at the entry, so it goes to the front of the vector. A sorted
// car goes before the first car whose rear lies beyond its position.
bool TrafficRail::pushCar(TrafficCar *car, bool sorted)
{
  if (!sorted)
  {
    cars.insert(cars.begin(), car);
    return true;
  }
  size_t k = 0;
  while (k < cars.size() && !(cars[k]->rearPosition() > car->position))
    k++;
  if (k == 0 && !cars.empty() && !cars[0]->onOneRail())
    k = 1; // never in front of a car still reaching back onto the rail before
  cars.insert(cars.begin() + std::ptrdiff_t(std::min(k, cars.size())), car);
  return true;
}

void TrafficRail::popCar(TrafficCar *car)
{
  auto it = std::find(cars.begin(), cars.end(), car);
  if (it == cars.end())
    rails_fatal(__LINE__, "can't pop car - car not found!");
  cars.erase(it);
}

// Only free slots are taken, so a joint keeps the rail that claimed it first. linked records the
// exit's side alone.
void TrafficRail::linkJoints()
{
  if (entry && !entry->outgoing)
    entry->outgoing = this;
  linked = exit && !exit->incoming;
  if (linked)
    exit->incoming = this;
}

void TrafficRail::unlink(TrafficJoint *joint)
{
  // The slot is compared with this rail before it is cleared, so another rail's claim is never
  // removed by mistake.
  if (joint->incoming == this)
    joint->incoming = nullptr;
  else if (joint->outgoing == this)
    joint->outgoing = nullptr;
  else
    rails_fatal(__LINE__, "can't unlink traffic rail!");
}

void TrafficRail::debugRender()
{
  if (linked && samples.size() > 1)
  {
    // Green needs both joints to have a way in and a way out; a linked rail with a gap at either
    // end is drawn red.
    const bool open = entry && exit && entry->incoming && entry->outgoing && exit->incoming && exit->outgoing;
    const E3DCOLOR c(open ? 0xFF00FF00 : 0xFFFF0000);
    for (size_t i = 0; i + 1 < samples.size(); i++)
    {
      draw_cached_debug_line(samples[i].pos, samples[i + 1].pos, c);
      draw_cached_debug_line(samples[i].pos, samples[i].pos + samples[i].up * 0.1f, c);
    }
    return;
  }
  const E3DCOLOR yellow(0xFFFFFF00);
  for (const TrafficJoint *j : {entry, exit})
    if (j)
      draw_cached_debug_line(j->pos, j->pos + Point3(0, 2, 0), yellow);
  for (size_t i = 0; i + 1 < samples.size(); i++)
    draw_cached_debug_line(samples[i].pos, samples[i + 1].pos, yellow);
}

// Picks a queued car at random and tries the gap behind it; an empty rail offers its whole length.
// The car's centre must stay half its length plus minCarsDistance from both ends of the gap. For a
// gap from 0 to 30, a distance of 2 and a car 5 long, the centre falls between 4.5 and 25.5.
bool TrafficRail::insertCarRandomly(TrafficCar *car)
{
  const int n = int(cars.size());
  const int k = n ? engine_rand() % n : 0;
  const float start = k > 0 ? cars[size_t(k) - 1]->position : 0;
  float end = length;
  if (k < n)
  {
    // The first car still reaches back over the entry, so there is no gap behind it.
    if (k == 0 && !cars[0]->onOneRail())
      return false;
    end = cars[size_t(k)]->rearPosition();
  }
  const float half = car->totalLength / 2;
  const float low = start + traffic_settings.minCarsDistance + half, high = end - (traffic_settings.minCarsDistance + half);
  if (!(low <= high))
    return false;
  const float centre = low + (high - low) * (float(engine_rand()) / 32768.f);
  // A car's position is its front end, hence half a length past the centre.
  car->placeOnRail(this, centre + half);
  cars.insert(cars.begin() + k, car);
  return true;
}

// The last hit wins, so the result is the nearest car only as far as rayTest shortens dist at each
// hit and refuses farther ones.
void *TrafficRail::traceObstacle(const Point3 &from, const Point3 &dir, float &dist)
{
  void *hit = nullptr;
  for (TrafficCar *c : cars)
    if (!c->crashed && c->rayTest(from, dir, dist))
      hit = c;
  return hit;
}

int TrafficRail::carsWanted(float density, int atLeast) const
{
  const float avg = traffic_settings.averageCarLength;
  if (!(avg > 0))
    return 0; // an empty pool has no cars to mirror
  // Length 100, density 0.5 and an average of 5 want 10 cars; with 3 queued the result is 7. It
  // turns negative on an overfull rail, and fill then adds nothing and removes nothing.
  const float want = length * density / avg;
  const int n = !(want > 0) ? 0 : want >= max_cars_per_rail ? int(max_cars_per_rail) : int(want);
  return std::max(n, atLeast) - int(cars.size());
}

void TrafficRail::fill(float density, int atLeast, bool parked)
{
  TrafficManager *m = traffic_manager();
  if (!m)
    return;
  for (int n = carsWanted(density, atLeast); n > 0; n--)
  {
    TrafficCarType *type = m->chooseCarType(name.c_str());
    if (!type)
      return;
    auto car = std::make_unique<TrafficCar>(type, nullptr);
    bool placed = false;
    for (int tries = 0; tries < 10 && !placed; tries++)
      placed = insertCarRandomly(car.get());
    // A car that found no room in ten tries is destroyed here and still uses up its turn, so a
    // crowded rail ends with fewer cars than wanted instead of looping on.
    if (!placed)
      continue;
    car->parked = parked;
    // The queue already holds the bare pointer; moving the unique_ptr hands over ownership without
    // changing the address.
    m->virtualCars.push_back(std::move(car));
  }
}

void TrafficRail::removeAllCars()
{
  TrafficManager *m = traffic_manager();
  if (!m)
    return;
  // removeCar pops each car from this queue: walk a copy.
  const std::vector<TrafficCar *> queued = cars;
  for (TrafficCar *c : queued)
    m->removeCar(c);
}

void TrafficRail::populate(float density)
{
  if (density != 0)
    fill(density, 0, false);
  else
    removeAllCars();
}

TrafficRail *TrafficRail::chooseChangeTarget(const TrafficCar *car)
{
  // A car still partly on another rail may not start a change. link1 is preferred when both
  // neighbours have room.
  if (car->frontRail != this || car->rearRail != this)
    return nullptr;
  if (link1 && link1->canAcceptChange(car))
    return link1;
  if (link2 && link2->canAcceptChange(car))
    return link2;
  return nullptr;
}

// Looks for the first car wholly on this rail whose rear is past the candidate's front, then
// checks the room behind and the time left ahead. With 40 free ahead at speed 10 there are 4
// seconds; a rearrangeTime of 3 asks for 3.3, so the change is allowed.
bool TrafficRail::canAcceptChange(const TrafficCar *car) const
{
  const float rear = car->rearPosition();
  size_t k = 0;
  while (k < cars.size() && !(cars[k]->frontRail == this && cars[k]->rearRail == this && cars[k]->rearPosition() > car->position))
    k++;
  const TrafficCar *ahead = k < cars.size() ? cars[k] : nullptr;
  if (ahead && k > 0 && cars[k - 1]->position + traffic_settings.stopCarsDistance > rear)
    return false;
  if (!ahead && !cars.empty() && cars.back()->position + traffic_settings.stopCarsDistance > rear)
    return false;
  // Keeps the division below from a zero speed: a standing car cannot change rails.
  if (!(car->speed > 0))
    return false;
  const float freeEnd = ahead ? ahead->rearPosition() : length;
  return (freeEnd - car->position) / car->speed >= traffic_settings.rearrangeTime * 1.1f;
}

bool TrafficParkingRail::pushCar(TrafficCar *car, bool sorted)
{
  TrafficRail::pushCar(car, sorted);
  // Giving up the slot makes getNextRail return null for the rail leading here, until popCar puts
  // this rail back. The check is needed because unlink is fatal for a joint that does not hold the
  // rail.
  if (entry && entry->outgoing == this)
    unlink(entry);
  return true;
}

void TrafficParkingRail::popCar(TrafficCar *car)
{
  TrafficRail::popCar(car);
  // Taken back only if the slot is still empty, so a rail that claimed it meanwhile keeps it.
  if (entry && !entry->outgoing)
    entry->outgoing = this;
}

void TrafficParkingRail::populate(float density)
{
  if (density != 0)
    fill(density, 1, true);
  else
    removeAllCars();
}

void TrafficSideParkingRail::populate(float density)
{
  TrafficParkingRail::populate(density);
  // pushCar refuses cars here, so the queue is filled by populating alone, and the offsets can be
  // set for all of it afterwards.
  for (TrafficCar *c : cars)
  {
    c->lateralOffset = c->type->width * 0.5f - 2;
    c->parked = true;
  }
}

// Curvature of a cubic curve: the length of the cross product of its first and second derivatives
// over the cube of the first's length. Derivatives (10, 0, 0) and (0, 0, 10) give 100 / 1000 =
// 0.1, a radius of 10, before curvatureScale. Distance over length stands in for the curve's
// parameter.
float TrafficArcRail::getCurvature(const TrafficCar *, float distance) const
{
  if (!(length > 0))
    return 0;
  const float t = distance / length;
  const Point3 C(arc[8], arc[9], arc[10]), B(arc[11], arc[12], arc[13]), A(arc[14], arc[15], arc[16]);
  const Point3 d1 = A * (3 * t * t) + B * (2 * t) + C, d2 = A * (6 * t) + B * 2;
  const float l = d1.length();
  return l > 0 ? (d1 % d2).length() / (l * l * l) * curvatureScale : 0;
}

TrafficRail *CrossRoadPhase::holder(const TrafficCar *car) const
{
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    if (r->holds(car))
      return r.get();
  return nullptr;
}

// Fatal for a car on none of the sub-rails, so the forwarding methods may be asked only about cars
// the phase holds; holder is the variant that returns null.
TrafficRail &CrossRoadPhase::of(const TrafficCar *car) const
{
  TrafficRail *r = holder(car);
  if (!r)
    rails_fatal(__LINE__, "can't find car in cross roads!");
  return *r;
}

void CrossRoadPhase::popCar(TrafficCar *car)
{
  of(car).popCar(car);
  car->clearing = false;
}

// Must run while the car's frontRail is still the rail it comes from, since sub-rails are matched
// by that rail's exit joint. Those leading to a closed exit or an occupied parking rail are left
// out, and one of the rest is chosen at random.
bool CrossRoadPhase::pushCar(TrafficCar *car, bool sorted)
{
  if (sorted)
    return false;
  std::vector<TrafficRail *> candidates;
  for (const std::unique_ptr<TrafficRail> &r : subRails)
  {
    if (!car->frontRail || r->entry != car->frontRail->exit)
      continue;
    TrafficRail *next = r->getNextRail(car);
    if (next && !(next->isParking() && !next->cars.empty()))
      candidates.push_back(r.get());
  }
  if (candidates.empty())
    return false;
  return candidates[size_t(engine_rand()) % candidates.size()]->pushCar(car, false);
}

// Cars from the same entry are compared by distance driven, cars from other entries bound for the
// same exit by distance left. With 15 left for this car and 8 for another, the gap is 7. The
// smallest gap wins.
TrafficCar *CrossRoadPhase::getCarAhead(const TrafficCar *car) const
{
  const TrafficRail *own = car->frontRail == this ? holder(car) : nullptr;
  if (!own)
    return nullptr;
  const float ownToExit = own->length - car->position;
  TrafficCar *best = nullptr;
  float bestGap = 0;
  auto consider = [&](TrafficCar *c, float gap) {
    if (!best || gap < bestGap)
      best = c, bestGap = gap;
  };
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    for (TrafficCar *c : r->cars)
    {
      if (c == car)
        continue;
      if (r->entry == own->entry)
      {
        // A car up to one car length behind counts as well, with a negative gap, as long as its
        // rear is on this phase.
        if (c->rearRail == this && c->position > car->position - car->typeLength())
          consider(c, c->position - car->position);
      }
      else if (r->exit == own->exit)
      {
        const float toExit = r->length - c->position;
        if (toExit < ownToExit)
          consider(c, ownToExit - toExit);
      }
    }
  return best;
}

void CrossRoadPhase::linkJoints()
{
  for (const std::unique_ptr<TrafficRail> &r : subRails)
  {
    // The joint gets the phase, not the sub-rail, so an arriving car goes through the phase's
    // pushCar, which chooses the sub-rail.
    if (r->entry && !r->entry->outgoing)
      r->entry->outgoing = this;
    if (r->exit && !r->exit->incoming)
      r->exit->incoming = this;
  }
}

void CrossRoadPhase::leaveEntries()
{
  // Several sub-rails may share a joint, and another phase may hold it by now, so only slots that
  // still point here are cleared.
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    if (r->entry && r->entry->outgoing == this)
      r->entry->outgoing = nullptr;
}

void CrossRoadPhase::leaveExits()
{
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    if (r->exit && r->exit->incoming == this)
      r->exit->incoming = nullptr;
}

bool CrossRoadPhase::holdsCars() const
{
  return std::any_of(subRails.begin(), subRails.end(), [](const auto &r) { return !r->cars.empty(); });
}

void CrossRoadPhase::markClearing()
{
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    for (TrafficCar *c : r->cars)
      c->clearing = true;
}

void CrossRoadPhase::debugRender()
{
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    r->debugRender();
}

void *CrossRoadPhase::traceObstacle(const Point3 &from, const Point3 &dir, float &dist)
{
  void *hit = nullptr;
  for (const std::unique_ptr<TrafficRail> &r : subRails)
    if (void *h = r->traceObstacle(from, dir, dist))
      hit = h;
  return hit;
}

void CrossRoadPhase::populate(float density)
{
  // Any other density adds no cars: a cross road gets its cars only from the rails leading into
  // it.
  if (density == 0)
    for (const std::unique_ptr<TrafficRail> &r : subRails)
      r->populate(0);
}
