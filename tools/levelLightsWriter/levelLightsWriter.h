// Writer of the level lights record "SH3L" (tag 00 00 76 32, size, the record with its three arrays)
// for tests, the fuzz corpus and the demo data. Values are written as stored: colours before the
// loader's division by 2 pi / 4 pi.
#pragma once
#include <math/mvu_math3d.h>

#include <cstdint>
#include <vector>

struct LightsDirDesc
{
  Color3 color;
  float rayLength = 100;
  Point3 dir{0, 1, 0};
  float cosAngle = 0.99f;
};

struct LightsOmniDesc
{
  Point3 pos;
  float rangeSq = 100;
  int32_t firstLobe = 0, lobeCount = 0;
  float bodyRadiusSq = 0.25f;
};

struct LightsLobeDesc
{
  Point3 dir{0, -1, 0};
  Color3 color;
  float rangeSq = 100;
};

struct LevelLightsDesc
{
  float sky[27] = {};
  Point3 toneExp{1, 1, 1}, toneScale{1, 1, 1};
  std::vector<LightsDirDesc> dirs;
  std::vector<LightsOmniDesc> omnis;
  std::vector<LightsLobeDesc> lobes;
};

// Byte positions, from the start of what level_lights_bytes writes, of the offset fields of the three
// arrays (each followed by its count) and of the first array.
inline constexpr int LIGHTS_DIR_FIELD = 8 + 136, LIGHTS_OMNI_FIELD = 8 + 144, LIGHTS_LOBE_FIELD = 8 + 152;
inline constexpr int LIGHTS_ARRAYS_START = 8 + 160;

// Tag, size and record; the arrays follow the fixed part in the order directional, omni, lobes.
std::vector<uint8_t> level_lights_bytes(const LevelLightsDesc &desc);

// Writes the fuzz_levelLights starting corpus into the folder; the number of files written.
int write_level_lights_corpus(const char *folder);
