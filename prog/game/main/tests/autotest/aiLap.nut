// The demo's AI opponent drives one lap of the road loop with the player's car parked on its way (on
// the loop's north side, facing east, south of its middle, where the opponent comes by westwards).
// Every step its centre must be on a road of the level's road map (scene.findRoad); the parked car
// must take no impact from another car and stay where it settled. Quits 0 when the opponent is back
// at its start after its four corners, 1 at the first failure (logged). The opponent's place and speed
// go to the log every 50 steps of the lap.
PARKED <- Point3(27, 1, -2)
// Every STALL-th step the script holds the game's thread for 35 ms, so that the next pass acts several
// steps before it draws its one frame (0: never).
STALL <- 0

steps <- 0
phase <- "start"
parkedAt <- null
nearest <- 1e9
lapSteps <- 0
LIMIT <- 9000 // 90 s of driving

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function flat(a, b) { return sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)) }

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (STALL > 0 && steps % STALL == 0)
    autotest.stall(35)
  local mode = game.getMode()
  local car = mode == null ? null : mode.getLocalCar()
  local rival = mode == null ? null : mode.rivalCar
  if (car == null || rival == null)
  {
    if (steps > 100)
      fail("no player's car or no opponent")
    return
  }
  if (phase == "start")
  {
    local tm = TMatrix()
    tm[0] = Point3(0, 0, -1)
    tm[2] = Point3(1, 0, 0)
    tm[3] = PARKED
    car.setTm(tm)
    phase = "settle"
    return
  }
  local pos = rival.getPos()
  if (scene.findRoad(pos) == null)
    return fail(format("the opponent left the roads at %.2f, %.2f after %d steps", pos.x, pos.z, lapSteps))
  if (mode.player.hits > 0)
    return fail(format("the parked car was hit at %.2f, %.2f", pos.x, pos.z))
  if (phase == "settle")
  {
    if (steps == 100)
    {
      parkedAt = car.getPos()
      autotest.log(format("parked at %.2f %.2f %.2f, opponent at %.2f %.2f", parkedAt.x, parkedAt.y, parkedAt.z, pos.x, pos.z))
      if (scene.findRoad(parkedAt) == null)
        return fail("the parked car is not on the road")
      phase = "lap"
    }
    return
  }
  lapSteps++
  if (lapSteps % 50 == 0)
    autotest.log(format("at %d: %.5f %.5f %.5f speed %.5f", lapSteps, pos.x, pos.y, pos.z, rival.getSpeed().length()))
  local d = flat(pos, parkedAt)
  if (d < nearest)
    nearest = d
  local moved = car.getPos() - parkedAt
  if (moved.length() > 0.2)
    return fail(format("the parked car was pushed %.2f m", moved.length()))
  local passed = mode.rivalAi.passed
  if (passed >= 4 && flat(pos, rival_start) < 8)
  {
    autotest.log(format("lap done in %.2f s, nearest to the parked car %.2f m", lapSteps * dt, nearest))
    if (nearest > 10)
      return fail("the opponent did not come by the parked car")
    if (nearest < 2)
      return fail("the opponent went through the parked car")
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
  else if (lapSteps == LIMIT)
    fail(format("no lap after %d s: %d corners passed, at %.2f, %.2f", LIMIT / 100, passed, pos.x, pos.z))
}
