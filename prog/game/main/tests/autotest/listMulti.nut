// A multiselect list in the running game (listMulti.lua), driven by pushed SDL mouse and key events
// through the input path: a click selects one item, Ctrl+click adds an item and takes a selected one
// away, Shift+click selects from the first selected item to the clicked one, and a drag selects the
// items it passes over. Quits 0 when every step left the selection it should, 1 at the first that did
// not (logged).
KEY_LCONTROL <- 0x1D
KEY_LSHIFT <- 0x2A
steps <- 0
clock <- -1 // the actions' time: steps since the script said it is ready in which no input was unread
selection <- ""
x <- 0
y <- 0

function list_event(text)
{
  autotest.log(text)
  if (text.find("selection ") == 0)
    selection = text.slice(10)
  else if (text == "ready 8")
    clock = 0
}

// The pointer to the middle of item i (1-based) of the list over the left half.
function to_item(i)
{
  local h = autotest.frameSize(true)
  local nx = 20, ny = h * (2 * i - 1) / 16
  autotest.pushMouseMove(nx - x, ny - y)
  x = nx
  y = ny
}

function expect(what, wanted)
{
  if (selection == wanted)
    return true
  autotest.log(format("FAILED: %s left the selection %s, not %s", what, selection, wanted))
  autotest.quit(1)
  return false
}

// Each action waits some steps after the GUI has read the input before it. Clicks on one item come far
// apart, so that none is taken for a double click.
function act(t)
{
  switch (t)
  {
    case 0: // the pointer to the top left corner; twice, as the very first move may go unseen
    case 4: autotest.pushMouseMove(-5000, -5000); break
    case 8: to_item(2); break
    case 16: autotest.pushMouseButton(0, true); break
    case 24: autotest.pushMouseButton(0, false); break
    case 40: return expect("a click on item 2", "2")
    case 41: autotest.pushKey(KEY_LCONTROL, true); to_item(4); break
    case 48: autotest.pushMouseButton(0, true); break
    case 56: autotest.pushMouseButton(0, false); break
    case 72: return expect("Ctrl+click on item 4", "2,4")
    case 73: to_item(2); break
    case 80: autotest.pushMouseButton(0, true); break
    case 88: autotest.pushMouseButton(0, false); break
    case 104: autotest.pushKey(KEY_LCONTROL, false); return expect("Ctrl+click on the selected item 2", "4")
    case 105: autotest.pushKey(KEY_LSHIFT, true); to_item(7); break
    case 112: autotest.pushMouseButton(0, true); break
    case 120: autotest.pushMouseButton(0, false); break
    case 136: autotest.pushKey(KEY_LSHIFT, false); return expect("Shift+click on item 7", "4,5,6,7")
    case 137: to_item(1); break
    case 144: autotest.pushMouseButton(0, true); break
    case 152: to_item(3); break
    case 160: autotest.pushMouseButton(0, false); break
    case 176: return expect("a drag from item 1 to item 3", "1,2,3")
    case 177: autotest.log("passed"); autotest.quit(0); return false
  }
  return true
}

function autotest_step(dt)
{
  steps++
  if (steps == 60)
    game.startGuiScript("listMulti.lua")
  if (clock >= 0 && autotest.inputPending() == 0 && !act(clock++))
    clock = -1
  if (steps == 3000)
    autotest.quit(3)
}
