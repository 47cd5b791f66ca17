// paintTexWriter corpus <folder>: the fuzz_paintableTexture starting corpus.
#include "paintTexWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: paintTexWriter corpus <folder>\n");
    return 2;
  }
  PaintableTextureRecord plain;
  plain.width = plain.height = 2;
  plain.texels = {0xFF102030, 0xFF405060, 0x80708090, 0x00A0B0C0};
  PaintableTextureRecord masked = plain;
  masked.mask = encode_paint_mask({0, 255, 20, 21});
  masked.bits = {1, 2, 3};
  PaintableTextureRecord runs = plain;
  runs.mask = paint_mask_bytes({{0, 0, {}}, {3, 0, {200}}, {2, 2, {5, 60}}});
  const PaintableTextureRecord *records[] = {&plain, &masked, &runs};
  for (int i = 0; i < 3; i++)
  {
    const std::vector<uint8_t> bytes = paintable_texture_bytes(*records[i]);
    const std::string path = std::string(argv[2]) + "/paint" + std::to_string(i);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      return 1;
    fclose(f);
  }
  return 0;
}
