-- The GUI of a drive: the head-up display and the pause menu.
morvu.include("scripts/GUI/hud.lua")
morvu.include("scripts/GUI/pause.lua")
