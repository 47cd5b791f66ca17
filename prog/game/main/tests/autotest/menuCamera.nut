// The main menu's view: with no car in the menu mode the frame shows the city from the mode's own
// camera, high over the roofs (the highest building stands 30 m), within the block's reach (120 m
// across around the crossroads) and looking at the city, not the start view at the origin. Two
// seconds later the camera has flown on and the frame has changed. A whole lap of the flight keeps
// CLEARANCE metres from every building of the level (city.level.blk).
CLEARANCE <- 8.0
BUILDINGS <- [[15, 0, 15, 45, 24, 40], [-45, 0, 20, -18, 16, 45], [-40, 0, -45, -15, 30, -15], [20, 0, -40, 40, 12, -20]]
steps <- 0
first <- null
firstColors <- null

// A grid over the whole frame but the menu panel in its middle: a row in the top fifth, two in the
// bottom third.
function grid()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local step = w / 16
  local top = autotest.frameColors(step / 2, h / 10, step, 16, 1)
  foreach (y in [h - h / 4, h - h / 10])
    top.extend(autotest.frameColors(step / 2, y, step, 16, 1))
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

// How far p lies from the box [x0, y0, z0, x1, y1, z1].
function box_distance(b, p)
{
  local d = 0.0
  foreach (k, v in [p.x, p.y, p.z])
  {
    local out = v < b[k] ? b[k] - v : v > b[k + 3] ? v - b[k + 3] : 0.0
    d += out * out
  }
  return sqrt(d)
}

// The nearest the eye of a fresh flight comes to a building in a lap of steps of dt; null when it
// keeps its clearance.
function lap_clearance(dt)
{
  local camera = MenuCamera(), nearest = 1e9
  for (local t = 0.0; t < MENU_LAP; t += dt)
  {
    local eye = camera.update(null, dt, false)[3]
    foreach (b in BUILDINGS)
    {
      local d = box_distance(b, eye)
      if (d < CLEARANCE)
        return format("%.1f m from a building at %.1f %.1f %.1f, %.1f s into the lap", d, eye.x, eye.y, eye.z, t)
      nearest = d < nearest ? d : nearest
    }
  }
  autotest.log(format("a lap of the flight keeps %.1f m from the buildings", nearest))
  return null
}

function autotest_step(dt)
{
  steps++
  if (steps < 0)
    return
  if (steps == 1)
  {
    local why = lap_clearance(dt)
    if (why != null)
      return fail(why)
  }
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
