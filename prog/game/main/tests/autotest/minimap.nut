// The drive HUD's minimap: a dark disc in the top-right corner showing the road map around the player's
// car (the demo's road loop in white) with the car's red marker at its centre, heading up. The car
// starts on the loop's west side (x -6..6), 56 m south of its north edge (z 6) and 10 m north of its
// south edge (z -60); the map shows 60 m from the centre to the disc's side at the car's depth, tilted
// 20 degrees. Driving north moves the marker up the road: the road ahead of it gets shorter, the road
// behind it longer. Quits 0 when all holds, 1 at the first failure.
KEY_W <- 0x11
steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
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
function isRoad(c) { return ((c >> 16) & 255) > 200 && ((c >> 8) & 255) > 200 && (c & 255) > 200 }
function isGround(c) { return ((c >> 16) & 255) < 70 && ((c >> 8) & 255) < 70 && (c & 255) < 110 }

// The HUD disc's centre and side in pixels.
function hud() { local w = autotest.frameSize(false), h = autotest.frameSize(true); local side = (h / 4).tointeger(); return [w - side / 2 - 16, 16 + side / 2, side] }
function at(dx, dy) { local c = hud(); return autotest.frameColor(c[0] + dx, c[1] + dy) }

// The road's length on screen from the marker's edge straight up (dir -1) or down (1), in pixels.
function roadRun(dir)
{
  local half = hud()[2] / 2, n = 5
  while (n < half && isRoad(at(0, dir * n)))
    n++
  return n
}

// The map as it is now: the marker, the road and ground checks, the runs ahead and behind.
function look(name)
{
  local marker = at(0, 0), ahead = roadRun(-1), behind = roadRun(1)
  autotest.log(format("%s: marker %s, road ahead %d px, behind %d px, ground %s %s", name, colorText(marker), ahead,
    behind, colorText(at(-30, 0)), colorText(at(30, -30))))
  autotest.saveFrame("minimap_" + name + ".jpg")
  if (!isRed(marker))
    return fail("no red marker at the minimap's centre")
  // West of the loop and inside the block: no road, the disc's ground.
  if (!isGround(at(-30, 0)) || !isGround(at(30, -30)))
    return fail("no dark ground beside the road")
  if (!isRoad(at(-7, 0)) || !isRoad(at(7, 0)))
    return fail("no road under the marker")
  return [ahead, behind]
}

function autotest_step(dt)
{
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  if (phase == "done")
    return
  if (phase == "settle" && steps == 100)
  {
    before = look("start")
    if (before == null)
      return
    // The north edge 56 m ahead: some 64 px up; the south edge 10 m behind: some 16 px down.
    if (before[0] < 50 || before[0] > 80 || before[1] < 10 || before[1] > 24)
      return fail("the road loop is not where the car is")
    autotest.pushKey(KEY_W, true)
    phase = "drive"
  }
  else if (phase == "drive" && steps == 400)
  {
    autotest.pushKey(KEY_W, false)
    local after = look("driven")
    if (after == null)
      return
    if (after[0] > before[0] - 8 || after[1] < before[1] + 8)
      return fail("the marker did not move up the road")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
