-- The GUI of a drive: the head-up display, the pause menu and the song the radio plays (radio.nut),
-- shown at the bottom left.
morvu.include("scripts/GUI/hud.lua")
morvu.include("scripts/GUI/pause.lua")

local song = GuiNode()
song.name = "radio_song"
song.rect.alignX = -1
song.rect.alignY = 1
song.rect.xSize.pixels = 420
song.rect.ySize.pixels = 28
root_node:addChild(song)
local song_text = StdGuiSimpleTextVisual()
song_text.textColor = Color(200, 220, 255, 255)
song_text.alignX = -1
song_text.rect.xSize.parentWidth = 100
song_text.rect.ySize.parentHeight = 100
song:setFrontVisual(song_text)
song:recalcRect()

function radio_shown(text) song_text.text = text end

call_squirrel("radio_on", false)
radio_shown(call_squirrel("radio_text", true))
