// The console over the city: the grave key slides it in, "fov 50" typed through pushed keys and Enter
// changes the field of view, and the half-transparent panel darkens the frame under it (the sky under
// it, a gradient, is read with the new field of view while the console is away). Then the demo's
// intro video plays through game.playMovie and the game goes on.
steps <- 0 // the steps in which the GUI had read every key pushed before: the script's time
ran <- 0
under <- 0
typing <- [0x21, 0x18, 0x2F, 0x39, 0x06, 0x0B, 0x1C] // f o v space 5 0 Enter

function channel(c, shift) { return (c >> shift) & 0xFF }

// The panel's fill 0x800A1E40 over what was there before.
function covered(before, after)
{
  foreach (shift, fill in { [16] = 0x0A, [8] = 0x1E, [0] = 0x40 })
  {
    local want = (fill * 128 + channel(before, shift) * 127) / 255
    if (abs(channel(after, shift) - want) > 8)
      return false
  }
  return true
}

function autotest_step(dt)
{
  if (++ran == 3000)
    autotest.quit(3)
  if (autotest.inputPending() > 0)
    return
  steps++
  if (steps == 30)
  {
    autotest.log("fov before " + autotest.fieldOfView())
    autotest.pushKey(0x29, true)
  }
  if (steps == 34)
    autotest.pushKey(0x29, false)
  // Each key held for 4 steps and 4 steps apart.
  local t = steps - 80
  if (t >= 0 && t < 8 * typing.len() && t % 4 == 0)
    autotest.pushKey(typing[t / 8], t % 8 == 0)
  // Away and back: the frame under the panel, then the panel over it.
  if (steps == 150 || steps == 302)
    autotest.pushKey(0x29, true)
  if (steps == 154 || steps == 306)
    autotest.pushKey(0x29, false)
  if (steps == 300)
    under = autotest.frameColor(620, 40)
  if (steps == 470)
  {
    local over = autotest.frameColor(620, 40)
    autotest.log("fov after " + autotest.fieldOfView())
    autotest.log(covered(under, over) ? "panel over the city" : format("no panel: %08x over %08x", over, under))
    game.playMovie("video/intro.ogg")
    autotest.log("movie played")
  }
  if (steps == 480)
    autotest.quit(0)
}
