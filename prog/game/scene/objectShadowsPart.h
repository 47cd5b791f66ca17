// The game scene's object-shadow slot while a level is loaded: in the transparent pass, before the
// world's own, the local car within 50 m of the camera and the visible loose objects within 25 m cast
// their projected shadows onto the level's receivers (the static scene's shadow tree, the land); then
// the other cars nearby get their shadow decals.
#pragma once

class IPhysCar;

// The local player's car (null: none), set by the game mode's side.
extern IPhysCar *(*object_shadows_local_car)();

// The level load joins the slot and takes the object-shadow system; the unload gives both back.
void join_object_shadows();
void leave_object_shadows();
