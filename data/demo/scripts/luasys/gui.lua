-- The start of the key-binding dialog's Lua state: the same GUI set-up as every GUI state.
morvu.include("gui.lua")
