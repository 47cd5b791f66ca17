// The local car's object shadow on the street, read in the still frame behind the car at its start.
// The level's ambient light comes from above, a little from +x and +z, so the shadow falls under the
// car and past its tail towards the camera. Logs the summed red, green and blue of street points
// just behind the tail ("shade") and of street points well away from the car ("far"); the test runs
// it with the object shadows on and off and compares. Quits 0 when it has read them, 1 without a car.
steps <- 0
function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function project(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3]
  local x = d * cam[0], y = d * cam[1], z = d * cam[2]
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2) / tan(autotest.fieldOfView() * PI / 360)
  return [(w / 2 + x / z * f).tointeger(), (h / 2 - y / z * f).tointeger()]
}
function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  steps = -100000
}
// The summed channels of the street points at (side, back) metres from the car's origin.
function streetSum(c, offsets)
{
  local p = c.getPos(), d = c.getDirection(), side = Point3(d.z, 0, -d.x), ground = Point3(p.x, p.y + 1, p.z)
  scene.traceToGround(ground)
  local sum = 0
  foreach (o in offsets)
  {
    local s = project(Point3(p.x, ground.y, p.z) + side * o[0] - d * o[1]), px = autotest.frameColor(s[0], s[1])
    sum += ((px >> 16) & 255) + ((px >> 8) & 255) + (px & 255)
  }
  return sum
}
function autotest_step(dt)
{
  steps++
  local c = car()
  if (steps == 100)
  {
    if (c == null)
      return fail("no local car")
    c.getAttachments().setLights(false) // the headlights' pool is not what is measured
  }
  if (steps != 300)
    return
  // Behind the rear wheels, 1.9 to 2.2 m behind the origin, across the car's width; beside the car
  // and ahead of it, 3 m and more to the sides.
  local shade = streetSum(c, [[-0.8, 1.9], [0, 1.9], [0.8, 1.9], [-0.4, 2.1], [0.4, 2.1], [0, 2.2]])
  local far = streetSum(c, [[-3.5, 0], [3.5, 0], [-3, -4], [3, -4]])
  autotest.log(format("shade %d", shade))
  autotest.log(format("far %d", far))
  autotest.saveFrame("frame.jpg")
  autotest.quit(0)
}
