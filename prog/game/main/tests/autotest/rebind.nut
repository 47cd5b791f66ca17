// Key bindings from the main menu's Options: Gas bound to N, which Next song had, shows N first and
// the W it keeps, and the page says N moved here from Next song; Steer left bound to R, the reset's key
// (not on the page), keeps its keys and the page says R stays with the reset. Into the drive, N gives
// gas and leaves the radio's song as it was (songs that end meanwhile move it on: a slow run sees them).
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_UP <- 0xC8
KEY_DOWN <- 0xD0
KEY_N <- 0x31
KEY_R <- 0x13

steps <- 0
at <- 0
action <- 0
song <- -1
songsEnded <- 0

function key(k)
{
  autotest.pushKey(k, true)
  autotest.pushKey(k, false)
}
function down(k) { autotest.pushKey(k, true) }
function up(k) { autotest.pushKey(k, false) }
function held() { return steps - at > 5 ? true : "held" }
function mode_is(cls) { local m = game.getMode(); return m != null && m instanceof cls }

// The chosen row of a menu panel of that many rows is drawn orange (scripts/GUI/menu.lua: rows of 34
// pixels every 40 under a 52-pixel title, the panel 12 pixels taller, in the middle of the screen).
function row_is(rows, want)
{
  local top = (autotest.frameSize(true) - (52 + 40 * rows + 12)) / 2 + 52 + 17
  local c = autotest.frameColor(autotest.frameSize(false) / 2 + 120, top + 40 * (want - 1))
  local orange = abs(((c >> 16) & 255) - 230) + abs(((c >> 8) & 255) - 160) + abs((c & 255) - 20) < 40
  return orange ? true : "row " + want + " of " + rows
}

// What the bindings page showed after the recording: the row and the page's note.
function shown(row, note)
{
  local r = ::menu_binding_text, n = ::menu_note_text
  return r == row && n == note ? true : "shown \"" + r + "\" / \"" + n + "\", not \"" + row + "\" / \"" + note + "\""
}

function fail(text)
{
  autotest.log("FAILED at " + action + ": " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  action = -1
}

actions <- [
  [function() {}, function() { return mode_is(MainMenu) ? row_is(5, 1) : "the main menu" }],
  // Quit, Options; its sixth row Key bindings; there Gas is the first.
  [function() { key(KEY_UP) }, function() { return row_is(5, 5) }],
  [function() { key(KEY_UP) }, function() { return row_is(5, 4) }],
  [function() { key(KEY_RETURN) }, function() { return row_is(7, 1) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 2) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 3) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 4) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 5) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 6) }],
  [function() { key(KEY_RETURN) }, function() { return row_is(11, 1) }],
  [function() { key(KEY_RETURN) }, function() { return true }], // the recording begins as Enter is read
  [function() { down(KEY_N) }, held],
  [function() { up(KEY_N) }, function() { return shown("Gas:  N, W", "N moved here from Next song") }],
  // Steer left, the third row, to R: the reset keeps it.
  [function() { key(KEY_DOWN) }, function() { return row_is(11, 2) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(11, 3) }],
  [function() { key(KEY_RETURN) }, function() { return true }],
  [function() { down(KEY_R) }, held],
  [function() { up(KEY_R) }, function() { return shown("Steer left:  Left, A", "R is kept by demo/reset") }],
  // Back to the main menu and into the drive.
  [function() { key(KEY_ESCAPE) }, function() { return row_is(7, 6) }],
  [function() { key(KEY_ESCAPE) }, function() { return row_is(5, 4) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(5, 5) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(5, 1) }],
  [function() { key(KEY_RETURN) }, function() {
    if (!mode_is(FreeDrive) || steps - at < 50 || ::radio.song < 0)
      return "the drive"
    song = ::radio.song
    ::radioFinal <- ::guicb_radio_final
    ::guicb_radio_final <- function() { ::songsEnded++; ::radioFinal() }
    return true
  }],
  [function() { down(KEY_N) }, function() {
    local speed = game.getMode().car.getSpeed().length()
    return speed > 3 ? true : format("gas from N: %.1f m/s", speed)
  }],
  [function() { up(KEY_N) }, function() {
    if (steps - at < 50)
      return "N let go"
    local n = game.songsCount(), expected = (song + songsEnded) % n
    return ::radio.song == expected ? true : "N changed the song from " + song + " to " + ::radio.song + " (" + songsEnded + " ended)"
  }],
]

function autotest_step(dt)
{
  steps++
  if (action < 0)
    return
  if (steps > 8000)
    return fail("timed out")
  if (steps % 5 != 0)
    return
  local pending = autotest.inputPending()
  local done = pending == 0 ? actions[action][1]() : pending + " input events not read"
  if (done != true)
  {
    if (steps - at > 2000)
      fail(done)
    return
  }
  autotest.log("done " + action)
  action++
  at = steps
  if (action == actions.len())
  {
    autotest.log("passed")
    autotest.quit(0)
    action = -1
    return
  }
  actions[action][0]()
}
