/*
 * Turns WAV bytes held in memory into 16-bit samples and mixes interleaved channels down to one.
 * The reader walks the chunks in file order, checks the format when it meets it, and finishes at
 * the first data chunk, so the format must come before the data.
 */
#include "pcm.h"
#include <cstring>

namespace fmodsi
{
namespace
{
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

struct WavFormat
{
  int tag = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
};

// Acceptance also guarantees a block size above zero, which read_wav divides by.
bool format_supported(const WavFormat &f)
{
  if (f.channels < 1 || f.channels > 2 || f.rate < 1000 || f.rate > 192000)
    return false;
  if (f.tag == 1)
    return (f.bits == 8 || f.bits == 16) && f.blockAlign == f.channels * f.bits / 8;
  if (f.tag == 3)
    return f.bits == 32 && f.blockAlign == f.channels * 4;
  return false;
}

int16_t sample_at(const WavFormat &f, const uint8_t *p)
{
  // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0, 255 becomes 32512.
  if (f.bits == 8)
    return int16_t((int(p[0]) - 128) << 8);
  if (f.bits == 16)
    return int16_t(le16(p));
  uint32_t bits = le32(p);
  float v;
  memcpy(&v, &bits, 4);
  // Written as a negation so that NaN lands here too and becomes silence.
  if (!(v > -1.0f))
    v = v != v ? 0.0f : -1.0f;
  else if (v > 1.0f)
    v = 1.0f;
  return int16_t(v * 32767.0f);
}
} // namespace

// With a null pcm only info is filled. On failure info and pcm stay untouched.
FMOD_RESULT read_wav(const uint8_t *data, size_t size, StreamInfo &info, Pcm *pcm)
{
  if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
    return FMOD_ERR_FORMAT;
  WavFormat fmt;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= size)
  {
    const uint8_t *chunk = data + at;
    uint32_t length = le32(chunk + 4);
    size_t body = at + 8;
    // Compared with the bytes left, which cannot wrap round as body + length could.
    if (length > size - body)
      return FMOD_ERR_FILE_BAD;
    if (memcmp(chunk, "fmt ", 4) == 0)
    {
      if (length < 16)
        return FMOD_ERR_FORMAT;
      const uint8_t *f = data + body;
      fmt.tag = le16(f);
      fmt.channels = le16(f + 2);
      fmt.rate = int(le32(f + 4) & 0x7FFFFFFF);
      fmt.blockAlign = le16(f + 12);
      fmt.bits = le16(f + 14);
      if (fmt.tag == 0xFFFE && length >= 40) // extensible: the sub-format's first word
        fmt.tag = le16(f + 24);
      if (!format_supported(fmt))
        return FMOD_ERR_FORMAT;
      haveFmt = true;
    }
    else if (memcmp(chunk, "data", 4) == 0)
    {
      if (!haveFmt)
        return FMOD_ERR_FORMAT;
      // An incomplete last frame is dropped: 801 bytes in blocks of 2 give 400 frames.
      uint64_t frames = length / fmt.blockAlign;
      info.rate = fmt.rate;
      info.channels = fmt.channels;
      info.frames = frames;
      info.links.assign(1, StreamLink());
      if (pcm)
      {
        int step = fmt.bits / 8;
        pcm->resize(frames * fmt.channels);
        const uint8_t *p = data + body;
        for (size_t i = 0; i < pcm->size(); i++, p += step)
          (*pcm)[i] = sample_at(fmt, p);
      }
      return FMOD_OK;
    }
    // Chunks are padded to even length: a body of 5 bytes at 20 puts the next chunk at 26.
    at = body + length + (length & 1);
  }
  return FMOD_ERR_FORMAT;
}

void mix_to_mono(Pcm &pcm, int channels)
{
  if (channels < 2)
    return;
  size_t frames = pcm.size() / channels;
  for (size_t i = 0; i < frames; i++)
  {
    int sum = 0;
    for (int c = 0; c < channels; c++)
      sum += pcm[i * channels + c];
    // Works in place, as i never passes the samples still to be read.
    pcm[i] = int16_t(sum / channels);
  }
  pcm.resize(frames);
}
} // namespace fmodsi
