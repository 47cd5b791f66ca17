// A key action of the demo's scripts (keyboard_shortcuts, bound in config/hotkey.blk) beside the car's
// keys: L ("script/headlights") runs its handler, which switches the driven car's headlights, on each
// press and not on the release, while W (a car key) held through it all drives the car forward. Quits
// 0 when all holds, 1 at the first failure (logged).
KEY_W <- 0x11
KEY_L <- 0x26

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
phase <- "settle"
since <- 0
startPos <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function lightsOn() { return ::headlights.on }
function push(key, down)
{
  autotest.pushKey(key, down)
  since = 0
}

function autotest_step(dt)
{
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  since++
  if (phase == "done")
    return
  local c = car()
  if (c == null)
  {
    if (steps > 100)
      fail("no local car")
    return
  }
  if (phase == "settle" && steps == 100)
  {
    if (!lightsOn())
      return fail("the headlights start off")
    startPos = c.getPos()
    push(KEY_W, true)
    autotest.pushKey(KEY_L, true)
    phase = "first press"
  }
  else if (phase == "first press" && since == 20)
  {
    autotest.log("after the first press: headlights " + (lightsOn() ? "on" : "off"))
    if (lightsOn() || ::headlights.car != c)
      return fail("the shortcut's keydown did not run on its key")
    push(KEY_L, false)
    phase = "release"
  }
  else if (phase == "release" && since == 20)
  {
    if (lightsOn())
      return fail("the release ran the keydown handler")
    push(KEY_L, true)
    phase = "second press"
  }
  else if (phase == "second press" && since == 20)
  {
    autotest.log("after the second press: headlights " + (lightsOn() ? "on" : "off"))
    if (!lightsOn())
      return fail("the second press did not switch the headlights back on")
    push(KEY_L, false)
    phase = "drive"
  }
  else if (phase == "drive" && since == 200)
  {
    local p = c.getPos(), d = c.getDirection()
    local forward = (p.x - startPos.x) * d.x + (p.z - startPos.z) * d.z
    autotest.log(format("W held beside the shortcut: forward %.2f m, speed %.2f m/s", forward, c.getSpeed().length()))
    if (forward < 3)
      return fail("the car keys did not drive the car")
    autotest.pushKey(KEY_W, false)
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
