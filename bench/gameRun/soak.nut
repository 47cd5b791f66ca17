// The soak: a race of the demo with its opponent and traffic (or the free drive), the player's car
// driven round the road loop clockwise by pushed keys (W to about 10 m/s, A or D towards the next
// corner, S back out when it sticks). Every second of game time it logs the act-step and frame times
// ("acts ...", "frames ..."), every 10 s the resident memory, open files and threads
// ("rss <s> <KiB> <files> <threads>"); after SOAK_SECONDS of game time (the benchmark puts its value in
// front of this text) "passed" and quit 0; 1 on a failure (logged).
KEY_W <- 0x11
KEY_A <- 0x1E
KEY_S <- 0x1F
KEY_D <- 0x20

CORNERS <- [Point3(0, 0, 0), Point3(54, 0, 0), Point3(54, 0, -54), Point3(0, 0, -54)]
steps <- 0
target <- 0
held <- {}
stuck <- 0
reverse <- 0
done <- false

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  done = true
}

function hold(key, down)
{
  if ((key in held) == down)
    return
  autotest.pushKey(key, down)
  if (down)
    held[key] <- true
  else
    delete held[key]
}

function joined(times)
{
  local text = ""
  foreach (t in times)
    text += " " + t
  return text
}

function drive(car)
{
  local p = car.getPos(), d = car.getDirection(), speed = car.getSpeed().length()
  local goal = CORNERS[target]
  if (sqrt((goal.x - p.x) * (goal.x - p.x) + (goal.z - p.z) * (goal.z - p.z)) < 8)
    target = (target + 1) % CORNERS.len()
  if (reverse > 0)
  {
    reverse--
    foreach (key in [KEY_W, KEY_A, KEY_D])
      hold(key, false)
    hold(KEY_S, reverse > 0)
    return
  }
  // Left of a car heading +z is -x: the heading angle atan2(x, z) falls.
  local turn = atan2(goal.x - p.x, goal.z - p.z) - atan2(d.x, d.z)
  while (turn > 3.14159)
    turn -= 6.28318
  while (turn < -3.14159)
    turn += 6.28318
  hold(KEY_A, turn < -0.1)
  hold(KEY_D, turn > 0.1)
  hold(KEY_W, speed < 10)
  stuck = speed < 0.5 ? stuck + 1 : 0
  if (stuck == 300)
  {
    stuck = 0
    reverse = 150
  }
}

function autotest_step(dt)
{
  if (done)
    return
  steps++
  local mode = game.getMode()
  local car = mode == null ? null : mode.getLocalCar()
  if (car == null)
  {
    if (steps > 100)
      fail("no player's car")
    return
  }
  if (steps == 1)
  {
    autotest.log("size " + autotest.frameSize(false) + "x" + autotest.frameSize(true))
    autotest.takeActTimes() // from now on
    autotest.takeFrameTimes()
  }
  drive(car)
  if (steps % 100 == 0)
  {
    autotest.log("acts" + joined(autotest.takeActTimes()))
    autotest.log("frames" + joined(autotest.takeFrameTimes()))
  }
  if (steps % 1000 == 0)
    autotest.log("rss " + steps / 100 + " " + autotest.residentKb() + " " + autotest.openFiles() + " " + autotest.threadCount())
  if (steps == SOAK_SECONDS * 100)
  {
    local p = car.getPos()
    autotest.log(format("player at %.1f %.1f, opponent corners %d", p.x, p.z, mode.rivalAi == null ? -1 : mode.rivalAi.passed))
    autotest.log("passed")
    autotest.quit(0)
    done = true
  }
}
