// Texture data to driver textures: DDS data with its options (".dds" name suffixes, ".dtx" footers,
// checked stream footers, the prefixed form), the list of texture creators behind create_texture, the
// texture-pack factory serving "DTBP" packs and the texture-file factory falling back to "tex/missing".
#pragma once
#include <3d/mvu_texMgr.h>
#include <stdint.h>

class IGenLoad;
struct TextureFileInfo;

namespace ddstexture
{
// quality -1: the current texture_quality; fatal chooses a fatal error over a null answer.
BaseTexture *load(const char *path, int quality, int flags, int levels, bool fatal, TextureFileInfo *info);
// size below 1: an int32 size is read first. info null: the form of the data gives the options.
BaseTexture *load_from_stream(IGenLoad &stream, int size, int quality, int flags, int levels, bool fatal,
  TextureFileInfo *info, const char *name);
// size bytes at offset of a file opened by async_file_open; sectorSize 1 for buffered files.
BaseTexture *load_async(void *file, int sectorSize, int offset, int size, int quality, int flags, int levels,
  bool fatal, TextureFileInfo *info, const char *name);
BaseTexture *create_from_memory(const void *data, int size, int quality, int flags, int levels, bool fatal,
  const TextureFileInfo *info, const char *name);
} // namespace ddstexture

// The options and the DDS data of a texture block in memory. Forms: "DDS " data with an optional
// checked footer, "DDSx" data, or int32 L and L option bytes before the data. A prefix whose L does
// not fit the block answers false.
bool detect_texture_form(const uint8_t *data, int size, TextureFileInfo &info, int &dataOffset, int &dataSize);
// A pack texture: "DDS " data always ends with the footer (unchecked), any other data is prefixed.
// False when the footer or the prefix does not fit the block.
bool split_pack_texture(const uint8_t *data, int size, TextureFileInfo &info, int &dataOffset, int &dataSize);

class CreateTexFactory
{
public:
  // ext: the name's extension with its dot, or null; null when this creator declines.
  virtual BaseTexture *createTex(const char *name, int flags, int levels, const char *ext) = 0;

protected:
  ~CreateTexFactory() = default;
};

// A creator already listed is ignored.
void add_create_tex_factory(CreateTexFactory *factory);
// The first texture a creator makes, asked in registration order.
BaseTexture *create_texture(const char *name, int flags, int levels, bool fatal);
void install_dtx_texture_creator();
void install_image_texture_creator();
void install_dds_texture_creator();

// The tables of a "DTBP" pack of fileSize bytes, read from its start; false (nothing kept) for a wrong tag or version or
// for counts, offsets, sizes or names that do not fit the file.
struct TexPackEntry
{
  const char *name;
  int offset, size, unused;
};
bool read_tex_pack_tables(IGenLoad &stream, int fileSize, char *&names, TexPackEntry *&entries, int &count);

class TexPackFactory final : public TextureFactory
{
public:
  explicit TexPackFactory(const char *packFile);
  ~TexPackFactory();
  TexPackFactory(const TexPackFactory &) = delete;
  TexPackFactory &operator=(const TexPackFactory &) = delete;

  BaseTexture *createTexture(TextureId id) override;
  void releaseTexture(BaseTexture *texture, TextureId id) override;

  int entryCount() const { return count; }
  const char *entryName(int i) const { return entries[i].name; }

private:
  void *file = nullptr;
  int sectorSize = 1;
  char *names = nullptr;
  TexPackEntry *entries = nullptr;
  int count = 0;
};

// Registers a level's pack: the first registration of a name wins.
class TexPackFactoryOwner
{
public:
  explicit TexPackFactoryOwner(const char *packFile);
  ~TexPackFactoryOwner() { release(); }
  TexPackFactoryOwner(const TexPackFactoryOwner &) = delete;
  TexPackFactoryOwner &operator=(const TexPackFactoryOwner &) = delete;

  // Deletes the factory; the ids stay registered (the level unload evicts them first).
  void release();
  const TextureId *ids() const { return idArray; }
  int idCount() const { return count; }
  // The record of id i was made by this pack; a name registered before stays its first owner's.
  bool madeId(int i) const { return made[i] != 0; }

private:
  TextureId *idArray = nullptr;
  uint8_t *made = nullptr;
  int count = 0;
  TexPackFactory *factory = nullptr;
};

// The texture-file factory becomes the default one and the ".dtx" creator is registered.
void init_texture_factories();
void install_default_texture_factory();
