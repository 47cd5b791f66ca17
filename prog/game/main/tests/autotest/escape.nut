// The autotest facility itself: the step runs, the frame reads back, and a pushed Escape reaches the
// game's input, which quits with 0 (the script's own quit, 3, only when the key was lost). The key
// goes once the main menu's script is up (its radio plays): that script takes the release of a key
// pressed before it began.
steps <- 0
pushed <- -1
function autotest_step(dt)
{
  steps++
  if (steps == 20)
  {
    local c = autotest.frameColor(10, 10)
    autotest.log("step " + dt + " alpha " + ((c >> 24) & 0xFF))
    autotest.log(autotest.saveFrame("frame.tga") ? "saved" : "not saved")
  }
  if (steps >= 20 && pushed < 0 && autotest.musicGain() >= 0)
  {
    autotest.pushKey(0x01, true)
    pushed = steps
  }
  if (pushed > 0 && steps == pushed + 2)
    autotest.pushKey(0x01, false)
  if (steps == 2000)
    autotest.quit(3)
}
