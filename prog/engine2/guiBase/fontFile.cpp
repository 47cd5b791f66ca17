// The font file reader: every table, count, index and the name are checked against the font block
// before anything uses them, so a damaged file is refused rather than read out of bounds.
#include <guiBase/mvu_guiFont.h>
#include <ioSys/mvu_genIo.h>

#include <string.h>

namespace
{
constexpr int BLOCK_START = 8;

// Whether count entries of entrySize bytes at the file offset ofs lie inside the block.
bool table_in_block(uint32_t ofs, int32_t count, int entrySize, size_t blockSize)
{
  if (count < 0 || ofs < uint32_t(BLOCK_START))
    return false;
  const uint64_t start = uint64_t(ofs) - BLOCK_START;
  return start <= blockSize && uint64_t(count) * uint64_t(entrySize) <= blockSize - start;
}

bool name_in_block(uint32_t ofs, const std::vector<uint8_t> &block)
{
  if (ofs < uint32_t(BLOCK_START) || uint64_t(ofs) - BLOCK_START >= block.size())
    return false;
  const size_t start = ofs - BLOCK_START;
  return memchr(block.data() + start, 0, block.size() - start) != nullptr;
}

bool header_consistent(const GuiFontHeader &h, const std::vector<uint8_t> &block)
{
  if (!table_in_block(h.glyphOfs, h.glyphCount, sizeof(GuiFontGlyph), block.size()) || h.glyphCount == 0)
    return false;
  if (h.secondCount < 0 || (h.secondCount != 0 && !table_in_block(h.secondOfs, 0, 1, block.size())))
    return false;
  if (!table_in_block(h.textureOfs, h.textureCount, GUI_FONT_TEXTURE_ENTRY_SIZE, block.size()))
    return false;
  for (uint16_t index : h.glyphIndex)
    if (index >= h.glyphCount)
      return false;
  return name_in_block(h.nameOfs, block);
}

bool read_texture_block(IGenLoad &stream, GuiFontTexels &out)
{
  const int length = stream.beginBlock();
  if (length < 8)
    return false;
  out.width = stream.readUInt16();
  out.height = stream.readUInt16();
  const uint32_t size = uint32_t(stream.readInt());
  const uint64_t texels = uint64_t(out.width) * uint64_t(out.height);
  if (out.width == 0 || out.height == 0 || out.width > GUI_FONT_MAX_TEXTURE_SIZE ||
      out.height > GUI_FONT_MAX_TEXTURE_SIZE || size > texels || size > uint32_t(length - 8))
    return false;
  out.texels.resize(size);
  stream.read(out.texels.data(), int(size));
  stream.endBlock();
  return true;
}
} // namespace

bool read_gui_font_file(IGenLoad &stream, int fileLength, GuiFontFileData &out)
{
  if (fileLength < 8 || uint32_t(stream.readInt()) != GUI_FONT_MAGIC)
    return false;
  const int32_t n = stream.readInt();
  if (n < int32_t(sizeof(GuiFontHeader)) || n > fileLength - 12)
    return false;
  out.block.resize(size_t(n));
  if (stream.readUpTo(out.block.data(), n) != n)
    return false;
  const int32_t m = stream.readInt();
  if (m < 0 || int64_t(n) + m + 12 != fileLength)
    return false;
  memcpy(&out.header, out.block.data(), sizeof(GuiFontHeader));
  if (!header_consistent(out.header, out.block))
    return false;
  out.textures.resize(size_t(out.header.textureCount));
  for (GuiFontTexels &t : out.textures)
    if (!read_texture_block(stream, t))
      return false;
  return true;
}

std::vector<std::string> gui_font_file_candidates(const char *baseName, int height)
{
  std::vector<std::string> names;
  auto add = [&](int h) { names.push_back(std::string(baseName) + "." + std::to_string(h) + ".bin"); };
  add(height);
  constexpr int count = int(sizeof(GUI_FONT_HEIGHTS) / sizeof(GUI_FONT_HEIGHTS[0]));
  int i = 0;
  while (i < count - 1 && GUI_FONT_HEIGHTS[i] < height)
    i++;
  if (GUI_FONT_HEIGHTS[i] != height)
    add(GUI_FONT_HEIGHTS[i]);
  for (int k = i; k >= 0; k--)
    add(GUI_FONT_HEIGHTS[k]);
  names.push_back(std::string(baseName) + ".bin");
  return names;
}

bool has_gui_font_white_block(const GuiFontTexels &t)
{
  constexpr int end = GUI_FONT_WHITE_BLOCK_AT + GUI_FONT_WHITE_BLOCK_SIZE;
  if (t.width < end || t.height < end)
    return false;
  for (int y = GUI_FONT_WHITE_BLOCK_AT; y < end; y++)
    for (int x = GUI_FONT_WHITE_BLOCK_AT; x < end; x++)
    {
      const size_t i = size_t(y) * size_t(t.width) + size_t(x);
      if (i >= t.texels.size() || t.texels[i] != 255) // texels not stored are 0
        return false;
    }
  return true;
}
