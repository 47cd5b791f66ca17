// Textures served from one "DTBP" pack, each read from its byte range when first acquired.
#include <ioSys/mvu_fileIo.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_asyncRead.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>
#include <texPack/mvu_texPack.h>

TexPackFactory::TexPackFactory(const char *packFile)
{
  {
    // The inner scope ends this stream before the pack is opened again for asynchronous reads.
    NamedFileLoadStream stream(packFile);
    if (stream.fileHandle())
      read_tex_pack_tables(stream, file_length(stream.fileHandle()), names, entries, count);
  }
  if (!count)
    return;
  // The first handle is kept only when the sector size is known. Otherwise it is closed and the
  // pack opened with false and a sector size of 1, of which every offset is a multiple.
  file = async_file_open(packFile, true);
  sectorSize = file ? get_sector_size(packFile) : 0;
  if (!file || sectorSize == 0)
  {
    if (file)
      async_file_close(file);
    file = async_file_open(packFile, false);
    sectorSize = 1;
  }
}

TexPackFactory::~TexPackFactory()
{
  if (file)
    async_file_close(file);
  // The entries' name pointers lead into this one block, so no name is freed on its own.
  main_allocator->free(names);
  main_allocator->free(entries);
}

BaseTexture *TexPackFactory::createTexture(TextureId id)
{
  const char *name = texmgr_get_name(id);
  if (!name || !*name || !file)
    return nullptr;
  // The scan ignores case and stops at the first match, so of two entries named "tex/A" and
  // "tex/a" the second is never served.
  for (int i = 0; i < count; i++)
    if (compare_strings_nocase(entries[i].name, name) == 0)
      return ddstexture::load_async(file, sectorSize, entries[i].offset, entries[i].size, -1, TEXCF_POOLED | 0x400 | TEXCF_ALPHA8,
        0, true, nullptr, nullptr);
  return nullptr;
}

void TexPackFactory::releaseTexture(BaseTexture *texture, TextureId)
{
  if (texture)
    texture->destroy();
}

TexPackFactoryOwner::TexPackFactoryOwner(const char *packFile) : factory(new TexPackFactory(packFile))
{
  count = factory->entryCount();
  if (!count)
    return;
  idArray = static_cast<TextureId *>(main_allocator->alloc(size_t(count) * sizeof(TextureId)));
  made = static_cast<uint8_t *>(main_allocator->alloc(size_t(count)));
  for (int i = 0; i < count; i++)
  {
    // The lookup has to come before the add, which registers the name: made[i] is 1 only for names
    // unknown until then.
    made[i] = texmgr_find(factory->entryName(i)) == BAD_TEXTUREID;
    idArray[i] = texmgr_add_with_factory(factory->entryName(i), factory);
  }
}

void TexPackFactoryOwner::release()
{
  // Deleting the factory closes the pack file and frees its names. With count back at 0, a loop
  // over the entries no longer reaches the freed arrays.
  delete factory;
  factory = nullptr;
  main_allocator->free(idArray);
  idArray = nullptr;
  main_allocator->free(made);
  made = nullptr;
  count = 0;
}
