// The accessors of the two global configuration trees; the game installs them, tests set trees they build.
#include <3d/mvu_settingsTree.h>

DataBlock *(*get_settings_tree)() = nullptr;
DataBlock *(*get_game_params_tree)() = nullptr;
