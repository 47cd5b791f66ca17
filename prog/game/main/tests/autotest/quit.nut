// One way out of the game, chosen by QUIT, taken from the main menu once the menu's music plays (a
// voice of the sound output is live): "autotest" the script's own quit, "key" the game's quit key
// (Escape on the main page), "menu" the main menu's Quit row, "window" the window's close box, "fatal"
// a script error that ends the game in a fatal error. Quits 3 when the way out did not end the game.
QUIT <- "autotest"
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_UP <- 0xC8

steps <- 0
due <- -1

function key(k, down) { autotest.pushKey(k, down) }

function autotest_step(dt)
{
  steps++
  if (due < 0 && game.getMode() instanceof MainMenu && autotest.soundVoices() > 0)
  {
    due = steps + 10
    autotest.log("voices " + autotest.soundVoices())
  }
  if (steps == due)
  {
    autotest.log("quit by " + QUIT)
    if (QUIT == "autotest")
      autotest.quit(0)
    else if (QUIT == "key")
      key(KEY_ESCAPE, true)
    else if (QUIT == "menu")
    {
      key(KEY_UP, true) // Drive wraps round to Quit
      key(KEY_UP, false)
      key(KEY_RETURN, true)
      key(KEY_RETURN, false)
    }
    else if (QUIT == "window")
      autotest.closeWindow()
    else if (QUIT == "fatal")
      throw "the way out"
  }
  if (steps == due + 2 && QUIT == "key")
    key(KEY_ESCAPE, false)
  if (steps == 4000 || (due > 0 && steps == due + 1000))
    autotest.quit(3)
}
