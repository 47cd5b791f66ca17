// The GUI's input path in the game: the start-up hooks that make the GUI modules, load the key
// bindings and set up the joystick, the game scene's camera taken from the current control mode (the
// car controller's is the game mode's camera), and the fly camera as the mode until the scripts
// choose the car controller.
#pragma once

void install_game_input();
