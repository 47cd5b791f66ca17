// Field-of-view shakes on the chase camera, frame by frame (a frame after every step): a shake of
// amplitude 10 keeps the frame's field of view within 10 of the camera's 90 while it swings, and the
// field of view is 90 again once the shake has died away, and once a lasting shake is cleared. A
// smoothing filter on a still field of view changes nothing. Quits 0 when all holds, 1 at the first
// failure (logged).
steps <- 0
phase <- "settle"
since <- 0
base <- 0.0
low <- 1000.0
high <- -1000.0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}
function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function next(p)
{
  phase = p
  since = 0
  low = 1000.0
  high = -1000.0
}
// The frame's field of view into the phase's range; false (failed) when it leaves base +- 10.
function watch()
{
  local fov = autotest.fieldOfView()
  low = fov < low ? fov : low
  high = fov > high ? fov : high
  if (fabs(fov - base) > 10.01)
  {
    fail(format("%s: the field of view is %.2f, more than 10 from %.2f", phase, fov, base))
    return false
  }
  return true
}
function settled(what)
{
  local fov = autotest.fieldOfView()
  autotest.log(format("%s: the field of view swung %.2f .. %.2f, now %.2f", what, low, high, fov))
  if (high - low < 10)
    return fail(what + ": the shake hardly showed")
  if (fabs(fov - base) > 0.001)
    return fail(format("%s: the field of view stays at %.2f", what, fov))
  return true
}

function autotest_step(dt)
{
  steps++
  since++
  if (phase == "done")
    return
  if (car() == null)
  {
    if (steps > 100)
      fail("no local car")
    return
  }
  if (phase == "settle" && steps == 100)
  {
    base = autotest.fieldOfView()
    autotest.log(format("the camera's field of view: %.2f", base))
    if (fabs(base - 90) > 0.001)
      return fail("the chase camera's field of view is not 90")
    // Amplitude 10 decaying at 1/s, 3 swings a second: below 0.5 after 3 s.
    scene.filterCameraShakeFov(10, 1, 6 * PI, 0.5)
    next("decaying shake")
  }
  else if (phase == "decaying shake")
  {
    if (!watch())
      return
    if (since == 400 && settled("the decaying shake"))
    {
      // An undamped shake, cleared after a second.
      scene.filterCameraShakeFov(10, 0, 6 * PI, 0.5)
      next("lasting shake")
    }
  }
  else if (phase == "lasting shake")
  {
    if (!watch())
      return
    if (since == 100)
      scene.clearCameraFilters()
    else if (since == 110 && settled("the cleared shake"))
    {
      scene.filterCameraSmooth(true, true, true, 0.5, 0)
      next("smoothing")
    }
  }
  else if (phase == "smoothing" && since == 50)
  {
    local fov = autotest.fieldOfView()
    scene.clearCameraFilters()
    if (fabs(fov - base) > 0.001)
      return fail(format("smoothing a still field of view gave %.2f", fov))
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
