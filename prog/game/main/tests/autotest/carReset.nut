// The reset key (R, "demo/reset") puts a car that lies on its side back on its wheels where it lay,
// facing the way it faced: the car is laid on its left flank, then R is tapped. Quits 0 when all
// holds, 1 at the first failure (logged).
KEY_R <- 0x13

steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
laid <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
}

function autotest_step(dt)
{
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  local mode = game.getMode()
  local car = mode == null ? null : mode.getLocalCar()
  if (car == null)
    return
  local tm = TMatrix()
  car.getTm(tm)
  if (steps == 100)
  {
    // On its left flank: up becomes the old left, right becomes up; forward stays.
    local side = TMatrix()
    side[0] = tm[1]
    side[1] = tm[0] * -1.0
    side[2] = tm[2]
    side[3] = tm[3] + Point3(0, 0.5, 0)
    car.setTm(side)
    laid = Point3(tm[3].x, tm[3].y, tm[3].z)
  }
  else if (steps == 300)
  {
    if (tm[1].y > 0.5)
      return fail(format("the car did not stay on its side (up %.2f)", tm[1].y))
    autotest.pushKey(KEY_R, true)
    autotest.pushKey(KEY_R, false)
  }
  else if (steps == 500)
  {
    local d = tm[3] - laid
    if (tm[1].y < 0.95)
      return fail(format("not on its wheels after the reset (up %.2f)", tm[1].y))
    if (sqrt(d.x * d.x + d.z * d.z) > 1.5)
      return fail(format("moved %.1f m from where it lay", sqrt(d.x * d.x + d.z * d.z)))
    if (tm[2].z < 0.95) // the drive's start faces +z
      return fail(format("turned away (forward %.2f, %.2f)", tm[2].x, tm[2].z))
    autotest.log("passed")
    autotest.quit(0)
  }
}
