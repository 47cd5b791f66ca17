// The game's render instances for the models of physics objects (cars, loose level objects): the
// physics code poses their nodes, the game lights and draws them.
#pragma once
#include <shaders/mvu_sh3Lighting.h>

class PhysRenderInstance;

// Installs the game's maker of render instances for physics objects' models (idempotent).
void install_phys_render_instances();
// The ambient lighting the instance draws with; nothing for an instance the game did not make.
void set_phys_render_lighting(PhysRenderInstance *instance, const SH3Lighting &sh);
// Draws the instance with that level of detail (-1: chosen by distance).
void set_phys_render_lod(PhysRenderInstance *instance, int lod);
