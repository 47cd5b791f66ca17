-- The start of every GUI Lua state: the tables the GUI registration fills, then the GUI's classes
-- and constants.
gui = gui or {}
scale = scale or {}
function scale.setDest(width, height)
  scale.width, scale.height = width, height
end
__registerGUIFunctions()
