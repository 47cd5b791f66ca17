// The game's render instances for the models of physics objects (cars, loose level objects): the
// physics code poses their nodes, the game lights and draws them.
#pragma once

class PhysRenderInstance;

// Installs the game's maker of render instances for physics objects' models (idempotent).
void install_phys_render_instances();
// Draws the instance with that level of detail (-1: chosen by distance).
void set_phys_render_lod(PhysRenderInstance *instance, int lod);
