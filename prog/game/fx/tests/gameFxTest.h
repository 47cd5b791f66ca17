// Helpers of the game effect tests: a scratch folder as the game folder with config files written
// into it, the engine generator's draws computed again from a seed, and a recording effect.
#pragma once
#include <fx/mvu_particleFx.h>
#include <math/mvu_random.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

inline void write_config(const std::string &name, const std::string &text)
{
  std::filesystem::create_directories("config");
  std::ofstream("config/" + name) << text;
}

// The engine's generator, stepped on its own copy of the state.
struct Lcg
{
  uint32_t s;
  int next()
  {
    s = s * 1103515245u + 12345u;
    return int((s >> 16) & 0x7fff);
  }
  float frnd() { return float(next()) / 32768.f; }
  float srnd() { return float(next()) / 16384.f - 1.f; }
};

// A particle system and trail effect that records what it is given.
class RecordingFx final : public BaseParticleEffect
{
public:
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  // The value is copied for the ids of known size: callers pass pointers to temporaries.
  void setParam(unsigned id, void *value) override
  {
    Param p{id, value, {}};
    auto size = sizes.find(id);
    if (value && size != sizes.end())
      p.bytes.assign(static_cast<const uint8_t *>(value), static_cast<const uint8_t *>(value) + size->second);
    params.push_back(p);
  }
  void *getParam(unsigned id, void *value) override
  {
    if (id == HUID_EMITTER)
      return emitter;
    if (id == HUID_BURST)
      return burst ? &burst : nullptr;
    if (id == HUID_FINISHED && value)
      *static_cast<uint8_t *>(value) = finished;
    return nullptr;
  }
  bool isSubOf(unsigned id) override { return id == FX_CLASS_PARTICLE_SYSTEM || id == FX_CLASS_EFFECT; }
  void update(float dt) override { updates.push_back(dt); }
  void render(int stage) override { renders.push_back(stage); }
  void beforeDeviceReset() override { resets++; }
  void spawnParticles(BaseParticleEmitter *e, float amount) override
  {
    spawns.push_back(amount);
    if (e)
    {
      Point3 p, n, v;
      e->getEmitData(p, n, v, 0.5f, 0.5f, 0.5f);
      emitted.push_back({p, n, v});
    }
  }
  BaseEffectObject *clone() override { return new RecordingFx(*this); }

  struct Param
  {
    unsigned id;
    void *value;
    std::vector<uint8_t> bytes;
    template <class T>
    T as() const
    {
      T v{};
      if (bytes.size() >= sizeof(T))
        memcpy(&v, bytes.data(), sizeof(T));
      return v;
    }
  };
  std::map<unsigned, size_t> sizes = {{HUID_TM, 48}, {HUID_EMITTER_TM, 48}, {HUID_SPAWN_RATE, 4},
    {HUID_STARTPHASE, 4}, {HUID_RANDOMPHASE, 4}, {HUID_POS, 12}};
  std::vector<Param> params;
  std::vector<float> updates, spawns;
  std::vector<int> renders;
  struct Emit
  {
    Point3 pos, normal, vel;
  };
  std::vector<Emit> emitted;
  int resets = 0;
  uint8_t burst = 0, finished = 0;
  BaseParticleEmitter *emitter = nullptr;

  const Param *last(unsigned id) const
  {
    for (auto it = params.rbegin(); it != params.rend(); ++it)
      if (it->id == id)
        return &*it;
    return nullptr;
  }
};

// Each test runs in a fresh folder that is the game folder.
class GameFxFolder : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    std::filesystem::remove_all("config");
  }
};
