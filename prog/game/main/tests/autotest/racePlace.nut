// The race's head-up display as the player reads it. Through the countdown its figures stand in a box a
// third of the screen wide in the middle of the frame, in large yellow type. After GO the player's car
// is carried (placed every step) over the inner lot past the south-east corner, missing that corner's
// checkpoint, up the east side and round onto the north side, where it waits; the opponent drives the
// loop behind it. Once the opponent has passed more checkpoints than the player, the player is still
// ahead along the route: the HUD shows position 1/2, and the lap's time since GO.
PATH <- [Point3(1.5, 0, -56.5), Point3(40, 0, -51), Point3(51, 0, -38), Point3(51, 0, -10), Point3(44, 0, -3),
  Point3(30, 0, -3)]
SPEED <- 12.0 // m/s along the path

steps <- 0
phase <- "countdown"
carried <- 0.0 // metres along the path
height <- 0.0
boxChecked <- false

function fail(text)
{
  autotest.log("FAILED in " + phase + " at step " + steps + ": " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  phase = "done"
}

function near(c, r, g, b)
{
  return abs(((c >> 16) & 255) - r) + abs(((c >> 8) & 255) - g) + abs((c & 255) - b) < 60
}

// The countdown's box: dark at both ends of a third of the frame's width about its middle; its figure
// yellow at many points of a 4-pixel grid over the 160 x 120 pixels in the middle (a figure of the
// small type of the strips covers a few).
function check_countdown_box()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  foreach (x in [w / 2 - w * 15 / 100, w / 2 + w * 15 / 100])
  {
    local c = autotest.frameColor(x, h / 2)
    if (!near(c, 20, 20, 60))
      return fail(format("no countdown box at %d, %d: %08X", x, h / 2, c))
  }
  local yellow = 0
  foreach (c in autotest.frameColors(w / 2 - 80, h / 2 - 60, 4, 40, 30))
    yellow += near(c, 255, 220, 0) ? 1 : 0
  autotest.log("countdown \"" + ::rules().countdownText() + "\": " + yellow + " yellow points of 1200")
  if (yellow < 15)
    return fail("the countdown's figure is small: " + yellow + " yellow points")
  boxChecked = true
}

function rules() { return game.getMode().rules }

// The point of the path d metres along it and the direction there.
function path_at(d)
{
  for (local i = 0; i + 1 < PATH.len(); i++)
  {
    local a = PATH[i], b = PATH[i + 1]
    local l = sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z))
    if (d <= l || i + 2 == PATH.len())
    {
      local t = d < l ? d / l : 1.0
      return [Point3(a.x + (b.x - a.x) * t, height, a.z + (b.z - a.z) * t), Point3((b.x - a.x) / l, 0, (b.z - a.z) / l)]
    }
    d -= l
  }
}

function carry(car, dt)
{
  carried += SPEED * dt
  local at = path_at(carried), tm = TMatrix()
  tm[0] = Point3(at[1].z, 0, -at[1].x)
  tm[2] = at[1]
  tm[3] = at[0]
  car.setTm(tm)
  car.setAngularVelocity(Point3(0, 0, 0))
}

// "  lap 1/3   position 1/2   time 0:05.12" as [lap, laps, place, racers, seconds]
function race_hud()
{
  local parts = split(::hud_race_text, " /:")
  if (parts.len() < 9 || parts[6] != "time")
    return null
  return [parts[1].tointeger(), parts[2].tointeger(), parts[4].tointeger(), parts[5].tointeger(),
    parts[7].tointeger() * 60 + parts[8].tofloat()]
}

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (steps > 6000)
    return fail("timed out")
  local mode = game.getMode()
  if (mode == null || !(mode instanceof Race) || mode.car == null || mode.rules == null)
    return steps > 600 ? fail("no race") : null
  local race = mode.rules
  if (phase == "countdown")
  {
    height = mode.car.getPos().y
    if (!boxChecked && race.time > 1.2 && race.time < 2.8 && steps % 10 == 0)
      check_countdown_box()
    if (!race.started())
      return
    if (!boxChecked)
      return fail("the countdown was not seen")
    phase = "carried"
    return
  }
  carry(mode.car, dt)
  local mine = race.entries[0], theirs = race.entries[1]
  if (theirs.passed <= mine.passed || theirs.passed < 3)
    return
  local hud = race_hud()
  if (hud == null)
    return fail("no lap, position and time on the HUD: " + ::hud_race_text)
  autotest.log(format("the player %.1f m along, %d checkpoints; the opponent %.1f m, %d; %s", mine.progress, mine.passed,
    theirs.progress, theirs.passed, ::hud_race_text))
  if (mine.progress < theirs.progress + 20)
    return fail("the player is not ahead along the route")
  if (hud[2] != 1 || hud[3] != 2)
    return fail("the HUD shows position " + hud[2] + "/" + hud[3] + " while the player leads")
  if (hud[0] != 1 || fabs(hud[4] - race.raceTime()) > 0.1)
    return fail(format("the HUD shows lap %d at %.2f s, the race is at %.2f s of its first", hud[0], hud[4], race.raceTime()))
  autotest.log("passed")
  autotest.quit(0)
  phase = "done"
}
