// The autotest facility itself: the step runs, the frame reads back, and a pushed Escape reaches the
// game's input, which quits with 0 (the script's own quit, 3, only when the key was lost).
steps <- 0
function autotest_step(dt)
{
  steps++
  if (steps == 20)
  {
    local c = autotest.frameColor(10, 10)
    autotest.log("step " + dt + " alpha " + ((c >> 24) & 0xFF))
    autotest.log(autotest.saveFrame("frame.tga") ? "saved" : "not saved")
    autotest.pushKey(0x01, true)
  }
  if (steps == 22)
    autotest.pushKey(0x01, false)
  if (steps == 2000)
    autotest.quit(3)
}
