// The demo's key action "script/headlights" (L) belongs to the group "CarControl": it switches the
// driven car's headlights, does nothing while the pause menu shows (the menus' input mode is current,
// not the car's), and works again once the drive resumes. Quits 0 when all holds, 1 at the first
// failure (logged).
KEY_ESCAPE <- 0x01
KEY_L <- 0x26

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
phase <- 0
since <- 0
held <- null // the key to release 5 steps after its press

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = -1
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function lightsOn() { return ::headlights.on }
// A key's press; its release follows a few steps later, so that the game's polls see it held.
function tap(key)
{
  autotest.pushKey(key, true)
  held = key
  since = 0
}

// Each phase: what to check once its keys have had 20 steps, and the key that starts the next one.
phases <- [
  { check = function() { return lightsOn() ? null : "the headlights start off" }, key = KEY_L },
  { check = function() { return lightsOn() ? "L did not switch the headlights while driving" : null }, key = KEY_ESCAPE },
  { check = function() { return autotest.gamePaused() ? null : "Escape did not open the pause menu" }, key = KEY_L },
  { check = function() { return lightsOn() ? "L switched the headlights in the pause menu" : null }, key = KEY_ESCAPE },
  { check = function() { return autotest.gamePaused() ? "Escape did not resume the drive" : null }, key = KEY_L },
  { check = function() { return lightsOn() ? null : "L did not switch the headlights after the menu" }, key = null },
]

function autotest_step(dt)
{
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  since++
  if (phase < 0)
    return
  if (held != null && since == 5)
  {
    autotest.pushKey(held, false)
    held = null
  }
  if (car() == null)
    return steps > 100 ? fail("no local car") : null
  if (steps < 100 || (phase > 0 && since < 20))
    return
  local p = phases[phase]
  local error = p.check()
  autotest.log(format("phase %d: headlights %s, paused %s", phase, lightsOn() ? "on" : "off",
    autotest.gamePaused() ? "yes" : "no"))
  if (error != null)
    return fail(error)
  if (p.key == null)
  {
    autotest.log("passed")
    autotest.quit(0)
    phase = -1
    return
  }
  tap(p.key)
  phase++
}
