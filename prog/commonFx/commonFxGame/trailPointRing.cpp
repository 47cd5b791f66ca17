/*
 * Keeps a ribbon's points in a ring whose head moves down one slot per new point, so higher
 * offsets are older. addPoint either rewrites the head or opens a new key with fillers behind it,
 * countPoint keeps the count and key slots valid, smoothSpan shapes the fillers, and expire drops
 * the tail.
 */
#include "trailPointRing.h"

#include <math.h>
#include <string.h>

namespace
{
template <class T>
T bezier(const T &pa, const T &pb, const T &pc, const T &pd, float t)
{
  // The curve starts at pb and ends at pc; its tangents follow the neighbouring keys, so adjoining
  // spans meet without a kink.
  const T c1 = pb + (pc - pa) * 0.333f, c2 = pc + (pb - pd) * 0.333f;
  const float s = 1 - t;
  return pb * (s * s * s) + c1 * (3 * s * s * t) + c2 * (3 * s * t * t) + pc * (t * t * t);
}

// At least 2^-64 in magnitude, judged by the exponent alone.
bool significant(float v)
{
  uint32_t bits;
  memcpy(&bits, &v, 4);
  // Zero has exponent 0 and fails, which keeps smoothSpan from dividing by it.
  return (bits >> 23 & 0xFF) >= 127 - 64;
}
} // namespace

void TrailPointRing::reset(int cap, float stepSeconds)
{
  points.assign(size_t(cap), TrailPoint());
  step = stepSeconds;
  clear();
  memset(keys, 0, sizeof(keys));
}

void TrailPointRing::countPoint()
{
  // Call it after head has moved to the new slot, once for each slot taken.
  if (count < capacity())
  {
    count++;
    return;
  }
  // The new head took the oldest point's slot.
  int *k = keys;
  // A key whose slot was reused, and the keys older than it, move to the next newer key, or the
  // curve would run through an unrelated point.
  if (head == k[2])
    k[0] = k[1] = k[2] = k[3];
  else if (head == k[1])
    k[0] = k[1] = k[2];
  else if (head == k[0])
    k[0] = k[1];
}

void TrailPointRing::addPoint(const Point3 &pos, const Point3 &vel, const Point3 &halfWidth)
{
  if (capacity() < 1)
    return;
  int *k = keys;
  if (count <= 0)
  {
    points[size_t(head)] = {pos, vel, halfWidth, time};
    k[0] = k[1] = k[2] = k[3] = head;
    count = 1;
    return;
  }
  // With a step of 0.5 and the previous key at 1.0, calls up to 1.5 rewrite the head. A lone point
  // is its own previous key, so without the count test frequent calls would restamp it forever.
  if (count >= 2 && time - points[size_t(k[2])].time <= step)
    points[size_t(head)] = {pos, vel, halfWidth, time};
  else
  {
    k[0] = k[1], k[1] = k[2], k[2] = k[3];
    // Fillers a step apart, never more than the ring holds (a step of 0 makes none).
    int fillers = 0;
    // Fillers get only a stamp here; smoothSpan below sets the rest. From a key at 1.0 to a time
    // of 2.2 with a step of 0.5 they fall at 1.5 and 2.0.
    for (float t = points[size_t(k[2])].time + step; step > 0 && t < time && fillers < capacity(); t += step, fillers++)
    {
      head = (head + capacity() - 1) % capacity();
      points[size_t(head)].time = t;
      countPoint();
    }
    head = (head + capacity() - 1) % capacity();
    points[size_t(head)] = {pos, vel, halfWidth, time};
    countPoint();
    k[3] = head;
  }
  // The previous span is shaped again now that the key after it is known; the newest span has none
  // yet and uses its end key twice.
  if (k[1] != k[2])
    smoothSpan(k[0], k[1], k[2], k[3]);
  smoothSpan(k[1], k[2], k[3], k[3]);
}

void TrailPointRing::smoothSpan(int a, int b, int c, int d)
{
  if (b == c)
    return;
  const TrailPoint &pa = points[size_t(a)], &pb = points[size_t(b)], &pc = points[size_t(c)], &pd = points[size_t(d)];
  const float span = pc.time - pb.time;
  const float f = significant(span) ? 1 / span : span;
  // Runs from the older key towards the newer one and leaves both keys as they are.
  for (int i = (b + capacity() - 1) % capacity(); i != c; i = (i + capacity() - 1) % capacity())
  {
    TrailPoint &p = points[size_t(i)];
    const float t = (p.time - pb.time) * f;
    p.pos = bezier(pa.pos, pb.pos, pc.pos, pd.pos, t);
    p.vel = bezier(pa.vel, pb.vel, pc.vel, pd.vel, t);
    p.halfWidth = pb.halfWidth + (pc.halfWidth - pb.halfWidth) * t;
  }
}

void TrailPointRing::expire(float dt, float duration)
{
  if (count <= 0)
    return;
  time += dt;
  const float limit = time - duration;
  if (!(point(0).time > limit))
  {
    clear();
    return;
  }
  // A point goes only when the next newer one has expired too, so the ribbon still reaches back
  // over its full duration.
  while (count > 2 && point(count - 2).time <= limit)
    count--;
  if (time > 1000)
  {
    time -= 1000;
    for (int i = 0; i < count; i++)
      point(i).time -= 1000;
  }
}
