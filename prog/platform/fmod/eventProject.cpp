/*
 * Turns an event-project data block into a ProjectDesc of categories, groups, events and reverbs,
 * checking names, ranges and counts on the way. The readers recurse through the blocks and call
 * require, which throws BadProject at the first broken rule; read_event_project catches it and
 * answers FMOD_ERR_FORMAT with an emptied description, so callers get a whole project or none. The
 * text and file entry points first parse through load_tolerant, which turns a syntax error into
 * FMOD_ERR_FILE_BAD instead of ending the program.
 */
#include "eventProject.h"
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>

namespace fmodsi
{
namespace
{
// Depth is counted from 0 and must stay below max_depth, so 16 nested levels of groups or
// categories pass and a seventeenth fails. max_params also caps an event's user properties.
const int max_depth = 16, max_params = 32, max_playbacks = 64, max_sounds = 16, max_curve_points = 64;

struct BadProject
{
};

void require(bool ok)
{
  if (!ok)
    throw BadProject();
}

// Rejects NaN and infinities and hands the value back, so a read can be wrapped in place. A NaN
// position would break the ordering that the sort in read_curve relies on.
float finite(float v)
{
  require(std::isfinite(v));
  return v;
}

std::string name_of(const DataBlock &b)
{
  const char *n = b.getStr("name", "");
  require(n && *n);
  return n;
}

template <class T>
void unique_names(const std::vector<T> &list)
{
  std::set<std::string> seen;
  for (const T &item : list)
    require(seen.insert(item.name).second);
}

struct IntField
{
  const char *key;
  size_t offset;
};
// The block key is the member's own name, so renaming a field changes the file format too. Both
// pans and Flags are in neither table and keep their defaults.
#define MVU_FIELD(f) {#f, offsetof(FMOD_REVERB_PROPERTIES, f)}
const IntField int_fields[] = {MVU_FIELD(Instance), MVU_FIELD(Environment), MVU_FIELD(Room), MVU_FIELD(RoomHF),
  MVU_FIELD(RoomLF), MVU_FIELD(Reflections), MVU_FIELD(Reverb)};
const IntField float_fields[] = {MVU_FIELD(EnvSize), MVU_FIELD(EnvDiffusion), MVU_FIELD(DecayTime),
  MVU_FIELD(DecayHFRatio), MVU_FIELD(DecayLFRatio), MVU_FIELD(ReflectionsDelay), MVU_FIELD(ReverbDelay),
  MVU_FIELD(EchoTime), MVU_FIELD(EchoDepth), MVU_FIELD(ModulationTime), MVU_FIELD(ModulationDepth),
  MVU_FIELD(AirAbsorptionHF), MVU_FIELD(HFReference), MVU_FIELD(LFReference), MVU_FIELD(RoomRolloffFactor),
  MVU_FIELD(Diffusion), MVU_FIELD(Density)};
#undef MVU_FIELD

// Collects every repeat of key into one curve; an absent key gives an empty curve.
std::vector<CurvePoint> read_curve(const DataBlock &b, const char *key, float least = 0, float most = INFINITY)
{
  std::vector<CurvePoint> curve;
  int id = b.getNameId(key);
  for (int i = b.findParam(id, -1); id >= 0 && i >= 0; i = b.findParam(id, i))
  {
    require(b.getParamType(i) == DataBlock::TYPE_POINT2 && int(curve.size()) < max_curve_points);
    Point2 p = b.getPoint2(i);
    // most is infinite by default, so the comparison alone would let an infinite value through;
    // finite stops it first.
    require(finite(p.y) >= least && p.y <= most);
    curve.push_back({finite(p.x), p.y});
  }
  // Files may list points in any order. Points at the same position keep their file order:
  // positions 5, 0, 5 become 0, then the first 5, then the second.
  std::stable_sort(curve.begin(), curve.end(), [](const CurvePoint &a, const CurvePoint &c) { return a.at < c.at; });
  return curve;
}

ParamDesc read_param(const DataBlock &b)
{
  ParamDesc p;
  p.name = name_of(b);
  p.min = finite(b.getReal("min", 0));
  p.max = finite(b.getReal("max", 1));
  require(p.min < p.max);
  p.sustain = b.getBool("sustain", false);
  p.volume = read_curve(b, "volume");
  p.pitch = read_curve(b, "pitch");
  p.pan = read_curve(b, "pan", -1, 1);
  // read_curve's lower bound is inclusive, so a pitch factor of 0 gets past it and is refused
  // here.
  for (const CurvePoint &c : p.pitch)
    require(c.value > 0);
  return p;
}

EventDesc read_event(const DataBlock &b)
{
  EventDesc e;
  e.name = name_of(b);
  e.category = b.getStr("category", "master");
  int soundId = b.getNameId("sound");
  for (int i = b.findParam(soundId, -1); soundId >= 0 && i >= 0; i = b.findParam(soundId, i))
  {
    const char *file = b.getStr(i);
    require(file && *file && int(e.sounds.size()) < max_sounds);
    e.sounds.push_back(file);
  }
  e.loop = b.getBool("loop", false);
  e.is3d = b.getBool("is3d", false);
  e.minDistance = finite(b.getReal("minDistance", 1));
  e.maxDistance = finite(b.getReal("maxDistance", 10000));
  require(e.minDistance > 0 && e.minDistance <= e.maxDistance);
  e.volume = finite(b.getReal("volume", 1));
  e.pitch = finite(b.getReal("pitch", 1));
  require(e.volume >= 0 && e.pitch > 0);
  e.maxPlaybacks = b.getInt("maxPlaybacks", 1);
  // build_group makes one instance slot per playback, so this bound also limits that allocation.
  require(e.maxPlaybacks >= 1 && e.maxPlaybacks <= max_playbacks);
  std::string behaviour = b.getStr("maxPlaybacksBehavior", "steal_oldest");
  require(behaviour == "steal_oldest" || behaviour == "just_fail");
  e.stealOldest = behaviour == "steal_oldest";
  e.fadeOutMs = b.getInt("fadeOut", 0);
  require(e.fadeOutMs >= 0 && e.fadeOutMs <= 600000);
  int paramId = b.getNameId("parameter");
  for (int i = 0; i < b.blockCount(); i++)
    if (b.getBlock(i)->getBlockNameId() == paramId)
    {
      require(int(e.params.size()) < max_params);
      e.params.push_back(read_param(*b.getBlock(i)));
    }
  unique_names(e.params);
  if (const DataBlock *user = b.getBlockByName("userProperties"))
    for (int i = 0; i < user->paramCount(); i++)
    {
      require(user->getParamType(i) == DataBlock::TYPE_REAL && int(e.userProperties.size()) < max_params);
      e.userProperties.emplace_back(param_name_text(*user, i), finite(user->getReal(i)));
    }
  // Without a named primary the first parameter counts, or -1 when there are none. A name that
  // matches no parameter fails the project; with parameters rpm and load, "load" gives 1.
  e.primary = e.params.empty() ? -1 : 0;
  if (const char *primary = b.getStr("primary", nullptr))
  {
    auto it = std::find_if(e.params.begin(), e.params.end(), [&](const ParamDesc &p) { return p.name == primary; });
    require(it != e.params.end());
    e.primary = int(it - e.params.begin());
  }
  return e;
}

GroupDesc read_group(const DataBlock &b, int depth)
{
  require(depth < max_depth);
  GroupDesc g;
  g.name = name_of(b);
  // Lookups split paths at slashes, so a group with one in its name could not be found.
  require(g.name.find('/') == std::string::npos);
  for (int i = 0; i < b.blockCount(); i++)
  {
    const DataBlock &child = *b.getBlock(i);
    const char *kind = child.getBlockName();
    if (kind && strcmp(kind, "group") == 0)
      g.groups.push_back(read_group(child, depth + 1));
    else if (kind && strcmp(kind, "event") == 0)
      g.events.push_back(read_event(child));
  }
  // Groups and events are checked apart, so a group may share its name with an event beside it.
  unique_names(g.groups);
  unique_names(g.events);
  return g;
}

CategoryDesc read_category(const DataBlock &b, int depth)
{
  require(depth < max_depth);
  CategoryDesc c;
  c.name = name_of(b);
  c.volume = finite(b.getReal("volume", 1));
  require(c.volume >= 0);
  int id = b.getNameId("category");
  for (int i = 0; i < b.blockCount(); i++)
    if (b.getBlock(i)->getBlockNameId() == id)
      c.children.push_back(read_category(*b.getBlock(i), depth + 1));
  unique_names(c.children);
  return c;
}

// unique_names in read_category compares siblings only; this catches a name repeated anywhere in
// the tree, such as a guns under both sfx and music.
void collect_categories(const CategoryDesc &c, std::set<std::string> &names)
{
  require(names.insert(c.name).second); // category names are global
  for (const CategoryDesc &child : c.children)
    collect_categories(child, names);
}

void check_event_categories(const GroupDesc &g, const std::set<std::string> &names)
{
  for (const EventDesc &e : g.events)
    require(names.count(e.category) != 0);
  for (const GroupDesc &child : g.groups)
    check_event_categories(child, names);
}

ReverbDesc read_reverb(const DataBlock &b)
{
  ReverbDesc r;
  r.name = name_of(b);
  r.props = default_reverb_properties();
  // Each table entry gives a byte offset into props, and the 4 bytes copied there are the whole
  // int or float.
  char *base = reinterpret_cast<char *>(&r.props);
  for (const IntField &f : int_fields)
    if (int i = b.findParam(f.key); i >= 0)
    {
      require(b.getParamType(i) == DataBlock::TYPE_INT);
      int v = b.getInt(i);
      memcpy(base + f.offset, &v, 4);
    }
  for (const IntField &f : float_fields)
    if (int i = b.findParam(f.key); i >= 0)
    {
      int type = b.getParamType(i);
      // A whole number written as an int is accepted for a float field: DecayTime:i=2 is stored as
      // 2.0.
      require(type == DataBlock::TYPE_REAL || type == DataBlock::TYPE_INT);
      float v = finite(type == DataBlock::TYPE_REAL ? b.getReal(i) : float(b.getInt(i)));
      memcpy(base + f.offset, &v, 4);
    }
  return r;
}

struct ThrownFatal
{
};
// Throwing leaves the engine's reader before it can end the program; load_tolerant catches this.
void throw_on_fatal(const char *, int) { throw ThrownFatal(); }
} // namespace

// The values are positional and must follow the field order of FMOD_REVERB_PROPERTIES; the two {0,
// 0, 0} groups are the pans.
FMOD_REVERB_PROPERTIES default_reverb_properties()
{
  // The generic preset.
  FMOD_REVERB_PROPERTIES p = {0, 0, 7.5f, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, {0, 0, 0}, 200,
    0.011f, {0, 0, 0}, 0.25f, 0.0f, 0.25f, 0.0f, -5.0f, 5000.0f, 250.0f, 0.0f, 100.0f, 100.0f, 0x3f};
  return p;
}

FMOD_RESULT read_event_project(const DataBlock &blk, ProjectDesc &out)
{
  out = ProjectDesc();
  try
  {
    out.name = blk.getStr("project", "");
    out.master.name = "master";
    int categoryId = blk.getNameId("category");
    bool haveMaster = false;
    for (int i = 0; i < blk.blockCount(); i++)
    {
      const DataBlock &b = *blk.getBlock(i);
      const char *kind = b.getBlockName();
      if (b.getBlockNameId() == categoryId)
      {
        require(!haveMaster);
        out.master = read_category(b, 0);
        require(out.master.name == "master");
        haveMaster = true;
      }
      else if (kind && strcmp(kind, "group") == 0)
        out.groups.push_back(read_group(b, 0));
      else if (kind && strcmp(kind, "reverb") == 0)
        out.reverbs.push_back(read_reverb(b));
    }
    unique_names(out.groups);
    unique_names(out.reverbs);
    // This waits until all blocks are read because a group may stand before the category block in
    // the file. Without that block only master exists.
    std::set<std::string> categories;
    collect_categories(out.master, categories);
    for (const GroupDesc &g : out.groups)
      check_event_categories(g, categories);
  }
  catch (const BadProject &)
  {
    out = ProjectDesc();
    return FMOD_ERR_FORMAT;
  }
  return FMOD_OK;
}

namespace
{
// The engine's reader ends the program on a syntax error; a project that does not parse is a bad file here.
template <class Load>
FMOD_RESULT load_tolerant(Load &&load, ProjectDesc &out)
{
  DataBlock blk;
  FatalHandler previous = set_fatal_handler(throw_on_fatal);
  bool loaded = false;
  try
  {
    loaded = load(blk);
  }
  catch (const ThrownFatal &)
  {
    loaded = false;
  }
  // The previous handler goes back after a normal load and after a ThrownFatal alike, before the
  // description is read, so later fatal errors reach the program's own handler again.
  set_fatal_handler(previous);
  if (!loaded)
  {
    out = ProjectDesc();
    return FMOD_ERR_FILE_BAD;
  }
  return read_event_project(blk, out);
}
} // namespace

FMOD_RESULT read_event_project_text(const char *text, int length, const char *name, ProjectDesc &out)
{
  return load_tolerant([&](DataBlock &blk) { return blk.loadTextCopy(text, length, name); }, out);
}

FMOD_RESULT read_event_project_file(const char *path, ProjectDesc &out)
{
  FMOD_RESULT result = load_tolerant([&](DataBlock &blk) { return blk.load(path); }, out);
  // The game goes on without the project: every sound of it stays silent.
  if (result != FMOD_OK)
    report_file_problem(path, 0, "cannot be read as an event project (%s): its sounds stay silent",
      result == FMOD_ERR_FORMAT ? "a group, event, category or reverb is malformed" : "missing or not a data block");
  return result;
}
} // namespace fmodsi
