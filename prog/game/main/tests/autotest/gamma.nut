// The display gamma in the running game: game.setGamma(2) from a Lua GUI script brightens the
// presented frame as the ramp says (a channel v becomes 255 * sqrt(v / 255)), and gamma 1 brings the
// frame back. Points of a grid that hold still over half a second before are compared.
steps <- 0
start <- -1
grid <- []
still <- []
function gamma_script_ready() { start = steps }

function colours()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true), out = []
  for (local y = 1; y < 6; y++)
    for (local x = 1; x < 6; x++)
      out.append(autotest.frameColor(w * x / 6, h * y / 6))
  return out
}

function channel(c, shift) { return (c >> shift) & 0xFF }

function near(a, b, tolerance)
{
  foreach (shift in [16, 8, 0])
    if (abs(channel(a, shift) - channel(b, shift)) > tolerance)
      return false
  return true
}

function brightened(c)
{
  local out = 0
  foreach (shift in [16, 8, 0])
    out = out | ((sqrt(channel(c, shift) / 255.0) * 255.0 + 0.5).tointeger() << shift)
  return out
}

function autotest_step(dt)
{
  steps++
  if (steps == 3000)
    autotest.quit(3)
  if (steps == 60)
    game.startGuiScript("gamma.lua")
  if (start < 0)
    return
  local t = steps - start
  if (t == 100)
    grid = colours()
  if (t == 150)
  {
    local now = colours()
    foreach (i, c in grid)
      if (near(c, now[i], 1) && channel(c, 8) >= 16 && channel(c, 8) <= 200)
        still.append(i)
    autotest.log("points holding still: " + still.len())
    call_gui_lua("set_test_gamma", false, 2.0)
  }
  if (t == 200)
  {
    local now = colours(), bright = 0
    foreach (i in still)
      if (near(now[i], brightened(grid[i]), 4))
        bright++
      else
        autotest.log(format("point %d: %06x after %06x, not %06x", i, now[i] & 0xFFFFFF, grid[i] & 0xFFFFFF, brightened(grid[i])))
    autotest.log("brightened: " + bright + " of " + still.len())
    brightened_all <- bright * 10 >= still.len() * 9
    call_gui_lua("set_test_gamma", false, 1.0)
  }
  if (t == 250)
  {
    local now = colours(), back = 0
    foreach (i in still)
      if (near(now[i], grid[i], 2))
        back++
    autotest.log("back: " + back + " of " + still.len())
    // A point of the scene may move meanwhile: nine in ten are enough.
    if (brightened_all && back * 10 >= still.len() * 9)
      autotest.log("gamma followed")
    autotest.quit(0)
  }
}
