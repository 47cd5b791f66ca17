// The player drives the demo car through the real input path: the car shows in front of the chase
// camera, and the level's parked car beyond it; W held for 3 s moves it forward, A then turns it left,
// S stops it; C (a key the script declares) switches to the orbiting camera, which circles the car
// unless a wall holds it. Positions, headings, speeds and the camera come from the game's own script
// API. Quits 0 when all holds, 1 at the first failure (logged).
KEY_W <- 0x11
KEY_A <- 0x1E
KEY_S <- 0x1F
KEY_C <- 0x2E

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
startPos <- null
startDir <- null
turnStart <- null
phase <- "settle"
brakeSteps <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function heading(c) { local d = c.getDirection(); return atan2(d.x, d.z) }
function speed(c) { return c.getSpeed().length() }
function colorText(c) { return format("%02X%02X%02X", (c >> 16) & 255, (c >> 8) & 255, c & 255) }
function channelDiff(a, b)
{
  local d = 0
  foreach (shift in [16, 8, 0])
    d += abs(((a >> shift) & 255) - ((b >> shift) & 255))
  return d
}

function autotest_step(dt)
{
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  local c = car()
  if (phase == "done")
    return
  if (c == null)
  {
    if (steps > 100)
      fail("no local car")
    return
  }
  if (phase == "settle" && steps == 100)
  {
    // The car (centre, below the horizon) against the road beside it and the sky above.
    local w = autotest.frameSize(false), h = autotest.frameSize(true)
    local carColor = autotest.frameColor(w / 2, h * 6 / 10)
    local road = autotest.frameColor(w / 10, h * 9 / 10)
    local sky = autotest.frameColor(w / 2, h / 10)
    autotest.log("frame " + w + "x" + h + " car " + colorText(carColor) + " road " + colorText(road) + " sky " + colorText(sky))
    if (channelDiff(carColor, road) < 60 || channelDiff(carColor, sky) < 60)
      return fail("the car does not show in front of the chase camera")
    // The level's parked car (a loose object of the level) on the far kerb, right of the street.
    local parked = autotest.frameColor(w * 636 / 1024, h * 394 / 768)
    autotest.log("parked car " + colorText(parked))
    if (((parked >> 16) & 255) - ((parked >> 8) & 255) < 40)
      return fail("the parked car does not show")
    startPos = c.getPos()
    startDir = heading(c)
    autotest.log(format("start %.2f %.2f %.2f heading %.3f", startPos.x, startPos.y, startPos.z, startDir))
    autotest.pushKey(KEY_W, true)
    phase = "gas"
  }
  else if (phase == "gas" && steps == 400)
  {
    local p = c.getPos(), d = c.getDirection()
    local forward = (p.x - startPos.x) * d.x + (p.z - startPos.z) * d.z
    autotest.log(format("after 3 s of gas: forward %.2f m, speed %.2f m/s, heading %.3f", forward, speed(c), heading(c)))
    if (forward < 3 || speed(c) < 2)
      return fail("the car did not drive forward")
    if (fabs(heading(c) - startDir) > 0.05)
      return fail("the car turned without steering")
    turnStart = heading(c)
    autotest.pushKey(KEY_A, true)
    phase = "left"
  }
  else if (phase == "left" && steps == 550)
  {
    local turned = heading(c) - turnStart
    autotest.log(format("after 1.5 s of A: heading %.3f (turned %.3f rad), speed %.2f m/s", heading(c), turned, speed(c)))
    // Left of a car heading +z is -x: the heading angle atan2(x, z) falls.
    if (turned > -0.2)
      return fail("the car did not turn left")
    autotest.pushKey(KEY_A, false)
    autotest.pushKey(KEY_W, false)
    autotest.pushKey(KEY_S, true)
    phase = "brake"
  }
  else if (phase == "brake")
  {
    brakeSteps++
    if (speed(c) < 0.3)
    {
      autotest.log(format("stopped after %.2f s of brake", brakeSteps * 0.01))
      autotest.pushKey(KEY_S, false)
      autotest.pushKey(KEY_C, true)
      autotest.pushKey(KEY_C, false)
      brakeSteps = 0
      phase = "orbit"
    }
    else if (brakeSteps == 600)
      fail(format("still %.2f m/s after 6 s of brake", speed(c)))
  }
  else if (phase == "orbit" && ++brakeSteps == 300)
  {
    local mode = game.getMode(), tm = TMatrix()
    if (mode.getCamera() != mode.orbit)
      return fail("C did not switch to the orbiting camera")
    mode.getCamera().getITm(tm)
    local p = c.getPos(), e = tm[3]
    local dist = sqrt((e.x - p.x) * (e.x - p.x) + (e.z - p.z) * (e.z - p.z))
    // Where the car stops beside a building the orbit's path runs through its wall; the camera is
    // kept out of it and slides along it, so off the path it must stand against the scene.
    local held = false
    foreach (d in [Point3(1, 0, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(0, 0, -1)])
      held = held || scene.trace(e, d, 1.0) != null
    autotest.log(format("orbiting camera %.2f m from the car, %.2f m up%s", dist, e.y - p.y, held ? ", against a wall" : ""))
    if ((dist < 5 || dist > 9) && !(held && dist >= 5 && dist < 14))
      return fail("the orbiting camera is not on its path")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
