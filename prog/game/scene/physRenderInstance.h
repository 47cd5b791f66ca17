// The game's render instances for the models of physics objects (cars, loose level objects): the
// physics code poses their nodes, the game lights and draws them.
#pragma once

class PhysRenderInstance;

// Installs the game's maker of render instances for physics objects' models (idempotent).
void install_phys_render_instances();
// The range of the model's last level of detail; -1 for an instance without levels.
float phys_render_visibility_range(PhysRenderInstance *instance);
// Draws the instance with that level of detail (-1: chosen by distance).
void set_phys_render_lod(PhysRenderInstance *instance, int lod);
