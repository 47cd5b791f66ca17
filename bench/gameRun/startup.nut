// Start-up and level load: logs the monotonic clock of the first frame presented under the main menu
// ("menu <us>"), then loads the level again under the menu (the script's scene.load: the old level
// goes, the new one comes) and logs the clock around it ("load <us> <us> <level>"); then quits 0.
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
  local before = autotest.clockUs()
  scene.load(scene.getName(), mode)
  autotest.log("load " + before + " " + autotest.clockUs() + " " + scene.getName())
  autotest.quit(0)
  phase = "done"
}
