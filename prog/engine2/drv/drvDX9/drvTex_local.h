// The driver's texture objects, the driver texture table and the pieces its texture files share.
// Private to drvDX9.
#pragma once
#include "drv_local.h"

#include <3d/mvu_drv3dTex.h>
#include <ioSys/mvu_loadStall.h>

#include <vector>

struct DrvSampler
{
  uint32_t borderColor = 0;
  float lodBias = 0.f;
  uint8_t anisotropy = 1, addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP, filter = 0, mipFilter = 0;
  uint16_t maxMipLevel = 0;
};

class TexObj;
class CubeTexObj;

// What the driver asks of every texture object it keeps in its table.
class DriverTex
{
public:
  virtual ~DriverTex() = default;
  virtual BaseTexture *getBaseTexture() = 0;
  virtual TexObj *getTex() = 0;
  virtual CubeTexObj *getCubeTex() = 0;
  virtual void releaseD3dTex() = 0;
  virtual bool recreate() = 0;

  uint32_t flags = 0;
  int tableIndex = -1;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  DrvSampler s;
  uint16_t levels = 0, kind = 0;
  int blockShift = 1;
  IDirect3DBaseTexture9 *d3dTex = nullptr;
};

// The stored sampler slots, the same for both kinds.
template <class Iface>
class DrvTexCommon : public Iface, public DriverTex
{
public:
  BaseTexture *getBaseTexture() override { return this; }
  int level_count() const override { return levels; }
  bool setAddress(int mode) override { return s.addressU = s.addressV = uint8_t(mode), true; }
  bool setAddressU(int mode) override { return s.addressU = uint8_t(mode), true; }
  bool setAddressV(int mode) override { return s.addressV = uint8_t(mode), true; }
  bool setBorderColor(E3DCOLOR c) override { return s.borderColor = c.u, true; }
  bool setFilter(int code) override { return s.filter = uint8_t(code), true; }
  bool setMipFilter(int code) override { return s.mipFilter = uint8_t(code), true; }
  bool setLodBias(float bias) override { return s.lodBias = bias, true; }
  bool setMaxMipLevel(int level) override { return s.maxMipLevel = uint16_t(level), true; }
  bool setAnisotropy(int n) override
  {
    int m = n < drv.desc.maxAnisotropy ? n : drv.desc.maxAnisotropy;
    s.anisotropy = uint8_t(m < 1 ? 1 : m);
    return true;
  }
};

struct TexturePoolEntry;

class TexObj final : public DrvTexCommon<Tex>
{
public:
  explicit TexObj(uint32_t flags);
  ~TexObj() override;

  void destroy() override;
  int restype() const override { return RES3D_TEX; }
  void preload() override;
  int ressize() const override;

  bool updateTex8a(const uint8_t *pixels, int pitch, int level, int flags) override;
  bool updateTex8(const uint8_t *pixels, int pitch, int level, int flags) override;
  bool updateTex32(const uint8_t *pixels, int pitch, int level, int flags) override;
  bool updateTex32Rect(const uint8_t *pixels, int pitch, int x, int y, int width, int height, int level) override;
  bool updatePal8(const uint8_t *indices, int pitch, int level, int flags) override;
  bool load_dds_tex(const void *data, int size, int levels, int skip) override;
  bool getTex32(uint8_t *out, int outPitch, int x, int y, int width, int height, int level) override;
  bool lockimg(void **bits, int *pitch, int level) override;
  bool unlockimg() override;
  bool lockRectRgba(void **bits, int *pitch, int level, int face, uint32_t lockFlags, bool *changed) override;
  bool addDirtyRect(const RECT *rect) override;
  bool unlockRectRgba() override { return unlockimg(); }
  bool getinfo(TextureInfo *info, int level) override;

  TexObj *getTex() override { return this; }
  CubeTexObj *getCubeTex() override { return nullptr; }
  void releaseD3dTex() override;
  bool recreate() override;

  // Points both texture fields at t.
  void setTexture(IDirect3DTexture9 *t)
  {
    texture = t;
    d3dTex = t;
  }
  bool isRenderTarget() const { return (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET; }

  IDirect3DTexture9 *texture = nullptr;
  IDirect3DSurface9 *readback = nullptr;
  TexturePoolEntry *poolEntry = nullptr; // the pool entry whose texture this object holds
  uint16_t width = 0, height = 0, lockedLevel = 0;
};

class CubeTexObj final : public DrvTexCommon<CubeTex>
{
public:
  explicit CubeTexObj(uint32_t flags);
  ~CubeTexObj() override;

  void destroy() override;
  int restype() const override { return RES3D_CUBETEX; }
  void preload() override;
  int ressize() const override;

  bool updateTex8a(const uint8_t *pixels, int pitch, int face, int level, int flags) override;
  bool updateTex8(const uint8_t *pixels, int pitch, int face, int level, int flags) override;
  bool updateTex32(const uint8_t *pixels, int pitch, int face, int level, int flags) override;
  bool updatePal8(const uint8_t *indices, int pitch, int face, int level, int flags) override;
  bool getinfo(CubeTextureInfo *info, int level) override;

  TexObj *getTex() override { return nullptr; }
  CubeTexObj *getCubeTex() override { return this; }
  void releaseD3dTex() override;
  bool recreate() override;

  IDirect3DCubeTexture9 *texture = nullptr;
  int size = 0;
};

// The driver's object behind a BaseTexture it made.
inline DriverTex *driver_tex(BaseTexture *t)
{
  if (!t)
    return nullptr;
  if (t->restype() == RES3D_TEX)
    return static_cast<TexObj *>(static_cast<Tex *>(t));
  return static_cast<CubeTexObj *>(static_cast<CubeTex *>(t));
}

namespace Driver3d
{
// The driver texture table: live texture objects by their tableIndex, null for free slots.
std::vector<DriverTex *> &texture_table();
void add_to_texture_table(DriverTex *t);
// Format choice and sizes.
D3DFORMAT tex_format_from_flags(uint32_t flags);
D3DFORMAT cubetex_format_from_flags(uint32_t flags);
int round_pow2(int v);
// Bytes of one level of a format (DXT blocks counted whole); 0 for unknown formats.
int level_bytes(D3DFORMAT fmt, int w, int h);
// The "texlog.csv" line when statistics are on.
void tex_stat_line(const char *format, ...);
int tex_stat_size(D3DFORMAT fmt, int w, int h, int levels);
// True while the replacement mode binds no texture in place of this one.
bool texture_replaced(BaseTexture *t);
// Unbinds the texture from every stage that holds it.
void unbind_texture_everywhere(BaseTexture *t);

// Pools (drvTexPools.cpp).
TexturePoolEntry *take_pool_entry(int w, int h, int levels, D3DFORMAT fmt);
TexObj *pool_entry_staging(TexturePoolEntry *e);
IDirect3DTexture9 *pool_entry_texture(TexturePoolEntry *e);
void mark_pool_entry(TexturePoolEntry *e, bool used);
void release_pool_textures();
bool recreate_pool_textures();
void free_texture_pools();
} // namespace Driver3d

#define DRV_STALL_POINT()                                                                                               \
  do                                                                                                                   \
  {                                                                                                                    \
    if (drv.stallCb)                                                                                                   \
      drv.stallCb->markPoint(MVU_SOURCE_UNIT, __LINE__);                                                                      \
  } while (0)
