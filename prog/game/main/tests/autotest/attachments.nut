// The demo car's attachments in the running game: the set is there with its exhaust, its tail lamps
// glow red at night (lights on) and not with the lights off, its exhaust smokes (with the lamps off,
// the frame above the pipe changes while the car stands still, and the same place on the other side
// of the car stays), the engine's voice plays (and goes while muted), and the brake lamps light up red
// behind the car when S brakes it after a short drive.
// Frames may lag the act steps on a busy machine: each look is the extreme of some steps' frames.
// Quits with 0 when all holds; another code says which check failed.
steps <- 0
phase <- 0
at <- 0
va <- null
voices <- 0
idleRed <- 0
brakingRed <- 0
litRed <- 0
darkRed <- 1e9
smokeFirst <- null
mirrorFirst <- null
smokeMoved <- 0
mirrorMoved <- 0

function fail(code, what)
{
  autotest.log("failed: " + what)
  autotest.quit(code)
  phase = 9
}

function red() { return autotest.countRedPixels(0, 0, 4096, 4096, 200, 110) }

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
// The frame's pixels, 2 apart, in a box of 2 * half + 1 pixels a side around a world point.
function around(p, half)
{
  local s = project(p)
  return s == null ? [] : autotest.frameColors(s[0] - half, s[1] - half, 2, half + 1, half + 1)
}
// Above and behind the exhaust's pipe, where its puffs rise (side 1), or the same place mirrored to
// the car's other side (side -1).
function smokeBox(side)
{
  local tm = TMatrix(), car = TMatrix()
  va.getExhaustWtm(0, tm)
  game.getMode().car.getTm(car)
  local p = tm[3] + car[1] * 0.25 - car[2] * 0.3
  if (side < 0)
    p = p - car[0] * (2 * ((p - car[3]) * car[0]))
  return around(p, 16)
}
// Pixels whose colour moved by more than a small sway of the view would move it.
function changed(first, now)
{
  local n = 0
  foreach (i, c in now)
    if (i < first.len())
    {
      local d = 0
      foreach (shift in [16, 8, 0])
        d += abs(((c >> shift) & 255) - ((first[i] >> shift) & 255))
      if (d > 60)
        n++
    }
  return n
}

braked <- "" // the clock at the first step after S was read
// Whether clock a is later than b (clocks as texts of the same length).
function later(a, b) { return a.len() > b.len() || (a.len() == b.len() && a > b) }

function autotest_step(dt)
{
  steps++
  if (phase == 9) // done: the quit takes a few steps to arrive
    return
  if (steps > 3000)
    return fail(9, "timed out in phase " + phase)
  local mode = game.getMode()
  if (phase == 0)
  {
    if (mode == null || !("car" in mode) || mode.car == null)
      return steps > 500 ? fail(10, "no car") : null
    va = mode.car.getAttachments()
    if (va == null)
      return fail(11, "no attachments")
    autotest.log("exhausts " + va.getNumExhausts())
    va.setLights(true) // night: head and tail lamps on
    phase = 1
    at = steps
  }
  else if (phase == 1 && steps == at + 100) // settled on the road
  {
    game.stopMusic() // the radio's songs end and start on their own: only the car's voices are counted
    voices = autotest.soundVoices()
    va.muteEngine(true)
    phase = 2
    at = steps
  }
  else if (phase == 2 && steps == at + 50) // past the engine's fade-out
  {
    local muted = autotest.soundVoices()
    autotest.log("voices " + voices + " muted " + muted)
    if (voices < 1 || muted != voices - 1)
      return fail(12, "the engine's voice")
    va.muteEngine(false)
    phase = 12
    at = steps
  }
  else if (phase == 12) // lights on
  {
    local now = red()
    if (now > litRed)
      litRed = now
    if (steps < at + 50)
      return
    va.setLights(false)
    phase = 10
    at = steps
  }
  else if (phase == 10 && steps >= at + 30) // lights off
  {
    local now = red()
    if (now < darkRed)
      darkRed = now
    local smoke = smokeBox(1), mirror = smokeBox(-1)
    if (smokeFirst == null)
    {
      smokeFirst = smoke
      mirrorFirst = mirror
    }
    local s = changed(smokeFirst, smoke), m = changed(mirrorFirst, mirror)
    if (s > smokeMoved)
      smokeMoved = s
    if (m > mirrorMoved)
      mirrorMoved = m
    if (steps < at + 100)
      return
    autotest.log("red pixels with the lights " + litRed + ", without " + darkRed)
    autotest.log("pixels changed above the exhaust " + smokeMoved + ", on the other side " + mirrorMoved + " of " + smoke.len())
    if (litRed < darkRed + 100)
      return fail(16, "no tail lamps")
    if (smokeMoved < 8 || smokeMoved < 4 * mirrorMoved)
      return fail(15, "no exhaust smoke")
    va.setLights(true)
    autotest.pushKey(0x11, true) // W: drive off
    phase = 3
    at = steps
  }
  else if (phase == 3 && steps == at + 100)
  {
    autotest.pushKey(0x11, false)
    idleRed = red() // rolling on, the lamps as they were
    autotest.pushKey(0x1F, true) // S: brake while still going forward
    phase = 4
    at = steps
  }
  else if (phase == 4)
  {
    // The half second counts once the GUI has read S (the car's next act steps brake), and ends with
    // a frame drawn after one of those: frames may lag the act steps on a busy machine. The reddest
    // frame of it is the braking one.
    if (autotest.inputPending() > 0)
    {
      at++
      return
    }
    if (braked == "")
      braked = autotest.clockUs()
    local now = red()
    if (now > brakingRed)
      brakingRed = now
    if (steps < at + 50 || !later(autotest.lastPresentUs(), braked))
      return
    autotest.pushKey(0x1F, false)
    autotest.log("red " + idleRed + " braking " + brakingRed + " voices " + autotest.soundVoices())
    if (brakingRed < idleRed + 1000)
      return fail(13, "no brake lamps")
    if (autotest.soundVoices() < voices)
      return fail(14, "the engine did not come back")
    autotest.log("ok")
    autotest.quit(0)
    phase = 9
  }
}
