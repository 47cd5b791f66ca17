// The Options page's sound volumes reach the sound: from the main menu (whose rows click as they are
// chosen: "sounds/gui" "move") to Options, each volume row turned down to 0 by Lefts: Effects (the
// event category "sfx"), Engines ("engines"), Music (the radio's song plays at gain 0) and Interface
// ("gui"). With AGAIN true the game has started again on the settings so written: the categories and
// the song start at 0. Quits 0 when all holds, 1 at the first failure (logged).
AGAIN <- false
KEY_RETURN <- 0x1C
KEY_UP <- 0xC8
KEY_DOWN <- 0xD0
KEY_LEFT <- 0xCB

steps <- 0
at <- 0
action <- 0
clicks <- 0

function fail(text)
{
  autotest.log("FAILED at " + action + ": " + text)
  autotest.quit(1)
  action = -1
}
function key(k)
{
  autotest.pushKey(k, true)
  autotest.pushKey(k, false)
}
function check(cond, text) { return cond ? true : text }
function menu_playing()
{
  local m = game.getMode()
  return m != null && m instanceof MainMenu && autotest.musicGain() >= 0 ? true : "the main menu's song"
}
// Lefts until the row's sound is at 0 (its level: a category's volume or the song's gain), one every
// fifth step once the GUI has read the one before. At most 30.
lefts <- 0
function turn_down(level, what)
{
  return function() : (level, what) {
    local v = level()
    if (v == 0)
      return true
    if ((steps - at) % 5 == 0 && ::lefts < 30)
    {
      key(KEY_LEFT)
      ::lefts++
    }
    return what + " at " + v
  }
}
function category(name) { return function() : (name) { return autotest.soundCategoryVolume(name) } }
function song() { return autotest.musicGain() }
function music_silent() { return check(song() == 0, "the song's gain " + song()) }
function next_row() { key(KEY_DOWN); ::lefts = 0 }

actions <- AGAIN ? [
  [function() {}, menu_playing],
  [function() {}, function() {
    foreach (c in ["sfx", "engines", "gui"])
      if (autotest.soundCategoryVolume(c) != 0)
        return c + " at " + autotest.soundCategoryVolume(c)
    return music_silent()
  }],
] : [
  [function() {}, menu_playing],
  [function() {
    foreach (c in ["sfx", "engines", "gui"])
      if (autotest.soundCategoryVolume(c) != 1)
        return fail(c + " does not start at 1")
    key(KEY_UP)
    key(KEY_UP)
  }, function() { return check(clicks > 0, "a click of the menu") }],
  [function() { key(KEY_RETURN); ::lefts = 0 }, turn_down(category("sfx"), "sfx")],
  [next_row, turn_down(category("engines"), "engines")],
  [next_row, turn_down(song, "the song's gain")],
  [next_row, turn_down(category("gui"), "gui")],
]

function autotest_step(dt)
{
  steps++
  if (action < 0)
    return
  if (steps > 6000)
    return fail("timed out")
  local n = autotest.soundEventInstances("sounds/gui", "move")
  if (n > clicks)
    clicks = n
  local pending = autotest.inputPending()
  local state = pending == 0 ? actions[action][1]() : pending + " input events not read"
  if (state != true)
  {
    if (steps % 500 == 0)
      autotest.log("waiting for " + state)
    return
  }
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
