// The demo city's traffic seen from the lot inside the loop: the local car parks there facing west,
// its camera behind it looking along the north road, where traffic queues for the red crossroads.
// - Traffic cars standing in view 10 to 30 m away (three at least) are drawn whole in each render mode
//   (0 one by one, 2 instanced): the pixel at the middle of its body differs from the one in mode 1,
//   which hides cars 8 m or more away and shows what is behind them.
// - The scripts' setTrafficLights lights the standing cars' lamps (dusk), dark without it.
// - Every body of the pool got a driver from the game mode, one of them police as the mode asked, and
//   the drivers whose cars drive in view are seen, the others not.
// - From the west side's middle south of the crossroads: its traffic light shows green while the loop
//   has green, red while it has red (the head of the phase lit, the others dark), both seen.
// Logs what it saw and "passed", quits 0; quits 1 at the first failure.
steps <- 0
done <- false
phase <- "place"
since <- 0
targets <- []   // [body centre, forward] of the standing cars looked at
seen <- {}      // render mode -> pixel colours at the targets' middles
lampsDark <- []
checked <- []   // body centres of the cars found drawn whole

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  done = true
}

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }

function flat(a, b) { return sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)) }

// The frame point of a world point, null behind the camera or near the frame's edge.
function project(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3]
  local z = d * cam[2]
  if (z < 3)
    return null
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0)
  local sx = (w / 2.0 + (d * cam[0]) / z * f).tointeger(), sy = (h / 2.0 - (d * cam[1]) / z * f).tointeger()
  if (sx < 20 || sy < 20 || sx >= w - 20 || sy >= h - 20)
    return null
  return [sx, sy]
}

function channel_diff(a, b)
{
  local d = 0
  foreach (shift in [0, 8, 16])
  {
    local x = abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF))
    if (x > d)
      d = x
  }
  return d
}

// The bodies standing in view 10 to 30 m from the camera: [centre, forward].
function standing()
{
  local b = autotest.trafficBodies(), out = []
  local eye = autotest.cameraTm()[3]
  for (local i = 0; i < b.len(); i += 10)
  {
    local c = Point3(b[i], b[i + 1], b[i + 2])
    local d = flat(c, eye)
    if (b[i + 6] == 0 && d > 10 && d < 30 && project(c) != null)
      out.append([c, Point3(b[i + 7], 0, b[i + 8])])
  }
  return out
}

// Whether the cars looked at still stand where they stood.
function still_there()
{
  local now = standing()
  foreach (t in targets)
  {
    local found = false
    foreach (n in now)
      found = found || flat(n[0], t[0]) < 0.05
    if (!found)
      return false
  }
  return true
}

function middles()
{
  local out = []
  foreach (t in targets)
  {
    local s = project(t[0])
    out.append(s == null ? 0 : autotest.frameColor(s[0], s[1]))
  }
  return out
}

// The frame's pixels, 17 a side, about the lamps of the cars looked at on their ends that face the
// camera (head or tail lamps, 0.65 m either side of the middle, 2.14 m ahead or behind it) and on
// the road 4.2 m ahead of them, where the headlights' beam falls.
function lamps()
{
  local out = []
  local eye = autotest.cameraTm()[3]
  foreach (t in targets)
  {
    local f = t[1], right = Point3(f.z, 0, -f.x)
    local end = (eye - t[0]) * f > 0 ? 2.14 : -2.14
    local road = t[0] + f * 4.2
    foreach (p in [t[0] + f * end - right * 0.65, t[0] + f * end + right * 0.65, Point3(road.x, 0.05, road.z)])
    {
      local s = project(p)
      if (s != null)
        out.extend(autotest.frameColors(s[0] - 8, s[1] - 8, 1, 17, 17))
    }
  }
  return out
}

function changed(first, now)
{
  local n = 0
  foreach (i, c in now)
    if (i < first.len() && channel_diff(c, first[i]) > 40)
      n++
  return n
}

// The traffic light's heads, at x, z (their faces 0.36 m south of the pole); each head's height is added.
HEADS <- Point3(-7, 0, -6.36)
headsSeen <- {}
lightPhase <- -1
lightSince <- 0

// A lit head shows its colour well above the others; a dark one the housing's near black.
function head_lit(name, c)
{
  local r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF
  if (name == "red")
    return r > 90 && r > 2 * g && r > 2 * b
  if (name == "green")
    return g > 90 && g > 2 * r
  return r > 90 && g > 70 && b < g / 2
}

function check_drivers()
{
  local police = 0
  local bodies = autotest.trafficBodies()
  foreach (d in ::traffic_drivers)
  {
    if (d.police)
      police++
    local c = d.getCar()
    if (c == null)
      continue
    local p = c.getPos(), bound = false
    for (local i = 0; i < bodies.len(); i += 10)
      bound = bound || flat(p, Point3(bodies[i], 0, bodies[i + 2])) < 1
    if (bound != d.shown)
      return fail(format("the driver of the traffic car at %.1f, %.1f is %s while its car is %s", p.x, p.z,
        d.shown ? "seen" : "hidden", bound ? "in view" : "out of view"))
  }
  if (police != ::police_cars || ::traffic_drivers.len() < 12)
    return fail(format("%d traffic drivers, %d police", ::traffic_drivers.len(), police))
}

function set_mode(m)
{
  autotest.trafficRenderMode(m)
  phase = "mode" + m
  since = 0
}

function autotest_step(dt)
{
  if (done)
    return
  steps++
  since++
  if (steps == 9000)
    return fail("nothing to look at in phase " + phase)
  local c = car()
  if (c == null)
    return
  if (phase == "place")
  {
    scene.setTrafficLights(false)
    local tm = TMatrix()
    tm[0] = Point3(0, 0, 1)
    tm[1] = Point3(0, 1, 0)
    tm[2] = Point3(-1, 0, 0)
    tm[3] = Point3(22, c.getPos().y + 0.05, -10)
    c.setTm(tm)
    phase = "wait"
    since = 0
    return
  }
  if (steps % 10 == 5)
    check_drivers()
  if (done)
    return
  if (phase == "wait")
  {
    if (since < 300 || since % 10 != 0)
      return
    targets = []
    foreach (t in standing())
    {
      local fresh = true
      foreach (c in checked)
        fresh = fresh && flat(c, t[0]) > 1
      if (fresh)
        targets.append(t)
    }
    if (targets.len() > 0)
      set_mode(0)
    return
  }
  if (since < 25)
    return
  if (phase != "heads" && !still_there())
  {
    autotest.log("a car looked at drove on: looking again")
    autotest.trafficRenderMode(0)
    phase = "wait"
    since = 300
    return
  }
  if (phase == "mode0" || phase == "mode1" || phase == "mode2")
  {
    local m = phase == "mode0" ? 0 : phase == "mode1" ? 1 : 2
    seen[m] <- middles()
    if (m < 2)
      return set_mode(m + 1)
    autotest.trafficRenderMode(0)
    // Lit from the rails' dusk, a dark car stands out from the street behind it by a little only.
    foreach (i, t in targets)
      foreach (drawn in [0, 2])
        if (channel_diff(seen[drawn][i], seen[1][i]) <= 12)
          return fail(format("the traffic car at %.1f, %.1f shows no body in mode %d: %08x, hidden %08x", t[0].x, t[0].z,
            drawn, seen[drawn][i], seen[1][i]))
    foreach (t in targets)
      checked.append(t[0])
    autotest.log(format("%d standing traffic cars drawn whole in modes 0 and 2", targets.len()))
    if (checked.len() < 3)
    {
      phase = "wait"
      since = 0
      return
    }
    lampsDark = lamps()
    scene.setTrafficLights(true)
    phase = "lamps"
    since = 0
    return
  }
  if (phase == "lamps")
  {
    if (since < 40)
      return
    local lit = changed(lampsDark, lamps())
    autotest.log(format("%d pixels about the lamps lit up", lit))
    if (lit < 6)
      return fail("the lamps did not light with the traffic's lights")
    // On to the west side's middle line south of the crossroads, facing its traffic light.
    local tm = TMatrix()
    tm[0] = Point3(1, 0, 0)
    tm[1] = Point3(0, 1, 0)
    tm[2] = Point3(0, 0, 1)
    tm[3] = Point3(0, c.getPos().y + 0.05, -24)
    c.setTm(tm)
    phase = "heads"
    since = 0
    return
  }
  if (phase == "heads")
  {
    // Judged once the lights have shown their phase for half a second: frames may lag the steps.
    local now = autotest.trafficLightPhase()
    if (now != lightPhase)
      lightPhase = now, lightSince = 0
    if (++lightSince < 50 || since < 100 || since % 10 != 0)
      return
    local want = now == 0 ? "green" : "red"
    local colours = {}
    foreach (name, y in {red = 3.65, yellow = 3.15, green = 2.65})
    {
      local s = project(HEADS + Point3(0, y, 0))
      if (s == null)
        return fail("the traffic light is out of the frame")
      colours[name] <- autotest.frameColor(s[0], s[1])
    }
    foreach (name, colour in colours)
      if (head_lit(name, colour) != (name == want))
        return fail(format("the traffic light's %s head is %s (%08x) while the crossroads' phase is %s", name,
          head_lit(name, colour) ? "lit" : "dark", colour, want))
    if (!(want in headsSeen))
      autotest.log(format("the traffic light shows %s: red %08x, yellow %08x, green %08x", want, colours.red, colours.yellow, colours.green))
    headsSeen[want] <- true
    if (headsSeen.len() < 2)
      return
    autotest.log("passed")
    autotest.quit(0)
    done = true
  }
}
