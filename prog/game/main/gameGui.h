// The GUI parts of the game in its start-up: the Lua script system, the console window and the game's
// console commands, the loading screen around level loads, the script keyboard shortcuts and the
// key-binding dialog of the shortcut "game/setup_accel", the game's Lua classes and tables in the GUI
// scene's states.
#pragma once

void install_game_gui();
