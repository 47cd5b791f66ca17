// The intro before the first main menu: the demo's intro film (three seconds of flight over the city,
// letterboxed) fills the frame, the view moves, and then the menu shows with Drive chosen. SKIP says
// how it ends: "click" and "key" (Escape, which must not quit the game) end it early; "" lets it run
// out, after which a second main menu of the run starts without it.
SKIP <- ""
KEY_ESCAPE <- 0x01

// The intro's frame: black bands over the top and the bottom eighth of the frame (the film's
// letterbox), the city between them. Points of 32 across the bands, and 32 x 4 over the middle.
function dark(c) { return ((c >> 16) & 255) < 28 && ((c >> 8) & 255) < 28 && (c & 255) < 28 }
function film_look()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local bands = autotest.frameColors(w / 64, h / 25, w / 32, 32, 1)
  bands.extend(autotest.frameColors(w / 64, h - h / 25, w / 32, 32, 1))
  local black = 0
  foreach (c in bands)
    black += dark(c) ? 1 : 0
  local middle = autotest.frameColors(w / 64, h / 2 - h / 6, w / 32, 32, 1)
  foreach (y in [h / 2 - h / 18, h / 2 + h / 18, h / 2 + h / 6])
    middle.extend(autotest.frameColors(w / 64, y, w / 32, 32, 1))
  local seen = {}, lit = 0
  foreach (c in middle)
  {
    seen[c & 0xF0F0F0] <- true
    lit += dark(c) ? 0 : 1
  }
  return {black = black, lit = lit, colors = seen.len(), middle = middle}
}
// Whether a look shows the film: the bands black, the middle lit and varied.
function is_film(look) { return look.black >= 60 && look.lit >= 120 && look.colors >= 8 }

function differ(a, b)
{
  local d = 0
  foreach (shift in [16, 8, 0])
    d += abs(((a >> shift) & 255) - ((b >> shift) & 255))
  return d > 24
}

// The menu panel's first row chosen (orange), as menu.nut finds it.
function menu_shown()
{
  local height = 52 + 40 * 5 + 12
  local c = autotest.frameColor(autotest.frameSize(false) / 2 + 120, (autotest.frameSize(true) - height) / 2 + 52 + 17)
  return abs(((c >> 16) & 255) - 230) + abs(((c >> 8) & 255) - 160) + abs((c & 255) - 20) < 40
}

steps <- 0
phase <- 0
firstLook <- null
skipAt <- 0 // the step of the first look, where the skip is pushed
menuAt <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  phase = -1
}

// Every run waits for the first frame of the film and pushes its input there; the menu then shows, and
// the game says how the intro ended (main.nut: menu_intro_end). The run that lets the intro play sees
// its view move first.

function autotest_step(dt)
{
  steps++
  if (phase < 0)
    return
  if (steps > 3000)
    return fail("timed out in phase " + phase)
  if (phase == 0 && steps % 5 == 0)
  {
    firstLook = film_look()
    if (!is_film(firstLook))
    {
      if (steps >= 200)
        fail(format("no intro: %d black band points, %d lit, %d colours", firstLook.black, firstLook.lit, firstLook.colors))
      return
    }
    if (menu_shown())
      return fail("the menu over the intro")
    phase = SKIP == "" ? 1 : 2
    skipAt = steps
    if (SKIP == "click")
    {
      autotest.pushMouseButton(0, true)
      autotest.pushMouseButton(0, false)
    }
    else if (SKIP == "key")
      autotest.pushKey(KEY_ESCAPE, true)
  }
  else if (phase == 1 && steps % 5 == 0)
  {
    local look = film_look(), moved = 0
    foreach (i, c in look.middle)
      moved += differ(c, firstLook.middle[i]) ? 1 : 0
    if (is_film(look) && moved >= 12)
    {
      autotest.log("intro frames")
      phase = 2
    }
    else if (menu_shown())
      return fail(format("the intro stood still: %d of its points moved", moved))
  }
  else if (phase == 2)
  {
    if (SKIP == "key" && steps == skipAt + 4)
      autotest.pushKey(KEY_ESCAPE, false)
    if (steps % 5 != 0 || !menu_shown())
      return
    menuAt = steps
    autotest.log("menu at step " + menuAt)
    local want = SKIP == "" ? "end" : SKIP
    if (::menu_intro_end != want)
      return fail("the intro ended by \"" + ::menu_intro_end + "\", not \"" + want + "\"")
    phase = 3
  }
  else if (phase == 3 && steps >= menuAt + 50)
  {
    // Still on the menu: Escape's release reached no quit.
    if (!(game.getMode() instanceof MainMenu))
      return fail("another mode")
    if (!menu_shown())
      return fail("the menu went")
    if (SKIP != "")
    {
      autotest.log("passed")
      autotest.quit(0)
      phase = -1
      return
    }
    to_main_menu()
    phase = 4
    menuAt = steps
  }
  else if (phase == 4 && steps >= menuAt + 20 && steps % 5 == 0)
  {
    if (!menu_shown())
    {
      if (steps - menuAt > 100)
        fail("no second menu")
      return
    }
    if (film_look().black >= 60)
      return fail("the intro again")
    autotest.log("passed")
    autotest.quit(0)
    phase = -1
  }
}
