// The game scene's object-shadow slot while a level is loaded: in the transparent pass, before the
// world's own, the visible loose objects of the physical world cast their projected shadows onto the
// level's receivers (the static scene's shadow tree, the land).
#pragma once

// The level load joins the slot and takes the object-shadow system; the unload gives both back.
void join_object_shadows();
void leave_object_shadows();
