// The traffic in the game: the level's "RdMp" section goes to the traffic road map (settings.blk
// "cityai" "traffic", default true, makes the manager), the scene's traffic slot acts the manager
// with the current camera as its one viewer, and level unload deletes the manager before the map.
#pragma once

void install_traffic_game();
