// A run without a game mode (race_mode "none"): no mode, the free camera's HUD script shows, and W
// flies the camera forward. Quits 0 when all holds, 1 at the first failure (logged).
KEY_W <- 0x11

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
start <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  steps = -1000000
}

function autotest_step(dt)
{
  if (steps < 0)
    return
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  if (steps == 20)
  {
    if (game.getMode() != null)
      return fail("a game mode runs")
    if (::hud_text != "free camera")
      return fail("the HUD shows '" + ::hud_text + "'")
    start = autotest.cameraTm()
    autotest.pushKey(KEY_W, true)
  }
  else if (steps == 120)
  {
    autotest.pushKey(KEY_W, false)
    local cam = autotest.cameraTm()
    local forward = (cam[3] - start[3]) * start[2]
    autotest.log(format("the camera flew %.2f m forward", forward))
    if (forward < 0.5)
      return fail("the camera did not fly forward")
    autotest.log("passed")
    autotest.quit(0)
  }
}
