// A level reload in the drive: scene.load with no mode while W is held; the drive's mode starts again on
// the new level with a car of its own, which then drives forward under W. The sound is muted and the
// scene hidden all through the loading screen, and both back once the load returns; the engine's
// loaders advance that screen too, through the scenes' nodes as well. Quits 0 when all
// holds, 1 at the first failure (logged).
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
    if (autotest.soundCategoryMuted("master") || autotest.sceneHidden())
      return fail("muted or hidden before the reload")
    scene.load(scene.getName(), null)
    if (car() == null)
      return fail("no local car after the reload")
    local s = autotest.loadingScreenStates()
    autotest.log(format("loading screen began muted %d hidden %d, ended muted %d hidden %d", s[0] ? 1 : 0,
      s[1] ? 1 : 0, s[2] ? 1 : 0, s[3] ? 1 : 0))
    if (!s[0] || !s[1] || !s[2] || !s[3])
      return fail("the loading screen showed with the sound on or the scene shown")
    if (autotest.soundCategoryMuted("master") || autotest.sceneHidden())
      return fail("still muted or hidden after the reload")
    autotest.log(format("the engine's loaders gave %d loading steps", autotest.engineLoadingSteps()))
    // The demo city's two scene dumps (the city and its sky) give 18: the start and the end of each,
    // twelve lightmaps, and a step at each one's first node (every 16th node from the first).
    if (autotest.engineLoadingSteps() < 18)
      return fail("the loading screen did not advance through the scenes' nodes and lightmaps")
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
