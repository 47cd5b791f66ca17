// Effects of the attachment tests: a recording effect served as an "Effect" game resource by a test
// factory, each resource with its own answers to the burst, finish, emitter and batch queries.
#pragma once
#include <fx/mvu_baseEffectObject.h>
#include <map>
#include <string>
#include <vector>

struct TestEffectSpec
{
  bool burst = false, finishable = false, finished = false;
  void *emitter = nullptr, *batchKey = nullptr;
};

class TestEffect final : public BaseEffectObject
{
public:
  explicit TestEffect(const TestEffectSpec &s) : spec(s) {}
  BaseEffectObject *clone() override { return new TestEffect(*this); }
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float) override { updates++; }
  void render(int stage) override { renders[stage]++; }

  int count(unsigned id) const;

  TestEffectSpec spec;
  uint8_t burstByte = 1;
  std::vector<unsigned> sets;
  void *emitterSet = nullptr;
  int updates = 0;
  int renders[4] = {};
};

// Registers the test factory (once); the current folder holds the packs.
void test_effects_install();
// A resource of that name answering like spec; written as its own pack and indexed.
void test_effect_resource(const std::string &name, const TestEffectSpec &spec);
void write_config_file(const std::string &path, const std::string &text);
