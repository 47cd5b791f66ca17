// The demo city's traffic and pedestrians over 60 s of game time: traffic cars drive the loop's rails
// (a car bound to a body covers more than 20 m), every car on its rails (not crashed: a crashed car
// is where the physics has pushed it) stays on the roads of the road map, cars
// wait at the crossroads while its lights are red, pedestrians walk on the pavements and keep to
// their paths (no walking pedestrian farther than its point's radius and 2 m from the line between
// its point and the point it walks to), and a traffic car shows in a frame (the screen point under a
// body differs once the body has driven on). The roads' traffic directions are the rails'.
// Logs what it saw and "passed", quits 0; quits 1 at the first failure.
STEPS <- 6000
RED_ENTRY <- Point3(-3, 0, -6) // where the loop's west side enters the crossroads

steps <- 0
done <- false
lastBound <- {}   // body index -> [x, z] at the previous step
travelled <- {}   // body index -> metres
heldAtRed <- 0
sawRed <- false
lastPed <- {}     // slot -> [x, z]
walked <- {}      // slot -> metres
shown <- null     // [x, y, colour, step] of a screen point under a body
carShown <- false
crashes <- 0      // car-steps of crashed cars
worstOff <- 0.0   // metres beyond a point's radius off a walking pedestrian's path

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  done = true
}

function flat(ax, az, bx, bz) { return sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)) }

// The frame point of a world point, null behind the camera or off the frame.
function project(p)
{
  local cam = autotest.cameraTm()
  local rel = p - cam[3]
  local z = rel.x * cam[2].x + rel.y * cam[2].y + rel.z * cam[2].z
  if (z < 3)
    return null
  local x = rel.x * cam[0].x + rel.y * cam[0].y + rel.z * cam[0].z
  local y = rel.x * cam[1].x + rel.y * cam[1].y + rel.z * cam[1].z
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0)
  local sx = (w / 2.0 + x / z * f).tointeger(), sy = (h / 2.0 - y / z * f).tointeger()
  if (sx < 8 || sy < 8 || sx >= w - 8 || sy >= h - 8)
    return null
  return [sx, sy]
}

function channel_diff(a, b)
{
  local d = 0
  foreach (shift in [0, 8, 16])
  {
    local x = abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF))
    if (x > d)
      d = x
  }
  return d
}

function check_cars(dt)
{
  local cars = autotest.trafficCars()
  local phase = autotest.trafficPhase()
  if (phase == 1)
    sawRed = true
  local bound = {}
  local points = []
  for (local i = 0; i < cars.len(); i += 5)
  {
    local x = cars[i], z = cars[i + 1], speed = cars[i + 2], body = cars[i + 3].tointeger()
    if (cars[i + 4] != 0)
    {
      crashes++
      continue
    }
    if (scene.findRoad(Point3(x, 0.5, z)) == null)
      return fail(format("a traffic car left the roads at %.2f, %.2f after %d steps", x, z, steps))
    if (phase == 1 && speed == 0 && flat(x, z, RED_ENTRY.x, RED_ENTRY.z) < 12)
      heldAtRed++
    if (body == 0)
      continue
    bound[body] <- [x, z]
    points.append(Point3(x, 0.8, z))
    if (body in lastBound)
    {
      local d = flat(x, z, lastBound[body][0], lastBound[body][1])
      if (d < 1)
        travelled[body] <- (body in travelled ? travelled[body] : 0) + d
    }
  }
  lastBound = bound
  // A screen point under a body now, compared once no body is near it any more.
  if (steps % 50 != 0 || carShown)
    return
  if (shown == null)
  {
    foreach (p in points)
    {
      local s = project(p)
      if (s != null)
      {
        shown = [s[0], s[1], autotest.frameColor(s[0], s[1]), steps]
        return
      }
    }
    return
  }
  foreach (p in points)
  {
    local s = project(p)
    if (s != null && abs(s[0] - shown[0]) < 60 && abs(s[1] - shown[1]) < 60)
      return
  }
  local now = autotest.frameColor(shown[0], shown[1])
  if (channel_diff(now, shown[2]) > 24)
  {
    autotest.log(format("a traffic car showed at %d, %d: %08x, later %08x", shown[0], shown[1], shown[2], now))
    carShown = true
  }
  else
    shown = null
}

function segment_distance(px, pz, ax, az, bx, bz)
{
  local dx = bx - ax, dz = bz - az, l2 = dx * dx + dz * dz
  local t = l2 > 0 ? ((px - ax) * dx + (pz - az) * dz) / l2 : 0.0
  t = t < 0 ? 0.0 : t > 1 ? 1.0 : t
  return flat(px, pz, ax + dx * t, az + dz * t)
}

// Pedestrians jumping away from cars (states 4 to 8) may land off their paths.
function check_paths()
{
  local p = autotest.pedestrianPaths()
  for (local i = 0; i < p.len(); i += 9)
  {
    if (p[i + 2] >= 4)
      continue
    local r = p[i + 5] > p[i + 8] ? p[i + 5] : p[i + 8]
    local off = segment_distance(p[i], p[i + 1], p[i + 3], p[i + 4], p[i + 6], p[i + 7]) - r
    if (off > worstOff)
      worstOff = off
    if (off > 2)
      return fail(format("a pedestrian at %.2f, %.2f is %.2f m off its path from %.0f, %.0f to %.0f, %.0f after %d steps",
        p[i], p[i + 1], off, p[i + 3], p[i + 4], p[i + 6], p[i + 7], steps))
  }
}

// The outer lane drives north up the loop's west side, the inner one south; the crossroads has none.
function check_directions()
{
  foreach (c in [[-3, 1.0], [3, -1.0]])
  {
    local at = Point3(c[0], 0.5, -30), out = Point3()
    local road = scene.findRoad(at)
    if (road == null || !road.getTrafficDirection(at, out) || abs(out.z - c[1]) > 0.01 || abs(out.x) > 0.01)
      return fail(format("the traffic direction at %.0f, -30 is %.2f, %.2f, %.2f", c[0], out.x, out.y, out.z))
  }
  local cross = scene.findRoad(Point3(0, 0.5, 0))
  if (cross == null || cross.getTrafficDirection(Point3(0, 0, 0), Point3()))
    return fail("the crossroads answers a traffic direction")
}

function check_pedestrians()
{
  local peds = autotest.pedestrians()
  local now = {}
  for (local i = 0; i < peds.len(); i += 3)
  {
    local slot = peds[i].tointeger(), x = peds[i + 1], z = peds[i + 2]
    now[slot] <- [x, z]
    if (slot in lastPed)
    {
      local d = flat(x, z, lastPed[slot][0], lastPed[slot][1])
      if (d < 1)
        walked[slot] <- (slot in walked ? walked[slot] : 0) + d
    }
  }
  lastPed = now
}

function autotest_step(dt)
{
  if (done)
    return
  steps++
  check_cars(dt)
  if (done)
    return
  if (steps == 1)
    check_directions()
  if (done)
    return
  if (steps % 10 == 0)
    check_pedestrians()
  if (steps % 10 == 5)
    check_paths()
  if (done)
    return
  if (steps < STEPS)
    return
  local farthest = 0, farthestWalk = 0
  foreach (d in travelled)
    if (d > farthest)
      farthest = d
  foreach (d in walked)
    if (d > farthestWalk)
      farthestWalk = d
  autotest.log(format("farthest traffic car %.1f m, %d cars held at red, farthest pedestrian %.1f m, %d walked, %d crashed car-steps, pedestrians %.2f m off their paths at most",
    farthest, heldAtRed, farthestWalk, walked.len(), crashes, worstOff))
  if (farthest < 20)
    return fail("no traffic car drove 20 m")
  if (!sawRed || heldAtRed == 0)
    return fail("no car waited at the red crossroads")
  if (farthestWalk < 3)
    return fail("no pedestrian walked 3 m")
  if (!carShown)
    return fail("no traffic car showed in a frame")
  autotest.log("passed")
  autotest.quit(0)
  done = true
}
