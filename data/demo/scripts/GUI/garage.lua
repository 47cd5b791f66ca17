-- The demo's garage screen: the whole screen is the orbit camera's node, so dragging with the right
-- or middle button turns the view around the local car and the left button paints the active vinyl.
-- Until the player first moves the mouse, the view turns slowly round the car as on a turntable. The
-- vinyl (a square of the chosen colour) is on from the start; garage_body_colour and
-- garage_vinyl_colour choose colours, and the swatches at the left edge the body's. Escape goes back
-- to the main menu.
garage_camera = ShopCamera()
garage_camera.name = "garage_camera"
garage_camera.rect.xSize.parentWidth = 100
garage_camera.rect.ySize.parentHeight = 100
root_node:addChild(garage_camera)
garage_camera:setHittester("SolidBox")
garage_camera:initControlHandlers()
garage_camera:setTetaLim(5, 60)
garage_camera:setFovLim(20, 80)
garage_camera:setRadius(7)
garage_camera:setLookTo(0, 0.7, 0)
garage_camera:moveTo(-60, 20, 50)
garage_camera:jump()
garage_camera:activate()

local turning = true
local turn = -60
garage_camera:addHandler(TIMESTEP_EVENT, function(event)
  garage_camera:setLookTo(0, 0.7, 0) -- the car may still be settling on the road
  if turning then
    turn = turn + 10 * event.dt
    garage_camera:moveTo(turn, 20, 50)
  end
end)
garage_camera:addHandler(GUI_MOUSE_EVENT, function(event)
  turning = false -- the player has the camera now
end)

-- The colours on offer: the vinyl takes one, the body another.
local colours = {{255, 255, 255}, {30, 90, 230}, {20, 200, 40}}
function garage_vinyl(name)
  shop.setActiveVinyl(name)
  shop.setVinylSize(0.8)
  shop.setColorVinylsMode(true) -- the vinyl's shape in the chosen colour
  call_squirrel("garage_vinyl_chosen", false, name or "")
end
function garage_vinyl_colour(i)
  local c = colours[i]
  shop.setVinylColor(c[1], c[2], c[3], 255)
end
function garage_body_colour(i)
  local c = colours[i]
  call_squirrel("garage_paint_body", false, c[1] / 255, c[2] / 255, c[3] / 255)
end
garage_vinyl("fx/white_spot.dds")
garage_vinyl_colour(2)

-- The body's colour buttons: a column of swatches at the left edge, in the middle of the screen; a
-- click on one repaints the body. A swatch keeps the mouse events it is given from the camera.
local SWATCH_SIZE, SWATCH_STEP, SWATCH_LEFT = 40, 50, 16
for i, c in ipairs(colours) do
  local swatch = GuiNode()
  swatch.name = "garage_colour_" .. i
  swatch.rect.alignX = -1
  swatch.rect.xOffset.pixels = SWATCH_LEFT
  swatch.rect.yOffset.pixels = SWATCH_STEP * (i - 2)
  swatch.rect.xSize.pixels = SWATCH_SIZE
  swatch.rect.ySize.pixels = SWATCH_SIZE
  local b = StdGuiBoxVisual()
  b.backColor = Color(c[1], c[2], c[3], 255)
  b.borderColor = Color(255, 255, 255, 255)
  b.rect.xSize.parentWidth = 100
  b.rect.ySize.parentHeight = 100
  swatch:setBackVisual(b)
  swatch:setHittester("SolidBox")
  swatch:addHandler(GUI_PROCESS_MOUSE_EVENT, function(event)
    if event.inputEventId == MOUSE_LBUP_EVENT then
      garage_body_colour(i)
    end
    return STOP_HANDLING
  end)
  root_node:addChild(swatch)
end

-- Escape leaves the garage for the main menu.
morvu.include("scripts/GUI/menu.lua")
garage_camera:addHandler(GUI_KEYBOARD_EVENT, menu_key_handler(function(key)
  if key ~= DKEY_ESCAPE then
    return false
  end
  shop.endCarPaint()
  call_squirrel("to_main_menu", false)
  return true
end))
