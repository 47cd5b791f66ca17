// The race's border walls in the frame: on the grid (a frame after every step), the points the chase
// camera sees at half the height of the walls the race put along the road loop (race_border_segments)
// are red with the walls' panels (a third of them at least: the rest fall on the panels' white bands or
// behind the cars, buildings, trees and the countdown), and most of those lose their red once the mode's
// borders are cleared. Quits 0 when all holds, 1 at the first failure (logged).
steps <- 0
phase <- "settle"
since <- 0
points <- []
before <- []
redBefore <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}
// The frame pixel of a world point through the frame's camera (x right, y up, z forward, horizontal
// field of view); null behind the camera or off the frame.
function project(p)
{
  local cam = autotest.cameraTm(), d = p - cam[3]
  local x = d * cam[0], y = d * cam[1], z = d * cam[2]
  if (z < 1)
    return null
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2) / tan(autotest.fieldOfView() * PI / 360)
  local sx = (w / 2 + x / z * f).tointeger(), sy = (h / 2 - y / z * f).tointeger()
  return sx < 2 || sy < 2 || sx >= w - 2 || sy >= h - 2 ? null : [sx, sy]
}
// Red of the wall's panels over whatever is behind them: red well above green and blue.
function red(c)
{
  local r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255
  return r >= g + 50 && r >= b + 50
}
// The countdown's box stands in the middle third of the screen on the grid, over what lies behind it.
function underCountdown(at)
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  return at[0] >= w / 3 - 8 && at[0] <= w * 2 / 3 + 8 && at[1] >= h * 3 / 8 && at[1] <= h * 5 / 8
}
// Points every 2 m along each wall at half its height, in the frame, but under the countdown.
function wallPoints()
{
  local list = []
  foreach (s in ::race_border_segments)
  {
    local d = s[1] - s[0], n = (d.length() / 2).tointeger() + 1
    for (local k = 0; k <= n; k++)
    {
      local p = s[0] + d * (k.tofloat() / n)
      local at = project(Point3(p.x, p.y + 0.7, p.z))
      if (at != null && !underCountdown(at))
        list.append(at)
    }
  }
  return list
}
function colors(list)
{
  local out = []
  foreach (p in list)
    out.append(autotest.frameColor(p[0], p[1]))
  return out
}

function autotest_step(dt)
{
  steps++
  since++
  if (phase == "done")
    return
  local mode = game.getMode()
  if (mode == null || !("rules" in mode) || mode.getLocalCar() == null)
  {
    if (steps > 200)
      fail("no race")
    return
  }
  if (phase == "settle" && steps == 150)
  {
    autotest.log(format("%d wall segments along the loop", ::race_border_segments.len()))
    if (::race_border_segments.len() < 8)
      return fail("the race put no walls along its loop")
    points = wallPoints()
    before = colors(points)
    autotest.saveFrame("race_borders.jpg")
    local reds = 0
    foreach (c in before)
      reds += red(c) ? 1 : 0
    autotest.log(format("%d wall points in the frame, %d of them red", points.len(), reds))
    // The rest are the panels' white bands, or behind the cars, the buildings and the trees.
    if (reds < 10 || reds * 3 < points.len())
      return fail("the walls do not show where they stand")
    redBefore = reds
    mode.raceBorders().clear()
    phase = "cleared"
    since = 0
  }
  else if (phase == "cleared" && since == 5)
  {
    local gone = 0, reds = 0
    foreach (i, c in colors(points))
    {
      reds += red(c) ? 1 : 0
      gone += red(before[i]) && !red(c) ? 1 : 0
    }
    autotest.log(format("without the walls: %d of the points red, %d lost their red", reds, gone))
    // Red cars (the rival's beside the grid) and the countdown's box may stand in front of a wall.
    if (gone < 10 || gone * 2 < redBefore)
      return fail("the red was not the walls'")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
