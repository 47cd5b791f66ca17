// The demo car's body dents where it is hit, as a player meets it. At 30 km/h the player's car brushes
// past a parked car on the street north of the crossroads, its front corner on the other's flank: each
// dents where it was hit, no vertex of either cabin (glass, pillars and roof: everything above the
// shoulder) moves more than 0.15 m, and the glass stays. At 60 km/h into the wall of the north-east
// building the car's front shows a clear dent (a front vertex 0.1 m and more back), which a frame from
// beside the car shows: paint where the bonnet's front edge stood before, none after, and the roof
// still on its pillars where the glass may have gone. Through both no part of the body comes apart:
// cabin vertices within 12 cm of each other at rest stay within 5 cm of moving alike (the roof moves
// with the pillars and the glass). Quits 0 when all holds, 1 at the first failure (logged).
KNOCK <- 30 / 3.6
CRASH <- 60 / 3.6
CABIN_Y <- 0.9 // the shoulder's top, under the glass

steps <- 0
phase <- "start"
at <- 0
other <- null
before <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function dot(a, b) { return a.x * b.x + a.y * b.y + a.z * b.z }
// Upright at p facing along dir, at rest.
function place(c, p, dir)
{
  local tm = TMatrix()
  tm[0] = Point3(dir.z, 0, -dir.x)
  tm[2] = dir
  tm[3] = p
  c.setTm(tm)
  c.postReset()
}
function launch(c, speed) { c.addImpulse(c.getMassCenter(), c.getDirection() * (speed * c.getMass()), null) }

// The body's vertices: where each lies at rest in the car's space and how far it moved.
function vertices(c)
{
  local v = autotest.bodyVertices(c), out = []
  for (local i = 0; i + 5 < v.len(); i += 6)
    out.append({rest = Point3(v[i], v[i + 1], v[i + 2]), by = Point3(v[i + 3], v[i + 4], v[i + 5])})
  return out
}
// The farthest any vertex at rest inside the box moved.
function most(vs, lo, hi)
{
  local m = 0.0
  foreach (x in vs)
    if (x.rest.x >= lo.x && x.rest.y >= lo.y && x.rest.z >= lo.z && x.rest.x <= hi.x && x.rest.y <= hi.y && x.rest.z <= hi.z)
      m = x.by.length() > m ? x.by.length() : m
  return m
}
function cabin(vs) { return most(vs, Point3(-2, CABIN_Y, -3), Point3(2, 2, 3)) }
// The largest difference of movement between two cabin vertices within 12 cm of each other at rest.
function apart(vs)
{
  local top = [], m = 0.0
  foreach (x in vs)
    if (x.rest.y >= CABIN_Y)
      top.append(x)
  for (local i = 0; i < top.len(); i++)
    for (local k = i + 1; k < top.len(); k++)
      if ((top[i].rest - top[k].rest).length() < 0.12)
      {
        local d = (top[i].by - top[k].by).length()
        m = d > m ? d : m
      }
  return m
}
function checkWhole(name, vs)
{
  local a = apart(vs)
  autotest.log(format("%s: cabin vertices apart by %.3f at most", name, a))
  if (a > 0.05)
    fail(name + " comes apart")
}

// The side camera: 6 m to the car's left, level with the bonnet's front edge, looking across it.
class SideCamera extends CarCamera
{
  tm = null
  function update(target, dt, lookBack)
  {
    local c = ::car(), ahead = c.getDirection(), left = Point3(-ahead.z, 0, ahead.x)
    local edge = c.getPos() + ahead * 2.05 + Point3(0, 0.8, 0)
    if (tm == null)
      tm = TMatrix()
    tm[2] = left * -1.0
    tm[1] = Point3(0, 1, 0)
    tm[0] = tm[1] % tm[2]
    tm[3] = edge + left * 6.0
    return tm
  }
}
// The frame's colour where a point of the car's frame shows.
function seen(local_)
{
  local c = car(), tm = TMatrix()
  c.getTm(tm)
  local p = tm[3] + tm[0] * local_.x + tm[1] * local_.y + tm[2] * local_.z
  local cam = autotest.cameraTm(), d = p - cam[3], z = dot(d, cam[2])
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0)
  return autotest.frameColor((w / 2.0 + dot(d, cam[0]) / z * f).tointeger(), (h / 2.0 - dot(d, cam[1]) / z * f).tointeger())
}
function paint(c) { local r = (c >> 16) & 255, g = (c >> 8) & 255; return r > 60 && r > 2 * g }
EDGE <- Point3(0, 0.8, 2.05) // the bonnet's front edge, in the car's frame
BODY <- Point3(0, 0.6, 0.3) // the door
PILLAR <- Point3(-0.77, 1.07, -0.2) // the near pillar behind the door, under the roof

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  local c = car()
  if (c == null)
    return steps > 1000 ? fail("no car") : null
  if (phase == "start" && steps == 100)
  {
    // The other car stands along the street, its flank 1.7 m right of the player's middle; the
    // player's car heads 12 degrees to the right, its front 4 m behind the other's tail.
    local tm = TMatrix()
    tm[3] = Point3(2, 0.6, 30)
    other = scene.createCar("demo_car", tm)
    if (other == null)
      return fail("no second car")
    place(c, Point3(-0.6, 0.6, 23.8), Point3(sin(0.21), 0, cos(0.21)))
    phase = "knock"
    at = steps
  }
  else if (phase == "knock" && steps == at + 100)
    launch(c, KNOCK)
  else if (phase == "knock" && steps == at + 300)
  {
    local own = vertices(c), hit = vertices(other)
    local front = most(own, Point3(0.3, -1, 1.5), Point3(2, 2, 3)), side = most(hit, Point3(-2, -1, -3), Point3(-0.8, 2, 3))
    autotest.log(format("30 km/h: the front corner dented %.3f, the other's flank %.3f; cabins moved %.3f and %.3f; %d and %d windows broken", front,
      side, cabin(own), cabin(hit), autotest.brokenWindows(c), autotest.brokenWindows(other)))
    if (front < 0.01 || side < 0.01)
      return fail("the knock dented nothing")
    if (cabin(own) > 0.15 || cabin(hit) > 0.15)
      return fail("a cabin folded at 30 km/h")
    if (autotest.brokenWindows(c) + autotest.brokenWindows(other) > 0)
      return fail("the glass went at 30 km/h")
    checkWhole("the knocking car", own)
    checkWhole("the knocked car", hit)
    if (phase == "done")
      return
    // Repaired and facing the building's west wall (x 15) from 12 m off.
    c.getDeformer().fullRepair()
    scene.destroyCar(other)
    other = null
    place(c, Point3(0.9, 0.6, 27.5), Point3(1, 0, 0))
    game.getMode().camera = SideCamera()
    c.getAttachments().setLights(false) // no lamp's glow over the front
    phase = "crash"
    at = steps
  }
  else if (phase == "crash" && steps == at + 100)
  {
    before = [seen(EDGE), seen(BODY)]
    autotest.log(format("before the crash: edge %06X, body %06X, pillar %06X", before[0] & 0xFFFFFF, before[1] & 0xFFFFFF,
      seen(PILLAR) & 0xFFFFFF))
    if (!paint(before[0]) || !paint(before[1]))
      return fail("the side camera does not show the car's front")
    launch(c, CRASH)
  }
  else if (phase == "crash" && steps == at + 400)
  {
    local own = vertices(c), front = most(own, Point3(-2, -1, 2.0), Point3(2, 2, 3))
    autotest.log(format("60 km/h: the front dented %.3f, the cabin moved %.3f, %d windows broken", front, cabin(own), autotest.brokenWindows(c)))
    if (front < 0.1)
      return fail("no clear dent at 60 km/h")
    checkWhole("the crashed car", own)
    if (phase == "done")
      return
    autotest.saveFrame("dent.tga")
    local edge = seen(EDGE), body = seen(BODY), pillar = seen(PILLAR)
    autotest.log(format("after the crash: edge %06X, body %06X, pillar %06X", edge & 0xFFFFFF, body & 0xFFFFFF,
      pillar & 0xFFFFFF))
    if (paint(edge) || !paint(body))
      return fail("the frame does not show the dent")
    if (!paint(pillar))
      return fail("nothing holds the roof")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
