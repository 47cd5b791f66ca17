// The demo car's paint reflects the environment cube in the running game: the paint alone is red
// (0.75, 0.08, 0.06: green and blue a tenth of red or less under any grey light), and its clear coat
// blends 0.3 of the reflected city in, whose grey and green lift green and blue to a fifth of red and
// more. Read at the car's tail and its bumper, in the still frame behind it. Quits 0 when all holds, 1
// at the first failure (logged).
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
function autotest_step(dt)
{
  steps++
  if (steps != 300)
    return
  local c = car()
  if (c == null)
    return fail("no local car")
  local p = c.getPos(), d = c.getDirection()
  // The tail between the lamps, 0.7 m up, and the bumper below it, 0.45 m up.
  foreach (name, q in {tail = p - d * 2.1 + Point3(0, 0.7, 0), bumper = p - d * 2.14 + Point3(0, 0.45, 0)})
  {
    local s = project(q), px = autotest.frameColor(s[0], s[1])
    local r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255
    autotest.log(format("%s at %d,%d: %d %d %d", name, s[0], s[1], r, g, b))
    if (r < 60 || r < 2 * g)
      return fail(name + " is not the red paint")
    if (g * 5 < r || b * 8 < r)
      return fail(name + " shows no reflection")
  }
  autotest.log("passed")
  autotest.quit(0)
}
