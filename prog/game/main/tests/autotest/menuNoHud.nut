// The main menu shows no head-up display: where a drive's HUD minimap lays its dark navy disc (the
// screen's top-right corner, a quarter of its height), the menu's frame is not that navy.
steps <- 0

function autotest_step(dt)
{
  steps++
  if (steps < 30)
    return
  local h = autotest.frameSize(true), w = autotest.frameSize(false)
  local side = h / 4
  local c = autotest.frameColor(w - 16 - side / 2, 16 + side / 2)
  local r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255
  local navy = abs(r - 20) + abs(g - 20) + abs(b - 55) < 30
  autotest.log(navy ? format("the HUD's disc under the menu: %08x", c) : "passed")
  autotest.quit(0)
}
