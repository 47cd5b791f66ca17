// Traffic cars lit from the rails under them. The local car stands in the west side's outer lane, where
// the traffic drives north, facing south and turned 35 degrees towards the kerb, so that its camera
// sees past it the traffic car that stops before it: first in the street lamp's pool (the rails' light
// there is warm and bright), then well south of it (the dusk sky alone).
// - Every car driving a body is drawn with the lighting of the rail under its centre (coefficient 0
//   within 0.03 once it has stood a second), and the rail under the lamp is the brighter one;
// - the frame follows that lighting: with the scene's cloudy blend towards the pit the car under the
//   lamp stands in, the same pixels of its body are 20 % darker at least. (Its faces seen here look
//   north, away from the lamp, and its own headlamps glare over them: only the same pixels before
//   and after tell its lighting apart.)
// Logs what it saw and "passed", quits 0; quits 1 at the first failure.
steps <- 0
since <- 0
done <- false
placed <- false
spot <- 0
readings <- []  // the rail's coefficient 0 red at the two spots
lit <- null  // the lamp spot's body pixels as [frame point, summed channels of each] before the blend
frames <- 0  // frames presented since the blend went on
lastFrame <- ""
// Low in the pit under the land's hole: most of the sky is kept out.
SHUT_IN <- Point3(-76, -5, 76)
// Where the local car stands (z) and where a car stopped behind it is looked for (z range).
SPOTS <- [[-21, -36, -24], [-37, -52, -40]]

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  done = true
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }

function project(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3]
  local z = d * cam[2]
  if (z < 3)
    return null
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0)
  local sx = (w / 2.0 + (d * cam[0]) / z * f).tointeger(), sy = (h / 2.0 - (d * cam[1]) / z * f).tointeger()
  if (sx < 20 || sy < 20 || sx >= w - 20 || sy >= h - 20)
    return null
  return [sx, sy]
}

function place(c, z)
{
  local tm = TMatrix(), a = 35 * PI / 180, f = Point3(-sin(a), 0, -cos(a))
  tm[0] = Point3(f.z, 0, -f.x)
  tm[1] = Point3(0, 1, 0)
  tm[2] = f
  tm[3] = Point3(-4.2, c.getPos().y + 0.05, z)
  c.setTm(tm)
  c.getAttachments().setLights(false)
}

// The body standing in the spot's range nearest the local car (the first of the queue, which the
// others hide behind), as [centre, drawn coefficient 0, rail's coefficient 0], or null.
function look()
{
  local l = autotest.trafficLighting(), b = autotest.trafficBodies(), s = SPOTS[spot], found = null
  for (local i = 0; i < b.len(); i += 10)
  {
    local x = b[i], z = b[i + 2]
    if (b[i + 6] < 0.2 && fabs(x + 3) < 2 && z > s[1] && z < s[2] && (found == null || z > found[0].z))
      for (local j = 0; j < l.len(); j += 8)
        if (fabs(l[j] - x) < 1 && fabs(l[j + 1] - z) < 3)
          found = [Point3(x, b[i + 1], z), [l[j + 2], l[j + 3], l[j + 4]], [l[j + 5], l[j + 6], l[j + 7]]]
  }
  return found
}

// The summed channels of 17 x 17 pixels 2 apart about the frame point.
function body_sums(s)
{
  local sums = []
  foreach (c in autotest.frameColors(s[0] - 16, s[1] - 16, 2, 17, 17))
    sums.append(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255))
  return sums
}

// The lamp spot's car five frames under the cloudy blend (the read-back lags the steps): its paint
// (neither glass nor glare) against the same pixels before; then the blend off, on to the next spot.
function check_cloudy(c)
{
  local now = body_sums(lit[0]), before = 0, after = 0
  foreach (i, v in lit[1])
    if (v >= 150 && v < 700)
    {
      before += v
      after += now[i]
    }
  scene.setCloudyLighting(SHUT_IN, 0)
  autotest.log(format("cloudy towards the pit: the body's paint sums %d, %d before", after, before))
  if (before == 0)
    return fail("no painted pixel of the traffic car under the lamp")
  if (after > before * 0.8)
    return fail("the traffic car is not drawn darker under the cloudy blend")
  lit = null
  place(c, SPOTS[++spot][0])
  since = 0
}

function autotest_step(dt)
{
  if (done)
    return
  steps++
  since++
  if (steps == 12000)
    return fail("no traffic car stood behind the local car at spot " + spot)
  local c = car()
  if (c == null)
    return
  if (!placed)
  {
    scene.setTrafficLights(false)
    place(c, SPOTS[0][0])
    placed = true
    return
  }
  if (lit != null)
  {
    if (autotest.lastPresentUs() != lastFrame)
    {
      lastFrame = autotest.lastPresentUs()
      if (++frames == 5)
        check_cloudy(c)
    }
    return
  }
  local found = look()
  if (found == null)
  {
    since = 0
    return
  }
  // Stood a second: its lighting has eased to the rail's.
  if (since < 60)
    return
  foreach (k, v in found[1])
    if (fabs(v - found[2][k]) > 0.03)
      return fail(format("the traffic car at %.1f, %.1f is drawn with %.3f, its rail gives %.3f", found[0].x, found[0].z, v,
        found[2][k]))
  local s = project(found[0])
  if (s == null)
    return fail("the standing traffic car is out of the frame")
  autotest.log(format("a traffic car stands at %.1f, %.1f: drawn with %.3f %.3f %.3f", found[0].x, found[0].z, found[1][0],
    found[1][1], found[1][2]))
  autotest.saveFrame(format("spot%d.png", spot))
  readings.append(found[2][0])
  if (spot == 0)
  {
    lit = [s, body_sums(s)]
    scene.setCloudyLighting(SHUT_IN, 1.0)
    lastFrame = autotest.lastPresentUs()
    frames = 0
    return
  }
  if (readings[0] < readings[1] + 0.1)
    return fail("the rail under the lamp is not brighter")
  autotest.log("passed")
  autotest.quit(0)
  done = true
}
