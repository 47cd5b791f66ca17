// The benchmarks' natives: after the first take, every act step leaves one time and every presented
// frame one more; a take empties the lists; the clock (text: a 64-bit count of microseconds) runs on
// and the last frame's clock is not after it; the resident memory is some MiB; the loading screen's
// clock is "0" until a script's load, then between the clocks around it. Quits 0 when all holds, 1 at
// the first failure (logged). Run under the menu: the load starts the current mode again.
steps <- 0
startClock <- null

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  steps = -1000000
}

// Clock texts are decimal counts without leading zeros.
function later(a, b) { return a.len() != b.len() ? a.len() > b.len() : a > b }

function autotest_step(dt)
{
  if (steps < 0)
    return
  steps++
  if (steps == 1)
  {
    autotest.takeActTimes()
    autotest.takeFrameTimes()
    startClock = autotest.clockUs()
    if (startClock == "0" || startClock.len() < 4)
      return fail("clock " + startClock)
  }
  else if (steps == 201)
  {
    local acts = autotest.takeActTimes(), frames = autotest.takeFrameTimes()
    local now = autotest.clockUs(), presented = autotest.lastPresentUs()
    autotest.log(format("%d act times, %d frame times, resident %d KiB", acts.len(), frames.len(), autotest.residentKb()))
    if (acts.len() != 200)
      return fail("not one time per act step")
    foreach (t in acts)
      if (t < 0)
        return fail("a negative act time")
    if (frames.len() < 1)
      return fail("no frame time")
    foreach (t in frames)
      if (t <= 0)
        return fail("a frame time not above 0")
    if (autotest.takeActTimes().len() != 0 || autotest.takeFrameTimes().len() != 0)
      return fail("a take did not empty the list")
    if (!later(now, startClock) || later(presented, now) || presented == "0")
      return fail("clock " + startClock + " then " + now + ", last frame " + presented)
    if (autotest.residentKb() < 1024)
      return fail("resident memory " + autotest.residentKb() + " KiB")
    // Standard input, output and error at least; the main thread and the input threads.
    if (autotest.openFiles() < 3 || autotest.threadCount() < 2)
      return fail("open files " + autotest.openFiles() + ", threads " + autotest.threadCount())
    if (autotest.loadingScreenUs() != "0")
      return fail("a loading screen before the script's load: " + autotest.loadingScreenUs())
    local before = autotest.clockUs()
    scene.load(scene.getName(), game.getMode())
    local began = autotest.loadingScreenUs(), after = autotest.clockUs()
    if (later(before, began) || later(began, after))
      return fail("loading screen at " + began + ", load from " + before + " to " + after)
    autotest.log("passed")
    autotest.quit(0)
    steps = -1000000
  }
}
