// The game scene's tyre-track slot: the program's tyre tracks live from the level module's start to
// its end; meanwhile the scene ages the wheels' strips every act step, culls them before each frame
// and draws them in its opaque pass (also the reflections', which draw that pass again).
#pragma once

// Reads the settings file, makes the tracks' buffer and material, joins the slot.
void init_tire_tracks(const char *blk_file);
// Leaves the slot, then drops every strip and emitter: after the cars that fed them have gone.
void release_tire_tracks();
