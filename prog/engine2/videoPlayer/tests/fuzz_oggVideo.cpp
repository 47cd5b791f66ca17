// The video reader on any bytes: headers, packets, pictures converted into a buffer of exactly the
// picture's size, rewinds. The file is the data itself (fmemopen), no disk.
#include "../oggTheoraReader.h"

#include <videoPlayer/mvu_yuv420.h>

#include <stdint.h>
#include <stdio.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (!size)
    return 0;
  FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  OggTheoraReader reader;
  if (!reader.open(file, 1024))
    return 0;
  const int w = int(reader.info().frame_width), h = int(reader.info().frame_height);
  std::vector<uint8_t> out(size_t(w) * h * 4);
  for (int pass = 0; pass < 2; pass++)
  {
    for (int frames = 0; frames < 64;)
    {
      if (reader.takePacket(frames % 3 != 2))
      {
        frames++;
        OggTheoraReader::Picture pic;
        if (reader.picture(pic))
          yuv420_to_bgrx(out.data(), w * 4, pic.yuv.y, pic.yuv.u, pic.yuv.v, pic.yuv.y_stride, pic.yuv.uv_stride,
            pic.width, pic.height, frames & 1, pic.x, pic.y);
      }
      else if (reader.endOfFile())
        break;
      else
        reader.readMore();
    }
    reader.rewind();
  }
  return 0;
}
