// Paintable textures: car textures recoloured and drawn on at run time. A PaintableTexture game
// resource holds a base image and a paint mask; a DynPaintResource is a LOD model whose textures
// that name such resources became paint textures (DynPaintTexture): CPU images with a driver texture
// per clone, painted, uploaded, read back and finally baked to DXT3. Main thread only.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <shaders/mvu_dynSceneRes.h>
#include <math/mvu_math3d.h>
#include <texFile/mvu_textureFileInfo.h>

class IGenLoad;
struct TexImage32;

// Walks a run-length coded paint mask one weight per texel. Each run opens with a 16-bit control
// word: low two bits the mode (0 zeros, 1 values of 255, 2 literal bytes, 3 one literal byte, then a
// new control word), upper fourteen bits the length (0 counts as 1).
class PaintMaskStream
{
public:
  PaintMaskStream(const uint8_t *bytes, int size) : begin(bytes), end(bytes + size) { reset(); }
  void reset();
  // False (w left alone) once the bytes are used up.
  bool next(uint8_t &w);

private:
  const uint8_t *begin, *end, *at = nullptr;
  int mode = 0, left = 0;
};

// The game resource "PaintableTexture".
class PaintableTexture : public DObject
{
public:
  static const unsigned classId = 0x986DBEDD;

  PaintableTexture() = default;
  ~PaintableTexture() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "PaintableTexture"; }

  // The resource data: the 32-byte description, int16 width and height, the B, G, R, A texels,
  // int32 mask size (then, when not 0, int32 mask width and height and the mask bytes), int32 bit
  // byte count and the bits. False for negative sizes, a mask of another size than the image, and a
  // mask that ends before every texel has its weight.
  bool load(IGenLoad &stream);

  TextureFileInfo description;
  TexImage32 *image = nullptr;
  uint8_t *mask = nullptr;
  int maskSize = 0, maskWidth = 0, maskHeight = 0;
  uint8_t *bits = nullptr;
  int bitBytes = 0;
};

// Null when the data is malformed (nothing is kept then).
PaintableTexture *load_paintable_texture(IGenLoad &stream);

class DynPaintTexture
{
public:
  // A template: a copy of the source's image under a stub-factory name; no driver texture.
  explicit DynPaintTexture(PaintableTexture *src);
  // A live paint texture of a clone: the same source, a copy of the image and a driver texture.
  DynPaintTexture(const DynPaintTexture &from);
  DynPaintTexture &operator=(const DynPaintTexture &) = delete;
  ~DynPaintTexture() noexcept(false);

  void createTexture();
  // Rebuilds the image from the source: texels whose weight is above 20 take that share of the colour.
  void setColor(E3DCOLOR color);
  void updateTexture();
  // Reads level 0 back into the image; without alpha the image keeps its own.
  void readImage(bool withAlpha);
  // Bakes the texture (DXT3, reduced by the texture quality, with toDxt) and drops image and source.
  void compress(bool toDxt);

  PaintableTexture *src = nullptr;
  TexImage32 *image = nullptr;
  BaseTexture *tex = nullptr;
  TextureId texId = BAD_TEXTUREID;

private:
  void setAddressModes();
};

class DynPaintResource : public DynamicRenderableSceneLodsResource
{
public:
  static const unsigned classId = 0x44594E50;

  DynPaintResource() = default;
  ~DynPaintResource() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DynamicRenderableSceneLodsResource::isSubOf(id); }
  const char *getClassName() override { return "DynPaintResource"; }

  DynPaintResource *clone() override;
  // Makes the PaintableTexture resource resId a template paint texture in place of tex.
  virtual void addPaintableTexture(TextureId tex, int paintableTextureResId);
  // The resource system's hook for a texture reference that is no texture.
  void setTextureByResource(TextureId oldId, int resId) override { addPaintableTexture(oldId, resId); }

  // "diffuse" repaints every paint texture; other names are shader variables of the materials.
  void setColorParam(const char *name, const Color4 &c);
  void compressTextures(bool toDxt);

  Tab<DynPaintTexture *> paintTextures{data_allocator};
};

// The colour byte of a paint component: 0 at or below 0, 255 at or above 1, floor(v x 256) between.
uint8_t paint_color_byte(float v);

// The resource-file reader of class "DynPaint"; made and registered on the first call.
void register_dynpaint_factory();
