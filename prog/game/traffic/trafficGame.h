// The traffic and the pedestrians in the game: the level's "RdMp" section goes to the traffic road
// map (settings.blk "cityai" "traffic" and "pedestrians", default true, make the managers), the scene's
// traffic and pedestrian slots act and draw them with the current camera as their one viewer, and
// level unload deletes them before the map.
#pragma once
#include <math/mvu_math3d.h>
#include <vector>

void install_traffic_game();
// The viewers of this act step: the frame camera.
void collect_viewer_matrices(std::vector<TMatrix> &out);
