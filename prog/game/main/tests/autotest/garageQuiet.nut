// The garage from the main menu stands out of the city's life: for 45 s no traffic car and no
// pedestrian comes within 8 m of the car shown, which stays where it settled, undamaged. Quits 0
// when all holds, 1 at the first failure (logged).
KEY_RETURN <- 0x1C
KEY_DOWN <- 0xD0
NEAR <- 8.0
WATCH <- 4500 // steps: 45 s

steps <- 0
phase <- "menu"
at <- 0
settled <- null
nearest <- 1000.0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null || !("getLocalCar" in m) ? null : m.getLocalCar() }
function inGarage() { local m = game.getMode(); return m != null && m instanceof Garage && car() != null }
function flat(a, b) { local dx = a.x - b.x, dz = a.z - b.z; return sqrt(dx * dx + dz * dz) }

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (phase == "menu")
  {
    // The main menu's Garage: Down twice to its row, Enter.
    foreach (i, key in [KEY_DOWN, KEY_DOWN, KEY_RETURN])
      if (steps == 100 + 20 * i)
        autotest.pushKey(key, true)
      else if (steps == 102 + 20 * i)
        autotest.pushKey(key, false)
    if (steps > 142 && inGarage())
    {
      phase = "settle"
      at = steps
    }
    else if (steps > 600)
      fail("the main menu's Garage did not open the garage")
    return
  }
  if (!inGarage())
    return fail("the garage closed")
  local p = car().getPos()
  if (phase == "settle" && steps == at + 150)
  {
    settled = p
    phase = "watch"
    at = steps
  }
  else if (phase == "watch")
  {
    local traffic = autotest.trafficCars()
    for (local i = 0; i + 4 < traffic.len(); i += 5)
    {
      local d = flat(Point3(traffic[i], 0, traffic[i + 1]), p)
      nearest = d < nearest ? d : nearest
      if (d < NEAR)
        return fail(format("a traffic car came %.1f m from the car at %.1f, %.1f", d, traffic[i], traffic[i + 1]))
    }
    local people = autotest.pedestrians()
    for (local i = 0; i + 2 < people.len(); i += 3)
      if (flat(Point3(people[i + 1], 0, people[i + 2]), p) < NEAR)
        return fail(format("a pedestrian came to the car at %.1f, %.1f", people[i + 1], people[i + 2]))
    if ((p - settled).length() > 0.5)
      return fail(format("the car was moved from %.1f, %.1f to %.1f, %.1f", settled.x, settled.z, p.x, p.z))
    if (car().getDeformer().isDamaged)
      return fail("the car was damaged")
    if (steps < at + WATCH)
      return
    autotest.log(format("the nearest traffic car came %.1f m from the car", nearest))
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
