// One paint texture: the CPU image painted from its source's base and mask, its driver texture,
// and the bake that leaves only a DXT3 texture behind.
#include <dynPaint/mvu_dynPaint.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_shElement.h>
#include <util/mvu_string.h>

#include <algorithm>
#include <string.h>

namespace
{
// Each pattern numbers its names from 0, once per name made.
TextureId new_name(const char *pattern, int &counter, BaseTexture *tex)
{
  DynString name;
  name.printf(64, pattern, counter++);
  // A null texture marks a template: its name is registered with the stub factory, which still
  // gives materials an id that a clone can later swap for its own.
  return tex ? texmgr_add_texture(name.str(), tex) : texmgr_add_with_factory(name.str(), get_stub_texture_factory());
}
int src_names = 0, live_names = 0, compressed_names = 0;

TexImage32 *copy_image(const TexImage32 *from)
{
  TexImage32 *to = alloc_image32(from->width, from->height, data_allocator);
  memcpy(to->pixels(), from->pixels(), size_t(from->width) * from->height * 4);
  return to;
}

size_t texel_count(const TexImage32 *image) { return size_t(image->width) * image->height; }

// Averages f x f blocks per channel.
TexImage32 *reduce_image(const TexImage32 *from, int f)
{
  // Texels past the last whole block are left out: a width of 10 with f = 4 gives 2 texels, taken
  // from the first 8 columns.
  const int w = from->width / f, h = from->height / f;
  TexImage32 *to = alloc_image32(w, h, data_allocator);
  const uint8_t *src = from->pixels();
  uint8_t *dst = to->pixels();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 4; c++)
      {
        float sum = 0;
        for (int j = 0; j < f; j++)
          for (int i = 0; i < f; i++)
            sum += float(src[(size_t(y * f + j) * from->width + size_t(x * f + i)) * 4 + size_t(c)]);
        // The cast drops the fraction: with f = 2, samples 10, 11, 11 and 11 sum to 43, and 10.75
        // is stored as 10.
        dst[(size_t(y) * w + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / float(f * f));
      }
  return to;
}

// The reduction of the quality level: negative levels from data reduce nothing, and no side
// drops below one texel.
int reduction_factor(int level, const TexImage32 *image)
{
  if (level <= 0)
    return 1;
  // Levels 1, 2 and 3 give 2, 4 and 8; higher levels stay at 8. Level 100 on a 4 x 4 image starts
  // at 8, and the loop brings it to 4, so one texel remains.
  int f = 1 << std::min(level, 3);
  while (f > 1 && (image->width < f || image->height < f))
    f >>= 1;
  return f;
}
} // namespace

DynPaintTexture::DynPaintTexture(PaintableTexture *source) : src(source)
{
  src->addRef();
  image = copy_image(src->image);
  texId = new_name("dynpaint_srctex%08d", src_names, nullptr);
}

// The copy shares the source under its own reference but gets its own image and driver texture. It
// starts from the other's current pixels, paint included.
DynPaintTexture::DynPaintTexture(const DynPaintTexture &from) : src(from.src)
{
  if (src)
    src->addRef();
  if (from.image)
    image = copy_image(from.image);
  createTexture();
}

DynPaintTexture::~DynPaintTexture() noexcept(false)
{
  data_allocator->free(image);
  image = nullptr;
  if (texId != BAD_TEXTUREID)
    texmgr_evict(texId);
  if (tex)
    tex->destroy();
  if (PaintableTexture *s = src)
  {
    src = nullptr;
    s->delRef();
  }
}

// The modes come from the source's description, so this has an effect only while src is held;
// compress() calls it before letting src go.
void DynPaintTexture::setAddressModes()
{
  if (!tex || !src)
    return;
  tex->setAddressU(src->description.addrU & 7);
  tex->setAddressV(src->description.addrV & 7);
}

void DynPaintTexture::createTexture()
{
  if (!image)
    return;
  tex = Driver3d::create_tex(image, image->width, image->height, 0x40F0, 0, nullptr);
  // The callers use the texture unchecked.
  if (!tex)
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  texId = new_name("dynpaint_tex%08d", live_names, tex);
  setAddressModes();
}

// Each fill starts again from the source's base texels, so colours replace one another and never
// add up. Alpha is copied from the base, and the colour's own alpha is unused.
void DynPaintTexture::setColor(E3DCOLOR color)
{
  if (!image || !src || !src->image)
    return;
  PaintMaskStream mask(src->mask, src->mask ? src->maskSize : 0);
  const uint8_t paint[3] = {color.b(), color.g(), color.r()};
  const uint8_t *base = src->image->pixels();
  uint8_t *out = image->pixels();
  const size_t n = std::min(texel_count(image), texel_count(src->image));
  for (size_t i = 0; i < n; i++)
  {
    // next() leaves w alone when it fails, so this zero is what an absent mask yields.
    uint8_t w = 0;
    mask.next(w); // no mask: no paint
    memcpy(out + i * 4, base + i * 4, 4);
    // Weights up to 20 keep the base. With base 16, paint 200 and weight 21, 200 * 21 / 255 = 16
    // in integers, giving 32.
    if (w > 20)
      for (int c = 0; c < 3; c++)
        out[i * 4 + size_t(c)] = uint8_t(std::min(255, base[i * 4 + size_t(c)] + paint[c] * w / 255));
  }
}

void DynPaintTexture::updateTexture()
{
  if (!image || !tex)
    return;
  static_cast<Tex *>(tex)->updateTex32(image->pixels(), image->width * 4, 0, 1);
  setAddressModes();
}

void DynPaintTexture::readImage(bool withAlpha)
{
  if (!image || !tex)
    return;
  Tex *t = static_cast<Tex *>(tex);
  void *bits = nullptr;
  int pitch = 0;
  bool changed = false;
  if (!t->lockRectRgba(&bits, &pitch, 0, 0, 0, &changed))
    return;
  // Both copies below treat the texels as one unbroken run, which holds only when the driver's
  // rows are exactly as wide as the image's.
  if (pitch == image->width * 4)
  {
    const uint8_t *from = static_cast<const uint8_t *>(bits);
    uint8_t *to = image->pixels();
    if (withAlpha)
      memcpy(to, from, texel_count(image) * 4);
    else
      for (size_t i = 0; i < texel_count(image); i++)
        memcpy(to + i * 4, from + i * 4, 3);
  }
  t->unlockRectRgba();
  if (changed)
    flush_shader_state_blocks();
}

// Ends painting for good: image and src are both gone afterwards, so a second call returns at the
// first check. A held source without an image is fatal.
void DynPaintTexture::compress(bool toDxt)
{
  if (!src)
    return;
  if (!image)
    MVU_FATAL("paintable already compressed!");
  if (toDxt)
  {
    BaseTexture *oldTex = tex;
    const TextureId oldId = texId;
    tex = nullptr;
    texId = BAD_TEXTUREID;

    const int f = reduction_factor(src->description.getQualityLevel(-1), image);
    TexImage32 *reduced = f > 1 ? reduce_image(image, f) : image;
    int size = 0;
    uint8_t *dds = dxt_compress_image(DXT_MODE_DXT3, reduced->pixels(), reduced->width, reduced->height, 0, &size, 0);
    tex = Driver3d::create_dds_tex(dds, size, 0xF0, 0, 0, nullptr);
    main_allocator->free(dds);
    if (reduced != image)
      data_allocator->free(reduced);
    if (!tex)
      MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
    // The new texture is registered while the old id is still live, so the two ids differ;
    // DynPaintResource::compressTextures relies on that to see that its materials need the new
    // one.
    texId = new_name("compressed_dynpaint_tex%08d", compressed_names, tex);
    setAddressModes();

    if (oldId != BAD_TEXTUREID)
      texmgr_evict(oldId);
    if (oldTex)
      oldTex->destroy();
  }
  else if (tex)
    static_cast<Tex *>(tex)->updateTex32(image->pixels(), image->width * 4, 0, 1);

  data_allocator->free(image);
  image = nullptr;
  PaintableTexture *s = src;
  src = nullptr;
  s->delRef();
}
