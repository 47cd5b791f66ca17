// The GUI's input path in the game: the start-up hooks that make the GUI modules, load the key
// bindings and set up the joystick, the game scene's camera taken from the current control mode,
// and the fly camera as the mode in use until the cars bring their own.
#pragma once

void install_game_input();
