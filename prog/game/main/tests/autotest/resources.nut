// The script API's shader variables and resources in the drive: the road reflection and the car
// paint's reflection range and window tint find their variables in the demo's shaders; then
// game.optimizeResources bakes the local car's paint texture (its paint image dropped) and the car
// drives on. Quits 0 when all holds, 1 at the first failure (logged).
steps <- 0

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
  steps++
  if (steps == 30)
  {
    if (car() == null)
      return fail("no local car")
    scene.setRoadReflection(0.5)
    local paint = CarPaint()
    paint.startPaint(car())
    paint.setPartColor("body", "MIN_REFLECT", Color3(0.2, 0.2, 0.2))
    paint.setPartColor("body", "max_reflect", Color3(0.6, 0.6, 0.6))
    paint.setWindowsColor(Color3(0.5, 0.5, 0.5), 0.8, 0.1)
    if (autotest.localCarPaintBaked())
      return fail("the paint was baked before")
    game.optimizeResources(true)
    if (!autotest.localCarPaintBaked())
      return fail("the paint was not baked")
  }
  else if (steps == 60)
  {
    if (car() == null)
      return fail("the car went")
    autotest.log("passed")
    autotest.quit(0)
  }
}
