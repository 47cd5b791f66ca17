// The main menu's view: with no car in the menu mode the frame shows the city from the mode's own
// camera, high over the roofs (the highest building stands 30 m), within the block's reach (120 m
// across around the crossroads) and looking at the city, not the start view at the origin. Two
// seconds later the camera has flown on and the frame has changed.
steps <- 0
first <- null
firstColors <- null

// A grid over the whole frame but the menu panel in its middle: the top and the bottom fifth.
function grid()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local step = w / 16
  local top = autotest.frameColors(step / 2, h / 10, step, 16, 1)
  local bottom = autotest.frameColors(step / 2, h - h / 10, step, 16, 1)
  top.extend(bottom)
  return top
}

function differ(a, b)
{
  local d = 0
  foreach (shift in [16, 8, 0])
    d += abs(((a >> shift) & 255) - ((b >> shift) & 255))
  return d > 24
}

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  steps = -100000
}

// The eye's checks; null when they hold.
function over_city(tm)
{
  local eye = tm[3]
  if (eye.length() < 10)
    return "the camera at the origin"
  if (eye.y <= 30)
    return "under the roofs: " + eye.y
  if (sqrt(eye.x * eye.x + eye.z * eye.z) > 90)
    return format("away from the city: %.1f, %.1f", eye.x, eye.z)
  local toCity = (Point3(0, 0, 0) - eye).norm()
  if (tm[2] * toCity < 0.8)
    return "looking away from the city"
  return null
}

function autotest_step(dt)
{
  steps++
  if (steps < 0)
    return
  if (steps == 3000)
    return fail("timed out")
  local mode = game.getMode()
  if (mode == null || !(mode instanceof MainMenu))
    return
  if (first == null && steps >= 50)
  {
    first = autotest.cameraTm()
    firstColors = grid()
    local why = over_city(first)
    if (why != null)
      return fail(why)
    local seen = {}
    foreach (c in firstColors)
      seen[c & 0xF0F0F0] <- true
    if (seen.len() < 6)
      return fail("a nearly uniform frame: " + seen.len() + " colours")
    autotest.log(format("first at %.1f %.1f %.1f", first[3].x, first[3].y, first[3].z))
    steps = 50
  }
  if (first == null || steps < 250)
    return
  local later = autotest.cameraTm()
  local why = over_city(later)
  if (why != null)
    return fail("later: " + why)
  local moved = (later[3] - first[3]).length()
  autotest.log(format("later at %.1f %.1f %.1f, moved %.1f", later[3].x, later[3].y, later[3].z, moved))
  if (moved < 2)
    return fail("the camera stood still")
  local colors = grid(), changed = 0
  foreach (i, c in colors)
    changed += differ(c, firstColors[i]) ? 1 : 0
  autotest.log("changed points " + changed + " of " + colors.len())
  if (changed * 5 < colors.len())
    return fail("the frame stayed the same")
  autotest.log("passed")
  autotest.quit(0)
  steps = -100000
}
