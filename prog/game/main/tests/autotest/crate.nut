// The player's car scrapes past the level's crate: the scrape throws the crate's collision sparks (the
// spark trails hold live sparks) and the frame shows them (bright yellow pixels, green at least red's
// less 15 and blue at least 60 below green, which no lit surface in this view reaches), and it raises
// the crate's dust, a collision effect of the car (one with live particles), and the car's body plays
// the impact sound of the crate's wood (an instance of "sounds/phys" "impact" is live). The car is put
// on the east-west street east of the crate, nosing west 10 degrees towards the crate's side of the
// street, so that its nose passes the crate and its left flank slides along the crate's corner.
// Before it drives, the demo's crowd on the pavement beyond the crate moves in the still frame (pixels
// around the fans' places differ between two frames). Quits 0 when all holds, 1 at the first failure
// (logged).
KEY_W <- 0x11

steps <- 0
phase <- "settle"
since <- 0 // steps in the phase in which the GUI had read every key pushed
baseline <- 0
best <- 0
sparked <- 0
dusted <- 0
impacts <- 0
impactVoices <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}
// The frame pixel of a world point through the frame's camera (x right, y up, z forward, horizontal
// field of view); null behind the camera.
function project(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3]
  local x = d * cam[0], y = d * cam[1], z = d * cam[2]
  if (z < 0.5)
    return null
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2) / tan(autotest.fieldOfView() * PI / 360)
  return [(w / 2 + x / z * f).tointeger(), (h / 2 - y / z * f).tointeger()]
}
// The frame's pixels, 2 apart, in the screen box of the crowd (its four places, feet to heads).
function crowdBox()
{
  local box = [100000, 100000, -100000, -100000]
  foreach (p in ::fan_places)
    foreach (dy in [0.0, 1.8])
    {
      local s = project(p + Point3(0, dy, 0))
      if (s == null)
        return null
      box = [s[0] < box[0] ? s[0] : box[0], s[1] < box[1] ? s[1] : box[1], s[0] > box[2] ? s[0] : box[2], s[1] > box[3] ? s[1] : box[3]]
    }
  return box
}
function boxPixels(box) { return autotest.frameColors(box[0] - 6, box[1] - 6, 2, (box[2] - box[0]) / 2 + 6, (box[3] - box[1]) / 2 + 6) }
crowdAt <- null
crowdFirst <- null

function car() { local m = game.getMode(); return m == null ? null : m.getLocalCar() }
// Pixels of the frame's middle half, 2 apart, as bright and yellow as a spark's ribbon over the street.
function sparkPixels()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local n = 0
  foreach (c in autotest.frameColors(w / 4, h / 4, 2, w / 4, h / 4))
  {
    local r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255
    if (g >= 160 && g >= r - 15 && b <= g - 60)
      n++
  }
  return n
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
    if (steps > 100)
      fail("no local car")
    return
  }
  if (phase == "settle" && steps == 100)
  {
    c.getAttachments().setLights(false) // the headlights' pool on the street is as bright and yellow
    local d = Point3(-0.985, 0, -0.174), tm = TMatrix()
    tm[0] = Point3(d.z, 0, -d.x)
    tm[1] = Point3(0, 1, 0)
    tm[2] = d
    tm[3] = Point3(-11.7, c.getPos().y + 0.05, 5.1)
    c.setTm(tm)
    phase = "placed"
    since = 0
  }
  else if (phase == "placed" && since == 200)
  {
    crowdAt = crowdBox()
    if (crowdAt == null)
      return fail("the crowd is behind the camera")
    crowdFirst = boxPixels(crowdAt)
    phase = "crowd"
  }
  else if (phase == "crowd")
  {
    // Frames come only as the game catches up with its steps: look again every step.
    local now = boxPixels(crowdAt), moved = 0
    foreach (i, c in now)
      if (c != crowdFirst[i])
        moved++
    if (moved >= 4)
    {
      autotest.log(format("crowd at x %d..%d, y %d..%d: %d of %d pixels changed", crowdAt[0], crowdAt[2], crowdAt[1], crowdAt[3], moved, now.len()))
      phase = "still"
    }
    else if (since == 600)
      return fail("the crowd does not move")
  }
  else if (phase == "still")
  {
    // The chase camera has come round behind the car; nothing sparks yet.
    baseline = sparkPixels()
    autotest.log("before the drive: live sparks " + autotest.liveSparks() + ", spark pixels " + baseline)
    if (autotest.liveSparks() != 0 || baseline > 0)
      return fail("sparks before any scrape")
    if (autotest.liveCollisionEffects() != 0)
      return fail("dust before any scrape")
    autotest.pushKey(KEY_W, true)
    phase = "drive"
    since = 0
  }
  else if (phase == "drive")
  {
    local n = autotest.liveSparks()
    if (n > sparked)
      sparked = n
    local d = autotest.liveCollisionEffects()
    if (d > dusted)
      dusted = d
    local hit = autotest.soundEventInstances("sounds/phys", "impact")
    if (hit > impacts)
    {
      impacts = hit
      impactVoices = autotest.soundVoices()
    }
    if (sparked > 0)
    {
      local seen = sparkPixels()
      if (seen > best)
      {
        best = seen
        if (best >= 3)
          autotest.saveFrame("crate_sparks.jpg")
      }
    }
    if (sparked > 0 && best >= 3 && dusted > 0 && impacts > 0)
    {
      local p = c.getPos()
      autotest.log(format("sparks at the crate: %d live, %d spark pixels, %d dust effects; car at %.1f %.1f", sparked,
        best, dusted, p.x, p.z))
      autotest.log(format("impact sounds: %d live, %d voices then", impacts, impactVoices))
      autotest.pushKey(KEY_W, false)
      autotest.log("passed")
      autotest.quit(0)
      phase = "done"
    }
    else if (since == 500)
    {
      local p = c.getPos()
      fail(format("after 5 s: %d live sparks, %d spark pixels, %d dust effects, %d impact sounds; car at %.1f %.1f", sparked,
        best, dusted, impacts, p.x, p.z))
    }
  }
}
