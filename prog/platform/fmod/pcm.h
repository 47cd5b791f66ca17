// Decoded sound data and the readers that make it: WAV by our own reader, Ogg Vorbis through
// libvorbisfile. Both take the whole file in memory and check every size against it.
#pragma once
#include <fmod/fmod.hpp>
#include "layerMemory.h"
#include <stdint.h>
#include <string>
#include <vector>

namespace fmodsi
{
typedef std::vector<int16_t, LayerAllocator<int16_t>> Pcm; // interleaved frames

struct TagText
{
  std::string name, value;
};

// One logical stream of a chained Ogg file (a WAV file is one link without tags).
struct StreamLink
{
  uint64_t startFrame = 0;
  std::vector<TagText> tags;
};

struct StreamInfo
{
  int rate = 0;
  int channels = 0;
  uint64_t frames = 0;
  std::vector<StreamLink> links;
};

// 8- and 16-bit PCM and 32-bit float, one or two channels; FMOD_ERR_FORMAT for anything else or a
// damaged file. Without pcm only the header is read.
FMOD_RESULT read_wav(const uint8_t *data, size_t size, StreamInfo &info, Pcm *pcm);
FMOD_RESULT read_ogg(const uint8_t *data, size_t size, StreamInfo &info, Pcm *pcm);

// An Ogg Vorbis file decoded piece by piece while it plays (the bytes stay the caller's).
struct OggStream;
OggStream *ogg_stream_open(const uint8_t *data, size_t size);
// Up to frames frames into out; 0 at the end. link: the link of the first of them.
int ogg_stream_read(OggStream *s, int16_t *out, int frames, int channels, int &link);
void ogg_stream_rewind(OggStream *s);
void ogg_stream_close(OggStream *s);

// Mixes interleaved frames down to one channel.
void mix_to_mono(Pcm &pcm, int channels);
} // namespace fmodsi
