// The font reader's fuzz corpus: a small valid font and the same font cut short or with its counts
// and offsets broken.
#include "fontWriter.h"

#include <byteWriter.h>

#include <cstring>
#include <string>

namespace
{
GuiFontDesc small_font()
{
  GuiFontDesc f;
  f.name = "corpus";
  f.ascent = 4;
  f.lineSpacing = 5;
  GuiFontGlyph solid{0, 0, 1, 1, 0, 0, 2, 4, 3, 0}, blank{0, 0, 0, 0, 0, 0, 0, 0, 2, 1};
  f.glyphs = {blank, solid};
  for (int c = 'A'; c <= 'Z'; c++)
    f.glyphIndex[c] = 1;
  f.textures.push_back({2, 4, std::vector<uint8_t>(8, 255)});
  return f;
}
} // namespace

int write_font_corpus(const char *folder)
{
  const std::vector<uint8_t> good = write_gui_font(small_font());
  std::vector<std::vector<uint8_t>> files = {good};
  files.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  std::vector<uint8_t> badCount = good;
  set_i32(badCount, 8 + 4, 1000); // glyph count
  files.push_back(badCount);
  std::vector<uint8_t> badTexels = good;
  set_i32(badTexels, badTexels.size() - 12, 1 << 20); // texel count beyond width x height
  files.push_back(badTexels);
  int written = 0;
  for (size_t i = 0; i < files.size(); i++)
    written += write_bytes_file((std::string(folder) + "/font" + std::to_string(i) + ".bin").c_str(), files[i]);
  return written;
}
