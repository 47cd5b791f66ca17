/*
 * Feeds a streamed voice's OpenAL source from an Ogg decoder through a few rotating buffers.
 * start_stream opens the decoder and queues the first buffer, pump_stream takes played buffers
 * back and refills them, and close_stream gives up buffers and decoder. A buffer rests either in
 * v.queued, paired with the stream link its samples began in, or in v.spare. Once streamEnded is
 * set, filling stops and the queue plays out.
 */
#include "fmod_local.h"

namespace fmodsi
{
namespace
{
const int buffer_count = 4;

int out_channels(const Voice &v) { return (v.mode & FMOD_3D) ? 1 : v.sound->info.channels; }

// A quarter of a second into the buffer, with the loop count's rewinds; false when nothing is left.
bool fill(Voice &v, ALuint buffer)
{
  const StreamInfo &info = v.sound->info;
  // 44100 Hz gives 11025 frames; rates below 1024 Hz get the floor of 256.
  int channels = info.channels, frames = info.rate / 4 > 256 ? info.rate / 4 : 256;
  Pcm samples(size_t(frames) * channels);
  int filled = 0, link = -1, emptyRewinds = 0;
  while (filled < frames && emptyRewinds < 2)
  {
    int at = 0;
    int got = ogg_stream_read(v.stream, samples.data() + size_t(filled) * channels, frames - filled, channels, at);
    if (got > 0)
    {
      link = link < 0 ? at : link;
      filled += got;
      emptyRewinds = 0;
      continue;
    }
    if (!(v.mode & FMOD_LOOP_NORMAL) || v.loopCount == 0)
    {
      v.streamEnded = true;
      break;
    }
    // A count of 2 plays the sound three times; a negative count is left alone and loops for ever.
    if (v.loopCount > 0)
      v.loopCount--;
    ogg_stream_rewind(v.stream);
    emptyRewinds++;
  }
  if (emptyRewinds >= 2)
    v.streamEnded = true; // a file without samples does not loop for ever
  if (filled == 0)
    return false;
  samples.resize(size_t(filled) * channels);
  if (out_channels(v) != channels)
    mix_to_mono(samples, channels);
  ALenum format = out_channels(v) == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, samples.data(), ALsizei(samples.size() * 2), info.rate);
  alSourceQueueBuffers(v.source, 1, &buffer);
  v.queued.push_back({buffer, link < 0 ? 0 : link});
  return true;
}

void fill_spares(Voice &v)
{
  while (!v.spare.empty() && !v.streamEnded)
  {
    ALuint b = v.spare.back();
    // On failure the buffer stays in v.spare, where close_stream finds and deletes it.
    if (!fill(v, b))
      break;
    v.spare.pop_back();
  }
}
} // namespace

void start_stream(Voice &v)
{
  v.stream = ogg_stream_open(v.sound->bytes.data(), v.sound->bytes.size());
  v.spare.resize(buffer_count);
  alGenBuffers(buffer_count, v.spare.data());
  if (!v.stream)
    v.streamEnded = true;
  // One buffer now; the rest at the next update, after the caller has set the loop count.
  else if (fill(v, v.spare.back()))
    v.spare.pop_back();
}

void pump_stream(Voice &v)
{
  ALint processed = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && !v.queued.empty(); processed--)
  {
    ALuint b = v.queued.front().first;
    alSourceUnqueueBuffers(v.source, 1, &b);
    ALint bytes = 0;
    alGetBufferi(b, AL_SIZE, &bytes);
    // Samples are 16-bit and counted after any mono mix: 44100 bytes in stereo are 11025 frames.
    v.framesDone += uint64_t(bytes) / (2 * out_channels(v));
    v.queued.erase(v.queued.begin());
    v.spare.push_back(b);
  }
  fill_spares(v);
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED && !v.queued.empty() && !v.paused)
    alSourcePlay(v.source); // it ran dry between updates
}

void close_stream(Voice &v)
{
  // OpenAL refuses to delete buffers still attached to a source, so stop and detach come first.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  for (auto &q : v.queued)
    v.spare.push_back(q.first);
  if (!v.spare.empty())
    alDeleteBuffers(ALsizei(v.spare.size()), v.spare.data());
  ogg_stream_close(v.stream);
  v.stream = nullptr;
  v.queued.clear();
  v.spare.clear();
}
} // namespace fmodsi
