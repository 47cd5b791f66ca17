// Debug-render groups: game managers that can draw debug geometry derive from DebugRenderObject and
// join the group their name gives; the registry reads the groups and the global switch from the block
// "debugRender" of settings.blk, draws the enabled groups in the game scene's transparent pass and
// serves the console command "debugRender" ("DR"), which writes the switches back to settings.blk.
// Also two small horizontal-plane helpers of the road code.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <util/mvu_string.h>

class DebugRenderObject
{
public:
  explicit DebugRenderObject(const char *group_name) : groupName(group_name) {}
  virtual ~DebugRenderObject() = default;
  virtual void render() = 0;

  const char *groupName; // a constant of the derived class, not owned
};

class DebugRenderRegistry
{
public:
  struct Group
  {
    DynString name;
    bool enabled = false;
    Tab<DebugRenderObject *, 50> objects; // room for 50 at the first join
  };

  // Reads the groups from settings.blk.
  DebugRenderRegistry();
  ~DebugRenderRegistry();
  DebugRenderRegistry(const DebugRenderRegistry &) = delete;
  DebugRenderRegistry &operator=(const DebugRenderRegistry &) = delete;

  // An object joins the first group of its name (any case); false when settings.blk names none.
  bool add(DebugRenderObject *object);
  void remove(DebugRenderObject *object);

  // The objects of the enabled groups as cached debug lines, when the switch is on.
  void render();
  // "debugRender"/"DR" [on | off | group]; false for another command or a name of no group.
  bool processCommand(const char **words, int count);

  bool enabled = false;
  Tab<Group *> groups; // in the order of the block's parameters

private:
  void save() const;
};

// The registry game_init makes (null before), with its console command; the game scene draws it.
DebugRenderRegistry *get_debug_render_registry();
void create_debug_render_registry();

// Whether two segments meet in the x/z plane; touching ends and collinear overlaps count.
bool segments_intersect_xz(const Point3 &a0, const Point3 &a1, const Point3 &b0, const Point3 &b1);
// The distance from p to the nearest point of the segment s0-s1 (to s0 when the segment is a point).
float distance_to_segment(const Point3 &s0, const Point3 &s1, const Point3 &p);
