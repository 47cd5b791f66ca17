// The two global configuration trees: the user's settings.blk and config/GameParams.blk. The game installs
// the accessors at start-up; engine modules read their settings through them. Null accessors (or null
// answers) read as empty trees.
#pragma once

class DataBlock;

extern DataBlock *(*get_settings_tree)();
extern DataBlock *(*get_game_params_tree)();
