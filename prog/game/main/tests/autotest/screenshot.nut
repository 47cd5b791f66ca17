// Screen shots on their hot key (F12, "game/screenshot"): each press saves the frame as the next
// "shot%04d.jpg" of the working folder. The script logs the frame's size and presses twice; the shell
// checks the files.
KEY_F12 <- 0x58
steps <- 0 // the steps in which the GUI had read every key pushed before
ran <- 0
function autotest_step(dt)
{
  if (++ran == 3000)
    autotest.quit(3) // the keys were lost
  if (autotest.inputPending() > 0)
    return
  steps++
  if (steps == 40)
    autotest.log(format("size %d %d", autotest.frameSize(false), autotest.frameSize(true)))
  if (steps == 50 || steps == 90)
    autotest.pushKey(KEY_F12, true)
  if (steps == 54 || steps == 94)
    autotest.pushKey(KEY_F12, false)
  if (steps == 150)
  {
    autotest.log("pressed")
    autotest.quit(0)
  }
}
