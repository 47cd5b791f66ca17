// The driver's texture interface as the rest of the program holds it: D3dResource, BaseTexture with
// its stored sampler settings, the texture-creation flags TEXCF_* and the explicit format codes.
// The driver implements it; nothing here creates a texture.
#pragma once
#include <math/mvu_math3d.h>
#include <stdint.h>

// The root of every driver resource (textures here, vertex and index buffers elsewhere).
class D3dResource
{
public:
  virtual ~D3dResource() = default;
  // The owner lets the resource go.
  virtual void destroy() = 0;
  virtual int restype() const = 0;
  virtual void preload() = 0;
  // Bytes of all levels.
  virtual int ressize() const = 0;
};

enum
{
  RES3D_TEX = 0,
  RES3D_CUBETEX = 1,
};

// Sampler settings are only stored; binding the texture applies them.
class BaseTexture : public D3dResource
{
public:
  virtual int level_count() const = 0;
  virtual bool setAddress(int mode) = 0;
  virtual bool setAddressU(int mode) = 0;
  virtual bool setAddressV(int mode) = 0;
  virtual bool setBorderColor(E3DCOLOR color) = 0;
  virtual bool setFilter(int code) = 0;
  virtual bool setMipFilter(int code) = 0;
  virtual bool setLodBias(float bias) = 0;
  virtual bool setMaxMipLevel(int level) = 0;
  // Stores min(n, the device's maximum), at least 1.
  virtual bool setAnisotropy(int n) = 0;
};

// Filter codes of setFilter and setMipFilter.
enum
{
  TEXFILTER_DEFAULT = 0,
  TEXFILTER_POINT = 1,
  TEXFILTER_LINEAR = 2,
  TEXFILTER_BEST = 3,
  TEXFILTER_NONE = 4,
};
enum
{
  TEXMIPMAP_DEFAULT = 0,
  TEXMIPMAP_NONE = 1,
  TEXMIPMAP_POINT = 2,
  TEXMIPMAP_LINEAR = 3,
};

// Texture-creation flags: one word for every texture creator. Bits not listed are kept but unused.
enum : uint32_t
{
  TEXCF_TYPEMASK = 0xF,
  TEXCF_COLOR = 0,
  TEXCF_LUMINANCE = 1,
  TEXCF_PAL8 = 2,
  TEXCF_DUDV = 3,
  TEXCF_RTARGET = 6,

  TEXCF_BITS8 = 0x10,
  TEXCF_BITS16 = 0x20,
  TEXCF_BITS32 = 0x30,
  TEXCF_BITSMASK = 0x30,

  TEXCF_ALPHA1 = 0x40,
  TEXCF_ALPHA4 = 0x80,
  TEXCF_ALPHA8 = 0xC0,
  TEXCF_ALPHAMASK = 0xC0,

  TEXCF_NOPOOL = 0x200,
  TEXCF_ZBUF_RT = 0x1000,
  TEXCF_NONPOW2 = 0x2000,
  TEXCF_AUTOMIPS = 0x4000,
  TEXCF_POOLED = 0x8000,
  TEXCF_RTARGET_AA = 0x20000,

  // An explicit format code (code << 24); when nonzero it alone decides the format.
  TEXCF_FORMAT_MASK = 0xFF000000u,
  TEXCF_FORMAT_SHIFT = 24,
};

// Explicit format codes, already shifted into TEXCF_FORMAT_MASK; each is the Direct3D format of its name.
// Codes 11-14 exist for 2D textures only.
enum : uint32_t
{
  TEXFMT_A2R10G10B10 = 1u << 24,
  TEXFMT_A2B10G10R10 = 2u << 24,
  TEXFMT_A16B16G16R16 = 3u << 24,
  TEXFMT_A16B16G16R16F = 4u << 24,
  TEXFMT_A32B32G32R32F = 5u << 24,
  TEXFMT_G16R16 = 6u << 24,
  TEXFMT_G16R16F = 7u << 24,
  TEXFMT_G32R32F = 8u << 24,
  TEXFMT_R16F = 9u << 24,
  TEXFMT_R32F = 10u << 24,
  TEXFMT_DXT1 = 11u << 24,
  TEXFMT_DXT3 = 12u << 24,
  TEXFMT_DXT5 = 13u << 24,
  TEXFMT_A8R8G8B8 = 14u << 24,
  TEXFMT_V16U16 = 15u << 24,
  TEXFMT_L16 = 16u << 24,
};

// Filled by a 2D texture's getinfo.
struct TextureInfo
{
  uint16_t width;
  uint16_t height;
  uint32_t flags;
};

// Filled by a cube texture's getinfo.
struct CubeTextureInfo
{
  int32_t size;
  uint32_t flags;
};
