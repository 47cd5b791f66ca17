// Typing faster than the frames: at two frames a second the console gets "fov 40" and Enter in one
// step, every key pressed and released, so that one frame reads seven whole presses (more than the
// keyboard's buffer of eight records holds). Each one must reach the console's line, in order.
steps <- 0 // the steps in which the GUI had read every key pushed before
ran <- 0
typing <- [0x21, 0x18, 0x2F, 0x39, 0x05, 0x0B, 0x1C] // f o v space 4 0 Enter
slow <- false
frame <- ""

function autotest_step(dt)
{
  if (++ran == 3000)
    autotest.quit(3)
  // Slow frames: each new one stalls once.
  if (slow && frame != autotest.lastPresentUs())
  {
    frame = autotest.lastPresentUs()
    autotest.stall(500)
  }
  if (autotest.inputPending() > 0)
    return
  steps++
  if (steps == 30)
  {
    autotest.log("fov before " + autotest.fieldOfView())
    autotest.pushKey(0x29, true)
  }
  if (steps == 34)
    autotest.pushKey(0x29, false)
  if (steps == 70)
    slow = true
  if (steps == 80)
    foreach (key in typing)
    {
      autotest.pushKey(key, true)
      autotest.pushKey(key, false)
    }
  if (steps == 90)
    slow = false
  // The field of view the frames are drawn with follows the console's once a frame is drawn.
  if (steps == 120)
  {
    autotest.log("fov after " + autotest.fieldOfView())
    autotest.quit(0)
  }
}
