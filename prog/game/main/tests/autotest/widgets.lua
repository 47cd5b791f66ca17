-- The widgets' check in the running game: a button over the top left quarter of the screen, a slider
-- over the top right one, a list of eight items over the bottom left one and a text edit over the
-- bottom right one, driven by the mouse and keys the autotest pushes. Every event a widget sends goes to the autotest through call_squirrel.
function hud_update() end -- the game mode's update still calls it

local function tell(...)
  call_squirrel("widget_event", false, table.concat({...}, " "))
end

local function place(node, align_x, align_y, width)
  node.rect.alignX = align_x
  node.rect.alignY = align_y
  node.rect.xSize.parentWidth = width
  node.rect.ySize.parentHeight = 50
  node:setHittester("SolidBox")
  root_node:addChild(node)
  node:initControlHandlers()
end

button = GuiButton()
button.rclickEventName = "autotest/rclick"
button:setRenderer("StdButton")
place(button, -1, -1, 50)
button:addHandler(GUI_BUTTON_PRESSED_EVENT, function() tell("pressed") return STOP_HANDLING end)
button:addHandler("autotest/rclick", function() tell("rclick") return STOP_HANDLING end)
button:addHandler(GUI_BUTTON_DBLCLICK_EVENT, function() tell("dblclick") return STOP_HANDLING end)

slider = GuiSlider()
slider:setRenderer("StdGuiSliderRenderer")
place(slider, 1, -1, 50)
slider:setHittester("GuiSliderHittester")
slider:addHandler(GUI_SLIDER_POS_CHANGING, function() tell("changing") return CONT_HANDLING end)
slider:addHandler(GUI_SLIDER_POS_CHANGED, function() tell("changed", tostring(slider.pos > 0)) return CONT_HANDLING end)

list = GuiVisualList()
list.itemSpacing.pixels = 0
list.borderSize.pixels = 0
list.fixedItemHeight.parentHeight = 12.5 -- eight items fill the list
list:setRenderer("StdVisualList")
for i = 1, 8 do
  local item = StdGuiSimpleTextVisual()
  item.text = "item " .. i
  list:addItemLast(item)
end
place(list, -1, 1, 50)
list:addHandler(GUI_LIST_ITEM_SELECTED, function(e) tell("selected", e.itemIndex, list.selection.count) return CONT_HANDLING end)
gui.setKeyboardFocus(list)

edit = GuiTextEdit()
edit.handleEnterKey = true
edit:setRenderer("StdTextEdit")
place(edit, 1, 1, 50)
edit:addHandler(GUI_TEXT_EDIT_CHANGED, function() tell("changed", edit.text) return CONT_HANDLING end)
edit:addHandler(GUI_TEXT_EDIT_ENTER_KEY, function() tell("enter", edit.text) return CONT_HANDLING end)
tell("ready", list:itemCount(), tostring(list.vertical))
