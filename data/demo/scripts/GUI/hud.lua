-- The demo's head-up display: the local car's speed and gear in a dark strip at the top left; in a race
-- the lap, the place and the lap's time in a second strip under it, the countdown in large figures in
-- the middle of the screen and the results at the finish (a menu panel of menu.lua, which the drive's GUI includes). The game mode's
-- update tells it through call_gui_lua; what it shows goes back to the scripts through call_squirrel,
-- so the game's own tests can read it.
local function fill_parent(visual)
  visual.rect.xSize.parentWidth = 100
  visual.rect.ySize.parentHeight = 100
end

-- A node of the given size with a dark box and a yellow text (aligned left with alignX -1), placed by
-- its alignment; returns the node and its text.
local function strip(name, alignX, alignY, width, height)
  local node = GuiNode()
  node.name = name
  node.rect.alignX = alignX
  node.rect.alignY = alignY
  node.rect.xSize.pixels = width
  node.rect.ySize.pixels = height
  root_node:addChild(node)
  local back = StdGuiBoxVisual()
  back.backColor = Color(20, 20, 60, 255)
  back.borderColor = back.backColor
  fill_parent(back)
  node:setBackVisual(back)
  local shown = StdGuiSimpleTextVisual()
  shown.textColor = Color(255, 220, 0, 255)
  shown.alignX = alignX
  fill_parent(shown)
  node:setFrontVisual(shown)
  node:recalcRect() -- the visuals take their rectangles from the node's
  return node, shown
end

local text
hud, text = strip("hud", -1, -1, 260, 32)

-- The gearbox's step as a driver reads it: the machinery counts neutral as -1 and reverse as 0 (the
-- forward gears from 1), the driver reads N and R.
local function gear_text(gear)
  if gear < 0 then return "N" end
  if gear == 0 then return "R" end
  return string.format("%d", gear)
end

function hud_update(speed_kmh, gear)
  local shown = string.format("%3d km/h   gear %s", math.floor(speed_kmh + 0.5), gear_text(gear))
  if shown ~= text.text then
    text.text = shown
    call_squirrel("hud_shown", false, shown)
  end
end

-- The race's strip, 8 pixels under the first, and the countdown's box, a third of the screen wide and a
-- fifth high in its middle, in the large font; hidden until a race tells them.
local race_strip, race_text = strip("hud_race", -1, -1, 400, 32)
race_strip.rect.yOffset.pixels = 40
race_strip:recalcRect()
race_strip:hide()
local countdown, countdown_text = strip("hud_countdown", 0, 0, 0, 0)
countdown.rect.xSize.parentWidth = 33
countdown.rect.ySize.parentHeight = 20
countdown:recalcRect()
countdown_text.alignX = 0
countdown_text.font = "fonts/big"
countdown:hide()

-- What the race shows: the lap of laps, the place among the racers, the lap's time and the countdown
-- ("" once it is over).
function hud_race(lap, laps, place, racers, lap_time, count)
  local shown = string.format("  lap %d/%d   position %d/%d   time %s", lap, laps, place, racers, lap_time)
  if shown ~= race_text.text or count ~= countdown_text.text then
    race_text.text = shown
    countdown_text.text = count
    race_strip:show()
    if count ~= "" then countdown:show() else countdown:hide() end
    if count ~= "" then
      shown = shown .. "   " .. count
    end
    call_squirrel("hud_race_shown", false, shown)
  end
end

-- The results: a line for each racer, in finish order, and Main menu back to the main menu. Shown again
-- with new lines when another racer finishes.
local results
function hud_results(first, second)
  if not results then
    results = menu_panel("race_results", "Results", {
      {label = first},
      {label = second},
      {label = "Main menu", take = function() call_squirrel("to_main_menu", false) end},
    }, function() call_squirrel("to_main_menu", false) end)
    results:choose(3)
    show_menu_cursor(true)
  end
  results.rows[1].label = first
  results.rows[2].label = second
  results:showPanel()
  call_squirrel("hud_race_shown", false, "results: " .. first .. " / " .. second)
end
