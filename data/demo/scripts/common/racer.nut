// The demo's AI racer, the opponent's controller: it heads for the road loop's corners in turn and
// steers along the free ray of its rose nearest that heading that has room for the car, braking
// before what its rays run into and where no ray has that room.
// `passed` counts the corners reached; four are a lap. A car left on its side or its roof is put back
// on its wheels by its player's `resetToRoad`, as the player's reset key does.
class LapRacer extends AIController {
  player = null
  lying = 0.0 // seconds it has stood on its side or its roof
  rays = null
  corners = null
  next = 0
  passed = 0
  cruise = 9.0
  // A ray is a line and the car is not: a ray it follows needs so many free rays on each side (the
  // rose's rays start spread across the car's width).
  room = 3

  constructor(driver, waypoints) {
    player = driver
    corners = waypoints
    AIController.constructor.call(this)
  }

  function postConstruct() { rays = nativeRoseRaysGenerator(31, 10) }

  function update(car, dt) {
    if (recovered(car, dt))
      return
    local pos = car.getPos()
    local aim = corners[next]
    local dx = aim.x - pos.x, dz = aim.z - pos.z
    if (dx * dx + dz * dz < 64) {
      next = (next + 1) % corners.len()
      passed++
      aim = corners[next]
      dx = aim.x - pos.x
      dz = aim.z - pos.z
    }
    local f = car.getDirection()
    // The car's right is (f.z, 0, -f.x): a positive angle is to the right, as a positive steering angle.
    local wanted = atan2(dx * f.z - dz * f.x, dx * f.x + dz * f.z)
    updateObstacleMap(rays, ::scene.findRoad(pos), player, null)
    local ray = roomyRay(wanted)
    local squeezed = ray < 0
    if (squeezed)
      ray = getBestRay(wanted, 0)
    handbrakeState = 0
    if (ray < 0) {
      steeringAngle = 0
      gasBrake = -1
      return
    }
    steeringAngle = getObstacleAngle(ray)
    local speed = car.getDirectSpeed()
    if ((squeezed || getObstacleTime(ray) < 0) && speed > 4)
      gasBrake = -0.6
    else
      gasBrake = speed < cruise ? 0.5 : 0.0
  }

  // Whether the car lay still on its side or its roof for two seconds and was put back on its wheels.
  function recovered(car, dt) {
    local tm = TMatrix()
    car.getTm(tm)
    lying = tm[1].y < 0.5 && car.getSpeed().length() < 0.5 ? lying + dt : 0.0
    if (lying < 2.0 || !("resetToRoad" in player))
      return false
    lying = 0.0
    player.resetToRoad()
    return true
  }

  // The ray nearest the wanted angle whose `room` neighbours on each side are free too (times not
  // negative), the earlier of two as near; -1 when no ray has that room.
  function roomyRay(wanted) {
    local n = obstacleCount(), best = -1, bestOff = 0
    for (local i = room; i < n - room; i++) {
      local clear = true
      for (local j = i - room; j <= i + room && clear; j++)
        clear = getObstacleTime(j) >= 0
      local off = fabs(getObstacleAngle(i) - wanted)
      if (clear && (best < 0 || off < bestOff)) {
        best = i
        bestOff = off
      }
    }
    return best
  }
}
