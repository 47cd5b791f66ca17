// How engine modules reach the game's settings tree ("settings.blk"): a function the game
// installs at start-up. Until then it is null and modules use their defaults.
#pragma once

class DataBlock;
extern DataBlock *(*get_settings_tree)();
