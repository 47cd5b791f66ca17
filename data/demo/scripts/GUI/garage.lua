-- The demo's garage screen: the whole screen is the orbit camera's node, so dragging with the right
-- or middle button turns the view around the local car and the left button paints the active vinyl.
-- Until the player first drags, the view turns slowly round the car as on a turntable. Keys: 1 to 3
-- choose the vinyl colour, V switches the vinyl on and off.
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
  if turning then
    turn = turn + 10 * event.dt
    garage_camera:moveTo(turn, 20, 50)
  end
end)
garage_camera:addHandler(GUI_MOUSE_EVENT, function(event)
  turning = false -- the player has the camera now
end)

local colours = {{255, 255, 255}, {230, 40, 30}, {30, 90, 230}}
function garage_vinyl(name)
  shop.setActiveVinyl(name)
  shop.setVinylSize(0.8)
  call_squirrel("garage_vinyl_chosen", false, name or "")
end
function garage_colour(i)
  local c = colours[i]
  shop.setVinylColor(c[1], c[2], c[3], 255)
  call_squirrel("garage_colour_chosen", false, i)
end
garage_vinyl("demo_vinyl")
garage_colour(2)
