// The event-project description the stand-in reads in place of the vendor's ".fev": data-block text
// (a value runs to its ";" or the end of its line).
//   project:t="name"                      (optional; the file's base name otherwise)
//   category{ name:t="master"; volume:r=1; category{ name:t="sfx"; ... } }
//   group{ name:t="sounds"; group{ ... }
//     event{ name:t="x"; category:t="sfx"; sound:t="file.wav" (repeatable: layers played together)
//       loop:b=no; is3d:b=no; minDistance:r=1; maxDistance:r=10000; volume:r=1; pitch:r=1
//       maxPlaybacks:i=1; maxPlaybacksBehavior:t="steal_oldest" or "just_fail"; fadeOut:i=0 (ms)
//       primary:t="param name"             (the first parameter otherwise)
//       parameter{ name:t="rpm"; min:r=0; max:r=1; sustain:b=no
//         volume:p2=x,factor (repeatable); pitch:p2=x,factor (repeatable)
//         pan:p2=x,pan (repeatable; -1 left .. 1 right, summed over the parameters; 2-D events) } } }
//   reverb{ name:t="tunnel"; Room:i=-1000; DecayTime:r=1.49; ... (FMOD_REVERB_PROPERTIES fields) }
#pragma once
#include <fmod/fmod.hpp>
#include <string>
#include <utility>
#include <vector>

class DataBlock;

namespace fmodsi
{
struct CurvePoint
{
  float at, value;
};

struct ParamDesc
{
  std::string name;
  float min = 0, max = 1;
  bool sustain = false;
  std::vector<CurvePoint> volume, pitch; // sorted by position; empty: factor 1
  std::vector<CurvePoint> pan;           // sorted by position; empty: no share in the pan
};

struct EventDesc
{
  std::string name, category = "master";
  std::vector<std::string> sounds;
  bool loop = false, is3d = false;
  float minDistance = 1, maxDistance = 10000, volume = 1, pitch = 1;
  int maxPlaybacks = 1;
  bool stealOldest = true;
  int fadeOutMs = 0;
  int primary = 0; // parameter index; -1 without parameters
  std::vector<ParamDesc> params;
  std::vector<std::pair<std::string, float>> userProperties; // block "userProperties": name and real value
};

struct GroupDesc
{
  std::string name;
  std::vector<GroupDesc> groups;
  std::vector<EventDesc> events;
};

struct CategoryDesc
{
  std::string name;
  float volume = 1;
  std::vector<CategoryDesc> children;
};

struct ReverbDesc
{
  std::string name;
  FMOD_REVERB_PROPERTIES props;
};

struct ProjectDesc
{
  std::string name;
  CategoryDesc master;
  std::vector<GroupDesc> groups;
  std::vector<ReverbDesc> reverbs;
};

// The default reverb properties (the generic preset).
FMOD_REVERB_PROPERTIES default_reverb_properties();

// FMOD_ERR_FORMAT for a description that breaks the rules above (unnamed or repeated names, a range
// or distance the wrong way round, counts out of bounds, an unknown category).
FMOD_RESULT read_event_project(const DataBlock &blk, ProjectDesc &out);
// The text through the engine's DataBlock; a text it cannot read is FMOD_ERR_FILE_BAD.
FMOD_RESULT read_event_project_text(const char *text, int length, const char *name, ProjectDesc &out);
FMOD_RESULT read_event_project_file(const char *path, ProjectDesc &out);
} // namespace fmodsi
