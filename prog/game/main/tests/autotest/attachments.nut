// The demo car's attachments in the running game: the set is there with its exhaust, the engine's
// voice plays (and goes while muted), and the brake lamps light up red behind the car when S brakes it
// after a short drive.
// Quits with 0 when all holds; another code says which check failed.
steps <- 0
phase <- 0
at <- 0
va <- null
voices <- 0
idleRed <- 0
brakingRed <- 0

function fail(code, what)
{
  autotest.log("failed: " + what)
  autotest.quit(code)
  phase = 9
}

function red() { return autotest.countRedPixels(0, 0, 4096, 4096, 200, 110) }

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
    // Frames may lag the act steps on a busy machine: the reddest frame of the braking half second.
    local now = red()
    if (now > brakingRed)
      brakingRed = now
    if (steps < at + 50)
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
