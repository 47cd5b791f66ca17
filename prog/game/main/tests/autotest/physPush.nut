// The script table's physPushObjects on the level's loose objects: a push from half a metre west of the
// demo's crate, with a radius that reaches no other object, moves the crate east, away from the push's
// centre, and leaves the others where they were; a push whose radius ends short of every object moves
// nothing. Before the push, the camera circling the car shows that the frame draws only the objects it
// can see: each object well inside the view is seen, each one behind the camera is not, and the circle
// brings both kinds. Quits 0 when all holds, 1 at the first failure (logged).
KEY_C <- 0x2E
CRATE_AT <- Point3(-24, 0, 1.5)
FORCE <- 3000.0
RADIUS <- 5.0

steps <- 0
phase <- "settle"
since <- 0
start <- []
crate <- -1
centre <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}
function flat(a, b) { local d = a - b; return sqrt(d.x * d.x + d.z * d.z) }
function pressC() { autotest.pushKey(KEY_C, true); autotest.pushKey(KEY_C, false) }
// Where an object lies for a camera: "in" well inside the view, "behind" the camera, or null.
function placeInView(cam, p)
{
  local d = p - cam[3]
  local x = d * cam[0], y = d * cam[1], z = d * cam[2]
  if (z < -3)
    return "behind"
  local half = tan(autotest.fieldOfView() * PI / 360) * 0.6 // the horizontal field's inner part
  local aspect = autotest.frameSize(true).tofloat() / autotest.frameSize(false)
  if (z > 3 && fabs(x) < z * half && fabs(y) < z * half * aspect)
    return "in"
  return null
}
places <- {}
presented <- 0
lastCamera <- null
// An object's visibility in a frame is found before the frame's passes, with the camera the frame
// before culled with: only places that camera and the one of the last frame agree on are checked (the
// circle turns one way, so the frames between them agree too).
function checkSeen()
{
  local camera = autotest.visibilityCameraTm(), before = lastCamera
  if (before != null && (camera[3] - before[3]).length() < 0.001 && (camera[2] - before[2]).length() < 0.001)
    return true // no frame culled since
  lastCamera = camera
  if (before == null)
    return true
  local seen = autotest.physObjectsSeen()
  foreach (i, p in autotest.physObjects())
  {
    local place = placeInView(camera, p)
    if (place == null || place != placeInView(before, p))
      continue
    if (seen[i] != (place == "in"))
      return fail(format("object %d %s the view is %s", i, place, seen[i] ? "drawn" : "not drawn"))
    if (!(place in places))
      autotest.log(format("object %d %s the view, seen %s", i, place, seen[i] ? "yes" : "no"))
    places[place] <- true
  }
  return true
}
function moved()
{
  local now = autotest.physObjects(), list = []
  foreach (i, p in now)
    list.append((p - start[i]).length())
  return list
}

function autotest_step(dt)
{
  steps++
  since++
  if (phase == "done")
    return
  if (phase == "settle" && steps == 200)
  {
    pressC()
    phase = "circle"
    since = 0
    presented = autotest.lastPresentUs()
  }
  // Read on frames drawn since the circle began, with the camera they were drawn with.
  else if (phase == "circle")
  {
    if (autotest.lastPresentUs() == presented || since < 5)
      return
    presented = autotest.lastPresentUs()
    if (checkSeen() != true)
      return
    if (since > 4000)
      return fail("the circle showed no object in the view or none behind the camera")
    if ("in" in places && "behind" in places)
    {
      pressC()
      phase = "back"
      since = 0
    }
  }
  else if (phase == "back" && since == 100)
  {
    start = autotest.physObjects()
    foreach (i, p in start)
      autotest.log(format("object %d at %.2f %.2f %.2f", i, p.x, p.y, p.z))
    // The crate (res/demo_crate.grp), 1 m across, stands on the east-west street west of the crossroads.
    foreach (i, p in start)
      if (flat(p, CRATE_AT) < 1)
        crate = i
    if (crate < 0)
      return fail("no crate")
    foreach (i, p in start)
      if (i != crate && flat(p, start[crate]) < 2 * RADIUS)
        return fail(format("object %d stands within the push's reach", i))
    local c = start[crate]
    centre = Point3(c.x - 0.5, c.y, c.z)
    scene.physPushObjects(centre, FORCE, RADIUS)
    phase = "pushed"
    since = 0
  }
  else if (phase == "pushed" && since == 150)
  {
    local m = moved()
    local p = autotest.physObjects()[crate]
    autotest.log(format("the crate moved %.2f m, to %.2f %.2f %.2f", m[crate], p.x, p.y, p.z))
    if (m[crate] < 0.3 || p.x - start[crate].x < 0.2)
      return fail("the push did not move the crate away from its centre")
    foreach (i, d in m)
      if (i != crate && d > 0.05)
        return fail(format("object %d beyond the radius moved %.2f m", i, d))
    start = autotest.physObjects()
    phase = "rest"
    since = 0
  }
  // The crate may still slide or rock: the short push waits until no object has moved for 30 steps.
  else if (phase == "rest")
  {
    foreach (d in moved())
      if (d > 0.005)
      {
        start = autotest.physObjects()
        since = 0
      }
    if (steps > 3000)
      return fail("the objects did not come to rest after the push")
    if (since < 30)
      return
    scene.physPushObjects(centre, FORCE, 0.4) // the crate is farther than that from the centre
    phase = "short"
    since = 0
  }
  else if (phase == "short" && since == 150)
  {
    foreach (i, d in moved())
      if (d > 0.05)
        return fail(format("a push that reached nothing moved object %d by %.2f m", i, d))
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
