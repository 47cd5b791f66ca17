// Texture blocks and packs from outside: the input is taken as a stream block, as a pack texture and
// as a "DTBP" pack, whose entries then get their ranges split as pack textures.
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <texFile/mvu_textureFileInfo.h>
#include <texPack/mvu_texPack.h>

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
  if (size > (1 << 20))
    return 0;
  const int n = int(size);
  TextureFileInfo info;
  int ofs = 0, len = 0;
  if (detect_texture_form(bytes, n, info, ofs, len) && (ofs < 0 || len < 0 || ofs + len > n))
    __builtin_trap();
  TextureFileInfo packInfo;
  if (split_pack_texture(bytes, n, packInfo, ofs, len) && (ofs < 0 || len < 0 || ofs + len > n))
    __builtin_trap();

  MemoryLoadStream stream(bytes, n);
  char *names;
  TexPackEntry *entries;
  int count;
  if (read_tex_pack_tables(stream, n, names, entries, count))
    for (int i = 0; i < count; i++)
    {
      TextureFileInfo entryInfo;
      volatile size_t nameLength = strlen(entries[i].name);
      (void)nameLength;
      split_pack_texture(bytes + entries[i].offset, entries[i].size, entryInfo, ofs, len);
    }
  main_allocator->free(names);
  main_allocator->free(entries);
  return 0;
}
