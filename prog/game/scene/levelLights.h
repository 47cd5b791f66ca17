// The level's own dynamic lights (street lamps and the like): the entries of the level data block that
// name an "IslLight" game resource, placed at their "matrix" for the life of the level. The world
// renderer hands the ones in view to the light renderer every frame, with the cars' lights.
#pragma once

class DataBlock;
class IslLightObject;
class IslLightRender;
class SceneVisibility;
class ShadowMaps;

// Entries of other classes are left to their own loaders.
void load_level_lights(const DataBlock &level_data);
void unload_level_lights();
int level_light_count();
IslLightObject *level_light(int i);

// The lights in view (every light without a visibility); shadow-casting ones ask the maps for theirs.
void collect_level_lights(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps);
