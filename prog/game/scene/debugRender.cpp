// The debug-render registry, its console command and the segment helpers.
#include "debugRender.h"

#include "gameSettings.h"

#include <3d/mvu_debug3d.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <algorithm>

namespace
{
DebugRenderRegistry *registry = nullptr;
const char *const block_name = "debugRender";

bool is_command(const char *word) { return !compare_strings_nocase(word, block_name) || !compare_strings_nocase(word, "DR"); }

// The console's way to the registry.
class DebugRenderConsole final : public ConsoleProcessor
{
public:
  DebugRenderConsole() : ConsoleProcessor(1000) {}
  // Nothing to free: the one instance is a function-local static, not a heap object.
  void destroy() override {}
  void fillCmdList(ConsoleStrList &list) override
  {
    for (const char *name : {block_name, "DR"})
      list.append(clone_string(name, string_allocator));
  }
  bool printHelp(const char **, int) override { return false; }
  bool processCommand(const char **argv, int argc) override { return registry && registry->processCommand(argv, argc); }
};
} // namespace

DebugRenderRegistry::DebugRenderRegistry()
{
  DataBlock settings;
  read_settings_blk(settings);
  const DataBlock *blk = settings.getBlockByNameEx(block_name);
  enabled = blk->getBool("enabled", false);
  // Each parameter other than "enabled" defines a group, and its value is the starting switch. A
  // block with enabled, roads = no and cars = yes gives two groups, of which cars starts on.
  for (int i = 0; i < blk->paramCount(); i++)
  {
    const char *name = param_name_text(*blk, i);
    if (!compare_strings_nocase(name, "enabled"))
      continue;
    Group *group = new Group;
    group->name = DynString(name);
    group->enabled = blk->getBool(i);
    groups.append(group);
  }
}

// The groups are owned here, but the objects in them belong to the managers that joined and are
// left alone.
DebugRenderRegistry::~DebugRenderRegistry()
{
  for (Group *group : groups)
    delete group;
}

// A null object or a null group name matches nothing and gives false. Joining twice is not checked
// for and makes the object draw twice.
bool DebugRenderRegistry::add(DebugRenderObject *object)
{
  for (Group *group : groups)
    if (object && object->groupName && !compare_strings_nocase(group->name.str(), object->groupName))
    {
      group->objects.append(object);
      return true;
    }
  return false;
}

// Takes out every entry of the object, in all groups, walking backwards so that an erase skips
// none. An object has to be removed before it dies, because render calls through the stored
// pointer.
void DebugRenderRegistry::remove(DebugRenderObject *object)
{
  for (Group *group : groups)
    for (int i = group->objects.size() - 1; i >= 0; i--)
      if (group->objects[i] == object)
        group->objects.erase(i);
}

void DebugRenderRegistry::render()
{
  if (!enabled)
    return;
  // Objects hand in their lines in world coordinates, and may do so only between the begin and end
  // calls.
  set_cached_debug_lines_tm(TMatrix::IDENT);
  begin_draw_cached_debug_lines(true, true);
  for (Group *group : groups)
    if (group->enabled)
      for (DebugRenderObject *object : group->objects)
        if (object)
          object->render();
  end_draw_cached_debug_lines();
}

bool DebugRenderRegistry::processCommand(const char **words, int count)
{
  if (count < 1 || !is_command(words[0]))
    return false;
  if (count < 2)
  {
    console::print("\ntype debugRender {on|off} or");
    console::print("\ntype debugRender [group name]");
    console::print("\nGroup names:");
    for (Group *group : groups)
      console::print("\n%s", group->name.str());
    return true;
  }
  const char *argument = words[1];
  // These two words are tested before the group names, so a group called "on" or "off" cannot be
  // toggled from the console.
  if (!compare_strings_nocase(argument, "on") || !compare_strings_nocase(argument, "off"))
  {
    enabled = !compare_strings_nocase(argument, "on");
    console::print(enabled ? "\ndebugRender enabled" : "\ndebugRender disabled");
    save();
    return true;
  }
  for (Group *group : groups)
    if (!compare_strings_nocase(group->name.str(), argument))
    {
      // Flips the group's own switch; nothing of it is drawn until the global switch is on too.
      group->enabled = !group->enabled;
      console::print("\n render %s %s", group->name.str(), group->enabled ? "on" : "off");
      save();
      return true;
    }
  return false;
}

// The file as it is now, with this block's switches; the global settings tree stays as loaded.
void DebugRenderRegistry::save() const
{
  DataBlock settings;
  // If the file cannot be read, nothing is written; otherwise a file holding just this block could
  // replace the user's other settings.
  if (!read_settings_blk(settings))
    return;
  DataBlock *blk = settings.addBlock(block_name);
  blk->setBool("enabled", enabled);
  for (const Group *group : groups)
    blk->setBool(group->name.str(), group->enabled);
  if (!save_settings_blk(settings))
    console::print("\nsettings.blk was not written");
}

DebugRenderRegistry *get_debug_render_registry() { return registry; }

void create_debug_render_registry()
{
  if (registry)
    return;
  registry = new DebugRenderRegistry;
  // Static because the console is given its address and uses it after this function returns.
  static DebugRenderConsole console_face;
  console::add_processor(&console_face);
}

// First compares the x and z ranges, then checks that each segment's ends lie on opposite sides of
// the other's line or on it. The range check is needed for collinear segments: 0 to 1 and 2 to 3
// on the same axis make every cross product 0, which alone would count as a hit.
bool segments_intersect_xz(const Point3 &a0, const Point3 &a1, const Point3 &b0, const Point3 &b1)
{
  auto overlap = [](float a0, float a1, float b0, float b1) {
    return std::max(a0, a1) >= std::min(b0, b1) && std::min(a0, a1) <= std::max(b0, b1);
  };
  if (!overlap(a0.x, a1.x, b0.x, b1.x) || !overlap(a0.z, a1.z, b0.z, b1.z))
    return false;
  auto cross = [](const Point3 &u, const Point3 &v) { return u.x * v.z - u.z * v.x; };
  const Point3 a = a1 - a0, b = b0 - b1;
  // For a from (0,0) to (2,2) and b from (0,2) to (2,0), the first pair of products is -4 and 4,
  // the second too; both multiply to -16, so the segments meet.
  return cross(a, b1 - a0) * cross(a, b0 - a0) <= 0 && cross(b, a1 - b1) * cross(b, a0 - b1) <= 0;
}

// Works in all three axes, so a height difference adds to the distance.
float distance_to_segment(const Point3 &s0, const Point3 &s1, const Point3 &p)
{
  const Point3 d = s1 - s0;
  const float len_sq = d * d;
  // t is the place of p's projection along the segment, 0 at s0 and 1 at s1. From (0,0,0) to
  // (4,0,0) with p at (6,0,0), t is 24 / 16 = 1.5, clamped to 1, and the distance is 2. A segment
  // of zero length takes t = 0 to avoid dividing by zero.
  float t = len_sq > 0 ? ((p - s0) * d) / len_sq : 0.f;
  t = std::clamp(t, 0.f, 1.f);
  return (p - (s0 + d * t)).length();
}
