-- The demo's main menu, the GUI of the game mode "MainMenu": Drive, Race, Garage, Options and Quit.
-- Drive, Race and Garage are the game scripts' (main.nut: menu_drive, menu_race, open_garage); the
-- options page writes settings.blk through the table `game` and opens the key-binding dialog. Escape on
-- the main page is left to the game's own quit key.
morvu.include("scripts/GUI/menu.lua")

-- A volume of settings.blk's block "sound" (0 to 100 in steps of 10, a real number there: the demo's
-- settings.blk holds each), applied at once to its sound.
local function volume(name) return game.getSetting("sound", name, "real") end

local function volume_row(label, name, apply)
  return {
    label = label,
    value = function(row) return string.format("%d", volume(name)) end,
    change = function(row, step)
      local v = math.max(0, math.min(100, volume(name) + step * 10))
      game.setSetting("sound", name, "real", v)
      apply(v / 100)
    end,
  }
end

local function category_volume(category)
  return function(v) game.setVolumeCategory(category, v) end
end

-- video/resolution among the modes the adapter lists; the window takes it at the next start.
local display_row = {
  label = "Display mode",
  value = function(row)
    local v = game.getSetting("video", "resolution", "string")
    return v ~= "" and v or "desktop"
  end,
  change = function(row, step)
    local modes = game.getVideoResolutionsList()
    local n = table.getn(modes)
    if n == 0 then
      return
    end
    local current, at = game.getSetting("video", "resolution", "string"), 0
    for i = 1, n do
      if modes[i] == current then
        at = i
      end
    end
    at = at + step
    if at < 1 then at = n end
    if at > n then at = 1 end
    game.setSetting("video", "resolution", "string", modes[at])
  end,
}

local main_page, options_page

local function show_page(page)
  main_page:hidePanel()
  options_page:hidePanel()
  page:showPanel()
end

main_page = menu_panel("main_menu", "Kestrovan 2", {
  {label = "Drive", take = function() call_squirrel("menu_drive", false) end},
  {label = "Race", take = function() call_squirrel("menu_race", false) end},
  {label = "Garage", take = function() call_squirrel("open_garage", false) end},
  {label = "Options", take = function() show_page(options_page) end},
  {label = "Quit", take = function() game.quitGame() end},
})

options_page = menu_panel("options_menu", "Options", {
  volume_row("Effects volume", "fxVolume", category_volume("sfx")),
  volume_row("Engines volume", "enginesVolume", category_volume("engines")),
  volume_row("Music volume", "musicVolume", game.setMusicVolume),
  display_row,
  {label = "Key bindings", take = function() console.command("setup_accel") end},
  {label = "Back", take = function() show_page(main_page) end},
}, function() show_page(main_page) end)

show_page(main_page)
show_menu_cursor(true)
