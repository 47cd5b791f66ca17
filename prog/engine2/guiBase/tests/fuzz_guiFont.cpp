// Fuzz target of the font file reader: any bytes as a font file; what it accepts must have its
// tables, name and glyph indices inside the block and its texels within each texture, and no
// input may cost more memory than its texture sides allow.
#include <guiBase/mvu_guiFont.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  GuiFontFileData font;
  try
  {
    if (!read_gui_font_file(stream, int(size), font))
      return 0;
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  const GuiFontHeader &h = font.header;
  const uint8_t *base = font.block.data() - 8;
  const GuiFontGlyph *glyphs = reinterpret_cast<const GuiFontGlyph *>(base + h.glyphOfs);
  int sum = 0;
  for (int c = 0; c < 256; c++)
    sum += glyphs[h.glyphIndex[c]].advance;
  sum += int(strlen(reinterpret_cast<const char *>(base + h.nameOfs)));
  for (const GuiFontTexels &t : font.textures)
    if (t.texels.size() > size_t(t.width) * size_t(t.height) || t.width > GUI_FONT_MAX_TEXTURE_SIZE)
      __builtin_trap();
  return sum == 0x7FFFFFFF;
}
