// The local car braked hard on the north-south street leaves dark tyre marks: driven up the street to 17 m/s,
// then braked with the hand brake until it stands, the tyre tracks hold strips, and in the still
// frame behind the car the road is darker on the marks than 0.45 m to either side of them (beyond a
// mark's width, on the same road). Quits 0 when all holds, 1 at the first failure (logged).
KEY_W <- 0x11
KEY_S <- 0x1F
KEY_SPACE <- 0x39

steps <- 0
phase <- "settle"
since <- 0 // steps in the phase in which the GUI had read every key pushed
placed <- 0 // the strips in use when the car is set down on the street

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}
function project(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3]
  local x = d * cam[0], y = d * cam[1], z = d * cam[2]
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2) / tan(autotest.fieldOfView() * PI / 360)
  return [(w / 2 + x / z * f).tointeger(), (h / 2 - y / z * f).tointeger(), z]
}
function brightness(p)
{
  local s = project(p), px = autotest.frameColor(s[0], s[1])
  return ((px >> 16) & 255) + ((px >> 8) & 255) + (px & 255)
}
function onScreen(p)
{
  local s = project(p)
  return s[2] > 1 && s[0] > 4 && s[1] > 4 && s[0] < autotest.frameSize(false) - 4 && s[1] < autotest.frameSize(true) - 4
}
// Each full-opacity mark from 2.5 m behind the car on (clear of its body and shadow) and in view:
// its brightness against the darker of its two sides.
function checkMarks(c)
{
  local marks = autotest.tireTrackMarks(), p = c.getPos(), d = c.getDirection()
  d = Point3(d.x, 0, d.z)
  d = d * (1.0 / d.length())
  local side = Point3(d.z, 0, -d.x) * 0.45
  local seen = 0, dark = 0, onMarks = 0, beside = 0
  for (local i = 0; i + 2 < marks.len(); i += 3)
  {
    local m = Point3(marks[i], marks[i + 1], marks[i + 2])
    if ((m - p) * d > -2.5 || !onScreen(m) || !onScreen(m + side) || !onScreen(m - side))
      continue
    local on = brightness(m), left = brightness(m + side), right = brightness(m - side)
    local off = left < right ? left : right
    seen++
    onMarks += on
    beside += off
    if (on * 4 < off * 3)
      dark++
  }
  autotest.log(format("%d strips, %d full marks, %d in view behind the car, %d of them dark; brightness %d on, %d beside",
    autotest.tireTrackStrips(), marks.len() / 3, seen, dark, onMarks, beside))
  if (seen < 4)
    return fail("too few marks in view behind the car")
  if (dark * 4 < seen * 3)
    return fail("the marks are not darker than the road beside them")
  autotest.saveFrame("marks.jpg")
  autotest.log("passed")
  autotest.quit(0)
  phase = "done"
}

function autotest_step(dt)
{
  steps++
  if (autotest.inputPending() == 0)
    since++
  if (phase == "done")
    return
  local c = car()
  if (c == null)
  {
    if (steps > 200)
      fail("no local car")
    return
  }
  if (phase == "settle" && steps >= 100)
  {
    c.getAttachments().setLights(false) // the headlights' pool is not what is measured
    local tm = TMatrix()
    tm[0] = Point3(1, 0, 0)
    tm[1] = Point3(0, 1, 0)
    tm[2] = Point3(0, 0, 1)
    tm[3] = Point3(0, c.getPos().y + 0.05, -58)
    c.setTm(tm)
    placed = autotest.tireTrackStrips()
    phase = "still"
    since = 0
  }
  else if (phase == "still" && since == 100)
  {
    if (autotest.tireTrackStrips() != placed)
      return fail("marks while the car stands")
    autotest.pushKey(KEY_W, true)
    phase = "speed"
    since = 0
  }
  else if (phase == "speed" && (c.getSpeed().length() > 17 || since == 600))
  {
    autotest.log(format("braking at %.1f m/s from z %.1f", c.getSpeed().length(), c.getPos().z))
    autotest.pushKey(KEY_W, false)
    autotest.pushKey(KEY_S, true)
    autotest.pushKey(KEY_SPACE, true)
    phase = "brake"
    since = 0
  }
  else if (phase == "brake" && (c.getSpeed().length() < 0.05 || since == 800))
  {
    autotest.log(format("stopped at z %.1f", c.getPos().z))
    autotest.pushKey(KEY_S, false)
    autotest.pushKey(KEY_SPACE, false)
    if (autotest.tireTrackStrips() <= placed)
      return fail("no tyre-track strips after braking")
    phase = "look"
    since = 0
  }
  else if (phase == "look" && since == 150)
    checkMarks(c)
}
