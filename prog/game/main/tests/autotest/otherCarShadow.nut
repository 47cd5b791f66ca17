// The shadow decal of a car other than the player's: a second car stands on the street 7 m ahead of
// the player's and 2.8 m to its left, seen from the player's camera in a still frame. Logs the summed
// red, green and blue of street points under the other car's tail, inside its box ("shade"), and of
// street points well away from both cars ("far"); the test runs it with the car shadows on and off and
// compares. Quits 0 when it has read them, 1 without a car.
steps <- 0
other <- null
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
// The street's height under a point.
function ground(p)
{
  local g = Point3(p.x, p.y + 1, p.z)
  scene.traceToGround(g)
  return g.y
}
// The summed channels of the street points at (side, back) metres from the car's origin.
function streetSum(c, offsets)
{
  local p = c.getPos(), d = c.getDirection(), side = Point3(d.z, 0, -d.x), y = ground(p)
  local sum = 0
  foreach (o in offsets)
  {
    local s = project(Point3(p.x, y, p.z) + side * o[0] - d * o[1]), px = autotest.frameColor(s[0], s[1])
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
    local p = c.getPos(), d = c.getDirection(), side = Point3(d.z, 0, -d.x), tm = TMatrix()
    tm[0] = side
    tm[1] = Point3(0, 1, 0)
    tm[2] = d
    tm[3] = p + d * 7 - side * 2.8
    tm[3].y = ground(tm[3]) + 0.6
    other = scene.createCar("demo_car", tm)
    if (other == null)
      return fail("no second car")
  }
  if (steps != 300)
    return
  // Under the other car's tail, 0.8 to 1.6 m behind its origin, across its width; and the street
  // between the two cars and beyond the other one on the far side.
  local shade = streetSum(other, [[-0.6, 0.8], [0, 0.8], [0.6, 0.8], [-0.6, 1.2], [0, 1.2], [0.6, 1.2], [-0.4, 1.6], [0.4, 1.6]])
  local far = streetSum(other, [[-3, 4], [-3, 0], [3, -4], [-2.5, 6]])
  autotest.log(format("shade %d", shade))
  autotest.log(format("far %d", far))
  autotest.saveFrame("frame.jpg")
  autotest.quit(0)
}
