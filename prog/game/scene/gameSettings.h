// The game's two global settings trees (settings.blk, config/GameParams.blk), loaded once at start-up
// and kept for the whole run, and the one way back to settings.blk. A settings.blk that exists but
// cannot be read is reported and never written over, so a damaged file costs the player nothing.
#pragma once

class DataBlock;

DataBlock *get_settings_blk();
DataBlock *get_game_params_blk();

// Loads both trees (a missing file leaves an empty tree) and installs them in the engine's getter
// slots. A text form with a syntax error stays the fatal error of the tree's reader.
void load_game_settings();
// GameParams' debug/floatExceptions: whether the game traps floating-point exceptions (on unless the
// file turns it off; the demo's does, as Mesa, OpenAL and Bullet trap with them here).
bool float_exceptions_wanted();

// Reads "settings.blk" through the search folders into blk; false (blk empty) when the file exists in
// some form but cannot be read: then it is reported once and saving is refused for the rest of the run.
bool read_settings_blk(DataBlock &blk);
bool settings_blk_damaged();
// The report's console line once more, for a console output that came after the damage was found.
void print_settings_damage();

// Writes blk as the new "settings.blk": a new file renamed over the old one, so a crash mid-write
// loses nothing. False without writing when the settings file could not be read, or on a failed write.
bool save_settings_blk(const DataBlock &blk);
