// The current level's grass: one layer per "grsL" section, configured from GameParams' "GrassWind"
// and "grass" blocks, updated and drawn by the game scene, released with the level.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <stdint.h>

class IGenLoad;
class Grass;

// "grsL" makes a layer, "grsH" is accepted and skipped; any other tag is fatal ("Invalid tag %c%c%c%c").
void load_grass_layer(uint32_t tag, IGenLoad &stream, Tab<TextureId> &materials);
void apply_grass_settings();
void update_grass(float dt);
void render_grass();
void release_grass();
void set_grass_enabled(bool on);
void set_grass_vis_range_mul(float mul);

int grass_layer_count();
Grass *grass_layer(int i);
