// soundWriter demo FOLDER: the demo's sound files. soundWriter wav-corpus|ogg-corpus|project-corpus
// FOLDER: the starting corpora of the WAV, Ogg Vorbis and event-project fuzz targets.
#include "soundWriter.h"
#include <cstdio>
#include <cstring>

using namespace soundwriter;

namespace
{
// The files are joined by &&, so the first failed write skips the rest.
bool wav_corpus(const std::string &dir)
{
  Samples mono = tone(440, 0.01f, 8000), stereo = music(0.01f, 8000);
  std::vector<uint8_t> eight = wav_bytes(mono, 1, 8000);
  // The same header as 8-bit samples.
  eight[34] = 8;
  // Bytes 32 and 34 are the low bytes of the block size and the bits per sample in the 44-byte
  // header that wav_bytes writes. Their high bytes are 0 already. A change to that header's layout
  // would break these offsets.
  eight[32] = 1;
  return write_file(dir + "/mono16.wav", wav_bytes(mono, 1, 8000)) &&
         write_file(dir + "/stereo16.wav", wav_bytes(stereo, 2, 8000)) && write_file(dir + "/mono8.wav", eight);
}

// Mono and stereo, tagged, a chained file of two links, and a high-quality one.
bool ogg_corpus(const std::string &dir)
{
  Samples mono = tone(440, 0.05f, 8000), stereo = music(0.05f, 11025);
  // Two complete streams laid end to end form a chained Ogg file. The links need different serial
  // numbers, here 1 and 2, and they also differ in channels and rate, so a reader has to take up a
  // new format halfway.
  std::vector<uint8_t> chained = ogg_bytes(mono, 1, 8000, {{"TITLE", "one"}}, 0.1f, 1);
  const std::vector<uint8_t> second = ogg_bytes(stereo, 2, 11025, {{"TITLE", "two"}, {"ARTIST", "x"}}, 0.1f, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  return write_file(dir + "/mono.ogg", ogg_bytes(mono, 1, 8000)) &&
         write_file(dir + "/stereo.ogg", ogg_bytes(stereo, 2, 11025, {{"TITLE", "tune"}})) &&
         write_file(dir + "/chained.ogg", chained) && write_file(dir + "/quality.ogg", ogg_bytes(mono, 1, 8000, {}, 1.f));
}

bool project_corpus(const std::string &dir)
{
  // Between them the two events reach both playback behaviours that put_event can write, and
  // parameters with curves as well as without.
  EventProjectDef p;
  p.master.children = {{"sfx", 0.8f, {}}, {"engines", 1, {}}};
  EventDef e;
  e.name = "engine";
  // Must name one of the categories set up above for the event to have a place in the tree.
  e.category = "engines";
  e.sounds = {"engine.ogg"};
  e.loop = e.is3d = true;
  e.maxPlaybacks = 4;
  e.params = {{"rpm", 0, 8000, false, {{0, 0.5f}, {8000, 1}}, {{0, 0.5f}, {8000, 2}}}};
  EventDef hit;
  hit.name = "hit";
  hit.category = "sfx";
  hit.sounds = {"impact.wav"};
  hit.justFail = true;
  hit.fadeOutMs = 200;
  hit.params = {{"force", 0, 100, true, {}, {}}};
  // The outer group holds only child groups, and the events sit one level down, so the nesting is
  // written too.
  p.groups = {{"sounds", {{"cars", {}, {e}}, {"fx", {}, {hit}}}, {}}};
  p.reverbs = {{"tunnel", {{"Room", -1000}}, {{"DecayTime", 2.5f}}}};
  // The empty project still produces text, because the master category is written in any case.
  return write_event_project(dir + "/project.fev", p) && write_event_project(dir + "/empty.fev", EventProjectDef());
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 3)
  {
    fprintf(stderr, "usage: soundWriter demo|wav-corpus|ogg-corpus|project-corpus FOLDER\n");
    return 2;
  }
  // Stays false for an unknown mode, which therefore ends like a failed write, with the message
  // and exit code 1. A wrong argument count exits with 2.
  bool ok = false;
  if (strcmp(argv[1], "demo") == 0)
    ok = write_demo_sounds(argv[2]);
  else if (strcmp(argv[1], "wav-corpus") == 0)
    ok = wav_corpus(argv[2]);
  else if (strcmp(argv[1], "ogg-corpus") == 0)
    ok = ogg_corpus(argv[2]);
  else if (strcmp(argv[1], "project-corpus") == 0)
    ok = project_corpus(argv[2]);
  if (!ok)
    fprintf(stderr, "soundWriter: %s %s failed\n", argv[1], argv[2]);
  return ok ? 0 : 1;
}
