// The local car's tyres sound the ground they roll on: standing still nothing rolls; driven up the
// north-south street (physical material "road") the asphalt loop plays ("sounds/wheels" "roll_asphalt")
// and the grass one does not; put on the lot east of the street (material "grass") still driving, the
// grass loop plays and the asphalt one has ended; braked to a stop (the brake, then the hand brake
// alone) both end. Quits 0 when all holds, 1 at the first failure (logged).
KEY_W <- 0x11
KEY_S <- 0x1F
KEY_SPACE <- 0x39

steps <- 0
phase <- "settle"
since <- 0 // steps in the phase in which the GUI had read every key pushed
seen <- { roll_asphalt = 0, roll_grass = 0 }
braking <- true // the brake key is held

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
function rolling(name) { return autotest.soundEventInstances("sounds/wheels", name) }
function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}
// Facing +z at (x, z), a little above the ground it stands on.
function place(c, x, z)
{
  local tm = TMatrix()
  tm[0] = Point3(1, 0, 0)
  tm[1] = Point3(0, 1, 0)
  tm[2] = Point3(0, 0, 1)
  tm[3] = Point3(x, c.getPos().y + 0.05, z)
  c.setTm(tm)
}
function watch()
{
  foreach (name, n in seen)
  {
    local now = rolling(name)
    if (now > n)
      seen[name] = now
  }
}
function report(where)
{
  local c = car(), p = c.getPos()
  autotest.log(format("%s: asphalt %d, grass %d (most seen %d, %d); speed %.1f m/s at %.1f %.1f", where,
    rolling("roll_asphalt"), rolling("roll_grass"), seen.roll_asphalt, seen.roll_grass, c.getSpeed().length(), p.x, p.z))
}

function autotest_step(dt)
{
  steps++
  if (autotest.inputPending() == 0)
    since++
  if (phase == "done")
    return
  local c = car()
  if (c == null)
  {
    if (steps > 200)
      fail("no local car")
    return
  }
  if (phase == "settle" && steps >= 100)
  {
    place(c, 0, -50)
    phase = "still"
    since = 0
  }
  else if (phase == "still" && since == 100)
  {
    report("standing on the street")
    if (rolling("roll_asphalt") + rolling("roll_grass") != 0)
      return fail("a rolling sound while the car stands")
    autotest.pushKey(KEY_W, true)
    phase = "street"
    since = 0
  }
  else if (phase == "street")
  {
    watch()
    if (since == 150)
    {
      report("driving up the street")
      if (seen.roll_asphalt == 0 || seen.roll_grass != 0)
        return fail("the street does not roll on asphalt alone")
      place(c, 12, -55)
      seen = { roll_asphalt = 0, roll_grass = 0 }
      phase = "lot"
      since = 0
    }
  }
  else if (phase == "lot")
  {
    watch()
    if (since == 120)
    {
      report("driving over the lot")
      if (seen.roll_grass == 0 || rolling("roll_grass") == 0 || rolling("roll_asphalt") != 0)
        return fail("the lot does not roll on grass alone")
      autotest.pushKey(KEY_W, false)
      autotest.pushKey(KEY_S, true)
      autotest.pushKey(KEY_SPACE, true)
      phase = "brake"
      since = 0
    }
  }
  else if (phase == "brake")
  {
    if (braking && c.getSpeed().length() < 1)
    {
      autotest.pushKey(KEY_S, false) // held on, the brake key drives the car back once it stands
      ::braking = false
    }
    if (c.getSpeed().length() < 0.05 && rolling("roll_asphalt") + rolling("roll_grass") == 0)
    {
      report("stopped")
      autotest.pushKey(KEY_SPACE, false)
      autotest.log("passed")
      autotest.quit(0)
      phase = "done"
    }
    else if (since == 600)
    {
      report("braking")
      fail("still rolling after 6 s of braking")
    }
  }
}
