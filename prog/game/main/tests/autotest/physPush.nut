// The script table's physPushObjects on the level's loose objects: a push from half a metre west of the
// demo's crate, with a radius that reaches no other object, moves the crate east, away from the push's
// centre, and leaves the others where they were; a push whose radius ends short of every object moves
// nothing. Quits 0 when all holds, 1 at the first failure (logged).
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
