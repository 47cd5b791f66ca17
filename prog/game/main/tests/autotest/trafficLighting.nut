// Traffic cars lit from the rails under them. The local car stands in the west side's outer lane, where
// the traffic drives north, facing south and turned 35 degrees towards the kerb, so that its camera
// sees past it the traffic car that stops before it: first in the street lamp's pool (the rails' light
// there is warm and bright), then well south of it (the dusk sky alone).
// - Every car driving a body is drawn with the lighting of the rail under its centre (coefficient 0
//   within 0.03 once it has stood a second);
// - the car standing under the lamp is drawn brighter than the one standing in the dusk: the summed
//   channels about its body's middle are 15 % higher at least (all traffic is white here).
// Logs what it saw and "passed", quits 0; quits 1 at the first failure.
steps <- 0
since <- 0
done <- false
placed <- false
spot <- 0
readings <- []  // [summed channels, rail's coefficient 0 red] at the two spots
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

// The median of the summed channels over 9 x 9 pixels 2 apart about the frame point: the body's
// paint, whatever bit of grille or glass lies at the very middle.
function body_sum(s)
{
  local sums = []
  foreach (c in autotest.frameColors(s[0] - 8, s[1] - 8, 2, 9, 9))
    sums.append(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255))
  sums.sort()
  return sums[sums.len() / 2]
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
  local sum = body_sum(s)
  autotest.log(format("a traffic car stands at %.1f, %.1f: drawn with %.3f %.3f %.3f, body middle %d", found[0].x, found[0].z,
    found[1][0], found[1][1], found[1][2], sum))
  autotest.saveFrame(format("spot%d.png", spot))
  readings.append([sum, found[2][0]])
  if (++spot < SPOTS.len())
  {
    place(c, SPOTS[spot][0])
    since = 0
    return
  }
  if (readings[0][1] < readings[1][1] + 0.1)
    return fail("the rail under the lamp is not brighter")
  if (readings[0][0] < readings[1][0] * 1.15)
    return fail("the traffic car under the lamp is not drawn brighter")
  autotest.log("passed")
  autotest.quit(0)
  done = true
}
