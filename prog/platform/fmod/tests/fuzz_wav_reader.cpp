// Fuzz target of the WAV reader: header only and with samples; every size must be checked.
#include "pcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fmodsi::StreamInfo info;
  fmodsi::read_wav(data, size, info, nullptr);
  fmodsi::Pcm pcm;
  if (fmodsi::read_wav(data, size, info, &pcm) == FMOD_OK && pcm.size() != info.frames * unsigned(info.channels))
    __builtin_trap();
  return 0;
}
