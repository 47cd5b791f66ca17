// The engine services the game's start-up makes ready in one place, in the order the Parts need them:
// every game-resource factory (the dynamic scenes' readers and their shader variables first, the
// effect classes after the effect interface), then the scan of "res/"; the readers of the level dump's
// scenes and portals (the level's own sections go to the game scene's level clients). Order chosen
// here where none is given: the dump readers right after the factories; the animated characters' scene
// cache goes with the level ("kestrovan_mod" term, before the shaders' module is terminated).
#pragma once

// The game initialisation's registrations and scan; vehicle_attachments (null while cars are not in
// the program) registers the VehicleAttachments factory at its place in the order.
void register_game_resource_factories(void (*vehicle_attachments)());
void install_level_dump_readers();
