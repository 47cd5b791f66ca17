-- The demo's head-up display: the local car's speed and gear in a dark strip at the top left. The game
-- mode's update tells it through call_gui_lua; what it shows goes back to the scripts through
-- call_squirrel, so the game's own tests can read it.
local function fill_parent(visual)
  visual.rect.xSize.parentWidth = 100
  visual.rect.ySize.parentHeight = 100
end

hud = GuiNode()
hud.name = "hud"
hud.rect.alignX = -1
hud.rect.alignY = -1
hud.rect.xSize.pixels = 260
hud.rect.ySize.pixels = 32
root_node:addChild(hud)

local back = StdGuiBoxVisual()
back.backColor = Color(20, 20, 60, 255)
back.borderColor = back.backColor
fill_parent(back)
hud:setBackVisual(back)

local text = StdGuiSimpleTextVisual()
text.textColor = Color(255, 220, 0, 255)
text.alignX = -1
fill_parent(text)
hud:setFrontVisual(text)
hud:recalcRect() -- the visuals take their rectangles from the node's

function hud_update(speed_kmh, gear)
  local shown = string.format("%3d km/h   gear %d", math.floor(speed_kmh + 0.5), gear)
  if shown ~= text.text then
    text.text = shown
    call_squirrel("hud_shown", false, shown)
  end
end
