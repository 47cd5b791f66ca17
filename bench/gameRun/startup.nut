// Start-up and level load: logs the monotonic clock of the first frame presented under the main menu
// ("menu <us>"), then loads the level again under the menu (the script's scene.load: the old level
// goes, the loading screen begins, the new one comes) and logs the clock before it, when its loading
// screen began and after it ("load <us> <us> <us> <level>"); then quits 0. The resident-memory reads
// around the load open "/proc/self/statm": a trace of the files the game opens is cut at them.
phase <- "menu"

function autotest_step(dt)
{
  local mode = game.getMode()
  if (phase == "done" || autotest.lastPresentUs() == "0" || !(mode instanceof MainMenu))
    return
  if (phase == "menu")
  {
    autotest.log("menu " + autotest.lastPresentUs())
    phase = "load"
    return
  }
  autotest.residentKb()
  local before = autotest.clockUs()
  scene.load(scene.getName(), mode)
  local after = autotest.clockUs()
  autotest.residentKb()
  autotest.log("load " + before + " " + autotest.loadingScreenUs() + " " + after + " " + scene.getName())
  autotest.quit(0)
  phase = "done"
}
