// The demo's Lua head-up display: the game mode starts it with game.startGuiScript, its update hands
// the car's speed and gear to Lua (call_gui_lua) and the shown text comes back (call_squirrel). The
// strip is drawn at the top left; with W held the speed rises above 0 in a forward gear; with S held
// then the car stops and backs away in reverse (the machinery's gear step 0), which the strip shows as
// R; neutral (step -1) shows as N.
KEY_W <- 0x11
KEY_S <- 0x1F
steps <- 0
unread <- 0 // steps spent waiting for pushed keys to be read
phase <- "wait"
stillText <- ""

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function near(c, r, g, b)
{
  return abs(((c >> 16) & 255) - r) + abs(((c >> 8) & 255) - g) + abs((c & 255) - b) < 40
}

// "%3d km/h   gear %d" as [speed, gear]
function parse(text)
{
  local parts = split(text, " ")
  return [parts[0].tointeger(), parts[parts.len() - 1].tointeger()]
}

function autotest_step(dt)
{
  // The script's steps count once the GUI has read every key pushed.
  if (autotest.inputPending() > 0)
    return ++unread == 2000 ? fail("the keys were not read") : null
  steps++
  if (phase == "done")
    return
  if (phase == "wait")
  {
    if (::hud_text != "" && steps > 100)
    {
      stillText = ::hud_text
      local strip = autotest.frameColor(250, 5)
      if (!near(strip, 20, 20, 60))
        return fail(format("no strip at the top left: %08X", strip))
      local below = autotest.frameColor(250, 60)
      if (near(below, 20, 20, 60))
        return fail("the strip reaches below its 32 pixels")
      autotest.log("still: " + stillText)
      autotest.pushKey(KEY_W, true)
      phase = "drive"
      steps = 0
    }
    else if (steps > 1000)
      fail("the head-up display never showed")
    return
  }
  if (phase == "drive" && steps == 200)
  {
    autotest.pushKey(KEY_W, false)
    local v = parse(::hud_text)
    autotest.log("driving: " + ::hud_text)
    if (v[0] < 5 || v[1] < 1)
      return fail("speed and gear did not rise: " + ::hud_text)
    autotest.pushKey(KEY_S, true)
    phase = "reverse"
    steps = 0
    return
  }
  if (phase == "reverse")
  {
    local parts = split(::hud_text, " ")
    if (parts.top() != "R" || parts[0].tointeger() < 2)
      return steps > 1500 ? fail("no reverse shown: " + ::hud_text) : null
    autotest.pushKey(KEY_S, false)
    autotest.log("reversing: " + ::hud_text)
    // The gearbox's neutral, as the game mode hands it over.
    call_gui_lua("hud_update", false, 0.0, -1)
    if (::hud_text != "  0 km/h   gear N")
      return fail("neutral shows as \"" + ::hud_text + "\"")
    autotest.quit(0)
    phase = "done"
  }
}
