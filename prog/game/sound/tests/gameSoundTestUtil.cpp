/*
 * Writes the tests' sound data to disk and runs the game's sound over a fake world, a loopback
 * output and a fake clock. start_sound puts the settings, clock and world in place before
 * init_sound, and stop_sound takes the world and the sound settings away again. advance_ms moves
 * the rendered output on but not fake_now, which a test must change itself.
 */
#include "gameSoundTestUtil.h"
#include <soundEvent.h>
#include <soundWriter.h>
#include <3d/mvu_settingsTree.h>
#include <osApiWrappers/mvu_basePath.h>
#include <fmod/fmod_event.hpp>
#include <sys/stat.h>

using namespace soundwriter;

namespace soundtest
{
// Far enough above SoundEvent's initial steal time that a first play is not refused.
int64_t fake_now = 100000;

namespace
{
// Only the call matters: it runs during static initialisation, before any test.
[[maybe_unused]] const bool base_path_added = add_base_path("");
DataBlock *settings_tree() { return &test_settings(); }
int64_t fake_clock() { return fake_now; }

// Gives the common defaults, 3-D with a reach of 100; callers change the fields that differ.
EventDef event(const char *name, const char *category, const char *sound, bool loop, std::vector<EventParam> params)
{
  EventDef e;
  e.name = name;
  e.category = category;
  e.sounds = {sound};
  e.loop = loop;
  e.is3d = true;
  e.maxDistance = 100;
  e.params = std::move(params);
  return e;
}
} // namespace

DataBlock &test_settings()
{
  static DataBlock blk;
  return blk;
}

void write_sound_data()
{
  // The results are ignored because the directories already exist from the second call on.
  mkdir("Sounds", 0755);
  mkdir("config", 0755);
  const int rate = 22050;
  write_file("Sounds/loop.wav", wav_bytes(tone(300, 1.0f, rate), 1, rate));
  write_file("Sounds/hit.wav", wav_bytes(impact(0.1f, rate), 1, rate));
  EventProjectDef p;
  p.name = "sounds";
  p.master.children = {{"sfx", 1, {}}, {"engines", 1, {}}, {"gui", 1, {}}};
  EventDef occlusion = event("occlusion", "sfx", "loop.wav", true,
    {{"intensity", 0, 1, false, {}, {}}, {"pan", -1, 1, false, {}, {}, {{-1, -1}, {1, 1}}}, {"vel", 0, 400, false, {}, {}},
      {"dist", 0, 10, false, {}, {}}});
  occlusion.is3d = false; // never placed: beside the listener, panned by "pan"
  occlusion.maxPlaybacks = 2; // one a side
  EventDef skid = event("wheel_skid", "sfx", "loop.wav", true, {{"speed", 0, 300, false, {}, {}}});
  skid.maxPlaybacks = 4;
  EventDef hit = event("hit_asphalt", "sfx", "hit.wav", false, {{"force", 0, 20, false, {}, {}}});
  EventDef slide = event("slide_asphalt", "sfx", "loop.wav", true, {{"speed", 0, 100, false, {}, {}}});
  EventDef horn = event("horn", "engines", "loop.wav", true, {{"rpm", 0, 1, true, {}, {}}});
  horn.maxPlaybacks = 1;
  EventDef bell = event("bell", "gui", "hit.wav", false, {});
  // With its playbacks used up, this event refuses a new one instead of stealing, which
  // SoundEvent::play takes quietly rather than as a fatal error.
  bell.justFail = true;
  EventDef whoosh = event("whoosh", "sfx", "loop.wav", true, {});
  // The GUI's sounds (game.playSound): held tones, so that every one started stays to be counted.
  std::vector<EventDef> gui;
  for (const char *name : {"tick", "click", "chime"})
  {
    gui.push_back(event(name, "gui", "loop.wav", true, {}));
    gui.back().is3d = false;
  }
  p.groups = {{"sounds", {{"fx", {}, {occlusion, horn, bell, whoosh}}, {"wheels", {}, {skid}}, {"phys", {}, {hit, slide}},
    {"gui", {}, gui}}, {}}};
  // SoundReverb::init needs both of these names. They differ in two int and two float properties,
  // so both of its lists have something to blend.
  p.reverbs = {{"tunnel", {{"Room", -2000}, {"Environment", 2}}, {{"DecayTime", 6.0f}, {"Density", 100.0f}}},
    {"city", {{"Room", -1000}, {"Environment", 0}}, {{"DecayTime", 1.0f}, {"Density", 50.0f}}}};
  write_event_project("Sounds/sounds.fev", p);
  // Three cases: asphalt has a hit and a slide, grass has only a hit whose group the project
  // lacks, and wheel_roll is a set with no materials.
  std::string config = "car{\n  asphalt{\n    hit{ group:t=\"sounds/phys\"; event:t=\"hit_asphalt\" }\n"
                       "    slide{ group:t=\"sounds/phys\"; event:t=\"slide_asphalt\" }\n  }\n"
                       "  grass{\n    hit{ group:t=\"sounds/none\"; event:t=\"hit_grass\" }\n  }\n}\nwheel_roll{}\n";
  write_file("config/phys_sounds.blk", std::vector<uint8_t>(config.begin(), config.end()));
}

void start_sound(FakeWorld &world, bool write_data)
{
  if (write_data)
    write_sound_data();
  // These hooks and the loopback must be in place before init_sound, which starts from them.
  get_settings_tree = settings_tree;
  sound_event_clock = fake_clock;
  set_sound_world(&world);
  fmod_inspect::use_loopback(true);
  init_sound();
}

void stop_sound()
{
  // Sound goes down first, while the world it may ask is still installed.
  shutdown_sound();
  set_sound_world(nullptr);
  // Each case sets the settings it needs; the next starts from none.
  test_settings().removeBlock("sound");
}

void advance_ms(int ms)
{
  // Interleaved stereo at 44100 Hz: 20 ms is 882 frames, or 1764 floats. The division truncates,
  // so 16 ms gives 705 frames.
  std::vector<float> out(size_t(44100 * ms / 1000) * 2);
  fmod_inspect::render(out.data(), int(out.size() / 2));
  // Null when the settings disable sound.
  if (fmod_event_system)
    fmod_event_system->update();
}
} // namespace soundtest
