// Shared by the stand-in's tests: a loopback output, fixture files written with the sound writer,
// and the level of what the output renders.
#pragma once
#include <fmod/fmod_errors.h>
#include <fmod/fmod_event.hpp>
#include <fmod/fmod_inspect.hpp>
#include <soundWriter.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace fmodtest
{
// Root-mean-square level of the next frames of the loopback output (both channels).
inline float render_level(int frames, float *left = nullptr, float *right = nullptr)
{
  std::vector<float> out(size_t(frames) * 2);
  if (!fmod_inspect::render(out.data(), frames))
    return -1;
  double sum = 0, l = 0, r = 0;
  for (int i = 0; i < frames; i++)
  {
    l += out[2 * i] * out[2 * i];
    r += out[2 * i + 1] * out[2 * i + 1];
  }
  sum = l + r;
  if (left)
    *left = float(std::sqrt(l / frames));
  if (right)
    *right = float(std::sqrt(r / frames));
  return float(std::sqrt(sum / (2.0 * frames)));
}

inline void write(const std::string &path, const std::vector<uint8_t> &bytes)
{
  ASSERT_TRUE(soundwriter::write_file(path, bytes)) << path;
}

// A loopback FMOD Ex system for the test's life.
struct LoopbackSystem
{
  FMOD::System *system = nullptr;
  explicit LoopbackSystem(int channels = 16)
  {
    fmod_inspect::use_loopback(true);
    FMOD::System_Create(&system);
    EXPECT_EQ(system->init(channels, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  }
  ~LoopbackSystem() { system->release(); }
};

// A loopback event system with a project loaded from "Sounds/<name>.fev".
struct LoopbackEvents
{
  FMOD::EventSystem *events = nullptr;
  FMOD::System *system = nullptr;
  explicit LoopbackEvents(const soundwriter::EventProjectDef &project, int channels = 32)
  {
    mkdir_sounds();
    EXPECT_TRUE(soundwriter::write_event_project("Sounds/test.fev", project));
    fmod_inspect::use_loopback(true);
    FMOD::EventSystem_Create(&events);
    EXPECT_EQ(events->init(channels, FMOD_INIT_NORMAL, nullptr, FMOD_EVENT_INIT_NORMAL), FMOD_OK);
    events->getSystemObject(&system);
    events->setMediaPath("Sounds");
    EXPECT_EQ(events->load("test.fev", nullptr, nullptr), FMOD_OK);
  }
  ~LoopbackEvents() { events->release(); }
  static void mkdir_sounds();
  // An instance of "group/event" (default mode).
  FMOD::Event *instance(const char *group, const char *event, FMOD_RESULT *result = nullptr)
  {
    FMOD::EventGroup *g = nullptr;
    EXPECT_EQ(events->getGroup(group, true, &g), FMOD_OK) << group;
    FMOD::Event *e = nullptr;
    FMOD_RESULT r = g ? g->getEvent(event, FMOD_EVENT_DEFAULT, &e) : FMOD_ERR_EVENT_NOTFOUND;
    if (result)
      *result = r;
    return e;
  }
};
} // namespace fmodtest
