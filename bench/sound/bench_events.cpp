// 64 playing 3-D events moved and re-parameterised every frame, then the event system's update: the
// per-frame cost of the game's sound step in the stand-in. The loopback output renders nothing here,
// so only the layer's own work is timed.
#include <fmod/fmod_event.hpp>
#include <fmod/fmod_inspect.hpp>
#include <osApiWrappers/mvu_basePath.h>
#include <soundWriter.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace
{
const int event_count = 64;

// Writes a one-second loop and an event project that refers to it into a folder under the working
// directory, then loads them through the normal event interface. The caller owns the returned
// system and has to release it.
FMOD::EventSystem *start_events()
{
  add_base_path("");
  mkdir("bench_sounds", 0755);
  soundwriter::write_file("bench_sounds/loop.wav", soundwriter::wav_bytes(soundwriter::engine_loop(1.0f, 22050), 1, 22050));
  soundwriter::EventProjectDef p;
  soundwriter::EventDef e;
  e.name = "engine";
  e.sounds = {"loop.wav"};
  e.loop = e.is3d = true;
  // Allows all 64 instances of the one event to sound at once, which the voice count check in the
  // benchmark depends on.
  e.maxPlaybacks = event_count;
  e.params = {{"rpm", 0, 8000, false, {{0, 0.5f}, {8000, 1}}, {{0, 0.5f}, {8000, 2}}}};
  p.groups = {{"cars", {}, {e}}};
  soundwriter::write_event_project("bench_sounds/bench.fev", p);
  // Chosen before the event system is created, so that the system starts on the loopback output.
  fmod_inspect::use_loopback(true);
  FMOD::EventSystem *events = nullptr;
  FMOD::EventSystem_Create(&events);
  events->init(128, 0, nullptr);
  events->setMediaPath("bench_sounds");
  events->load("bench.fev", nullptr, nullptr);
  return events;
}

void BM_UpdateSixtyFourEvents(benchmark::State &state)
{
  FMOD::EventSystem *events = start_events();
  FMOD::EventGroup *group = nullptr;
  events->getGroup("cars", true, &group);
  std::vector<FMOD::Event *> playing;
  std::vector<FMOD::EventParameter *> rpm;
  for (int i = 0; i < event_count; i++)
  {
    FMOD::Event *e = nullptr;
    group->getEventByIndex(0, FMOD_EVENT_DEFAULT, &e);
    e->start();
    FMOD::EventParameter *p = nullptr;
    e->getParameterByIndex(-1, &p);
    playing.push_back(e);
    rpm.push_back(p);
  }
  // Fewer voices would make the figure look better than it is. After SkipWithError the timed loop
  // runs no iterations, and control still reaches the release at the end.
  if (fmod_inspect::voice_count() != event_count)
    state.SkipWithError("not every event plays");
  float t = 0;
  for (auto _ : state)
  {
    t += 0.016f;
    FMOD_VECTOR listener = {t, 0, 0}, vel = {1, 0, 0}, forward = {0, 0, 1}, up = {0, 1, 0};
    events->set3DListenerAttributes(0, &listener, &vel, &forward, &up);
    for (int i = 0; i < event_count; i++)
    {
      FMOD_VECTOR pos = {float(i) * 3.0f, 0, 10.0f * std::sin(t + float(i))}, v = {0, 0, 20};
      playing[i]->set3DAttributes(&pos, &v);
      // The value swings between 1000 and 7000, inside the parameter's range of 0 to 8000, and the
      // phase i gives the events different values in the same frame.
      rpm[i]->setValue(4000 + 3000 * std::sin(t * 2 + float(i)));
    }
    events->update();
  }
  state.SetItemsProcessed(state.iterations() * event_count);
  events->release();
}
BENCHMARK(BM_UpdateSixtyFourEvents)->Unit(benchmark::kMicrosecond);
} // namespace
