// The demo's race rules: a countdown, laps counted by checkpoints in order round the road loop,
// places, lap times, the finish. RaceRules knows no cars: the race mode (main.nut) hands it the racers'
// places every step. Checkpoints are the borders between the loop's roads of the level's road map, in
// driving order from the start line; a racer passes one while it is the next one due, when its centre
// is on the road beyond it or has crossed the border's line towards that road within GATE_REACH of the
// border's ends (a car that clips a corner off the road still passes), so a lap counts only after every
// checkpoint in turn. Places go by the progress along the route (the line through the checkpoints'
// middles and their roads' centres), which a missed checkpoint does not hold back.
GATE_REACH <- 6.0

// The laps of a race: settings.blk game/race_laps, at least one.
function race_laps()
{
  local settings = DataBlock()
  local laps = settings.load("settings.blk") ? settings.getBlockByNameEx("game").getInt("race_laps", 3) : 3
  return laps < 1 ? 1 : laps
}

// The checkpoints of the loop that runs through the road at start in the direction dir: for each road
// in driving order, [the road, the border it is entered by]. The road beyond the start line comes first
// and the start's own road last; the walk takes the neighbour it did not come from, so the roads must
// make a loop. Empty when start is on no road or the roads make no loop.
function loop_checkpoints(start, dir)
{
  local first = scene.findRoad(start)
  if (first == null)
    return []
  local next = null, ahead = -1e9, from = first.getCenter()
  for (local i = 0; i < first.bordersCount(); i++)
  {
    local road = first.getBorder(i).getNextRoad(first)
    if (road == null)
      continue
    local c = road.getCenter()
    local along = (c.x - from.x) * dir.x + (c.z - from.z) * dir.z
    if (along > ahead)
    {
      ahead = along
      next = road
    }
  }
  local list = []
  local prev = first
  while (next != null && list.len() < scene.roadsCount())
  {
    list.append([next, next.getSplitBorder(prev)])
    if (next.isEqual(first))
      return list
    local road = next, beyond = null
    for (local i = 0; i < road.bordersCount() && beyond == null; i++)
    {
      local r = road.getBorder(i).getNextRoad(road)
      if (r != null && !r.isEqual(prev))
        beyond = r
    }
    prev = road
    next = beyond
  }
  return []
}

// Which side of the line through mid along the unit vector along p is on, in x/z: the sign tells the
// side, 0 is on the line.
function side_of(mid, along, p) { return along.x * (p.z - mid.z) - along.z * (p.x - mid.x) }

// A racer's standing: checkpoints passed in order (the start line first), the distance to the next one,
// its finish time from the start (-1 while it races), its progress along the route from the start line
// (negative behind it; each step's move taken the short way round the loop) and when its lap began.
class RaceEntry
{
  name = ""
  passed = 0
  toNext = 0.0
  finishTime = -1.0
  last = null // its place at the last update
  progress = 0.0
  routeAt = -1.0 // where on the route it was at the last update, -1 before the first
  lapStart = 0.0
  constructor(n) { name = n }
}

// The route of a loop of checkpoints: for each, the middle of its border, then its road's centre; the
// distance along the route at each point, and its whole length.
class RaceRoute
{
  points = null
  at = null
  length = 0.0

  constructor(cps)
  {
    points = []
    foreach (cp in cps)
    {
      points.append(cp[1].getPos())
      points.append(cp[0].getCenter())
    }
    at = []
    foreach (i, p in points)
    {
      at.append(length)
      local q = points[(i + 1) % points.len()]
      length += sqrt((q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z))
    }
  }

  // The distance along the route, in x/z, of the route's point nearest p; 0 for an empty route.
  function distanceOf(p)
  {
    local best = -1.0, s = 0.0
    foreach (i, a in points)
    {
      local b = points[(i + 1) % points.len()]
      local dx = b.x - a.x, dz = b.z - a.z, l2 = dx * dx + dz * dz
      local t = l2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / l2 : 0.0
      t = t < 0 ? 0.0 : t > 1 ? 1.0 : t
      local ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z, d = ex * ex + ez * ez
      if (best < 0 || d < best)
      {
        best = d
        s = at[i] + t * sqrt(l2)
      }
    }
    return s
  }
}

class RaceRules
{
  checkpoints = null
  route = null
  laps = 1
  entries = null
  countdown = 3.0 // seconds of "3", "2", "1" before the start
  time = 0.0      // from the countdown's beginning
  finishers = 0

  constructor(cps, lapCount, names)
  {
    checkpoints = cps
    route = RaceRoute(cps)
    laps = lapCount
    entries = []
    foreach (n in names)
      entries.append(RaceEntry(n))
  }

  function started() { return time >= countdown }
  // Seconds since the start (0 before it).
  function raceTime() { return started() ? time - countdown : 0.0 }
  // What the countdown shows: "3", "2", "1", then "GO" for a second, then nothing.
  function countdownText()
  {
    if (!started())
      return format("%d", ceil(countdown - time).tointeger())
    return time < countdown + 1.0 ? "GO" : ""
  }

  function step(dt) { time += dt }

  // The checkpoints a racer needs for the whole race: the start line, then each lap's round.
  function checkpointsToFinish() { return laps * checkpoints.len() + 1 }
  function finished(i) { return entries[i].finishTime >= 0 }
  // Laps done, and the lap on (1 .. laps).
  function lapsDone(i)
  {
    local e = entries[i]
    return e.passed < 1 ? 0 : (e.passed - 1) / checkpoints.len()
  }
  function lap(i) { local done = lapsDone(i); return done < laps ? done + 1 : laps }

  // Whether the move from a to b crosses checkpoint cp's border line towards its road, within
  // GATE_REACH of the border's ends.
  function crosses(cp, a, b)
  {
    local mid = cp[1].getPos(), along = cp[1].getVector()
    local towards = side_of(mid, along, cp[0].getCenter()) > 0 ? 1.0 : -1.0
    local sa = side_of(mid, along, a) * towards, sb = side_of(mid, along, b) * towards
    if (sa > 0 || sb <= 0)
      return false
    local t = sa / (sa - sb)
    local x = a.x + (b.x - a.x) * t - mid.x, z = a.z + (b.z - a.z) * t - mid.z
    return fabs(x * along.x + z * along.z) <= cp[1].getLength() / 2 + GATE_REACH
  }

  // Racer i is at pos now: the next checkpoint due, once it is on that checkpoint's road or has crossed
  // its line. Nothing moves before the start or after the racer's finish.
  function update(i, pos)
  {
    local e = entries[i]
    local from = e.last
    e.last = Point3(pos.x, pos.y, pos.z)
    if (e.finishTime >= 0 || checkpoints.len() == 0)
      return
    follow(e, pos)
    if (!started())
      return
    local cp = checkpoints[e.passed % checkpoints.len()]
    if (cp[0].inside(pos) || (from != null && crosses(cp, from, pos)))
    {
      e.passed++
      if (e.passed == checkpointsToFinish())
      {
        e.finishTime = raceTime()
        finishers++
        return
      }
      if (e.passed > 1 && (e.passed - 1) % checkpoints.len() == 0)
        e.lapStart = raceTime()
      cp = checkpoints[e.passed % checkpoints.len()]
    }
    local b = cp[1].getPos()
    e.toNext = cp[1].distanceTo(Point3(pos.x, b.y, pos.z)) // along the ground
  }

  // Racer e's progress along the route, from where it is now. The grid stands behind the start line:
  // a first place in the route's back half is behind the line.
  function follow(e, pos)
  {
    local s = route.distanceOf(pos), half = route.length / 2
    if (e.routeAt < 0)
      e.progress = s > half ? s - route.length : s
    else
    {
      local d = s - e.routeAt
      e.progress += d > half ? d - route.length : d < -half ? d + route.length : d
    }
    e.routeAt = s
  }

  // The time of racer i's lap on: from its start (the start, or the line at its beginning) to now or
  // to its finish.
  function lapTime(i)
  {
    local e = entries[i]
    return (e.finishTime >= 0 ? e.finishTime : raceTime()) - e.lapStart
  }

  // Whether racer a is ahead of racer b: the finished by their times, then by their progress along the
  // route.
  function ahead(a, b)
  {
    local x = entries[a], y = entries[b]
    local xf = x.finishTime >= 0, yf = y.finishTime >= 0
    if (xf != yf)
      return xf
    if (xf)
      return x.finishTime < y.finishTime
    return x.progress > y.progress
  }

  // Racer indices from first to last (equals keep their order).
  function order()
  {
    local list = []
    foreach (i, e in entries)
    {
      local at = list.len()
      while (at > 0 && ahead(i, list[at - 1]))
        at--
      list.insert(at, i)
    }
    return list
  }

  // Racer i's place, 1 for the leader.
  function place(i)
  {
    foreach (at, j in order())
      if (j == i)
        return at + 1
    return 0
  }
}

// A race time as minutes, seconds and hundredths: "1:02.35".
function race_time_text(t)
{
  local hundredths = (t * 100 + 0.5).tointeger()
  return format("%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100)
}
