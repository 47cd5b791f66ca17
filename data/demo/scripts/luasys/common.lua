-- Run in every new Lua state before anything else: the engine's system and debug functions.
__registerSystemFunctions()
__registerDebugFunctions()
