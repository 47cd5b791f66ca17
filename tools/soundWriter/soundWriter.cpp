/*
 * Synthesises the demo's sounds from sines and pseudo-random noise, packs samples as WAV or Ogg
 * Vorbis, and turns event projects into DataBlock text. Generators return 16-bit samples,
 * interleaved stereo from music and mono from the others, and the encoders rely on the caller to
 * pass the matching channel count. Noise starts from fixed seeds and nothing is kept between
 * calls, so the same arguments give the same samples. write_demo_sounds runs the whole path from
 * generator through encoder to file.
 */
#include "soundWriter.h"
#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <vorbis/vorbisenc.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace soundwriter
{
namespace
{
// The data must not lie inside b, since the resize may move the buffer. The size check keeps a
// null pointer with size 0 away from memcpy.
void append(std::vector<uint8_t> &b, const void *data, size_t size)
{
  size_t at = b.size();
  b.resize(at + size);
  if (size)
    memcpy(b.data() + at, data, size);
}
// Copies exactly four characters without a terminator, so "fmt " needs its blank.
void put_tag(std::vector<uint8_t> &b, const char *tag) { append(b, tag, 4); }

// Clamps first, because converting a value outside the int16_t range would not give the nearest
// limit. Scaling by 32767 maps -1 and 1 to -32767 and 32767.
int16_t clip(float v)
{
  v = v > 1 ? 1 : v < -1 ? -1 : v;
  return int16_t(lrintf(v * 32767.0f));
}

const float two_pi = 6.2831853f;
} // namespace

std::vector<uint8_t> wav_bytes(const Samples &samples, int channels, int rate)
{
  std::vector<uint8_t> b;
  // Samples are counted over all channels, so the channel count does not enter here.
  uint32_t data = uint32_t(samples.size() * 2);
  put_tag(b, "RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and size: the header's 44 less 8 gives 36. For
  // 80 samples the field says 196 and the file has 204 bytes.
  put_i32(b, int32_t(36 + data));
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put_i32(b, 16);
  // Format 1 is plain PCM. The fields after it depend on each other: stereo at 8000 Hz gives 32000
  // bytes a second and 4 bytes a frame.
  put_u16(b, 1);
  put_u16(b, uint16_t(channels));
  put_i32(b, rate);
  put_i32(b, rate * channels * 2);
  put_u16(b, uint16_t(channels * 2));
  put_u16(b, 16);
  put_tag(b, "data");
  put_i32(b, int32_t(data));
  for (int16_t s : samples)
    put_u16(b, uint16_t(s));
  return b;
}

std::vector<uint8_t> ogg_bytes(const Samples &samples, int channels, int rate,
  const std::vector<std::pair<std::string, std::string>> &tags, float quality, int serial)
{
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Settings the encoder refuses give an empty result, with only the info to release, since
  // nothing else is set up yet.
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
  {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const auto &[name, value] : tags)
    vorbis_comment_add_tag(&vc, name.c_str(), value.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // A page points into memory of the stream, which a later call may reuse, so header and body are
  // copied out at once.
  auto take = [&](ogg_page &p) {
    append(out, p.header, size_t(p.header_len));
    append(out, p.body, size_t(p.body_len));
  };
  // Flushing, rather than waiting for full pages, makes the audio start on a fresh page, as the
  // Vorbis mapping in Ogg demands.
  while (ogg_stream_flush(&os, &page))
    take(page);
  // Counts frames, one sample per channel each; an incomplete frame at the end is dropped.
  size_t frames = samples.size() / channels, at = 0;
  bool done = false;
  while (!done)
  {
    size_t n = frames - at < 1024 ? frames - at : 1024;
    // Writing 0 frames tells the encoder that the input has ended, so that it can finish and mark
    // the last packet. 2500 frames go in as 1024, 1024, 452 and then 0.
    if (n == 0)
      vorbis_analysis_wrote(&vd, 0);
    else
    {
      // The encoder wants one float array per channel, so the interleaved samples are split up
      // here and scaled to -1..1.
      float **buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; i++)
        for (int c = 0; c < channels; c++)
          buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    // A chunk can yield no block or several, as the encoder keeps samples back to overlap its
    // windows. It must be drained before the next chunk.
    while (vorbis_analysis_blockout(&vd, &vb) == 1)
    {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet))
      {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page))
        {
          take(page);
          done = done || ogg_page_eos(&page);
        }
      }
    }
    // The final page may still be waiting in the stream, so the loop also ends once the closing
    // round is drained; the flush below fetches the rest.
    if (n == 0)
      done = true;
  }
  while (ogg_stream_flush(&os, &page))
    take(page);
  // The info goes last because the encoder state was set up from it and still refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) { return write_bytes_file(path.c_str(), bytes); }

Samples tone(float hz, float seconds, int rate, float amplitude)
{
  Samples s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); i++)
    s[i] = clip(amplitude * sinf(two_pi * hz * float(i) / float(rate)));
  return s;
}

// A linear congruential generator that relies on unsigned wraparound. The upper bits are used
// because the low ones repeat after short periods. The 15 bits map to -1 up to just below 1: 0
// gives -1 and 16384 gives 0.
Samples noise(float seconds, int rate, float amplitude, uint32_t seed)
{
  Samples s(size_t(seconds * rate));
  for (int16_t &v : s)
  {
    seed = seed * 1103515245u + 12345u;
    v = clip(amplitude * (float((seed >> 16) & 0x7FFF) / 16384.0f - 1.0f));
  }
  return s;
}

Samples engine_loop(float seconds, int rate)
{
  // A whole number of 40 Hz cycles, so the loop joins without a click.
  size_t frames = size_t(roundf(seconds * 40.0f) / 40.0f * float(rate));
  // The length bends to the cycles: 0.51 s holds 20.4 of them, so 20 are kept and the loop lasts
  // 0.5 s. The overtones at 80 and 120 Hz then fit as well.
  Samples s(frames);
  for (size_t i = 0; i < frames; i++)
  {
    float t = float(i) / float(rate);
    float v = 0.5f * sinf(two_pi * 40.0f * t) + 0.25f * sinf(two_pi * 80.0f * t) + 0.12f * sinf(two_pi * 120.0f * t);
    s[i] = clip(0.8f * v);
  }
  return s;
}

Samples skid(float seconds, int rate)
{
  // Equal seconds and rate give both the same length, which the shared index below needs. Their
  // peaks add up to 0.55, so the mix does not clip.
  Samples hiss = noise(seconds, rate, 0.3f, 7), squeal = tone(1100.0f, seconds, rate, 0.25f);
  for (size_t i = 0; i < hiss.size(); i++)
    hiss[i] = clip((float(hiss[i]) + float(squeal[i])) / 32768.0f);
  return hiss;
}

Samples impact(float seconds, int rate)
{
  Samples s = noise(seconds, rate, 0.9f, 3);
  for (size_t i = 0; i < s.size(); i++)
  {
    float t = float(i) / float(rate);
    // The noise dies faster than the 70 Hz thump: after 0.1 s about 17% of the noise is left but
    // 37% of the thump. The 16000 is in sample units, hence the common division.
    s[i] = clip((float(s[i]) * expf(-t * 18.0f) + 16000.0f * expf(-t * 10.0f) * sinf(two_pi * 70.0f * t)) / 32768.0f);
  }
  return s;
}

namespace
{
// Noise through a one-pole low pass: a = 0 passes nothing new, 1 everything.
Samples low_passed(Samples s, float a)
{
  float y = 0;
  for (int16_t &v : s)
  {
    // y moves a fraction of the way to each input, so it stays within the range of the samples and
    // the cast cannot overflow. With a = 0.05, a step to 1000 gives 50, then 97.5.
    y += a * (float(v) - y);
    v = int16_t(y);
  }
  return s;
}
} // namespace

Samples tyre_roll(float seconds, int rate)
{
  // The strong filter takes away most of the noise's level, which the factor 1.6 below partly
  // restores.
  Samples rumble = low_passed(noise(seconds, rate, 0.9f, 11), 0.05f);
  // A whole number of 50 Hz cycles, so the loop joins without a click.
  const float hz = roundf(seconds * 50.0f) / seconds;
  // Here the pitch bends and the length stays, unlike in engine_loop: 1.005 s would hold 50.25
  // cycles, so 50 are played at about 49.75 Hz. The second sine at twice hz closes as well.
  for (size_t i = 0; i < rumble.size(); i++)
  {
    float t = float(i) / float(rate);
    rumble[i] = clip(1.6f * float(rumble[i]) / 32768.0f + 0.2f * sinf(two_pi * hz * t) + 0.08f * sinf(two_pi * 2 * hz * t));
  }
  return rumble;
}

Samples grass_roll(float seconds, int rate)
{
  Samples swish = low_passed(noise(seconds, rate, 0.6f, 13), 0.35f);
  // Stalks snap about 20 times a second, each a click that dies within a millisecond.
  const float decay = expf(-4000.0f / float(rate));
  uint32_t seed = 17;
  float click = 0;
  for (int16_t &v : swish)
  {
    seed = seed * 1103515245u + 12345u;
    // Ten bits are all zero in about one sample of 1024, which is some 21 times a second at 22050
    // Hz. The chance is per sample, so a higher rate means more clicks.
    if (((seed >> 16) & 0x3FF) == 0)
      click = 0.5f;
    v = clip(float(v) / 32768.0f + click);
    // Decays after use, so the first sample of a click gets the full 0.5. At 22050 Hz each step
    // keeps about 83%, and 22 steps, one millisecond, leave about 2%.
    click *= decay;
  }
  return swish;
}

Samples click(float seconds, int rate)
{
  Samples s = tone(1400.0f, seconds, rate, 0.6f);
  // The fade is tied to the length, not to time: whatever the duration, the end is down to about
  // e^-6, or 0.25%. It never exceeds 1, so no clipping is needed.
  for (size_t i = 0; i < s.size(); i++)
    s[i] = int16_t(float(s[i]) * expf(-float(i) * 6.0f / float(s.size())));
  return s;
}

Samples music(float seconds, int rate, const Tune &tune)
{
  size_t frames = size_t(seconds * rate), noteFrames = size_t(float(rate) * tune.noteSeconds);
  Samples s(frames * 2);
  // An empty tune or a note shorter than one frame would divide by zero below; the result is
  // silence of the full length instead.
  if (tune.notes.empty() || noteFrames == 0)
    return s;
  for (size_t i = 0; i < frames; i++)
  {
    float t = float(i) / float(rate);
    // The notes start over when the tune runs out.
    float hz = tune.notes[(i / noteFrames) % tune.notes.size()];
    float env = 1.0f - float(i % noteFrames) / float(noteFrames);
    // The lead falls from full to nearly nothing within each note, while the bass holds steady two
    // octaves lower. The right channel gets the lead at 0.8, which moves it slightly left.
    float lead = 0.3f * env * sinf(two_pi * hz * t), bass = 0.2f * sinf(two_pi * hz * 0.25f * t);
    s[2 * i] = clip(lead + bass);
    s[2 * i + 1] = clip(0.8f * lead + bass);
  }
  return s;
}

namespace
{
// Each curve is a run of points under one repeated key, so their order in the text is their order
// in the vector. An empty curve leaves no trace.
void put_param(DataBlock &b, const EventParam &p)
{
  b.addStr("name", p.name.c_str());
  b.addReal("min", p.min);
  b.addReal("max", p.max);
  if (p.sustain)
    b.addBool("sustain", true);
  for (const auto &[at, v] : p.volume)
    b.addPoint2("volume", Point2(at, v));
  for (const auto &[at, v] : p.pitch)
    b.addPoint2("pitch", Point2(at, v));
  for (const auto &[at, v] : p.pan)
    b.addPoint2("pan", Point2(at, v));
}

// Plain values are written even at their defaults; primary and userProperties appear only when
// filled.
void put_event(DataBlock &b, const EventDef &e)
{
  b.addStr("name", e.name.c_str());
  b.addStr("category", e.category.c_str());
  for (const std::string &s : e.sounds)
    b.addStr("sound", s.c_str());
  b.addBool("loop", e.loop);
  b.addBool("is3d", e.is3d);
  b.addReal("minDistance", e.minDistance);
  b.addReal("maxDistance", e.maxDistance);
  b.addReal("volume", e.volume);
  b.addReal("pitch", e.pitch);
  b.addInt("maxPlaybacks", e.maxPlaybacks);
  b.addStr("maxPlaybacksBehavior", e.justFail ? "just_fail" : "steal_oldest");
  b.addInt("fadeOut", e.fadeOutMs);
  if (!e.primary.empty())
    b.addStr("primary", e.primary.c_str());
  for (const EventParam &p : e.params)
    put_param(*b.addNewBlock("parameter"), p);
  if (!e.userProperties.empty())
  {
    DataBlock *user = b.addNewBlock("userProperties");
    for (const auto &p : e.userProperties)
      user->addReal(p.first.c_str(), p.second);
  }
}

void put_group(DataBlock &b, const EventGroupDef &g)
{
  b.addStr("name", g.name.c_str());
  // Recursion follows the nesting of the definition; a group's children come ahead of its own
  // events.
  for (const EventGroupDef &child : g.groups)
    put_group(*b.addNewBlock("group"), child);
  for (const EventDef &e : g.events)
    put_event(*b.addNewBlock("event"), e);
}

void put_category(DataBlock &b, const EventCategoryDef &c)
{
  b.addStr("name", c.name.c_str());
  b.addReal("volume", c.volume);
  for (const EventCategoryDef &child : c.children)
    put_category(*b.addNewBlock("category"), child);
}
} // namespace

std::string event_project_text(const EventProjectDef &project)
{
  DataBlock root;
  if (!project.name.empty())
    root.addStr("project", project.name.c_str());
  put_category(*root.addNewBlock("category"), project.master);
  for (const EventGroupDef &g : project.groups)
    put_group(*root.addNewBlock("group"), g);
  for (const ReverbDef &r : project.reverbs)
  {
    DataBlock &b = *root.addNewBlock("reverb");
    b.addStr("name", r.name.c_str());
    for (const auto &[key, v] : r.ints)
      b.addInt(key.c_str(), v);
    for (const auto &[key, v] : r.reals)
      b.addReal(key.c_str(), v);
  }
  // Saved to memory first, so that callers can have the text without a file.
  MemorySaveStream text;
  root.saveText(text, 0);
  return std::string(text.bytes().begin(), text.bytes().end());
}

bool write_event_project(const std::string &path, const EventProjectDef &project)
{
  std::string text = event_project_text(project);
  return write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace
{
// The strings point at literals; only the tune owns memory.
struct DemoSong
{
  const char *file, *artist, *title;
  Tune tune;
  float seconds;
};

// Short loops a radio can cycle through: C major arpeggios, a minor walk, a faster blues figure.
const DemoSong demo_songs[] = {
  {"track01.ogg", "Kestrovan Band", "Night Drive", Tune(), 12.0f},
  {"track02.ogg", "Kestrovan Band", "Dusk Avenue", {{220.0f, 261.63f, 329.63f, 293.66f, 246.94f, 196.0f, 220.0f, 164.81f}, 0.3f}, 14.4f},
  {"track03.ogg", "The Crossroads", "Red Light", {{196.0f, 233.08f, 261.63f, 277.18f, 293.66f, 349.23f}, 0.15f}, 10.8f},
};
} // namespace

// Returns false as soon as one file cannot be written, leaving those before it in place.
bool write_demo_sounds(const std::string &folder)
{
  const int rate = 22050;
  // The results are ignored since an existing folder is fine; one that could not be made shows as
  // a failed write. Parents are not created, and folder has to come before its music subfolder.
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/music").c_str(), 0755);
  bool written = write_file(folder + "/engine.ogg", ogg_bytes(engine_loop(1.0f, rate), 1, rate)) &&
                 write_file(folder + "/skid.ogg", ogg_bytes(skid(1.0f, rate), 1, rate)) &&
                 write_file(folder + "/impact.wav", wav_bytes(impact(0.4f, rate), 1, rate)) &&
                 write_file(folder + "/roll.ogg", ogg_bytes(tyre_roll(1.0f, rate), 1, rate)) &&
                 write_file(folder + "/grass.ogg", ogg_bytes(grass_roll(1.0f, rate), 1, rate)) &&
                 write_file(folder + "/click.wav", wav_bytes(click(0.06f, rate), 1, rate));
  // Once a write has failed, && skips the encoding of the remaining songs too. The tracks last a
  // whole number of rounds: eight notes of 0.3 s take 2.4 s, six times in 14.4 s.
  for (const DemoSong &song : demo_songs)
    written = written && write_file(folder + "/music/" + song.file,
                           ogg_bytes(music(song.seconds, rate, song.tune), 2, rate, {{"ARTIST", song.artist}, {"TITLE", song.title}}));
  return written;
}
} // namespace soundwriter
