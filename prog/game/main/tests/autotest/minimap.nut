// The drive HUD's minimap: a disc in the top-right corner showing the road map around the player's
// car with the car's red marker at its centre; driving forward moves the map under the marker, so
// the map's pixels change while the marker stays. Quits 0 when all holds, 1 at the first failure.
KEY_W <- 0x11
steps <- 0
phase <- "settle"
before <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function colorText(c) { return format("%02X%02X%02X", (c >> 16) & 255, (c >> 8) & 255, c & 255) }
function isRed(c) { return ((c >> 16) & 255) > 160 && ((c >> 8) & 255) < 90 && (c & 255) < 90 }

// The HUD disc's centre and a grid of points inside the disc, away from the marker.
function hud() { local w = autotest.frameSize(false), h = autotest.frameSize(true); local side = (h / 4).tointeger(); return [w - side / 2 - 16, 16 + side / 2, side] }
function ring()
{
  local c = hud(), step = c[2] / 12, out = []
  for (local i = -5; i <= 5; i++)
    for (local j = -5; j <= 5; j++)
      if ((i != 0 || j != 0) && i * i + j * j <= 30)
        out.append(autotest.frameColor(c[0] + i * step, c[1] + j * step))
  return out
}

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (phase == "settle" && steps == 100)
  {
    local c = hud()
    local marker = autotest.frameColor(c[0], c[1])
    autotest.log("marker " + colorText(marker))
    autotest.saveFrame("minimap_start.tga")
    if (!isRed(marker))
      return fail("no red marker at the minimap's centre")
    before = ring()
    autotest.pushKey(KEY_W, true)
    phase = "drive"
  }
  else if (phase == "drive" && steps == 500)
  {
    autotest.pushKey(KEY_W, false)
    local c = hud()
    local marker = autotest.frameColor(c[0], c[1])
    local after = ring(), changed = 0
    for (local i = 0; i < after.len(); i++)
      if (after[i] != before[i])
        changed++
    autotest.saveFrame("minimap_driven.tga")
    autotest.log("marker " + colorText(marker) + " map points changed " + changed)
    if (!isRed(marker))
      return fail("the marker left the minimap's centre")
    if (changed < 3)
      return fail("the map did not move under the marker")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
