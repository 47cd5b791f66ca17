// The game's effects in the running city, by pixels: a crowd fan made in front of the camera, left of
// the car, shows up in the frame and swings its legs (a later frame differs inside the fan's area),
// and the effects pool hands out and takes back a spark effect. Quits with 0 when all holds, else
// with the failed check's number.
steps <- 0
first <- null
before <- null
drawn <- null
box <- null

// A coarse grid of the frame's pixels, 20 apart.
function grid() { return autotest.frameColors(10, 10, 20, 32, 24) }
function iabs(v) { return v < 0 ? -v : v }
function differs(a, b)
{
  local d = 0
  for (local s = 0; s < 24; s += 8)
    d += iabs(((a >> s) & 0xFF) - ((b >> s) & 0xFF))
  return d > 40
}
// The indices where two grids differ, within the box [x0, y0, x1, y1] of grid cells (all when null).
function changes(a, b, within)
{
  local found = []
  foreach (i, c in a)
  {
    local x = i % 32, y = i / 32
    if (within != null && (x < within[0] || x > within[2] || y < within[1] || y > within[3]))
      continue
    if (differs(c, b[i]))
      found.append(i)
  }
  return found
}
function bounds(cells)
{
  local b = [32, 24, -1, -1]
  foreach (i in cells)
  {
    local x = i % 32, y = i / 32
    if (x < b[0]) b[0] = x
    if (y < b[1]) b[1] = y
    if (x > b[2]) b[2] = x
    if (y > b[3]) b[3] = y
  }
  return [b[0] - 1, b[1] - 1, b[2] + 1, b[3] + 1]
}
// The demo's car drops onto its start and the chase camera settles behind it: the still frames come
// after two seconds. Waits for drawn frames: a frame comes only once the game has caught up with its steps, so each
// check looks again every step until it holds or its time is up.
// The grid cells left of the car, where the fan stands: the car's exhaust smokes on its right.
LEFT_OF_CAR <- [0, 0, 16, 23]
stage <- "still"
since <- 0
function autotest_step(dt)
{
  steps++
  since++
  if (stage == "still" && steps == 200)
    first = grid()
  else if (stage == "still" && steps == 215)
  {
    before = grid()
    local cam = autotest.cameraTm()
    local tm = TMatrix()
    tm[0] = Point3(0, 0, -1) // walking along +x: its legs swing across the view
    tm[2] = Point3(1, 0, 0)
    tm[3] = cam[3] + cam[2] * 4 - cam[0] * 2 - Point3(0, 0.3, 0) // left of the car, away from its exhaust's smoke
    scene.createFan("demo_pedestrian", "walk", tm, 0)
    stage = "drawn"
    since = 0
  }
  else if (stage == "drawn")
  {
    local now = grid()
    local fan = changes(before, now, LEFT_OF_CAR)
    if (fan.len() >= 3)
    {
      autotest.log("fan drawn at " + fan.len() + " points")
      box = bounds(fan)
      if (changes(first, before, box).len() > 0) // the frame there must hold still without the fan
        autotest.quit(4)
      drawn = now
      stage = "moved"
      since = 0
    }
    else if (since > 1000)
      autotest.quit(1)
  }
  else if (stage == "moved")
  {
    local n = changes(drawn, grid(), box).len()
    if (n > 0)
    {
      autotest.log("fan moved at " + n + " points")
      scene.removeFans()
      local fx = scene.startFx("sparks", autotest.cameraTm())
      if (fx == null)
        autotest.quit(3)
      scene.stopFx(fx)
      autotest.log("sparks started and stopped")
      autotest.quit(0)
      stage = "done"
    }
    else if (since > 1000)
      autotest.quit(2)
  }
}
