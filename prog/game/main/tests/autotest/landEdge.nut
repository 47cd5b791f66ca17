// The land keeps the cars on it: the demo car driven flat out north from its start, up the street,
// over the meadow and into the hills, meets the land's rim and stays on the land, never falling off
// its edge (the land's samples end 126 m out). Quits 0 with "passed" logged, 1 at the first failure.
KEY_W <- 0x11
EDGE <- 126.0
STEPS <- 3000 // 30 s at full throttle: enough to reach the edge from the start, 176 m away

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
farthest <- 0.0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  steps = -1
}

function autotest_step(dt)
{
  if (steps < 0)
    return
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  local mode = game.getMode()
  local car = mode == null ? null : mode.getLocalCar()
  if (car == null)
    return
  if (steps == 50)
    autotest.pushKey(KEY_W, true)
  local p = car.getPos()
  if (p.z > farthest)
    farthest = p.z
  if (p.y < -2 || abs(p.x) > EDGE || abs(p.z) > EDGE)
    return fail(format("the car left the land at %.1f, %.1f, %.1f after %d steps", p.x, p.y, p.z, steps))
  if (steps < STEPS)
    return
  autotest.pushKey(KEY_W, false)
  if (farthest < 100)
    return fail(format("the car got only to z %.1f", farthest))
  autotest.log(format("farthest %.1f, at %.1f, %.1f, %.1f", farthest, p.x, p.y, p.z))
  autotest.log("passed")
  autotest.quit(0)
  steps = -1
}
