// The local car's ambient lighting from the demo level's light set, as the car was last drawn with it:
// - in the open at the start it gets the dusk sky; under the street lamp (the west side's outer lane
//   at z -30) the lamp's warm light on top;
// - scene.setCloudyLighting(point, 0.5) halves the sky term the car gets and adds half the lighting at
//   the point (factor 1 shows that lighting alone: the pit under the land's hole, where the walls
//   keep most of the sky out); factor 0 takes the blend off again;
// - scene.setFakeLightPos(true, point) samples the lighting at the point wherever the car goes, until
//   it is switched off.
// Logs the readings and "passed", quits 0; quits 1 at the first failure.
steps <- 0
phase <- 0
since <- 0
done <- false
start <- null
open <- null
lamp <- null
lampAt <- null
dark <- null

LAMP_FOOT <- Point3(-3, 0.7, -30)
// Low in the pit under the land's hole (x -80..-72, z 72..80, 6 m deep): only the sky straight above.
SHUT_IN <- Point3(-76, -5, 76)

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  done = true
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }

function place(c, p)
{
  local tm = TMatrix()
  tm[0] = Point3(1, 0, 0)
  tm[1] = Point3(0, 1, 0)
  tm[2] = Point3(0, 0, 1)
  tm[3] = Point3(p.x, start.y + 0.05, p.z)
  c.setTm(tm)
}

function text(l) { return format("%.3f %.3f %.3f / y %.3f %.3f %.3f", l[0], l[1], l[2], l[3], l[4], l[5]) }

// Whether a matches b * k + c * (1 - k) in every coefficient.
function blend_of(a, b, c, k)
{
  foreach (i, v in a)
    if (fabs(v - (b[i] * k + c[i] * (1 - k))) > 0.004)
      return false
  return true
}

function same(a, b) { return blend_of(a, b, b, 1) }

// One step of the check per phase, each after 60 steps of the last change: the car's probe eases in
// and the frame drawn with the new lighting comes after the step.
function autotest_step(dt)
{
  if (done)
    return
  steps++
  since++
  if (steps == 6000)
    return fail("stuck in phase " + phase)
  local c = car()
  if (c == null || since < 60)
    return
  local l = autotest.carLighting(c)
  if (l.len() != 27)
    return fail("no lighting read from the car")
  since = 0
  phase++
  if (phase == 1)
  {
    start = c.getPos()
    open = l
    autotest.log("in the open: " + text(l))
    if (l[0] < 0.45 || l[0] > 0.65 || l[2] < l[0] || l[3] < 0.15)
      return fail("the open street is not the dusk sky")
    place(c, LAMP_FOOT)
  }
  else if (phase == 2)
  {
    lamp = l
    lampAt = c.getPos()
    autotest.log("under the lamp: " + text(l))
    if (l[0] < open[0] + 0.15 || l[0] <= l[2])
      return fail("the lamp's warm light does not reach the car under it")
    place(c, start)
  }
  else if (phase == 3)
  {
    if (!same(l, open))
      return fail("back at the start the car is not lit as before: " + text(l))
    scene.setCloudyLighting(SHUT_IN, 1.0)
  }
  else if (phase == 4)
  {
    dark = l
    autotest.log("cloudy 1 from the pit: " + text(l))
    if (l[0] > open[0] * 0.3 || l[3] > open[3] * 0.3)
      return fail("the pit is not the dark the car is lit with")
    scene.setCloudyLighting(SHUT_IN, 0.5)
  }
  else if (phase == 5)
  {
    autotest.log("cloudy 0.5: " + text(l))
    if (!blend_of(l, open, dark, 0.5))
      return fail("cloudy 0.5 does not halve the sky term and add half the pit's")
    scene.setCloudyLighting(SHUT_IN, 0)
  }
  else if (phase == 6)
  {
    if (!same(l, open))
      return fail("cloudy 0 leaves the blend on: " + text(l))
    scene.setFakeLightPos(true, lampAt)
    place(c, start + Point3(0, 0, -6))
  }
  else if (phase == 7)
  {
    autotest.log("fake light position at the lamp, car at the start: " + text(l))
    if (!same(l, lamp))
      return fail("the car is not lit as at the fake light position")
    place(c, Point3(30, 0, 0))
  }
  else if (phase == 8)
  {
    if (!same(l, lamp))
      return fail("on the east street the car is not lit as at the fake light position: " + text(l))
    scene.setFakeLightPos(false, lampAt)
    place(c, start)
  }
  else
  {
    if (!same(l, open))
      return fail("with the fake light position off the car is not lit from where it is: " + text(l))
    autotest.log("passed")
    autotest.quit(0)
    done = true
  }
}
