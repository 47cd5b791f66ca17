// DDS data to driver textures: from files, streams and overlapped reads of packs.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <ioSys/mvu_fileIo.h>
#include <ioSys/mvu_loadStall.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_asyncRead.h>
#include <osApiWrappers/mvu_files.h>
#include <texFile/mvu_textureFileInfo.h>
#include <texPack/mvu_texPack.h>

// These are macros so that __LINE__ gives the place of use.
#define STALL_POINT() load_stall_point("lib3d/dtxLoad", __LINE__)
#define TEX_FATAL(...) (set_fatal_location("lib3d/dtxLoad", __LINE__), fatal_error(__VA_ARGS__))

namespace
{
// name: the texture's file or pack entry; null when there is none to name.
BaseTexture *refuse_stream(bool fatal, const char *name)
{
  // The fatal text names no file, and a texture that fails quietly leaves only a hole in the picture.
  if (name && *name)
    report_file_problem(name, 0, "cannot be read as a DDS texture: damaged or cut short");
  if (fatal)
    TEX_FATAL("Error reading DDS stream");
  return nullptr;
}
} // namespace

// The common last step of all loads here: data must already be stripped of any options prefix, and
// stays the caller's to free. A null info means default options, and quality becomes a number of
// levels to skip.
BaseTexture *ddstexture::create_from_memory(const void *data, int size, int quality, int flags, int levels, bool fatal,
  const TextureFileInfo *info, const char *name)
{
  const TextureFileInfo defaults;
  if (!info)
    info = &defaults;
  const int skip = info->getQualityLevel(quality);
  STALL_POINT();
  BaseTexture *texture = Driver3d::create_dds_tex(data, size, uint32_t(flags), levels, skip, name);
  STALL_POINT();
  if (!texture)
  {
    if (name && *name)
      report_file_problem(name, 0, "cannot be made a texture: %s", Driver3d::get_last_error());
    if (fatal)
      TEX_FATAL("Error creating DDS texture:\n%s", Driver3d::get_last_error());
    return nullptr;
  }
  // The low three bits hold the address mode, the same mask fixAddressModes tests.
  texture->setAddressU(info->addrU & 7);
  texture->setAddressV(info->addrV & 7);
  // The cast cuts the fraction off: 2.9 sets 2.
  texture->setAnisotropy(int(texture_anisotropy));
  return texture;
}

// A size below 1 means the stream carries an int32 size before the block. With info given, the
// block goes to the driver whole from byte 0; the options are looked for inside it only when info
// is null.
BaseTexture *ddstexture::load_from_stream(IGenLoad &stream, int size, int quality, int flags, int levels, bool fatal,
  TextureFileInfo *info, const char *name)
{
  if (size < 1)
    stream.read(&size, 4);
  if (size < 1)
    return refuse_stream(fatal, name);
  // The whole block is read, so the stream always ends up after it, whatever its form.
  struct Block
  {
    uint8_t *bytes = nullptr;
    // Frees the block on every way out, so the returns below need no cleanup.
    ~Block() { main_allocator->free(bytes); }
  } owned;
  if (!read_in_pieces(stream, size, main_allocator, owned.bytes))
    return refuse_stream(fatal, name);
  uint8_t *block = owned.bytes;
  TextureFileInfo detected;
  int dataOffset = 0, dataSize = size;
  if (!info && !detect_texture_form(block, size, detected, dataOffset, dataSize))
    return refuse_stream(fatal, name);
  return create_from_memory(block + dataOffset, dataSize, quality, flags, levels, fatal, info ? info : &detected, name);
}

BaseTexture *ddstexture::load(const char *path, int quality, int flags, int levels, bool fatal, TextureFileInfo *info)
{
  if (!path || !*path)
  {
    if (fatal)
      TEX_FATAL("ddstexture::load - Empty filename");
    return nullptr;
  }
  if (!file_exists(path))
  {
    if (fatal)
      TEX_FATAL("can't find file %s", path);
    return nullptr;
  }
  NamedFileLoadStream stream(path);
  if (!stream.fileHandle())
  {
    if (fatal)
      TEX_FATAL("Can't open file %s", path);
    return nullptr;
  }
  TextureFileInfo fromFile;
  if (!info)
  {
    // The result is not checked: a file too short for a footer keeps the default options and still
    // loads.
    fromFile.readFromFile(path);
    info = &fromFile;
  }
  const int length = file_length(stream.fileHandle());
  // Must be caught here, since load_from_stream would take a length of 0 as a request to read the
  // size from the file's first bytes.
  if (length < 1)
    return refuse_stream(fatal, path);
  return load_from_stream(stream, length, quality, flags, levels, fatal, info, path);
}

// Reads one texture out of an open pack and waits for it. A sectorSize of 1 reads the exact range;
// a larger one makes the position, length and buffer multiples of the sector.
BaseTexture *ddstexture::load_async(void *file, int sectorSize, int offset, int size, int quality, int flags, int levels,
  bool fatal, TextureFileInfo *info, const char *name)
{
  if (!file || sectorSize < 1 || offset < 0 || size < 1)
    return refuse_stream(fatal, name);
  void *block = nullptr;
  uint8_t *buffer;
  int misalign = 0, readStart = offset, readLength = size;
  if (sectorSize == 1)
    buffer = static_cast<uint8_t *>(main_allocator->alloc(size_t(size)));
  else
  {
    // Two spare sectors cover the worst case: up to one less than a sector in front of the data,
    // and up to one whole sector after it.
    buffer = static_cast<uint8_t *>(main_allocator->allocAligned(size_t(size) + 2 * size_t(sectorSize), size_t(sectorSize), &block));
    // Offset 777 with 512-byte sectors gives misalign 265 and readStart 512. A size of 200 then
    // needs 465 bytes, and readLength becomes 512.
    misalign = offset % sectorSize;
    readStart = offset - misalign;
    readLength = (misalign + size) / sectorSize * sectorSize + sectorSize;
  }
  // block is set just for the aligned buffer, and is then the pointer to free.
  auto release_buffer = [&] { main_allocator->free(block ? block : buffer); };

  STALL_POINT();
  const int slot = async_request_alloc();
  if (slot < 0 || !async_read(file, slot, readStart, buffer, readLength))
  {
    release_buffer();
    if (slot >= 0)
      async_request_free(slot);
    return refuse_stream(fatal, name);
  }
  // got counts from readStart, so misalign belongs in the check below. It may be less than
  // readLength when the file ends inside the last sector.
  int got = 0;
  load_stall_idle(0);
  while (!async_poll(slot, &got))
    load_stall_idle(1);
  async_request_free(slot);
  // A read that stops short of the texture leaves nothing sound to hand on.
  if (got < misalign + size)
  {
    release_buffer();
    return refuse_stream(fatal, name);
  }

  const uint8_t *data = buffer + misalign;
  TextureFileInfo detected;
  int dataOffset = 0, dataSize = size;
  // Pack data follows its own rule: "DDS " data ends with a footer whose check word is not tested,
  // so detect_texture_form would not do here.
  if (!info && !split_pack_texture(data, size, detected, dataOffset, dataSize))
  {
    release_buffer();
    return refuse_stream(fatal, name);
  }
  STALL_POINT();
  BaseTexture *texture =
    create_from_memory(data + dataOffset, dataSize, quality, flags, levels, fatal, info ? info : &detected, name);
  STALL_POINT();
  // data points into this buffer, so it can go only after the texture has been made.
  release_buffer();
  return texture;
}
