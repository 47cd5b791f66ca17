// Program entry of Kestrovan2 (the Windows entry's place): the game's start-up in gameStartup.h.
#include "gameOptions.h"
#include "gameStartup.h"

int main(int argc, char **argv) { return WinMain(CommandLine{argc, argv}); }
