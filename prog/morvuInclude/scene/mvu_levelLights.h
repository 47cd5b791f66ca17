// A level's baked lighting for dynamic objects: a sky term, directional lights, omni lights with
// their emission lobes and a tone curve, read from the dump's "SH3L" record; the list of loaded sets
// samples SH lighting at a point, asking the owner's ray callback which lights are blocked.
#pragma once
#include <generic/mvu_dynArray.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_sh3Lighting.h>

#include <vector>

class IGenLoad;

inline constexpr uint32_t LEVEL_LIGHTS_SECTION_TAG = make_dump_tag('S', 'H', '3', 'L');
// The record's own tag: the bytes 00 00 76 32.
inline constexpr int32_t LEVEL_LIGHTS_TAG = 0x32760000;
// The fixed part of a record, up to the lobe count.
inline constexpr int LEVEL_LIGHTS_HEADER_SIZE = 160;

class LightRayCallback
{
public:
  // True when the ray is blocked within maxDist.
  virtual bool rayHit(const Point3 &from, const Point3 &dir, float maxDist) = 0;

protected:
  ~LightRayCallback() = default;
};

struct LevelDirLight
{
  Color3 color; // divided by 2 pi at load
  float rayLength;
  Point3 dir; // towards the light
  float cosAngle;
};

struct LevelOmniLight
{
  Point3 pos;
  float rangeSq;
  int32_t firstLobe, lobeCount; // within the set's lobes
  float bodyRadiusSq, bodyRadius;
};

struct LevelLightLobe
{
  Point3 dir;
  Color3 color; // divided by 4 pi at load
  float rangeSq;
};

struct LevelLights
{
  SH3Lighting sky; // radiance
  Point3 toneExp, toneScale;
  std::vector<LevelDirLight> dirLights;
  std::vector<LevelOmniLight> omniLights;
  std::vector<LevelLightLobe> lobes;

  // rays may be null: nothing is blocked.
  void getLightingAt(const Point3 &p, SH3Lighting &out, LightRayCallback *rays) const;
};

// Null for another tag (its four bytes consumed) and for a record whose arrays or lobe ranges do not
// lie inside it; a short stream is the stream's fatal error.
LevelLights *load_level_lights(IGenLoad &stream);

// The tone curve over an irradiance set, per channel: a new set projected from 72 samples.
void apply_tone_curve(SH3Lighting &sh, const Point3 &exponent, const Point3 &scale);

class LevelLightsList
{
public:
  LevelLightsList() = default;
  ~LevelLightsList() { clear(); }
  LevelLightsList(const LevelLightsList &) = delete;
  LevelLightsList &operator=(const LevelLightsList &) = delete;

  // The slot of the new set; -1 when the stream holds none.
  int addFromStream(IGenLoad &stream, int dumpId);
  void clear();
  // From the first set; false and all zeros with none.
  bool getLightingAt(const Point3 &p, SH3Lighting &out) const;

  int slotCount() const { return sets.size(); }
  const LevelLights *getSet(int slot) const { return sets[slot].lights; }
  int getDumpId(int slot) const { return sets[slot].dumpId; }

  LightRayCallback *rayTest = nullptr;

private:
  struct Slot
  {
    LevelLights *lights; // null: free
    int32_t dumpId;      // -1: free
  };
  Tab<Slot> sets;
};

// The level loader's reader of "SH3L" sections: each record that loads replaces the current list as a
// whole (a record of another tag leaves it as it was); the list keeps the handler's ray callback.
class LevelLightsSectionHandler final : public IBinDumpSectionHandler
{
public:
  LevelLightsSectionHandler() = default;
  ~LevelLightsSectionHandler() { delete list; }
  LevelLightsSectionHandler(const LevelLightsSectionHandler &) = delete;
  LevelLightsSectionHandler &operator=(const LevelLightsSectionHandler &) = delete;

  bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) override;
  // The lights stay until the next level's record replaces them.
  void unloadDump(int) override {}
  void unloadAll() override {}

  void setRayTest(LightRayCallback *rays);
  // Null before the first record.
  LevelLightsList *current() const { return list; }

private:
  LevelLightsList *list = nullptr;
  LightRayCallback *rayTest = nullptr;
};
