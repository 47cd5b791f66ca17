// The intro before the first main menu: the demo's intro video (eight colour bars sliding to the left,
// three seconds) fills the frame, its bars move, and then the menu shows with Drive chosen. SKIP says
// how it ends: "click" and "key" (Escape, which must not quit the game) end it early; "" lets it run
// out, after which a second main menu of the run starts without it.
SKIP <- ""
KEY_ESCAPE <- 0x01

// The bars' colours (luma, blue and red difference as the tool writes them), turned into RGB the way
// studio-range video is.
bars <- [[180, 128, 128], [162, 44, 142], [131, 156, 44], [112, 72, 58], [84, 184, 198], [65, 100, 212],
  [35, 212, 114], [16, 128, 128]]
function bar_rgb(b)
{
  local y = 1.164 * (b[0] - 16), u = b[1] - 128, v = b[2] - 128
  return [y + 1.596 * v, y - 0.391 * u - 0.813 * v, y + 2.018 * u]
}
barColors <- []
foreach (b in bars)
  barColors.append(bar_rgb(b))

// The bar a colour shows; -1 for none.
function bar_of(c)
{
  foreach (i, rgb in barColors)
  {
    local d = 0
    foreach (k, shift in [16, 8, 0])
      d += abs(((c >> shift) & 255) - rgb[k].tointeger())
    if (d < 60)
      return i
  }
  return -1
}

// The middle row of the frame: how many of its points show a bar and which bars.
function bar_row()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local colors = autotest.frameColors(w / 64, h / 2, w / 32, 32, 1)
  local matched = 0, seen = {}
  foreach (c in colors)
  {
    local b = bar_of(c)
    if (b >= 0)
    {
      matched++
      seen[b] <- true
    }
  }
  return {matched = matched, bars = seen.len(), colors = colors}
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
firstRow <- null
skipAt <- 0 // the step of the first look, where the skip is pushed
menuAt <- 0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.saveFrame("failed.jpg")
  autotest.quit(1)
  phase = -1
}

// Every run waits for the first frame of bars and pushes its input there; the menu then shows, and the
// game says how the intro ended (main.nut: menu_intro_end). The run that lets the intro play sees its
// bars move first.

function autotest_step(dt)
{
  steps++
  if (phase < 0)
    return
  if (steps > 3000)
    return fail("timed out in phase " + phase)
  if (phase == 0 && steps % 5 == 0)
  {
    firstRow = bar_row()
    if (firstRow.matched < 24 || firstRow.bars < 5)
    {
      if (steps >= 200)
        fail(format("no intro: %d points of bars, %d bars", firstRow.matched, firstRow.bars))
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
    local row = bar_row(), moved = 0
    foreach (i, c in row.colors)
      moved += bar_of(c) != bar_of(firstRow.colors[i]) ? 1 : 0
    if (row.matched >= 24 && moved >= 4)
    {
      autotest.log("intro frames")
      phase = 2
    }
    else if (menu_shown())
      return fail(format("the intro stood still: %d points of bars, %d moved", row.matched, moved))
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
    if (bar_row().bars >= 5)
      return fail("the intro again")
    autotest.log("passed")
    autotest.quit(0)
    phase = -1
  }
}
