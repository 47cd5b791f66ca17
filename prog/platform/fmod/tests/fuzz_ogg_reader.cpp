// Fuzz target of the Ogg Vorbis readers: the whole-file decoder (header only and with samples, as
// sounds are loaded) and the streaming decoder music plays through, read to its end in uneven
// pieces, rewound and read again. Every size must be checked against the file.
#include "pcm.h"

#include <vector>

// libvorbisfile itself loses a few bytes when ov_open_callbacks refuses some damaged chained files
// (it clears the rest); that is the library's, not the reader's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fmodsi::StreamInfo info;
  const bool header = fmodsi::read_ogg(data, size, info, nullptr) == FMOD_OK;
  fmodsi::Pcm pcm;
  if (fmodsi::read_ogg(data, size, info, &pcm) == FMOD_OK && pcm.size() != info.frames * unsigned(info.channels))
    __builtin_trap();
  fmodsi::OggStream *s = header && info.channels >= 1 && info.channels <= 2 ? fmodsi::ogg_stream_open(data, size) : nullptr;
  if (!s)
    return 0;
  const int channels = info.channels; // as the music stream asks for them
  std::vector<int16_t> out(2 * 1031);
  for (int pass = 0; pass < 2; pass++)
  {
    // A bound on the pieces: a damaged file may decode to a long run of frames.
    for (int piece = 0, link = 0; piece < 256; piece++)
    {
      const int frames = 1 + (piece * 397) % 1031;
      const int got = fmodsi::ogg_stream_read(s, out.data(), frames, channels, link);
      if (got < 0 || got > frames)
        __builtin_trap();
      if (got == 0)
        break;
    }
    fmodsi::ogg_stream_rewind(s);
  }
  fmodsi::ogg_stream_close(s);
  return 0;
}
