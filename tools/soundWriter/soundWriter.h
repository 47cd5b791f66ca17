// Writers of the sound data the FMOD stand-in reads: WAV and Ogg Vorbis files (with tags) from
// synthesised samples, and event projects (the data-block text read as "sounds.fev"). Tests build
// their fixtures with them; the tool makes the demo's sounds at build time.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace soundwriter
{
typedef std::vector<int16_t> Samples; // interleaved frames

std::vector<uint8_t> wav_bytes(const Samples &samples, int channels, int rate);
// Quality -0.1 .. 1; serial tells chained links apart (a chained file is links written one after another).
std::vector<uint8_t> ogg_bytes(const Samples &samples, int channels, int rate,
  const std::vector<std::pair<std::string, std::string>> &tags = {}, float quality = 0.1f, int serial = 1);
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes);

// Mono synthesis at a rate; amplitude 0..1.
Samples tone(float hz, float seconds, int rate, float amplitude = 0.5f);
Samples noise(float seconds, int rate, float amplitude = 0.5f, uint32_t seed = 1);
Samples engine_loop(float seconds, int rate);
Samples skid(float seconds, int rate);
Samples impact(float seconds, int rate);
// Tyres rolling: on asphalt a low road hum over a dull rumble; on grass a soft swish with the crackle
// of stalks. Loops.
Samples tyre_roll(float seconds, int rate);
Samples grass_roll(float seconds, int rate);
// A menu's short click: a high blip that dies within the seconds.
Samples click(float seconds, int rate);
// A tune: its notes (Hz) played in turn, each for noteSeconds with a falling envelope, over a bass two
// octaves down; the lead sits a little left of the bass.
struct Tune
{
  std::vector<float> notes = {261.63f, 329.63f, 392.0f, 523.25f, 392.0f, 329.63f};
  float noteSeconds = 0.25f;
};
// Two channels: the tune repeated for the seconds.
Samples music(float seconds, int rate, const Tune &tune = Tune());

struct EventParam
{
  std::string name;
  float min = 0, max = 1;
  bool sustain = false;
  std::vector<std::pair<float, float>> volume, pitch; // (position, factor)
  std::vector<std::pair<float, float>> pan = {};      // (position, -1 left .. 1 right)
};

struct EventDef
{
  std::string name, category = "master";
  std::vector<std::string> sounds;
  bool loop = false, is3d = false;
  float minDistance = 1, maxDistance = 10000, volume = 1, pitch = 1;
  int maxPlaybacks = 1;
  bool justFail = false; // at max playbacks: fail instead of stealing the oldest
  int fadeOutMs = 0;
  std::string primary;
  std::vector<EventParam> params;
  std::vector<std::pair<std::string, float>> userProperties;
};

struct EventGroupDef
{
  std::string name;
  std::vector<EventGroupDef> groups;
  std::vector<EventDef> events;
};

struct EventCategoryDef
{
  std::string name;
  float volume = 1;
  std::vector<EventCategoryDef> children;
};

struct ReverbDef
{
  std::string name;
  std::vector<std::pair<std::string, int>> ints;    // FMOD_REVERB_PROPERTIES int fields by name
  std::vector<std::pair<std::string, float>> reals; // and float fields
};

struct EventProjectDef
{
  std::string name;
  EventCategoryDef master = {"master", 1, {}};
  std::vector<EventGroupDef> groups;
  std::vector<ReverbDef> reverbs;
};

std::string event_project_text(const EventProjectDef &project);
bool write_event_project(const std::string &path, const EventProjectDef &project);

// The demo's sound files under folder ("engine.ogg", "skid.ogg", "impact.wav", "roll.ogg", "grass.ogg", "click.wav",
// and the radio's songs
// "music/track01.ogg" .. "music/track03.ogg", each tagged with its artist and title).
bool write_demo_sounds(const std::string &folder);
} // namespace soundwriter
