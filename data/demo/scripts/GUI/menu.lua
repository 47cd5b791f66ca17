-- The demo's menu panels: a title over rows in the middle of the screen, one row chosen
-- at a time. Up and Down choose, Enter takes the chosen row, Left and Right change a row that holds a
-- value, Escape does what the panel's back function says; the mouse chooses the row it is over and a
-- click takes it. A hidden panel sees no keys, so a screen may hold several and show one. Choosing a
-- row sounds "move", taking or changing one "take" (the event group "sounds/gui").
--   menu_panel(name, title, rows, back) -> panel (a table: node, caption (the title's text), rows, chosen)
--   row: {label = text, take = function(row) .. end, change = function(row, step) .. end,
--         value = function(row) -> text}; a row without take changes forward on Enter
--   panel:showPanel(), panel:hidePanel(), panel:choose(i), panel:refresh()
MENU_ROW_COLOR = Color(40, 60, 120, 255)
MENU_CHOSEN_COLOR = Color(230, 160, 20, 255)
MENU_BACK_COLOR = Color(15, 20, 45, 255)

local ROW_HEIGHT, ROW_STEP, TITLE_HEIGHT, WIDTH = 34, 40, 52, 360

local function fill_parent(visual)
  visual.rect.xSize.parentWidth = 100
  visual.rect.ySize.parentHeight = 100
end

local function box(color)
  local b = StdGuiBoxVisual()
  b.backColor = color
  b.borderColor = color
  fill_parent(b)
  return b
end

local function text_visual(color)
  local t = StdGuiSimpleTextVisual()
  t.textColor = color
  t.alignX = 0
  fill_parent(t)
  return t
end

local function row_text(row)
  if row.value then
    return row.label .. ":  " .. row.value(row)
  end
  return row.label
end

local held, pressed = {}, {}

-- A keyboard handler from take(key), true when it took the key; the release of a key it took is
-- taken too, so that it completes no shortcut of the game (its Escape quits on the release). So is
-- the release of a key pressed before this script began: Escape that left the garage (its own
-- script) for the main menu is let go over the main menu's.
function menu_key_handler(take)
  return function(event)
    local id, key = event.inputEventId, event.buttonId
    if id == KEYBOARD_UP_EVENT then
      local taken = held[key] or not pressed[key]
      held[key], pressed[key] = nil, nil
      if taken then
        return STOP_HANDLING
      end
    elseif id == KEYBOARD_DOWN_EVENT or id == KEYBOARD_REPEAT_EVENT then
      pressed[key] = true
      if take(key) then
        held[key] = true
        return STOP_HANDLING
      end
    end
    return CONT_HANDLING
  end
end

local function wrap(i, n)
  while i < 1 do i = i + n end
  while i > n do i = i - n end
  return i
end

local Panel = {}
Panel.__index = Panel

function Panel:refresh()
  for i, row in ipairs(self.rows) do
    local color = i == self.chosen and MENU_CHOSEN_COLOR or MENU_ROW_COLOR
    row.box.backColor = color
    row.box.borderColor = color
    row.text.text = row_text(row)
  end
end

function Panel:choose(i)
  local chosen = wrap(i, table.getn(self.rows))
  if chosen ~= self.chosen then
    game.playSound("move")
  end
  self.chosen = chosen
  self:refresh()
end

function Panel:take()
  local row = self.rows[self.chosen]
  game.playSound("take")
  if row.take then
    row.take(row)
  elseif row.change then
    row.change(row, 1)
  end
  self:refresh()
end

function Panel:showPanel()
  self.node:show()
  self.node:recalcRect()
  self:refresh()
end

function Panel:hidePanel() self.node:hide() end

function Panel:onKey(key)
  local row = self.rows[self.chosen]
  if key == DKEY_UP then
    self:choose(self.chosen - 1)
  elseif key == DKEY_DOWN then
    self:choose(self.chosen + 1)
  elseif key == DKEY_RETURN or key == DKEY_NUMPADENTER then
    self:take()
  elseif (key == DKEY_LEFT or key == DKEY_RIGHT) and row.change then
    game.playSound("take")
    row.change(row, key == DKEY_LEFT and -1 or 1)
    self:refresh()
  elseif key == DKEY_ESCAPE and self.back then
    self.back()
  else
    return false
  end
  return true
end

local pointer = {}

-- Whether the pointer is elsewhere than at the last mouse event over a row: the first only says
-- where it is (the GUI places the pointer in the screen's middle, over some row, at start).
local function pointer_moved(event)
  local moved = pointer.x ~= nil and (event.x ~= pointer.x or event.y ~= pointer.y)
  pointer.x, pointer.y = event.x, event.y
  return moved
end

-- The mouse moving over a row chooses it, a left click there takes it.
local function add_row(panel, i, row)
  local node = GuiNode()
  node.name = panel.node.name .. "_" .. i
  node.rect.alignY = -1
  node.rect.yOffset.pixels = TITLE_HEIGHT + ROW_STEP * (i - 1)
  node.rect.xSize.pixels = WIDTH - 40
  node.rect.ySize.pixels = ROW_HEIGHT
  row.box = box(MENU_ROW_COLOR)
  row.text = text_visual(Color(255, 255, 255, 255))
  node:setBackVisual(row.box)
  node:setFrontVisual(row.text)
  node:setHittester("SolidBox")
  node:addHandler(GUI_PROCESS_MOUSE_EVENT, function(event)
    local id = event.inputEventId
    if id == MOUSE_MOVE_EVENT and pointer_moved(event) and panel.chosen ~= i then
      panel:choose(i)
    elseif id == MOUSE_LBUP_EVENT then
      panel:choose(i)
      panel:take()
    end
    return STOP_HANDLING
  end)
  panel.node:addChild(node)
end

function menu_panel(name, title, rows, back)
  local node = GuiNode()
  node.name = name
  node.rect.xSize.pixels = WIDTH
  node.rect.ySize.pixels = TITLE_HEIGHT + ROW_STEP * table.getn(rows) + 12
  node:setBackVisual(box(MENU_BACK_COLOR))
  local caption = text_visual(Color(255, 255, 255, 255))
  caption.text = title
  caption.rect.alignY = -1
  caption.rect.ySize.parentHeight = 0
  caption.rect.ySize.pixels = TITLE_HEIGHT
  node:setFrontVisual(caption)
  root_node:addChild(node)
  local panel = setmetatable({node = node, caption = caption, rows = rows, chosen = 1, back = back}, Panel)
  for i, row in ipairs(rows) do
    add_row(panel, i, row)
  end
  node:addHandler(GUI_KEYBOARD_EVENT, menu_key_handler(function(key) return panel:onKey(key) end))
  node:recalcRect()
  panel:refresh()
  return panel
end

-- The mouse cursor for the menus; hidden again when a drive goes on.
function show_menu_cursor(on)
  if gui.cursor then
    gui.cursor:setMode(on and "normal" or GUI_CURSOR_HIDDEN)
  end
end
