// The roads' script API: the classes BaseRoad and RoadBorder and the road functions of the table
// "scene". Roads and borders reach scripts as handles that are cut off when the road map goes.
#pragma once

void register_roads_script_api();
