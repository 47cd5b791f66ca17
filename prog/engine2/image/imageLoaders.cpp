// The image-loader registry and the two loaders start-up installs.
#include <image/mvu_image.h>
#include <generic/mvu_dynArray.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <stdio.h>

namespace
{
// Built on first use, so registering a loader does not depend on the order in which static objects
// are constructed.
Tab<ImageLoader *, 8> &loaders()
{
  static Tab<ImageLoader *, 8> list(main_allocator);
  return list;
}

// A name without extension: its ".jpg" file, else its ".tga" file (no ".jpg" loader is installed).
class JpgTgaLoader final : public ImageLoader
{
public:
  TexImage32 *load(const char *name, IAllocator *allocator, const char *ext, int extra) override
  {
    // Declining names with an extension also ends the recursion: the load_image() calls below
    // always pass one and come back through this loader.
    if (ext)
      return nullptr;
    char full[1024];
    // A name that would be cut off is refused. The ".tga" name has the same length, so it needs no
    // check of its own.
    if (snprintf(full, sizeof(full), "%s.jpg", name) >= int(sizeof(full)))
      return nullptr;
    if (TexImage32 *image = load_image(full, allocator, 0))
      return image;
    snprintf(full, sizeof(full), "%s.tga", name);
    return load_image(full, allocator, extra);
  }
};

class TgaLoader final : public ImageLoader
{
public:
  TexImage32 *load(const char *name, IAllocator *allocator, const char *ext, int) override
  {
    if (!ext || compare_strings_nocase(ext, ".tga") != 0)
      return nullptr;
    return load_tga32(name, allocator);
  }
};
} // namespace

// The list keeps the bare pointer, so a loader must outlive its use here. Registering the same
// object twice has no effect.
void register_image_loader(ImageLoader *loader)
{
  for (ImageLoader *known : loaders())
    if (known == loader)
      return;
  loaders().append(loader);
}

TexImage32 *load_image(const char *name, IAllocator *allocator, int extra)
{
  if (!name || loaders().size() == 0)
    return nullptr;
  const char *ext = get_extension(name);
  // Loaders are asked in order of registration and the first image wins; null means "not mine" as
  // well as "failed", so the search goes on.
  for (ImageLoader *loader : loaders())
    if (TexImage32 *image = loader->load(name, allocator, ext, extra))
      return image;
  return nullptr;
}

void install_jpg_tga_image_loader()
{
  // Static, because the registry holds its address; repeated installs pass the same object and are
  // ignored.
  static JpgTgaLoader loader;
  register_image_loader(&loader);
}

void install_tga_image_loader()
{
  static TgaLoader loader;
  register_image_loader(&loader);
}
