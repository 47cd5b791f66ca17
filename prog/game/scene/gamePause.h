// The game's pause switch: scripts and the GUI pause and resume the world; the game scene's act and the
// car controls read it. Pausing mutes the sound categories "sfx" and "engines".
#pragma once

void pause_game();
void resume_game();
bool is_game_paused();
