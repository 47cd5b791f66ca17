// The land's one hole lies off the streets, beyond the block's north-west corner, and shows as a dark
// pit in the land; a car driven into it is back on a road, on its wheels, within two seconds of going under the
// land. The reset key puts a car standing off the roads on the nearest road too. Quits 0 with "passed"
// logged, 1 at the first failure.
KEY_W <- 0x11
KEY_R <- 0x13
HOLE <- Point3(-76, 0, 76) // the middle of the hole (x -80..-72, z 72..80)

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
phase <- "start"
at <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function dot(a, b) { return a.x * b.x + a.y * b.y + a.z * b.z }
function brightness(c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) }
// The frame's colour where a world point shows, null when it is behind the camera or off the frame.
function colourAt(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3], z = dot(d, cam[2])
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0)
  local x = (w / 2.0 + dot(d, cam[0]) / z * f).tointeger(), y = (h / 2.0 - dot(d, cam[1]) / z * f).tointeger()
  return z <= 0 || x < 0 || y < 0 || x >= w || y >= h ? null : autotest.frameColor(x, y)
}
// A look at the hole from 10 m up, 14 m south of it, as from the hill road's edge.
class HoleCamera extends CarCamera
{
  tm = null
  function update(target, dt, lookBack)
  {
    local eye = HOLE + Point3(0, 10, -14), ahead = (HOLE - eye).norm()
    if (tm == null)
      tm = TMatrix()
    tm[0] = (Point3(0, 1, 0) % ahead).norm()
    tm[1] = ahead % tm[0]
    tm[2] = ahead
    tm[3] = eye
    return tm
  }
}
// Upright, facing along dir, at p.
function place(p, dir)
{
  local tm = TMatrix()
  tm[0] = Point3(dir.z, 0, -dir.x)
  tm[2] = dir
  tm[3] = p
  car().setTm(tm)
  car().postReset()
}
function onRoad(c)
{
  local tm = TMatrix()
  c.getTm(tm)
  return tm[1].y > 0.95 && tm[3].y > -0.5 && tm[3].y < 2 && scene.findRoad(tm[3]) != null
}

function autotest_step(dt)
{
  if (phase == "done")
    return
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  local c = car()
  if (c == null)
    return steps > 1000 ? fail("no car") : null
  if (steps > 6000)
    return fail("timed out in " + phase)
  local p = c.getPos()
  if (phase == "start" && steps == 100)
  {
    // No street leads there: the nearest kerbs of the road map are 70 m away.
    local kerb = scene.nearestRoadBorder(HOLE)
    if (kerb == null || kerb.distanceTo(HOLE) < 60)
      return fail("the hole lies near a road")
    place(Point3(HOLE.x, 0.6, 60), Point3(0, 0, 1)) // 12 m south of the hole, facing it
    game.getMode().camera = HoleCamera()
    phase = "look"
    at = steps
  }
  else if (phase == "look" && steps == at + 150)
  {
    // The hole is a dark pit in the bare land around it.
    local pit = colourAt(HOLE + Point3(0, -0.05, 0)), land = [colourAt(HOLE + Point3(8, -0.05, 0)), colourAt(HOLE + Point3(-6, -0.05, 0))]
    if (pit == null || land[0] == null || land[1] == null)
      return fail("the hole is not in the view")
    autotest.log(format("pit %06X, land beside it %06X and %06X", pit & 0xFFFFFF, land[0] & 0xFFFFFF, land[1] & 0xFFFFFF))
    foreach (c in land)
      if (brightness(pit) > brightness(c) - 60)
        return fail("the hole does not show as a hole")
    game.getMode().camera = game.getMode().chase
    autotest.pushKey(KEY_W, true)
    phase = "drive"
    at = steps
  }
  else if (phase == "drive")
  {
    if (p.y < -0.5)
    {
      autotest.pushKey(KEY_W, false)
      phase = "fall"
      at = steps
    }
    else if (steps > at + 1500)
      fail(format("the car did not go into the hole: at %.1f, %.1f, %.1f", p.x, p.y, p.z))
  }
  else if (phase == "fall")
  {
    if (!onRoad(c))
      return steps > at + 200 ? fail(format("not back on a road 2 s after it fell: at %.1f, %.1f, %.1f", p.x, p.y, p.z)) : null
    autotest.log(format("back on the road at %.1f, %.1f, %.1f after %d steps", p.x, p.y, p.z, steps - at))
    // Off the roads, on the lot south of the south-west building: the reset key takes it to the road.
    place(Point3(-30, 0.6, -52), Point3(1, 0, 0))
    phase = "lot"
    at = steps
  }
  else if (phase == "lot" && steps == at + 100)
  {
    if (onRoad(c))
      return fail("the lot counts as a road")
    autotest.pushKey(KEY_R, true)
    autotest.pushKey(KEY_R, false)
  }
  else if (phase == "lot" && steps == at + 300)
  {
    if (!onRoad(c))
      return fail(format("the reset key left the car off the road at %.1f, %.1f, %.1f", p.x, p.y, p.z))
    autotest.log(format("reset onto the road at %.1f, %.1f, %.1f", p.x, p.y, p.z))
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
