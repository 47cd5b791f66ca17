// The garage started directly (start_garage of the demo scripts): the view goes to the orbit camera
// 7 m from the car, which it keeps in the middle of the frame while the view turns slowly round it;
// a drag with the right button turns it much further, still 7 m away and still on the car. The
// headlights' light on the road at the car's nose is checked in the driving view first (lights on,
// then off: the city is at dusk).
// Quits 0 when all holds, 1 at the first failure (logged).
steps <- 0
phase <- "settle"
at <- 0
lit <- 0
before <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function eye() { return autotest.cameraTm()[3] }
function brightness(c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) }
// The road beside the car's nose in the chase view (the car hides what lies straight ahead), left
// and right of the body, within the headlights' reach.
function roadAhead()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true), sum = 0
  foreach (x in [w * 2 / 10, w * 8 / 10])
    sum += brightness(autotest.frameColor(x, h * 61 / 100))
  return sum
}
function centreIsCar()
{
  local c = autotest.frameColor(autotest.frameSize(false) / 2, autotest.frameSize(true) / 2)
  return ((c >> 16) & 255) > ((c >> 8) & 255) + 40
}
function distanceToCar() { return (eye() - car().getPos()).length() }

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (steps > 4000)
    return fail("timed out in " + phase)
  if (car() == null)
    return steps > 300 ? fail("no local car") : null
  if (phase == "settle" && steps == 150)
  {
    lit = roadAhead()
    car().getAttachments().setLights(false)
    phase = "dark"
    at = steps
  }
  else if (phase == "dark" && steps == at + 20)
  {
    local dark = roadAhead()
    autotest.log("road ahead lit " + lit + " dark " + dark)
    if (lit < dark + 60)
      return fail("the headlights do not light the road")
    car().getAttachments().setLights(true)
    if (!start_garage())
      return fail("the garage did not start")
    phase = "garage"
    at = steps
  }
  else if (phase == "garage" && steps == at + 60)
  {
    local d = distanceToCar()
    autotest.log("garage camera " + d + " from the car")
    if (fabs(d - 7.0) > 0.6)
      return fail("the garage camera is not 7 m from the car")
    if (!centreIsCar())
      return fail("the car is not in the middle of the garage view")
    before = eye()
    phase = "turntable"
    at = steps
  }
  else if (phase == "turntable" && steps == at + 100)
  {
    local moved = (eye() - before).length()
    autotest.log("turntable moved " + moved)
    if (moved < 0.3)
      return fail("the view does not turn")
    before = eye()
    autotest.pushMouseButton(1, true)
    phase = "drag"
    at = steps
  }
  else if (phase == "drag" && steps < at + 20)
    autotest.pushMouseMove(-10, 0)
  else if (phase == "drag" && steps == at + 20)
  {
    autotest.pushMouseButton(1, false)
    phase = "dragged"
    at = steps
  }
  else if (phase == "dragged" && steps == at + 120)
  {
    local moved = (eye() - before).length(), d = distanceToCar()
    autotest.log("drag moved " + moved + ", " + d + " from the car")
    if (moved < 3.0)
      return fail("the drag did not turn the view")
    if (fabs(d - 7.0) > 0.6 || !centreIsCar())
      return fail("the dragged view lost the car")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
