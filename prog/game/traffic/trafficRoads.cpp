/*
 * Decides when roads fill and empty their rails and runs the light program of cross roads. Plain
 * roads are filled from the viewers' zones, whereas a cross road is only emptied here, when it
 * goes out of view. In a cross road, currentPhase follows the clock and the lights, and
 * activePhase is the one linked to the joints. The second catches up with the first only after
 * pedestrians and cars have cleared the old phase.
 */
#include "pedestrians.h"
#include "traffic.h"
#include "trafficSettings.h"
#include <cmath>

namespace
{
// Pedestrians on their way over a crossing of the phase hold the lights; without pedestrians there
// are no crossings.
bool crossing_in_use(const CrossRoadPhase &phase)
{
  Pedestrians *peds = pedestrians();
  if (!peds)
    return false;
  for (const auto &[a, b] : phase.crossings)
    if (peds->getPoint(a)->countCrossing(peds->getPoint(b)) > 0)
      return true;
  return false;
}

// The crossings of a phase that has just got green send their waiting pedestrians over.
void open_crossings(const CrossRoadPhase &phase)
{
  Pedestrians *peds = pedestrians();
  if (!peds)
    return;
  for (const auto &[a, b] : phase.crossings)
  {
    // A crossing is stored once as a pair of points, so both ends are told to send their waiting
    // pedestrians.
    PedPoint *pa = peds->getPoint(a), *pb = peds->getPoint(b);
    pa->sendWaiting(pb);
    pb->sendWaiting(pa);
  }
}
} // namespace

void TrafficRoadBase::render()
{
  for (TrafficRail *r : rails)
    r->debugRender();
}

// The last rail that reports a hit wins. This gives the nearest one only if rails report hits
// closer than dist and shorten it.
void *TrafficRoadBase::traceObstacle(const Point3 &from, const Point3 &dir, float &dist)
{
  void *hit = nullptr;
  for (TrafficRail *r : rails)
    if (void *h = r->traceObstacle(from, dir, dist))
      hit = h;
  return hit;
}

// Touching edges count as overlap. A road or box whose minimum exceeds its maximum is empty and
// overlaps nothing.
bool TrafficRoadBase::overlaps(const std::vector<TrafficBox> &boxes) const
{
  if (minX > maxX || minZ > maxZ)
    return false;
  for (const TrafficBox &b : boxes)
    if (b.minX <= b.maxX && b.minZ <= b.maxZ && minX <= b.maxX && b.minX <= maxX && minZ <= b.maxZ && b.minZ <= maxZ)
      return true;
  return false;
}

void TrafficRoad::updateVisibility(const std::vector<TrafficBox> &visibleBoxes, const std::vector<TrafficBox> &creationBoxes, float density)
{
  const bool wasVisible = visible;
  visible = overlaps(visibleBoxes);
  inCreationZone = !visible && overlaps(creationBoxes);
  const float d = density * traffic_settings.trafficCarDensity;
  if (inCreationZone)
    for (TrafficRail *r : rails)
      r->populate(0.5f * d);
  else if (visible && !wasVisible)
    for (TrafficRail *r : rails)
      r->populate(d);
  else if (!visible)
    for (TrafficRail *r : rails)
      r->populate(0);
}

// Treats each rail as the straight segment from entry to exit, ignoring its samples. On equal
// distances the earlier rail is kept.
bool TrafficRoad::getTrafficDirection(const Point3 &p, Point3 &direction) const
{
  const TrafficRail *best = nullptr;
  float bestDist = 0;
  for (const TrafficRail *r : rails)
  {
    if (!r->entry || !r->exit)
      continue;
    const float d = distance_to_segment(r->entry->pos, r->exit->pos, p);
    if (!best || d < bestDist)
      best = r, bestDist = d;
  }
  if (!best)
    return false;
  const Point3 v = best->exit->pos - best->entry->pos;
  // Joints at the same place give a zero direction, yet the call still succeeds.
  direction = v.length() > 0 ? v.normalized() : Point3(0, 0, 0);
  return true;
}

void TrafficCrossRoad::render()
{
  if (!phases.empty())
    phases[size_t(activePhase) < phases.size() ? size_t(activePhase) : 0]->debugRender();
}

void TrafficCrossRoad::updateVisibility(const std::vector<TrafficBox> &visibleBoxes, const std::vector<TrafficBox> &, float)
{
  const bool wasVisible = visible;
  visible = overlaps(visibleBoxes);
  if (wasVisible && !visible)
    for (TrafficRail *r : rails)
      r->populate(0);
}

void TrafficCrossRoad::act(float step)
{
  // With a single phase there is nothing to switch to: it stays linked as it was at load.
  if (phases.size() < 2)
    return;
  phaseTimer += step;
  const CrossRoadPhase &current = *phases[size_t(currentPhase)];
  if (phaseTimer > current.duration)
  {
    // If the active phase is already lagging behind the clock, its entries were given up earlier.
    if (currentPhase == activePhase)
      phases[size_t(activePhase)]->leaveEntries();
    // The excess carries over: a timer of 10.25 against a duration of 10 leaves 0.25 for the next
    // phase.
    phaseTimer -= current.duration;
    currentPhase = (currentPhase + 1) % int(phases.size());
    const CrossRoadPhase &now = *phases[size_t(currentPhase)];
    for (size_t i = 0; i < lightObjects.size() && i < now.lightStates.size(); i++)
      lightObjects[i].setState(now.lightStates[i]);
  }
  if (currentPhase != activePhase)
  {
    CrossRoadPhase &active = *phases[size_t(activePhase)];
    // Pedestrians are checked before cars: while someone is crossing, the old phase is not even
    // marked as clearing.
    if (crossing_in_use(active))
      return;
    if (active.holdsCars())
      active.markClearing();
    else
    {
      // The old phase gives up its exits before the new one links its joints, and only then are
      // the waiting pedestrians sent.
      active.leaveExits();
      activePhase = currentPhase;
      phases[size_t(activePhase)]->linkJoints();
      open_crossings(*phases[size_t(activePhase)]);
    }
  }
}

TrafficLightObject *(*traffic_make_light_object)(const std::string &) = nullptr;

// The state is kept even when there is no object to show it.
void CrossRoadLight::setState(int s)
{
  state = s;
  if (object)
    object->setState(s);
}

void TrafficCrossRoad::beforeRender()
{
  for (CrossRoadLight &l : lightObjects)
    if (l.object)
      l.object->beforeRender();
}

void TrafficCrossRoad::renderLights(bool trans)
{
  for (CrossRoadLight &l : lightObjects)
    if (l.object)
      trans ? l.object->renderTrans() : l.object->render();
}
