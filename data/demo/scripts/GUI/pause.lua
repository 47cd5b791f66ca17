-- The pause menu of a drive: Escape stops the game and shows Resume, Main menu and Quit; Escape again
-- or Resume goes on driving. While it shows, the game is paused and the menus' input mode is current
-- (main.nut: menu_input), so the car's keys and the mouse reach the menu.
morvu.include("scripts/GUI/menu.lua")

local pause_page

local function set_paused(on)
  game.setPause(on)
  call_squirrel("menu_input", false, on)
  show_menu_cursor(on)
  if on then
    pause_page:choose(1)
    pause_page:showPanel()
  else
    pause_page:hidePanel()
  end
end

pause_page = menu_panel("pause_menu", "Paused", {
  {label = "Resume", take = function() set_paused(false) end},
  {label = "Main menu", take = function()
    game.setPause(false)
    call_squirrel("to_main_menu", false)
  end},
  {label = "Quit", take = function() game.quitGame() end},
}, function() set_paused(false) end)
pause_page:hidePanel()

-- Escape while driving; the panel takes the keys while it shows.
local opener = GuiNode()
opener.name = "pause_opener"
root_node:addChild(opener)
opener:addHandler(GUI_KEYBOARD_EVENT, menu_key_handler(function(key)
  if key ~= DKEY_ESCAPE or pause_page.node:isVisible() then
    return false
  end
  set_paused(true)
  return true
end))
