// Widgets in the running game: a Lua GUI script builds a button, a slider and a list; the SDL events
// pushed here reach them through the input path. The mouse starts at the top left (pushed far out
// first): a double click there presses the button and then double-clicks it, a right click sends its
// right-click event; a drag of the slider's knob sends changes while it moves and one change at its
// end; down the screen by five eighths a click selects the list's third item alone, and the Down key
// the fourth alone; to the right a click gives the text edit the keys, A and S change its text and
// Enter reports it.
KEY_DOWN <- 0xD0
KEY_A <- 0x1E
KEY_S <- 0x1F
KEY_RETURN <- 0x1C
steps <- 0
seen <- []

function widget_event(text)
{
  seen.append(text)
  autotest.log(text)
}

function has(text)
{
  foreach (t in seen)
    if (t == text)
      return true
  return false
}

// Actions by step after the script said it is ready, counting the steps in which the GUI has read all
// input pushed before.
// A text key goes down and up in one step: the edit repeats a key held over slow frames (its repeat
// runs on the frames' time).
function tap(k)
{
  autotest.pushKey(k, true)
  autotest.pushKey(k, false)
}
function act(t)
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  switch (t)
  {
    case 0: autotest.pushMouseMove(-5000, -5000); break
    case 8: autotest.pushMouseMove(20, 20); break
    case 16: // a double click, in one step: slow frames between its clicks would part them
      foreach (down in [true, false, true, false])
        autotest.pushMouseButton(0, down)
      break
    case 40: autotest.pushMouseButton(1, true); break
    case 48: autotest.pushMouseButton(1, false); break
    case 56: autotest.pushMouseMove(w / 2 - 15, 0); break // on the slider's knob, at its left end
    case 64: autotest.pushMouseButton(0, true); break
    case 72: autotest.pushMouseMove(100, 0); break
    case 80: autotest.pushMouseMove(50, 0); break
    case 88: autotest.pushMouseButton(0, false); break
    case 96: autotest.pushMouseMove(-5000, 0); break
    case 104: autotest.pushMouseMove(20, h * 5 / 8); break
    case 112: autotest.pushMouseButton(0, true); break
    case 120: autotest.pushMouseButton(0, false); break
    case 128: autotest.pushKey(KEY_DOWN, true); break
    case 132: autotest.pushKey(KEY_DOWN, false); break // the list steps on its own timer: held a little
    case 144: autotest.pushMouseMove(w / 2, 0); break // into the text edit, which takes the keys once clicked
    case 152: autotest.pushMouseButton(0, true); break
    case 160: autotest.pushMouseButton(0, false); break
    case 168: tap(KEY_A); break
    case 184: tap(KEY_S); break
    case 200: tap(KEY_RETURN); break
  }
}

function count(text)
{
  local n = 0
  foreach (t in seen)
    if (t == text)
      n++
  return n
}

clock <- -1 // the actions' time

function autotest_step(dt)
{
  steps++
  if (steps == 60)
    game.startGuiScript("widgets.lua")
  if (clock < 0 && has("ready 8 true"))
    clock = 0
  if (clock >= 0 && autotest.inputPending() == 0)
  {
    local t = clock++
    act(t)
    if (t == 300)
    {
      if (count("changed true") != 1 || count("changed false") != 0 || count("changing") == 0)
      {
        autotest.log("not one change at the end of the drag")
        autotest.quit(1)
        return
      }
      if (count("pressed") != 1 || count("dblclick") != 1)
      {
        autotest.log("not a click and a double click")
        autotest.quit(1)
        return
      }
      local want = ["rclick", "selected 3 0", "selected 4 0", "changed a", "changed as", "enter as"]
      foreach (w in want)
        if (!has(w))
        {
          autotest.log("missing: " + w)
          autotest.quit(1)
          return
        }
      autotest.log("passed")
      autotest.quit(0)
    }
  }
  if (steps == 3000)
    autotest.quit(3)
}
