// The game in a window of a real X server: once the city has settled, the game's own picture of the frame
// (a grid of 8 points a row) goes to the log for the test to compare with the window captured from outside.
// The game then runs on long enough for the capture and quits with 0.
steps <- 0
function autotest_step(dt)
{
  steps++
  if (steps == 150)
  {
    local w = autotest.frameSize(false), h = autotest.frameSize(true)
    autotest.log("size " + w + " " + h)
    local step = w / 8
    local grid = autotest.frameColors(step / 2, step / 2, step, 8, h / step)
    local line = ""
    foreach (v in grid)
      line += format("%06x ", v & 0xFFFFFF)
    autotest.log("grid " + line)
    autotest.log("ready")
  }
  if (steps == 1500)
    autotest.quit(0)
}
