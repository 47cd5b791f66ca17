// Shared inside the game's Squirrel API.
#pragma once

// Parts of register_game_globals, in its order.
void register_effect_class();
void register_call_gui_lua();
void register_scene_table();
void register_game_table();
