// A level reload in the drive: scene.load with no mode while W is held; the drive's mode starts again on
// the new level with a car of its own, which then drives forward under W. Quits 0 when all holds, 1 at
// the first failure (logged).
KEY_W <- 0x11

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
startPos <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  steps = -1000000
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }

function autotest_step(dt)
{
  if (steps < 0)
    return
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  if (steps == 50)
    autotest.pushKey(KEY_W, true)
  else if (steps == 100)
  {
    if (car() == null)
      return fail("no local car before the reload")
    scene.load(scene.getName(), null)
    if (car() == null)
      return fail("no local car after the reload")
  }
  else if (steps == 130)
    startPos = car().getPos()
  else if (steps == 330)
  {
    autotest.pushKey(KEY_W, false)
    local c = car()
    if (c == null)
      return fail("the car went after the reload")
    local moved = c.getPos() - startPos
    autotest.log(format("moved %.2f m after the reload", moved.length()))
    if (moved.length() < 2.0)
      return fail("the car did not drive on after the reload")
    autotest.log("passed")
    autotest.quit(0)
  }
}
