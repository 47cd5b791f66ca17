-- A multiselect list over the left half of the screen, eight items from top to bottom, for the
-- autotest's clicks with and without Ctrl and Shift. Every change of the selection goes to the autotest,
-- at the next GUI time step, as the numbers of the selected items.
function hud_update() end -- the game mode's update still calls it

local told
local function tell_selection()
  local picked = {}
  for i = 1, list:itemCount() do
    if list:isSelected(i) then
      table.insert(picked, tostring(i))
    end
  end
  local text = "selection " .. table.concat(picked, ",")
  if text ~= told then
    told = text
    call_squirrel("list_event", false, text)
  end
  return CONT_HANDLING
end

list = GuiVisualList()
list.multiselect = true
list.itemSpacing.pixels = 0
list.borderSize.pixels = 0
list.fixedItemHeight.pixels = 0
list.fixedItemHeight.parentHeight = 12.5 -- eight items fill the list
list:setRenderer("StdVisualList")
for i = 1, 8 do
  local item = StdGuiSimpleTextVisual()
  item.text = "item " .. i
  list:addItemLast(item)
end
list.rect.alignX = -1
list.rect.alignY = -1
list.rect.xSize.parentWidth = 50
list.rect.ySize.parentHeight = 100
list:setHittester("SolidBox")
root_node:addChild(list)
list:initControlHandlers()
list:addHandler(TIMESTEP_EVENT, tell_selection)
call_squirrel("list_event", false, "ready " .. list:itemCount())
