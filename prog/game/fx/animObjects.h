// The level's animated props (entries of the level data block naming a "Character" resource) and the
// crowd fans race scripts line the track with: animated characters placed once, started in a named
// state of their animation graph, acted, posed and drawn by the game scene.
#pragma once
#include <math/mvu_math3d.h>

class DataBlock;
class IAnimCharacter2;

// A state of the character's graph: the id of its named blend node; -1 when the graph lacks it.
int find_anim_state(IAnimCharacter2 &c, const char *name);
// A root that queues its children cross-fades to the state; any other root plays as it is. A state
// the lookup did not find (-1) starts nothing.
void start_anim_state(IAnimCharacter2 &c, int state);

// Every sub-block with a "name" of a "Character" resource: its own instance at "matrix", started in
// "defAnim" (none when empty or missing).
void load_animated_objects(const DataBlock &level);
void act_animated_objects(float dt);
void before_render_animated_objects();
void render_animated_objects();
void unload_animated_objects();
int animated_object_count();
IAnimCharacter2 *animated_object(int i);

// The script functions createFan and removeFans of the table "scene".
void create_fan(const char *resource, const char *state, const TMatrix &tm, float start_time);
void remove_fans();
void register_fans_script_api();
void act_fans(float dt);
void before_render_fans();
void render_fans();
void render_fans_trans();
int fan_count();
IAnimCharacter2 *fan_character(int i);
// The players' car lights at a fan's position; null: none (no game mode).
extern void (*fans_add_car_lights_at)(const Point3 &pos, float sh[27]);

// Both lists in their scene slots.
void install_anim_object_parts();
