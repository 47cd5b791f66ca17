-- The demo's main menu, the GUI of the game mode "MainMenu": Drive, Race, Garage, Options and Quit.
-- Drive, Race and Garage are the game scripts' (main.nut: menu_drive, menu_race, open_garage); the
-- options page writes settings.blk through the table `game` and leads to the key bindings. Escape on
-- the main page is left to the game's own quit key. Before the first menu of a run the intro video
-- named by settings.blk (game/intro) plays over the whole screen with its sound track; a key or a
-- click ends it early. The music radio (radio.nut) starts with the menu.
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

local main_page, options_page, keys_page

local function show_page(page)
  main_page:hidePanel()
  options_page:hidePanel()
  keys_page:hidePanel()
  page:showPanel()
end

-- The bindings page's rows by shortcut, for the names of the actions a key is taken from.
local binding_labels = {}

-- The combinations of a shortcut, in order, each a list of {devId, butId}.
local function combinations(shortcut)
  local list, i = {}, 0
  while true do
    local buttons = gui.getShortcutButtons(shortcut, i)
    if not buttons then
      return list
    end
    table.insert(list, buttons)
    i = i + 1
  end
end

-- Whether two combinations hold the same buttons, in any order.
local function same_combination(a, b)
  if table.getn(a) ~= table.getn(b) then
    return false
  end
  for _, x in ipairs(a) do
    local found = false
    for _, y in ipairs(b) do
      found = found or (x.devId == y.devId and x.butId == y.butId)
    end
    if not found then
      return false
    end
  end
  return true
end

-- The shortcut other than this one that has the combination, when its group may be active beside the
-- car's (the free-fly camera's keys belong to a mode of their own); nil when none has it.
local function bound_elsewhere(shortcut, buttons)
  for g = 0, gui.getGroupsNumber() - 1 do
    if gui.getGroupName(g) ~= "flymode" then
      for i = 0, gui.getShortcutsNumber(g) - 1 do
        local other = gui.getShortcutName(g, i)
        if other ~= "" and other ~= shortcut then
          for _, c in ipairs(combinations(other)) do
            if same_combination(c, buttons) then
              return other
            end
          end
        end
      end
    end
  end
  return nil
end

-- The shortcut's combinations again, the new one first in place of the one shown before.
local function bind_first(shortcut, buttons)
  local old = combinations(shortcut)
  gui.removeShortcuts(shortcut)
  gui.addShortcut(shortcut, buttons)
  for i = 2, table.getn(old) do
    if not same_combination(old[i], buttons) then
      gui.addShortcut(shortcut, old[i])
    end
  end
end

-- The text of a combination: its buttons' names joined by "+".
local function combination_name(buttons)
  local names = {}
  for _, b in ipairs(buttons) do
    table.insert(names, gui.getButtonNameById(b.devId, b.butId))
  end
  return table.concat(names, "+")
end

local function set_keys_note(text)
  keys_page.caption.text = text ~= "" and text or "Key bindings"
  call_squirrel("menu_note_shown", false, text)
end

-- A key binding: its combinations of the devices there shown, the first as the one it is known by; Enter records a new one
-- in place of the first (Escape keeps the old), which takes effect at once and is written to
-- config/hotkey.blk. A combination another action of this page has moves here, and the page says from
-- where; one that an action not on this page has (the console's, the reset's) stays there, and the page
-- says so.
local function binding_row(label, shortcut)
  binding_labels[shortcut] = label
  return {
    label = label,
    value = function(row)
      local names = {}
      for _, c in ipairs(combinations(shortcut)) do
        local name = combination_name(c)
        if not string.find(name, "?", 1, true) and name ~= "J-UNDEF" then -- a device that is not there
          table.insert(names, name)
        end
      end
      return table.getn(names) > 0 and table.concat(names, ", ") or "none"
    end,
    take = function(row)
      row.text.text = label .. ":  press a key"
      local buttons = gui.inputShortcut(nil, keys_page.node, DKEY_ESCAPE)
      if not buttons then
        set_keys_note("")
        return
      end
      local name, other = combination_name(buttons), bound_elsewhere(shortcut, buttons)
      if other and not binding_labels[other] then
        set_keys_note(name .. " is kept by " .. other)
      else
        if other then
          gui.removeShortcut(other, buttons)
          set_keys_note(name .. " moved here from " .. binding_labels[other])
        else
          set_keys_note("")
        end
        bind_first(shortcut, buttons)
        shop.saveHotkeys()
      end
      call_squirrel("menu_binding_shown", false, label .. ":  " .. row.value(row))
    end,
  }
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
  volume_row("Interface volume", "guiVolume", category_volume("gui")),
  display_row,
  {label = "Key bindings", take = function() show_page(keys_page) end},
  {label = "Back", take = function() show_page(main_page) end},
}, function() show_page(main_page) end)

keys_page = menu_panel("keys_menu", "Key bindings", {
  binding_row("Gas", "car/gas"),
  binding_row("Brake", "car/brake"),
  binding_row("Steer left", "car/left"),
  binding_row("Steer right", "car/right"),
  binding_row("Hand brake", "car/hand_brake"),
  binding_row("Camera", "demo/camera"),
  binding_row("Next song", "demo/radio_next"),
  binding_row("Previous song", "demo/radio_prev"),
  binding_row("Screen shot", "game/screenshot"),
  {label = "Default keys", take = function() shop.defaultHotkeys(); set_keys_note("") end},
  {label = "Back", take = function() show_page(options_page) end},
}, function() show_page(options_page) end)

local function open_menu()
  show_page(main_page)
  show_menu_cursor(true)
  call_squirrel("radio_on", false)
end

-- The intro over the whole screen, the menu hidden under it. A key ends it when it is let go; its node
-- stays (empty) while a key pressed over it is held, so that no release reaches a shortcut of the game
-- (Escape's quits).
local intro, intro_node, intro_keys, menu_due = nil, nil, {}, false

local function hide_intro_node()
  if not intro and not next(intro_keys) then
    intro_node:hide()
  end
end

-- The menu opens with the next step, once the key or click that ended the intro has been handled. How
-- it ended ("key", "click" or "end") goes to the scripts (main.nut), where the game's tests read it.
local function end_intro(how)
  call_squirrel("menu_intro_ended", false, how)
  intro:closeVideo()
  intro = nil
  menu_due = true
  hide_intro_node()
end

local function start_intro(file)
  intro = GuiVideoPlayer()
  intro_node = intro
  intro:initControlHandlers() -- its frame's drawing
  intro.name = "intro_video"
  intro.rect.xSize.parentWidth = 100
  intro.rect.ySize.parentHeight = 100
  intro:setHittester("SolidBox")
  root_node:addChild(intro)
  intro:recalcRect()
  intro:addHandler(GUI_KEYBOARD_EVENT, function(event)
    local id, key = event.inputEventId, event.buttonId
    if id == KEYBOARD_DOWN_EVENT then
      intro_keys[key] = true
    elseif id == KEYBOARD_UP_EVENT and intro_keys[key] then
      intro_keys[key] = nil
      if intro then
        end_intro("key")
      else
        hide_intro_node()
      end
    end
    return STOP_HANDLING
  end)
  intro:addHandler(GUI_PROCESS_MOUSE_EVENT, function(event)
    if event.inputEventId == MOUSE_LBUP_EVENT and intro then
      end_intro("click")
    end
    return STOP_HANDLING
  end)
  intro:openVideo(file, false)
  main_page:hidePanel()
  options_page:hidePanel()
  keys_page:hidePanel()
  show_menu_cursor(false)
end

-- Every step of the menu mode (main.nut). The intro starts with the first step, so that it is not half
-- over when start-up ends, and ends with its video. Its sound track beside it ("<name>.audio.ogg") goes
-- on the music channel, which the radio takes over.
local intro_started = false
function menu_update()
  if menu_due then
    menu_due = false
    open_menu()
  end
  if not intro then
    return
  end
  if not intro_started then
    intro_started = true
    intro:start(0)
    game.playMusic(string.gsub(intro:getFileName(), "%.[^./\\]*$", "") .. ".audio.ogg", 0)
  elseif intro:isFinished() then
    end_intro("end")
  end
end

local intro_file = game.getSetting("game", "intro", "string")
if intro_file ~= "" and call_squirrel("menu_take_intro", true) then
  start_intro(intro_file)
else
  open_menu()
end
