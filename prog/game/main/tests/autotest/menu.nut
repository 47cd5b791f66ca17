// The demo's menus with pushed keys and the mouse: the game starts on the main menu (its chosen row
// drawn orange in the middle of the screen), Down and Up move the choice, Options and Left turn the
// effects volume down (written to settings.blk), Escape goes back, Drive starts the drive with its
// head-up display; Escape there pauses the game under the pause menu, the car stands still, Main menu
// goes back to the main menu, and a click on Quit ends the game with 0; the mouse pointer shows as an
// arrow over the row it points at.
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_UP <- 0xC8
KEY_DOWN <- 0xD0
KEY_LEFT <- 0xCB

// The menu panel's layout (scripts/GUI/menu.lua): rows of 34 pixels every 40 under a 52-pixel title,
// the panel 12 pixels taller than its rows, in the middle of the screen; rows 320 pixels wide. A row
// is looked at right of its centre, the mouse put left of it (the cursor covers what is under it).
function row_point(rows, i, side)
{
  local height = 52 + 40 * rows + 12
  return [autotest.frameSize(false) / 2 + side * 120, (autotest.frameSize(true) - height) / 2 + 52 + 40 * (i - 1) + 17]
}

function near(c, r, g, b)
{
  return abs(((c >> 16) & 255) - r) + abs(((c >> 8) & 255) - g) + abs((c & 255) - b) < 40
}

// The chosen row alone is orange: the rows are blue. One read-back for the column of rows.
function chosen_row(rows)
{
  local found = 0
  local p = row_point(rows, 1, 1)
  local colors = autotest.frameColors(p[0], p[1], 40, 1, rows)
  for (local i = 1; i <= rows; i++)
  {
    local c = colors[i - 1]
    if (near(c, 230, 160, 20))
      found = found == 0 ? i : -1
    else if (!near(c, 40, 60, 120))
      return -2
  }
  return found
}

// true when row want of the menu's rows is the chosen one, else what is awaited and what is seen
function row_is(rows, want, text)
{
  local seen = chosen_row(rows)
  return seen == want ? true : text + ": " + seen
}

function mode_is(cls) { local m = game.getMode(); return m != null && m instanceof cls }
// true when the condition holds, else what is awaited
function check(cond, text) { return cond ? true : text }

steps <- 0
at <- 0 // the step the current action began
action <- 0
carPos <- null

function fail(text)
{
  autotest.log("FAILED at " + action + ": " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  action = -1
}

function key(k)
{
  autotest.pushKey(k, true)
  autotest.pushKey(k, false)
}

// Each action waits for the GUI to have read all its input and for its condition (true: done, a text:
// still waiting, with why), then the next one's input is pushed.
actions <- [
  [function() {}, function() {
    return mode_is(MainMenu) ? row_is(5, 1, "main menu with Drive chosen") : "the main menu"
  }],
  [function() { key(KEY_DOWN) }, function() { return row_is(5, 2, "Race chosen") }],
  [function() { key(KEY_UP); key(KEY_UP) }, function() {
    return row_is(5, 5, "Quit chosen (wrapped)")
  }],
  [function() { key(KEY_UP) }, function() { return row_is(5, 4, "Options chosen") }],
  [function() { key(KEY_RETURN) }, function() { return row_is(7, 1, "options page") }],
  [function() { key(KEY_LEFT) }, function() { return check(steps - at > 10, "the volume") }],
  [function() { key(KEY_ESCAPE) }, function() {
    return row_is(5, 4, "back on the main page")
  }],
  [function() { key(KEY_UP); key(KEY_UP); key(KEY_UP) }, function() {
    return row_is(5, 1, "Drive chosen")
  }],
  [function() { key(KEY_RETURN) }, function() {
    if (!mode_is(FreeDrive) || game.getMode().car == null || ::hud_text == "")
      return "the drive"
    local strip = autotest.frameColor(250, 5)
    return check(near(strip, 20, 20, 60), format("no HUD strip: %08X", strip))
  }],
  [function() { key(KEY_ESCAPE) }, function() {
    if (!autotest.gamePaused())
      return "paused"
    carPos = game.getMode().car.getPos()
    return row_is(3, 1, "pause menu with Resume chosen")
  }],
  [function() {}, function() {
    if (steps - at < 30)
      return "a while paused"
    local p = game.getMode().car.getPos()
    return check(abs(p.x - carPos.x) + abs(p.y - carPos.y) + abs(p.z - carPos.z) < 0.001, "the car moved while paused")
  }],
  [function() { key(KEY_DOWN) }, function() { return row_is(3, 2, "Main menu chosen") }],
  [function() { key(KEY_RETURN) }, function() {
    if (autotest.gamePaused())
      return "not paused"
    return mode_is(MainMenu) ? row_is(5, 1, "the main menu again") : "the main menu again"
  }],
  // To the top-left corner first: the pointer stops there, wherever it was.
  [function() { autotest.pushMouseMove(-4000, -4000) }, function() { return check(steps - at > 10, "the corner") }],
  // The first event over a row only tells where the pointer is; the next chooses the row.
  [function() {
    local p = row_point(5, 5, -1)
    autotest.pushMouseMove(p[0], p[1])
  }, function() { return check(steps - at > 10, "over Quit") }],
  [function() { autotest.pushMouseMove(1, 0) }, function() {
    return row_is(5, 5, "Quit under the mouse")
  }],
  // The pointer's arrow (ui/arrowcur.dds, its tip at the mouse) is white inside; the rest of its
  // 32-pixel square is transparent and shows the orange row under it.
  [function() {}, function() {
    local p = row_point(5, 5, -1), inside = autotest.frameColor(p[0] + 3, p[1] + 8)
    local beside = autotest.frameColor(p[0] + 17, p[1] + 2)
    return check(near(inside, 255, 255, 255) && near(beside, 230, 160, 20),
      format("the arrow cursor: %06X inside, %06X beside it", inside & 0xFFFFFF, beside & 0xFFFFFF))
  }],
  [function() {
    autotest.log("passed")
    autotest.pushMouseButton(0, true)
    autotest.pushMouseButton(0, false)
  }, function() { return "the quit" }],
]

function autotest_step(dt)
{
  steps++
  if (action < 0)
    return
  if (steps > 5000)
    return fail("timed out")
  if (steps % 5 != 0)
    return // a read-back costs more than a step: the frames have to keep up
  local pending = autotest.inputPending()
  local done = pending == 0 ? actions[action][1]() : pending + " input events not read"
  if (done != true)
  {
    if (steps - at > 600)
      fail(done)
    return
  }
  autotest.log("done " + action)
  action++
  at = steps
  if (action == actions.len())
    return fail("no quit")
  actions[action][0]()
}
