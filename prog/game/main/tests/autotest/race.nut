// The demo's race as a player gets to it: from the main menu (Down to Race, Enter) onto the grid, held
// through the countdown with the gas down, then 60 s of driving by pushed keys: a small driver steers
// for a point ahead in the road loop's inner lane and keeps its speed with the gas and the brake,
// reading its car's place and heading from the game's own state. Then Escape pauses the race, and the
// pause menu's Quit (Down, Down, Enter) ends the game.
// Checked: the cars stand still until GO while the countdown shows 3, 2, 1, GO; the player's car comes
// half round the loop at least and the race counts the checkpoints the loop's geometry says it passed (the borders
// between the loop's roads, at known distances along the middle line), the opponent passes some too;
// the HUD's lap and place agree with those distances (the one farther along leads), its speed with
// the car's; traffic cars and pedestrians move; frames are not uniform; the engine's voice plays; the
// race stands still while paused. Logs "passed" before the quit; quits 1 at the first failure (logged).
// With FINISH the race is one lap, driven to its end: the results show the player's time, which is the
// time from GO to the step it came over the line, and their Main menu goes back to the main menu,
// where Escape quits.
FINISH <- false
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_DOWN <- 0xD0
KEY_W <- 0x11
KEY_S <- 0x1F
KEY_A <- 0x1E
KEY_D <- 0x20
KEY_R <- 0x13

DRIVE_STEPS <- 6000 // 60 s of game time after GO
LOOP <- 216.0        // the loop's middle line: the square x 0..54, z -54..0
// The distances along the middle line, from (0, -54) eastwards, of the borders the race counts: the
// start line (x 6) first, then the corners' and sides' borders round the loop.
CHECKPOINTS <- [6.0, 48.0, 60.0, 102.0, 114.0, 156.0, 168.0, 210.0]
CRUISE <- 8.0        // the driver's speed on the sides, m/s
CORNER <- 4.5        // and through the corners
// How far inside the middle line it keeps: in the inner lane, whose traffic runs the race's way (the
// grid's outer slot faces the outer lane's oncoming cars), and just inside the line while it passes.
LANE <- 3.0
PASSING_INSET <- 0.5
PASS_STEPS <- 300    // how long it passes a traffic car it waited 3 s behind
SLACK <- 1.5         // how much faster it goes before it brakes
LOOK <- 12.0         // how far ahead along the line it steers for
STEER_LIMIT <- 0.3   // radians
// Radians a second the wheels turn while A or D is held (up to twice the keyboard steering's turn
// speed below 40 km/h, 80 degrees a second, times the settings' sensitivity, which the test turns down).
STEER_RATE <- 2.8
REVERSE_STEPS <- 200 // how long it backs away from what it is stuck on

steps <- 0
phase <- "menu"
at <- 0
race <- null
held <- {}          // key -> true while pushed down
steerSens <- 1.0
shownCounts <- []
gridPos <- null
progress <- [0.0, 0.0] // metres along the loop from the grid, the player's and the opponent's
// The farthest each has been on the roads: checkpoints once passed stay passed when a car is pushed
// back, and none is passed off the roads.
best <- [0.0, 0.0]
lastS <- [1.5, 1.5]   // where the grid is on the line
hudChecks <- 0
placeChecks <- 0
voices <- 0
frameChecks <- 0
lastBody <- {}
travelled <- {}
lastPed <- {}
walked <- {}
pausedTime <- 0.0

function fail(text)
{
  autotest.log("FAILED in " + phase + " at step " + steps + ": " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  phase = "done"
}

function key(k, down)
{
  if ((k in held) == down)
    return
  autotest.pushKey(k, down)
  if (down)
    held[k] <- true
  else
    delete held[k]
}
function tap(k) { autotest.pushKey(k, true); autotest.pushKey(k, false) }
function release_all() { foreach (k, v in clone held) key(k, false) }

function clamp(x, lo, hi) { return x < lo ? lo : x > hi ? hi : x }
function flat(ax, az, bx, bz) { return sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)) }

// The distance along the middle line of the point nearest p.
function loop_s(p)
{
  local x = p.x < 0 ? 0.0 : p.x > 54 ? 54.0 : p.x, z = p.z < -54 ? -54.0 : p.z > 0 ? 0.0 : p.z
  local sides = [[fabs(p.z + 54), x], [fabs(p.x - 54), 54 + z + 54], [fabs(p.z), 108 + 54 - x], [fabs(p.x), 162 - z]]
  local nearest = sides[0]
  foreach (s in sides)
    if (s[0] < nearest[0])
      nearest = s
  return nearest[1] % LOOP
}

function loop_point(s)
{
  s = s % LOOP
  if (s < 0) s += LOOP
  if (s < 54) return Point3(s, 0, -54)
  if (s < 108) return Point3(54, 0, s - 108)
  if (s < 162) return Point3(162 - s, 0, 0)
  return Point3(0, 0, 162 - s)
}

// Racer i's progress along the loop from the grid, each step's move taken the short way round.
function track(i, c)
{
  local s = loop_s(c.getPos())
  local d = s - lastS[i]
  if (d > LOOP / 2) d -= LOOP
  if (d < -LOOP / 2) d += LOOP
  progress[i] += d
  lastS[i] = s
  if (progress[i] > best[i] && scene.findRoad(c.getPos()) != null)
    best[i] = progress[i]
}

// The checkpoints a racer whose progress is p from the grid (1.5 m along the line) has passed, and
// whether it is in one of the loop's corners, where the nearest point of the middle line can lie on
// either side and where every checkpoint is, so that the count cannot be told.
function passed_by(p)
{
  local s = 1.5 + p, n = 0
  for (local lap = 0; lap * LOOP <= s; lap++)
    foreach (c in CHECKPOINTS)
      if (s >= c + lap * LOOP)
        n++
  local side = s % 54
  return [n, side < 7.5 || side > 46.5]
}

// "lap 1/3   position 2/2   time 0:12.34" as [lap, laps, place, racers]
function race_hud()
{
  local parts = split(::hud_race_text, " /")
  if (parts.len() < 6)
    return null
  return [parts[1].tointeger(), parts[2].tointeger(), parts[4].tointeger(), parts[5].tointeger()]
}

// The keys reach the game once per pass of the work cycle, which acts several steps before it draws
// a frame: the driver decides at the first step after each frame, for the next pass, from where the
// wheels will be when the keys it pushed last have acted a pass long.
lastPresent <- ""
passSteps <- 1     // steps in the last pass
stepsSince <- 0
steerKey <- 0      // -1 A, 1 D, 0 neither
stuck <- 0         // steps standing with the gas down
reversing <- 0     // steps left backing away
aimAngle <- 0.0    // where the aim was at the last look, radians to the right
waited <- 0        // steps with a traffic car in the way
passing <- 0       // steps left passing one

// How far inside the middle line p is (negative outside: the outer lane).
function inside(p)
{
  local d = p.x
  foreach (e in [54 - p.x, p.z + 54, -p.z])
    d = e < d ? e : d
  return d
}

// The other cars near the driver: [x, z] of the traffic's and the opponent's.
function others()
{
  local cars = autotest.trafficCars(), list = [], r = car_rival()
  for (local i = 0; i < cars.len(); i += 5)
    list.append([cars[i], cars[i + 1]])
  if (r != null)
    list.append([r.getPos().x, r.getPos().z])
  return list
}

// What lies about the driver at pos (heading f): whether a car in the inner lane is beside it or up
// to 10 m ahead, so that it keeps to the middle line past it; and whether one not in the oncoming lane
// is in its way up to 8 m ahead. Cars in the oncoming lane are passed by keeping to the inner one.
function around(pos, f)
{
  local taken = false, blocked = false
  foreach (o in others())
  {
    local dx = o[0] - pos.x, dz = o[1] - pos.z
    local ahead = dx * f.x + dz * f.z, aside = dx * f.z - dz * f.x
    local lane = inside(Point3(o[0], 0, o[1]))
    if (lane > 1.5 && ahead > -3 && ahead < 10 && fabs(aside) < 5)
      taken = true
    if (lane > -1.5 && ahead > 0 && ahead < 8 && fabs(aside) < 2)
      blocked = true
  }
  return [taken, blocked]
}

function drive(c, dt)
{
  stepsSince++
  local speed = c.getSpeed().length()
  stuck = (KEY_W in held) && speed < 0.3 ? stuck + 1 : 0
  if (stuck > 200)
  {
    local tm = TMatrix()
    c.getTm(tm)
    stuck = 0
    if (tm[1].y < 0.5)
    {
      // On its side or its roof: the player's reset key puts it back on its wheels.
      autotest.log(format("on its side at %.1f, %.1f: reset", c.getPos().x, c.getPos().z))
      tap(KEY_R)
      return
    }
    autotest.log(format("stuck at %.1f, %.1f, its up %.2f: backing away", c.getPos().x, c.getPos().z, tm[1].y))
    reversing = REVERSE_STEPS
  }
  if (reversing > 0)
  {
    // Backing away with the wheels turned from the aim for the first half, so that the nose swings
    // towards it.
    reversing--
    key(KEY_W, false)
    key(KEY_S, reversing > 0)
    key(KEY_A, aimAngle > 0 && reversing > REVERSE_STEPS / 2)
    key(KEY_D, aimAngle < 0 && reversing > REVERSE_STEPS / 2)
    steerKey = 0
    return
  }
  local present = autotest.lastPresentUs()
  if (present == lastPresent)
    return
  lastPresent = present
  passSteps = stepsSince
  stepsSince = 0
  local pos = c.getPos(), f = c.getDirection()
  local s = loop_s(pos)
  local line = loop_point(s + LOOK)
  local near = around(pos, f)
  local inset = passing > 0 || near[0] ? PASSING_INSET : LANE
  local aim = Point3(clamp(line.x, inset, 54 - inset), 0, clamp(line.z, -54 + inset, -inset))
  local dx = aim.x - pos.x, dz = aim.z - pos.z
  // The car's right is (f.z, 0, -f.x): a positive angle is to the right, as a positive steering angle.
  // The wheels' angle that takes the car's path through the aim (pure pursuit, 2.8 m between the
  // axles); the keyboard's steering takes a second to come back from a full lock, so the driver keeps
  // to STEER_LIMIT, enough for the corners.
  local angle = atan2(dx * f.z - dz * f.x, dx * f.x + dz * f.z)
  aimAngle = angle
  local want = atan(2 * 2.8 * sin(angle) / sqrt(dx * dx + dz * dz))
  want = want > STEER_LIMIT ? STEER_LIMIT : want < -STEER_LIMIT ? -STEER_LIMIT : want
  local pass = STEER_RATE * ::steerSens * passSteps * dt
  local steer = game.getLocalCarController().getSteeringAngle() + steerKey * pass
  steerKey = want > steer + pass / 2 ? 1 : want < steer - pass / 2 ? -1 : 0
  key(KEY_D, steerKey > 0)
  key(KEY_A, steerKey < 0)
  local intoCorner = 54 - s % 54, outOfCorner = s % 54
  local limit = intoCorner < 16 || outOfCorner < 4 ? CORNER : CRUISE
  // It waits behind a car in its way rather than run into it, for 3 s at a time, then passes it just
  // inside the middle line.
  if (passing > 0)
    passing -= passSteps
  else
  {
    waited = near[1] ? waited + passSteps : 0
    if (waited >= PASS_STEPS)
    {
      passing = PASS_STEPS
      waited = 0
    }
    else if (waited > 0)
      limit = 0.0
  }
  key(KEY_W, speed < limit - 0.3)
  key(KEY_S, speed > limit + SLACK)
}

function check_hud_speed(c)
{
  local parts = split(::hud_text, " ")
  local shown = parts[0].tointeger(), speed = c.getSpeed().length() * 3.6
  if (fabs(shown - speed) > 2.5)
    return fail(format("the HUD shows %d km/h, the car drives %.1f", shown, speed))
  if (speed > 15)
    hudChecks++
}

function check_race_hud()
{
  local hud = race_hud()
  if (hud == null)
    return fail("no lap and position on the HUD: " + ::hud_race_text)
  local mine = passed_by(best[0]), theirs = passed_by(best[1])
  if (mine[1] || theirs[1] || passed_by(progress[0])[1] || passed_by(progress[1])[1])
    return
  // A finisher's count stops at the finish.
  foreach (p in [mine, theirs])
    if (p[0] > race.checkpointsToFinish())
      p[0] = race.checkpointsToFinish()
  local expectLap = mine[0] < 1 ? 1 : (mine[0] - 1) / CHECKPOINTS.len() + 1
  if (expectLap > race.laps)
    expectLap = race.laps
  if (race.entries[0].passed != mine[0])
    return fail(format("the race counts %d checkpoints, %.1f m along the loop pass %d", race.entries[0].passed, best[0], mine[0]))
  if (race.entries[1].passed != theirs[0])
    return fail(format("the race counts %d checkpoints of the opponent's, %.1f m pass %d", race.entries[1].passed, best[1], theirs[0]))
  if (hud[0] != expectLap || hud[1] != race.laps)
    return fail(format("the HUD shows lap %d/%d, %.1f m along the loop make lap %d/%d", hud[0], hud[1], best[0], expectLap, race.laps))
  if (hud[3] != 2)
    return fail("the HUD counts " + hud[3] + " racers")
  // The one farther along the loop leads.
  if (fabs(progress[0] - progress[1]) > 3)
  {
    local expectPlace = progress[0] > progress[1] ? 1 : 2
    if (hud[2] != expectPlace)
      return fail(format("the HUD shows position %d, the cars are %.1f and %.1f m along", hud[2], progress[0], progress[1]))
    placeChecks++
  }
}

function check_frame()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local colors = autotest.frameColors(w / 16, h / 12, w / 8, 8, 6)
  local seen = {}
  foreach (c in colors)
    seen[c & 0xF0F0F0] <- true
  if (seen.len() < 6)
    return fail("a nearly uniform frame: " + seen.len() + " colours")
  frameChecks++
}

// Traffic cars bound to bodies, and pedestrians: how far each has moved (jumps of a metre or more are a
// respawn, not a move).
function check_city()
{
  local cars = autotest.trafficCars(), now = {}
  for (local i = 0; i < cars.len(); i += 5)
  {
    local body = cars[i + 3].tointeger()
    if (body == 0)
      continue
    now[body] <- [cars[i], cars[i + 1]]
    if (body in lastBody)
    {
      local d = flat(cars[i], cars[i + 1], lastBody[body][0], lastBody[body][1])
      if (d < 5)
        travelled[body] <- (body in travelled ? travelled[body] : 0) + d
    }
  }
  lastBody = now
  local peds = autotest.pedestrians(), seen = {}
  for (local i = 0; i < peds.len(); i += 3)
  {
    local slot = peds[i].tointeger()
    seen[slot] <- [peds[i + 1], peds[i + 2]]
    if (slot in lastPed)
    {
      local d = flat(peds[i + 1], peds[i + 2], lastPed[slot][0], lastPed[slot][1])
      if (d < 1)
        walked[slot] <- (slot in walked ? walked[slot] : 0) + d
    }
  }
  lastPed = seen
}

function farthest(table)
{
  local most = 0
  foreach (d in table)
    if (d > most)
      most = d
  return most
}

// The player came over the line t seconds after GO: the results say so.
function finished(t)
{
  release_all()
  local e = race.entries[0]
  autotest.log(format("finished after %.2f s (%.2f by the race), %.1f m along the loop; %s", t, e.finishTime, progress[0], ::hud_race_text))
  if (fabs(e.finishTime - t) > 0.05) // the race's time adds up the steps in single precision
    return fail("the race's time is not the time since GO")
  // The finish line is at a corner's end, where the nearest point of the middle line may still lie on
  // the side before it: there the count may be one short.
  local p = passed_by(best[0])
  if (p[0] < CHECKPOINTS.len() + (p[1] ? 0 : 1))
    return fail(format("finished short of a lap: %.1f m along the loop pass %d", best[0], p[0]))
  local result = "You   " + race_time_text(e.finishTime)
  if (::hud_race_text.find("results: ") != 0 || ::hud_race_text.find(race.place(0) + ". " + result) == null)
    return fail("the results show " + ::hud_race_text + ", not " + result)
  phase = "results"
  at = steps
}

function car_rival()
{
  local m = game.getMode()
  return m != null && m instanceof Race ? m.rivalCar : null
}

function car()
{
  local m = game.getMode()
  return m != null && m instanceof Race ? m.car : null
}

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (steps > (FINISH ? 2 * DRIVE_STEPS : DRIVE_STEPS) + 3000)
    return fail("timed out")
  local mode = game.getMode()
  if (phase == "menu")
  {
    if (mode != null && mode instanceof Race)
      return fail("the race began before the menu")
    if (mode == null || !(mode instanceof MainMenu))
      return steps > 500 ? fail("no main menu") : null
    if (at == 0)
      at = steps
    if (steps - at == 100)
      tap(KEY_DOWN) // Drive to Race
    else if (steps - at == 120)
    {
      tap(KEY_RETURN)
      phase = "into the race"
      at = steps
    }
    return
  }
  if (phase == "into the race")
  {
    if (mode == null || !(mode instanceof Race) || mode.car == null || mode.rivalCar == null || mode.rules == null)
      return steps - at > 300 ? fail("Race did not start from the menu") : null
    race = mode.rules
    local settings = DataBlock()
    if (settings.load("settings.blk"))
      steerSens = settings.getBlockByNameEx("controls").getReal("kb_steering_sens", 1.0)
    if (race.laps != race_laps())
      return fail("the race has " + race.laps + " laps, the settings " + race_laps())
    if (race.checkpoints.len() != CHECKPOINTS.len())
      return fail("the race has " + race.checkpoints.len() + " checkpoints")
    // Without FINISH the driver cannot finish the race in its minute: a precondition of the checks'
    // timing; with it the race is a lap.
    if (FINISH ? race.laps != 1 : race.laps * LOOP < DRIVE_STEPS * dt * (CRUISE + SLACK))
      return fail("a race of " + race.laps + " laps")
    key(KEY_W, true) // gas through the countdown: the car must stay
    phase = "countdown"
    return
  }
  if (phase == "back to the menu")
  {
    if (mode == null || !(mode instanceof MainMenu))
      return steps - at > 300 ? fail("Main menu did not go back to the main menu") : null
    autotest.log("passed")
    tap(KEY_ESCAPE)
    phase = "quit"
    at = steps
    return
  }
  if (phase == "quit")
    return steps - at > 300 ? fail("Quit did not end the game") : null
  local c = car()
  if (c == null)
    return fail("the race mode went")
  if (phase == "countdown")
  {
    // The cars were dropped onto the grid: where they stand once the countdown's "2" shows.
    if (gridPos == null && race.time >= 1.0)
      gridPos = [c.getPos(), mode.rivalCar.getPos()]
    foreach (i, racer in gridPos == null ? [] : [c, mode.rivalCar])
    {
      local p = racer.getPos(), moved = flat(p.x, p.z, gridPos[i].x, gridPos[i].z)
      if (moved > 0.1)
        return fail(format("car %d moved %.2f m before GO", i, moved))
    }
    local hud = ::hud_race_text
    local count = hud.len() > 0 ? split(hud, " ").top() : ""
    if (count.find("/") == null && count.find(":") == null && count != "" && (shownCounts.len() == 0 || shownCounts.top() != count))
      shownCounts.append(count)
    if (!race.started())
      return
    if (shownCounts.len() < 3 || shownCounts[0] != "3" || shownCounts[1] != "2" || shownCounts[2] != "1")
      return fail("the countdown showed " + shownCounts.len() + " counts")
    autotest.log("countdown shown, the cars held")
    phase = "drive"
    at = steps
    return
  }
  if (phase == "drive")
  {
    local n = steps - at
    track(0, c)
    track(1, mode.rivalCar)
    drive(c, dt)
    if (FINISH && race.finished(0))
      return finished(n * dt)
    if (n == 100)
    {
      local counts = ""
      foreach (s in shownCounts)
        counts += s + " "
      if (counts != "3 2 1 GO ")
        return fail("the countdown showed " + counts)
    }
    if (n % 10 == 0)
      check_city()
    if (n % 50 == 0)
    {
      check_hud_speed(c)
      if (phase != "done")
        check_race_hud()
      local v = autotest.soundVoices()
      if (v > voices)
        voices = v
    }
    if (n % 1500 == 0 && phase != "done")
      check_frame()
    if (n % 1000 == 0)
      autotest.log(format("at %d s: %.1f m along the loop, %d checkpoints; the opponent %.1f m, %d; %s", n / 100, progress[0],
        race.entries[0].passed, progress[1], race.entries[1].passed, ::hud_race_text))
    if (phase == "done" || n < (FINISH ? 2 * DRIVE_STEPS : DRIVE_STEPS))
      return
    if (FINISH)
      return fail("the lap took more than two minutes")
    release_all()
    local mine = passed_by(best[0])[0]
    autotest.log(format("after 60 s: %.1f m, %d checkpoints, lap %d; the opponent %.1f m, %d checkpoints; %d HUD speeds, %d places checked",
      progress[0], race.entries[0].passed, race.lap(0), progress[1], race.entries[1].passed, hudChecks, placeChecks))
    autotest.log(format("farthest traffic car %.1f m, farthest pedestrian %.1f m, %d voices, %d frames", farthest(travelled),
      farthest(walked), voices, frameChecks))
    // Half the loop at least: the driver is no racer, and traffic cars get in its way.
    if (best[0] < LOOP / 2 || mine < CHECKPOINTS.len() / 2 + 1)
      return fail("the player's car did not come half round the loop")
    if (race.entries[1].passed < 2) // over the start line and into the first corner at least
    {
      local p = mode.rivalCar.getPos(), tm = TMatrix()
      mode.rivalCar.getTm(tm)
      return fail(format("the opponent passed %d checkpoints; it stands at %.1f, %.1f, its up %.2f", race.entries[1].passed, p.x, p.z, tm[1].y))
    }
    if (race.finished(0))
      return fail("the race ended within the drive")
    if (hudChecks < 5)
      return fail("the HUD's speed was checked while driving only " + hudChecks + " times")
    if (farthest(travelled) < 20)
      return fail("no traffic car drove 20 m")
    if (farthest(walked) < 3)
      return fail("no pedestrian walked 3 m")
    if (voices < 1)
      return fail("no engine sound")
    tap(KEY_ESCAPE)
    phase = "pause"
    at = steps
    return
  }
  if (phase == "pause")
  {
    if (!autotest.gamePaused())
      return steps - at > 200 ? fail("Escape did not pause the race") : null
    if (pausedTime == 0.0)
      pausedTime = race.time
    if (steps - at < 50)
      return
    if (race.time != pausedTime)
      return fail("the race went on while paused")
    autotest.log("passed")
    tap(KEY_DOWN) // Resume to Main menu
    tap(KEY_DOWN) // to Quit
    tap(KEY_RETURN)
    phase = "quit"
    at = steps
    return
  }
  if (phase == "results")
  {
    if (steps - at < 50)
      return
    // The results' panel of three rows with Main menu chosen (scripts/GUI/menu.lua's layout: rows
    // every 40 pixels under a 52-pixel title, in the middle of the screen).
    local w = autotest.frameSize(false), h = autotest.frameSize(true)
    local chosen = autotest.frameColor(w / 2 + 120, (h - 184) / 2 + 52 + 80 + 17)
    if (abs(((chosen >> 16) & 255) - 230) + abs(((chosen >> 8) & 255) - 160) + abs((chosen & 255) - 20) > 40)
      return steps - at > 300 ? fail(format("no results panel with Main menu chosen: %08X", chosen)) : null
    tap(KEY_RETURN)
    phase = "back to the menu"
    at = steps
    return
  }
}
