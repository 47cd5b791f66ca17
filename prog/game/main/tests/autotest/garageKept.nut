// What the garage paints stays on the player's car: the main menu's Garage, the green colour button,
// Escape to the main menu and its Drive show the car green (the button's colour, not one added to the
// red); started again in the same folder (AGAIN), the drive's car is green from the start. Quits 0
// when all holds, 1 at the first failure (logged).
AGAIN <- false
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_DOWN <- 0xD0

steps <- 0
phase <- AGAIN ? "drive" : "menu"
at <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function mode() { return game.getMode() }
function isA(cls) { local m = mode(); return m != null && m instanceof cls }
function car() { local m = mode(); return m == null || !("getLocalCar" in m) ? null : m.getLocalCar() }
function channel(c, shift) { return (c >> shift) & 255 }
function tap(key, from)
{
  if (steps == from)
    autotest.pushKey(key, true)
  else if (steps == from + 2)
    autotest.pushKey(key, false)
}
// The car's tail between the lamps, 0.7 m up, as the chase camera behind it shows it.
function tail()
{
  local c = car(), q = c.getPos() - c.getDirection() * 2.1 + Point3(0, 0.7, 0)
  local cam = autotest.cameraTm(), d = q - cam[3]
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0), z = d * cam[2]
  return autotest.frameColor((w / 2.0 + d * cam[0] / z * f).tointeger(), (h / 2.0 - d * cam[1] / z * f).tointeger())
}
function green(c) { return channel(c, 8) > 60 && channel(c, 8) > channel(c, 16) + 30 && channel(c, 8) > channel(c, 0) + 20 }

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (steps > 5000)
    return fail("timed out in " + phase)
  if (phase == "menu")
  {
    foreach (i, key in [KEY_DOWN, KEY_DOWN, KEY_RETURN])
      tap(key, 100 + 20 * i)
    if (steps > 142 && isA(Garage) && car() != null)
    {
      phase = "garage"
      at = steps
    }
    return
  }
  // The later steps count once the GUI has read every event pushed (the menu's keys keep their order).
  if (autotest.inputPending() > 0)
  {
    at++
    return
  }
  if (phase == "garage" && steps == at + 150)
    autotest.pushMouseMove(-5000, -5000) // to the corner: the next move lands where it says
  else if (phase == "garage" && steps == at + 170)
    autotest.pushMouseMove(16 + 20, autotest.frameSize(true) / 2 + 50) // the green button
  else if (phase == "garage" && steps == at + 190)
    autotest.pushMouseButton(0, true)
  else if (phase == "garage" && steps == at + 192)
  {
    autotest.pushMouseButton(0, false)
    phase = "leave"
    at = steps
  }
  else if (phase == "leave")
  {
    tap(KEY_ESCAPE, at + 50)
    if (steps > at + 52 && isA(MainMenu))
    {
      phase = "menu again"
      at = steps
    }
  }
  else if (phase == "menu again")
  {
    tap(KEY_RETURN, at + 100) // Drive
    if (steps > at + 102 && isA(FreeDrive) && !isA(Garage) && car() != null)
    {
      phase = "drive"
      at = steps
    }
  }
  else if (phase == "drive" && car() != null && steps >= at + 300)
  {
    // Frames may lag the act steps on a busy machine: the look waits up to a second for the paint.
    local c = tail()
    if (!green(c) && steps < at + 400)
      return
    autotest.log(format("the car's tail %06X", c & 0xFFFFFF))
    if (!green(c))
      return fail("the drive's car is not green")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
