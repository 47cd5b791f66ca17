// The texture creators asked in turn by create_texture, and the three the start-up registers.
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <generic/mvu_dynArray.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <texPack/mvu_texPack.h>

#define TEX_FATAL(...) (set_fatal_location("lib3d/createTex", __LINE__), fatal_error(__VA_ARGS__))

namespace
{
// Null until the first registration, which create_texture treats as an empty list. Factories are
// held by plain pointer and must outlive their use here.
Tab<CreateTexFactory *, 8> *creators = nullptr;

// A texture file of one extension, loaded with its own options and fatal off.
class FileExtCreator final : public CreateTexFactory
{
public:
  // The pointer is kept, not the text, so ext must stay valid as long as the creator, as a literal
  // does.
  explicit FileExtCreator(const char *ext) : extension(ext) {}
  BaseTexture *createTex(const char *name, int flags, int levels, const char *ext) override
  {
    // Null means "not mine" and lets create_texture ask the next creator.
    if (!ext || compare_strings_nocase(ext, extension) != 0)
      return nullptr;
    // The null record makes load take the options from the file. Fatal is off because
    // create_texture raises its own error after the last creator has declined.
    return ddstexture::load(name, texture_quality, flags, levels, false, nullptr);
  }

private:
  const char *extension;
};

class ImageCreator final : public CreateTexFactory
{
public:
  // The extension is ignored, so this creator also serves names without one, such as
  // "tex/missing".
  BaseTexture *createTex(const char *name, int flags, int levels, const char *) override
  {
    TexImage32 *image = load_image(name, main_allocator, 0);
    if (!image)
      return nullptr;
    BaseTexture *texture = Driver3d::create_tex(image, 0, 0, uint32_t(flags) | 0x400 | TEXCF_ALPHA8, levels, name);
    main_allocator->free(image);
    return texture;
  }
};

FileExtCreator dtx_creator(".dtx");
FileExtCreator dds_creator(".dds");
ImageCreator image_creator;
} // namespace

void add_create_tex_factory(CreateTexFactory *factory)
{
  if (!creators)
    creators = new Tab<CreateTexFactory *, 8>;
  // Factories are compared by pointer, so installing one twice keeps its first place in the order.
  for (CreateTexFactory *listed : *creators)
    if (listed == factory)
      return;
  creators->append(factory);
}

// Creators are asked in order of registration and the first texture wins. A creator that fails on
// a file of its own is not final: the later ones are still asked.
BaseTexture *create_texture(const char *name, int flags, int levels, bool fatal)
{
  if (creators)
  {
    const char *ext = get_extension(name);
    for (CreateTexFactory *creator : *creators)
      if (BaseTexture *texture = creator->createTex(name, flags, levels, ext))
        return texture;
  }
  if (fatal)
    TEX_FATAL("can't create tex: %s", name);
  return nullptr;
}

void install_dtx_texture_creator() { add_create_tex_factory(&dtx_creator); }
void install_image_texture_creator() { add_create_tex_factory(&image_creator); }
void install_dds_texture_creator() { add_create_tex_factory(&dds_creator); }
