// The music radio: the main menu starts it on one of the three songs the build makes under
// "Sounds/music", playing at the music volume of settings.blk (100: a gain of 1); the Options page's
// Music volume turned down by one step plays it at once at 0.9, and its Key bindings page binds the
// next song to M in place of N. Into the drive the song goes on; the radio keys (M next, B previous)
// change the song, which keeps the new volume (written to settings.blk and read by every song); a song
// that ends gives way to the next by itself. The drive shows the song.
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_UP <- 0xC8
KEY_DOWN <- 0xD0
KEY_LEFT <- 0xCB
KEY_N <- 0x31
KEY_M <- 0x32
KEY_B <- 0x30

steps <- 0
at <- 0
action <- 0
song <- -1

function key(k)
{
  autotest.pushKey(k, true)
  autotest.pushKey(k, false)
}
function check(cond, text) { return cond ? true : text }
function gain_is(want)
{
  local g = autotest.musicGain()
  return fabs(g - want) < 0.01 ? true : format("a gain of %.2f, not %.2f", g, want)
}
// Songs that ended by themselves: each gives way to the next (the test's steps are not the songs'
// time, so an end may fall anywhere). A song is looked for relative to the one marked.
ends <- 0
radio_final <- guicb_radio_final
function guicb_radio_final()
{
  ::ends++
  ::radio_final()
}
markedEnds <- 0
function mark()
{
  song = ::radio.song
  markedEnds = ends
}
function playing_after(keys) { return playing((song + keys + ends - markedEnds) % 3) }

function playing(index)
{
  if (::radio.song != index)
    return "song " + index + ", not " + ::radio.song
  if (autotest.soundVoices() < 1)
    return "no voice"
  local title = game.getMusicTag(game.songFile(index), "TITLE")
  return check(title != "" && title == ::radio.title, "the title " + title)
}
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

// A car key is held for a few steps and let go, as a player's is.
function down(k) { autotest.pushKey(k, true) }
function up(k) { autotest.pushKey(k, false) }
function held() { return check(steps - at > 5, "held") }

function fail(text)
{
  autotest.log("FAILED at " + action + ": " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  action = -1
}

// Each action pushes its input, then waits for the GUI to have read it all and for its condition
// (true, or a text saying what is awaited).
actions <- [
  [function() {}, function() {
    if (!mode_is(MainMenu) || ::radio.song < 0)
      return "the menu's radio"
    if (game.songsCount() != 3)
      return "songs: " + game.songsCount()
    mark()
    local p = playing_after(0)
    return p != true ? p : row_is(5, 1)
  }],
  // Drive, Race, Garage, Options (Up twice wraps there); its rows Effects, Engines, Music,
  // Interface volume.
  [function() { key(KEY_UP) }, function() { return row_is(5, 5) }],
  [function() { key(KEY_UP) }, function() { return row_is(5, 4) }],
  [function() { key(KEY_RETURN) }, function() { return row_is(7, 1) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 2) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 3) }],
  [function() { key(KEY_LEFT) }, function() { return gain_is(0.9) }],
  // Key bindings (the options' sixth row), Next song (the seventh of eleven): bound to M instead of N.
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 4) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 5) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(7, 6) }],
  [function() { key(KEY_RETURN) }, function() { return row_is(11, 1) }],
  [function() { key(KEY_UP) }, function() { return row_is(11, 11) }],
  [function() { key(KEY_UP) }, function() { return row_is(11, 10) }],
  [function() { key(KEY_UP) }, function() { return row_is(11, 9) }],
  [function() { key(KEY_UP) }, function() { return row_is(11, 8) }],
  [function() { key(KEY_UP) }, function() { return row_is(11, 7) }],
  [function() { key(KEY_RETURN) }, function() { return true }], // the recording begins as Enter is read
  [function() { down(KEY_M) }, held],
  [function() { up(KEY_M) }, function() { return row_is(11, 7) }],
  [function() { key(KEY_ESCAPE) }, function() { return row_is(7, 6) }],
  [function() { key(KEY_ESCAPE) }, function() { return row_is(5, 4) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(5, 5) }],
  [function() { key(KEY_DOWN) }, function() { return row_is(5, 1) }],
  [function() { key(KEY_RETURN) }, function() {
    if (!mode_is(FreeDrive) || steps - at < 30)
      return "the drive"
    local p = playing_after(0)
    return p != true ? p : gain_is(0.9)
  }],
]
// N, no longer bound, changes nothing; M, bound at once, gives the next song; B twice goes two back.
actions.extend([
  [function() { down(KEY_N) }, held],
  [function() { up(KEY_N) }, function() { return steps - at > 30 ? playing_after(0) : "N seen" }],
  [function() { down(KEY_M) }, held],
  [function() { up(KEY_M) }, function() {
    local p = playing_after(1)
    return p != true ? p : gain_is(0.9)
  }],
  [function() { down(KEY_B) }, held],
  [function() { up(KEY_B) }, function() { return playing_after(0) }],
  [function() { down(KEY_B) }, held],
  [function() { up(KEY_B) }, function() {
    local p = playing_after(2) // one back from the first, round the three
    return p != true ? p : gain_is(0.9)
  }],
])
actions.extend([
  // The songs last 11 to 15 seconds; then the next one starts by itself.
  [function() { mark() }, function() { return ends > markedEnds ? playing_after(0) : "the song's end" }],
  [function() {}, function() {
    local text = ::radio_text()
    return check(text.find(::radio.title) != null, "the song's text: " + text)
  }],
  [function() { game.stopMusic() }, function() { return check(autotest.musicGain() < 0, "the music stopped") }],
])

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
