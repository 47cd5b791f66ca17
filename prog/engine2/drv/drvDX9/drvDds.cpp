// Textures from DDS data in memory: the header, the pixel-format table, dropping top levels, and
// copying the levels (or the faces of a cube map) into the Direct3D texture. Every size and offset is
// checked against the data before it is used.
#include "drvTex_local.h"

#include <algorithm>
#include <stdint.h>
#include <string.h>

namespace
{
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDSCAPS2_CUBEMAP = 0x200;
// STALL_PIECE is the number of bytes copy_level moves before it marks another point for the stall
// callback.
constexpr int HEADER_BYTES = 128, STALL_PIECE = 16384;

// read_header fills this by position, so the members must keep this order.
struct DdsHeader
{
  uint32_t flags, height, width, mipCount, pfFlags, fourCC, bits, rMask, gMask, bMask, aMask, caps2;
  bool fourcc() const { return pfFlags & DDPF_FOURCC; }
  // The fourth character sits in the top byte; masking it off lets DXT1 to DXT5 all match.
  bool isDxt() const { return fourcc() && (fourCC & 0xFFFFFF) == (D3DFMT_DXT1 & 0xFFFFFF); }
  // Without the flag the data has one level. With it the stored count is taken as it is, so
  // callers must refuse values below 1.
  int mips() const { return (flags & DDSD_MIPMAPCOUNT) ? int(mipCount) : 1; }
};

// Builds the little-endian value from bytes, so p needs no alignment.
uint32_t rd32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Level sizes beyond these cannot be held by any texture (and would overflow the size arithmetic).
constexpr uint32_t MAX_EDGE = 65536;

// False for a block too short or without the "DDS " magic.
bool read_header(const void *data, int size, DdsHeader &h)
{
  const auto *p = static_cast<const uint8_t *>(data);
  // The size test comes first so that rd32 never reads past a short block.
  if (size < HEADER_BYTES || rd32(p) != 0x20534444)
    return false;
  // The offsets count from the start of the data, with the 4 magic bytes included.
  h = {rd32(p + 8), rd32(p + 12), rd32(p + 16), rd32(p + 28), rd32(p + 80), rd32(p + 84), rd32(p + 88), rd32(p + 92),
    rd32(p + 96), rd32(p + 100), rd32(p + 104), rd32(p + 112)};
  return true;
}

struct RgbFormat
{
  uint32_t bits, a, r, g, b;
  D3DFORMAT fmt;
};
// A row matches on the bit count and all four masks together; A8R8G8B8 and X8R8G8B8, for example,
// differ in the alpha mask alone.
const RgbFormat rgb_formats[] = {
  {24, 0, 0xFF0000, 0xFF00, 0xFF, D3DFMT_R8G8B8},
  {32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, D3DFMT_A8R8G8B8},
  {32, 0, 0xFF0000, 0xFF00, 0xFF, D3DFMT_X8R8G8B8},
  {16, 0, 0xF800, 0x7E0, 0x1F, D3DFMT_R5G6B5},
  {16, 0x8000, 0x7C00, 0x3E0, 0x1F, D3DFMT_A1R5G5B5},
  {16, 0, 0x7C00, 0x3E0, 0x1F, D3DFMT_X1R5G5B5},
  {16, 0xF000, 0xF00, 0xF0, 0xF, D3DFMT_A4R4G4B4},
  {8, 0, 0xE0, 0x1C, 0x3, D3DFMT_R3G3B2},
  {8, 0xFF, 0, 0, 0, D3DFMT_A8},
  {16, 0xFF00, 0xE0, 0x1C, 0x3, D3DFMT_A8R3G3B2},
  {16, 0, 0xF00, 0xF0, 0xF, D3DFMT_X4R4G4B4},
  {32, 0xFF000000, 0xFF, 0xFF00, 0xFF0000, D3DFMT_A8B8G8R8},
  {32, 0, 0xFF, 0xFF00, 0xFF0000, D3DFMT_X8B8G8R8},
  {16, 0, 0xFF, 0xFF00, 0, D3DFMT_V8U8},
  {16, 0xFF00, 0xFF, 0, 0, D3DFMT_A8L8},
  {32, 0, 0xFFFF, 0xFFFF0000, 0, D3DFMT_V16U16},
  {16, 0, 0xFFFF, 0, 0, D3DFMT_L16},
};

// The table's format; D3DFMT_UNKNOWN when no row matches. V16U16 counts as G16R16 with DDPF_RGB on 2D data.
D3DFORMAT rgb_format(const DdsHeader &h, bool cube)
{
  for (const RgbFormat &f : rgb_formats)
    if (f.bits == h.bits && f.a == h.aMask && f.r == h.rMask && f.g == h.gMask && f.b == h.bMask)
      return f.fmt == D3DFMT_V16U16 && !cube && (h.pfFlags & DDPF_RGB) ? D3DFMT_G16R16 : f.fmt;
  return D3DFMT_UNKNOWN;
}

// Next mip edge, never below 1: 5 gives 2, and both 1 and 0 give 1.
int half(int64_t v) { return v > 1 ? int(v / 2) : 1; }

// Bytes of one w x h level of the data as it is stored.
int64_t level_bytes(const DdsHeader &h, int blockShift, int64_t w, int64_t ht)
{
  if (h.fourcc())
  {
    // These two formats carry their D3DFORMAT number in the fourCC field but aren't
    // block-compressed, so they are counted per texel.
    if (h.fourCC == D3DFMT_A32B32G32R32F)
      return 16 * w * ht;
    if (h.fourCC == D3DFMT_A16B16G16R16)
      return 8 * w * ht;
    // The shift applies to the whole product. A 256 x 256 level with blockShift 3 is 64 * 64 << 3
    // = 32768 bytes, and a 2 x 2 level still takes one block.
    return (w / 4 > 1 ? w / 4 : 1) * (ht / 4 > 1 ? ht / 4 : 1) << blockShift;
  }
  // Rows are padded to 4 bytes: 3 texels of 24 bits are 9 bytes and take 12.
  return ((w * h.bits / 8 + 3) & ~int64_t(3)) * ht;
}

// Rows of the level as stored: block rows for block-compressed data.
int64_t level_rows(const DdsHeader &h, int64_t ht)
{
  // Must single out the same formats as level_bytes, because copy_level divides one result by the
  // other to get the row size.
  if (h.fourcc() && h.fourCC != D3DFMT_A32B32G32R32F && h.fourCC != D3DFMT_A16B16G16R16)
    return ht / 4 > 1 ? ht / 4 : 1;
  return ht;
}

// The offset just past skip + count levels from offset, or -1 when any of them lies outside size.
int64_t span_end(const DdsHeader &h, int blockShift, int64_t offset, int levels, int size)
{
  int64_t w = h.width, ht = h.height;
  // Checked after each level, so a short block is noticed at once. For 64 x 64 data of 32 bits,
  // two levels from offset 128 end at 128 + 16384 + 4096 = 20608.
  for (int i = 0; i < levels; i++)
  {
    offset += level_bytes(h, blockShift, w, ht);
    if (offset > size)
      return -1;
    w = half(w);
    ht = half(ht);
  }
  return offset;
}

// Copies one level into locked memory; the 16-bit components of A16B16G16R16 data become the bytes
// B, G, R, A of an A8R8G8B8 texel from their high bytes.
void copy_level(const DdsHeader &h, const uint8_t *src, int64_t bytes, int64_t rows, bool convert, uint8_t *dst,
  int pitch)
{
  // Callers refuse levels of 0 bytes before coming here, so rows is at least 1.
  const int64_t rowBytes = bytes / rows;
  int64_t sinceStall = 0;
  if (drv.stallCb)
    drv.stallCb->markPoint(MVU_SOURCE_UNIT, __LINE__);
  for (int64_t y = 0; y < rows; y++, src += rowBytes, dst += pitch)
  {
    if (convert)
    {
      // A source texel takes 8 bytes and a target texel 4; the loop ends at whichever row runs out
      // first.
      for (int64_t x = 0; x * 8 < rowBytes && x * 4 + 3 < pitch; x++)
      {
        const uint8_t *s = src + x * 8;
        uint8_t *d = dst + x * 4;
        // Components are little-endian words, so the odd offsets hold the high bytes: a word
        // 0xAB12 is stored as 12 AB and becomes AB.
        d[0] = s[5];
        d[1] = s[3];
        d[2] = s[1];
        d[3] = s[7];
      }
    }
    else
      memcpy(dst, src, size_t(rowBytes < pitch ? rowBytes : pitch));
    // Rows of 4096 bytes reach 16384 after every fourth row. The last row gets no mark here, as
    // the loop ends with it.
    sinceStall += rowBytes;
    if (drv.stallCb && sinceStall >= STALL_PIECE && y + 1 < rows)
    {
      drv.stallCb->markPoint(MVU_SOURCE_UNIT, __LINE__);
      sinceStall = 0;
    }
  }
  (void)h;
}

// Checks the data's format against the texture's; false with the error set.
bool format_matches(const DdsHeader &h, D3DFORMAT texFormat, bool cube, bool &convert)
{
  // Conversion is needed when create_dds_tex could not get a 16-bit texture and fell back to
  // A8R8G8B8.
  convert = h.fourcc() && h.fourCC == D3DFMT_A16B16G16R16 && texFormat == D3DFMT_A8R8G8B8;
  if (convert || (h.fourcc() && h.fourCC == uint32_t(texFormat)))
    return true;
  if (h.fourcc())
    return DRV_ERROR("non-matching DDS format"), false;
  D3DFORMAT f = rgb_format(h, cube);
  // Works because D3DFMT_UNKNOWN is 0.
  if (!f)
    return DRV_ERROR("Unknown DDPF_RGB format"), false;
  if (f != texFormat)
    return DRV_ERROR("non-matching DDS format"), false;
  return true;
}

// Top levels actually dropped: at most mips - 1, and DXT data stops at an edge of 4.
int drop_levels(const DdsHeader &h, int mips, int skip, int64_t &w, int64_t &ht, bool edgeOnly)
{
  // Keeps at least one level: skip = 5 with 4 mips drops 3. A negative skip drops none.
  int drop = skip < mips - 1 ? skip : mips - 1;
  if (drop < 0)
    drop = 0;
  w = h.width;
  // Cube maps pass edgeOnly, which makes both sizes follow the width.
  ht = edgeOnly ? h.width : h.height;
  for (int i = 0; i < drop; i++)
  {
    // w and ht already describe the level reached, so i is the true count. A 16 x 16 DXT texture
    // with 5 mips and skip = 3 goes 16, 8, 4 and returns 2.
    if (h.isDxt() && (w == 4 || ht == 4))
      return i;
    w = half(w);
    ht = half(ht);
  }
  return drop;
}

// Applies to render targets that go with a depth buffer, or to every render target when the
// limitRtargetSize setting is on.
bool rt_limited(uint32_t flags)
{
  return (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET && ((flags & TEXCF_ZBUF_RT) || drv.set.limitRtargetSize);
}

int64_t clamp64(int64_t v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Declared early because create_dds_cubetex calls it ahead of its definition.
bool load_cube_faces(CubeTexObj *cube, const void *data, int size, int count, int skip);
} // namespace

// Fills count levels of an existing texture, starting skip levels down in the data. The creation
// code uses it for new textures and for the staging textures of the pool, so it checks the data
// again by itself.
bool TexObj::load_dds_tex(const void *data, int size, int count, int skip)
{
  DRV_STALL_POINT();
  if (!data)
    return DRV_ERROR("NULL in load_dds_tex"), false;
  DdsHeader h;
  if (!read_header(data, size, h))
    return DRV_ERROR("invalid DDS format"), false;
  if (h.width > MAX_EDGE || h.height > MAX_EDGE)
    return DRV_ERROR("invalid DDS data"), false;
  bool convert;
  if (!format_matches(h, format, false, convert))
    return false;
  int64_t offset = HEADER_BYTES, w = h.width, ht = h.height;
  // Finds the first wanted level by adding up the sizes of those above it; the offset can't be
  // computed from skip directly because the sizes shrink.
  for (int i = 0; i < skip; i++)
  {
    offset += level_bytes(h, blockShift, w, ht);
    if (offset > size)
      return DRV_ERROR("invalid DDS data"), false;
    w = half(w);
    ht = half(ht);
  }
  // The level reached must have exactly the texture's size: 256 x 256 data with skip = 1 needs a
  // 128 x 128 texture.
  if (w != width || ht != height)
    return DRV_ERROR("non-matching DDS format"), false;
  if (size <= HEADER_BYTES)
    return DRV_ERROR("invalid DDS data"), false;
  const auto *base = static_cast<const uint8_t *>(data);
  for (int i = 0; i < count; i++)
  {
    const int64_t bytes = level_bytes(h, blockShift, w, ht);
    // Tested before the level is locked, so failing here leaves no lock behind, though earlier
    // levels are already overwritten.
    if (bytes <= 0 || offset + bytes > size)
      return DRV_ERROR("invalid DDS data"), false;
    DRV_STALL_POINT();
    D3DLOCKED_RECT lr;
    HRESULT hr = texture->LockRect(UINT(i), &lr, nullptr, 0);
    if (hr != D3D_OK)
      return DRV_ERROR_HR(hr, "lockrect"), false;
    DRV_STALL_POINT();
    // The locked pitch can be larger than a stored row, so the copy goes row by row.
    copy_level(h, base + offset, bytes, level_rows(h, ht), convert, static_cast<uint8_t *>(lr.pBits), lr.Pitch);
    DRV_STALL_POINT();
    texture->UnlockRect(UINT(i));
    DRV_STALL_POINT();
    offset += bytes;
    w = half(w);
    ht = half(ht);
  }
  return true;
}

// Settles size, level count and format from the header first, then takes a pooled texture if one
// fits or creates a new one. Cube data is passed on to create_dds_cubetex. On failure the object
// is deleted and null returned.
BaseTexture *Driver3d::create_dds_tex(const void *data, int size, uint32_t flags, int levels, int skip,
  const char *name)
{
  DRV_STALL_POINT();
  if (!data)
    return DRV_ERROR("NULL in create_dds_tex"), nullptr;
  DdsHeader h;
  if (!read_header(data, size, h))
    return DRV_ERROR("invalid DDS format"), nullptr;
  if (h.caps2 & DDSCAPS2_CUBEMAP)
    return create_dds_cubetex(data, size, flags, levels, skip, name);
  const int mips = h.mips();
  if (mips < 1)
    return DRV_ERROR("invalid number of mipmaps in DDS"), nullptr;
  // Also rejects zero edges, which load_dds_tex would notice only when the level turns out to have
  // no bytes.
  if (h.width < 1 || h.height < 1 || h.width > MAX_EDGE || h.height > MAX_EDGE)
    return DRV_ERROR("invalid DDS data"), nullptr;
  int64_t w, ht;
  const int drop = drop_levels(h, mips, skip, w, ht, false);
  DRV_STALL_POINT();
  const bool rt = (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET;
  TexObj *t = new TexObj(flags);
  if (rt_limited(flags))
  {
    w = w < drv.bb.depthW ? w : drv.bb.depthW;
    ht = ht < drv.bb.depthH ? ht : drv.bb.depthH;
  }
  if (flags & TEXCF_NONPOW2)
  {
    if (!(drv.desc.caps2 & DDCAPS2_NONPOW2))
    {
      delete t;
      return DRV_ERROR("Non-power-2 textures not supported"), nullptr;
    }
    // Textures flagged this way get a single level, whatever the caller asked for.
    levels = 1;
    w = clamp64(w, drv.desc.minTexWidth, drv.desc.maxTexWidth);
    ht = clamp64(ht, drv.desc.minTexHeight, drv.desc.maxTexHeight);
  }
  if (rt_limited(flags))
  {
    while (w > drv.bb.depthW)
      w /= 2;
    while (ht > drv.bb.depthH)
      ht /= 2;
  }
  const int left = mips - drop;
  // levels = 0 means all that are left: 8 mips with 2 dropped give 6, while levels = 4 gives 4.
  const int count = levels && levels < left ? levels : left;
  if (h.fourcc())
  {
    t->format = D3DFORMAT(h.fourCC);
    // The shift is the log2 of the block size, 8 bytes for DXT1 and 16 otherwise. A32B32G32R32F
    // needs none, as level_bytes handles it by itself.
    if (h.fourCC != D3DFMT_A32B32G32R32F)
      t->blockShift = h.fourCC == D3DFMT_DXT1 ? 3 : 4;
  }
  else
  {
    t->format = rgb_format(h, false);
    if (!t->format)
    {
      delete t;
      return DRV_ERROR("Unknown DDPF_RGB format"), nullptr;
    }
    // For uncompressed data this holds bytes per texel and not a shift; level_bytes works from
    // h.bits there.
    t->blockShift = int(h.bits / 8);
  }
  // The data must hold every level asked for before a texture of that size is made.
  if (span_end(h, t->blockShift, HEADER_BYTES, drop + count, size) < 0)
  {
    delete t;
    return DRV_ERROR("invalid DDS data"), nullptr;
  }
  DRV_STALL_POINT();
  // When the pool has no fitting entry, the code goes on to create a texture of its own.
  if (!rt && !(flags & TEXCF_NOPOOL) && (flags & TEXCF_POOLED))
    if (TexturePoolEntry *e = take_pool_entry(int(w), int(ht), count, t->format))
    {
      t->setTexture(pool_entry_texture(e));
      t->levels = uint16_t(count);
      t->width = uint16_t(w);
      t->height = uint16_t(ht);
      TexObj *staging = pool_entry_staging(e);
      if (!staging->load_dds_tex(data, size, count, drop))
      {
        // Detached before the delete because the texture belongs to the pool entry, which has not
        // been marked yet at this point.
        t->setTexture(nullptr);
        delete t;
        return nullptr;
      }
      DRV_STALL_POINT();
      // UpdateTexture copies dirty regions only, so the whole staging texture is marked to be sure
      // everything is transferred.
      staging->texture->AddDirtyRect(nullptr);
      drv.device->UpdateTexture(staging->texture, t->texture);
      mark_pool_entry(e, true);
      t->poolEntry = e;
      DRV_STALL_POINT();
      add_to_texture_table(t);
      return t;
    }
  DRV_STALL_POINT();
  IDirect3DTexture9 *d3dt = nullptr;
  const DWORD usage = rt ? D3DUSAGE_RENDERTARGET : 0;
  // Direct3D 9 allows render targets only in the default pool; managed textures can be locked and
  // survive a device reset.
  const D3DPOOL pool = rt ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  HRESULT hr = drv.device->CreateTexture(UINT(w), UINT(ht), UINT(count), usage, t->format, pool, &d3dt, nullptr);
  // Second try for devices without 16-bit textures. The changed format is what later makes
  // format_matches ask for conversion.
  if (hr != D3D_OK && t->format == D3DFMT_A16B16G16R16)
  {
    hr = drv.device->CreateTexture(UINT(w), UINT(ht), UINT(count), usage, D3DFMT_A8R8G8B8, pool, &d3dt, nullptr);
    if (hr == D3D_OK)
      t->format = D3DFMT_A8R8G8B8;
  }
  if (hr != D3D_OK)
  {
    const uint32_t f = uint32_t(t->format);
    DRV_ERROR("Error creating DDS D3DFORMAT(0x%p; FOURCC=%c%c%c%c) size=%dx%d, levels=%d renderTarget=%s  (hr=%08X)\n",
      (void *)uintptr_t(f), char(f), char(f >> 8), char(f >> 16), char(f >> 24), int(w), int(ht), count,
      rt ? "yes" : "no", unsigned(hr));
    delete t;
    return nullptr;
  }
  tex_stat_line("%s;%p;create_dds_tex;%d;%d;%d;%d;%d;%d\n", name ? name : "", (void *)d3dt, int(h.width),
    int(h.height), drop, int(w), int(ht), tex_stat_size(t->format, int(w), int(ht), int(d3dt->GetLevelCount())));
  DRV_STALL_POINT();
  t->setTexture(d3dt);
  // Read back from Direct3D and not taken from count, so the object holds what was really created.
  t->levels = uint16_t(d3dt->GetLevelCount());
  t->width = uint16_t(w);
  t->height = uint16_t(ht);
  if (!t->load_dds_tex(data, size, count, drop))
  {
    delete t;
    return nullptr;
  }
  DRV_STALL_POINT();
  // Entered only after loading succeeded, so the failure path above has no table slot to clear.
  add_to_texture_table(t);
  DRV_STALL_POINT();
  return t;
}

BaseTexture *Driver3d::create_dds_cubetex(const void *data, int size, uint32_t flags, int levels, int skip,
  const char *name)
{
  if (!data)
    return DRV_ERROR("NULL in create_dds_cubetex"), nullptr;
  DdsHeader h;
  if (!read_header(data, size, h))
    return DRV_ERROR("invalid DDS format"), nullptr;
  if (!(h.caps2 & DDSCAPS2_CUBEMAP))
    return DRV_ERROR("not a cubemap"), nullptr;
  if (h.width != h.height)
    return DRV_ERROR("non-square DDS cubemap"), nullptr;
  const int mips = h.mips();
  if (mips < 1)
    return DRV_ERROR("invalid number of mipmaps in DDS"), nullptr;
  if (h.width < 1 || h.width > MAX_EDGE)
    return DRV_ERROR("invalid DDS data"), nullptr;
  int64_t edge, unused;
  // The height result goes unused, because both edges were derived from the width.
  const int drop = drop_levels(h, mips, skip, edge, unused, true);
  const bool rt = (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET;
  CubeTexObj *t = new CubeTexObj(flags);
  if (rt_limited(flags))
    edge = std::min<int64_t>({edge, drv.bb.depthW, drv.bb.depthH});
  if (flags & TEXCF_NONPOW2)
  {
    if (!(drv.desc.caps2 & DDCAPS2_NONPOW2))
    {
      delete t;
      return DRV_ERROR("Non-power-2 textures not supported"), nullptr;
    }
    levels = 1;
    edge = clamp64(edge, drv.desc.minCubeSize, drv.desc.maxCubeSize);
  }
  if (rt_limited(flags))
  {
    while (edge > drv.bb.depthW)
      edge /= 2;
    while (edge > drv.bb.depthH)
      edge /= 2;
  }
  if (h.fourcc())
  {
    t->format = D3DFORMAT(h.fourCC);
    t->blockShift = h.fourCC == D3DFMT_DXT1 ? 3 : 4;
  }
  else
  {
    // Cube data must carry DDPF_RGB, whereas the 2D path goes by the bit count and masks alone.
    if (!(h.pfFlags & DDPF_RGB))
    {
      delete t;
      return DRV_ERROR("Don`t support format"), nullptr;
    }
    t->format = rgb_format(h, true);
    if (!t->format)
    {
      delete t;
      return DRV_ERROR("Unknown DDPF_RGB format"), nullptr;
    }
    t->blockShift = int(h.bits / 8);
  }
  const int left = mips - drop;
  int count = levels && levels < left ? levels : left;
  // A device without cube mipmaps gets the first kept level; load_cube_faces steps over the rest
  // in the data.
  if (!(drv.desc.caps2 & DDCAPS2_MIPCUBEMAP))
    count = 1;
  // Every face present must be held by the data before a texture of that size is made.
  int faces = 0;
  // The face flags begin at bit 10, which is 0x400, matching the test in load_cube_faces.
  for (int f = 0; f < 6; f++)
    faces += (h.caps2 >> (10 + f)) & 1;
  // Faces follow one another, each with its full mip chain, so all but the last must be complete.
  // The last needs just its first drop + count levels, and as these never exceed mips, the second
  // span_end can't fail once this one has passed.
  const int64_t faceBytes = span_end(h, t->blockShift, 0, mips, size);
  if (faceBytes < 0 || HEADER_BYTES + faceBytes * (faces ? faces - 1 : 0) +
                           span_end(h, t->blockShift, 0, drop + count, size) > size)
  {
    delete t;
    return DRV_ERROR("invalid DDS data"), nullptr;
  }
  IDirect3DCubeTexture9 *d3dt = nullptr;
  HRESULT hr = drv.device->CreateCubeTexture(UINT(edge), UINT(count), rt ? D3DUSAGE_RENDERTARGET : 0, t->format,
    rt ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &d3dt, nullptr);
  if (hr != D3D_OK)
  {
    delete t;
    return DRV_ERROR_HR(hr, "Error creating DDS CubeTexture"), nullptr;
  }
  t->texture = d3dt;
  t->d3dTex = d3dt;
  t->levels = uint16_t(d3dt->GetLevelCount());
  t->size = int(edge);
  tex_stat_line("%s;%p;create_dds_cubetex;%d;%d;%d;%d;%d;%d\n", name ? name : "", (void *)d3dt, int(h.width),
    int(h.height), drop, int(edge), int(edge), 6 * tex_stat_size(t->format, int(edge), int(edge), t->levels));
  add_to_texture_table(t);
  if (!load_cube_faces(t, data, size, count, drop))
  {
    // The cube was entered before loading, so its slot must be cleared, or the table would keep a
    // pointer to a deleted object.
    texture_table()[size_t(t->tableIndex)] = nullptr;
    delete t;
    return nullptr;
  }
  return t;
}

namespace
{
// Walks the data once with a running offset, so every stored level has to be counted, copied or
// not. Returns false at the first failure, with earlier faces already filled.
bool load_cube_faces(CubeTexObj *cube, const void *data, int size, int count, int skip)
{
  DdsHeader h;
  if (!read_header(data, size, h))
    return DRV_ERROR("invalid DDS format"), false;
  if (h.width > MAX_EDGE)
    return DRV_ERROR("invalid DDS data"), false;
  bool convert;
  if (!format_matches(h, cube->format, true, convert))
    return false;
  int64_t edge = h.width;
  for (int i = 0; i < skip; i++)
    edge = half(edge);
  if (edge != cube->size)
    return DRV_ERROR("non-matching DDS format"), false;
  if (size <= HEADER_BYTES)
    return DRV_ERROR("invalid DDS data"), false;
  const auto *base = static_cast<const uint8_t *>(data);
  int64_t offset = HEADER_BYTES;
  for (int face = 0; face < 6; face++)
  {
    // A face that isn't present takes no room in the data, so the offset stays put and that face
    // of the texture isn't written.
    if (!(h.caps2 & (0x400u << face)))
      continue;
    int64_t w = h.width;
    int level = 0;
    for (; level < skip; level++, w = half(w))
      offset += level_bytes(h, cube->blockShift, w, w);
    // level counts in the data and i in the texture; they differ by skip.
    for (int i = 0; i < count; i++, level++)
    {
      const int64_t bytes = level_bytes(h, cube->blockShift, w, w);
      if (bytes <= 0 || offset + bytes > size)
        return DRV_ERROR("invalid DDS data"), false;
      D3DLOCKED_RECT lr;
      HRESULT hr = cube->texture->LockRect(D3DCUBEMAP_FACES(face), UINT(i), &lr, nullptr, 0);
      if (hr != D3D_OK)
        return DRV_ERROR_HR(hr, "lockrect"), false;
      copy_level(h, base + offset, bytes, level_rows(h, w), convert, static_cast<uint8_t *>(lr.pBits), lr.Pitch);
      cube->texture->UnlockRect(D3DCUBEMAP_FACES(face), UINT(i));
      offset += bytes;
      w = half(w);
    }
    // Steps over the levels not loaded so that offset lands on the next face: with 8 mips, skip =
    // 1 and count = 3, four levels remain.
    for (; level < h.mips(); level++, w = half(w))
      offset += level_bytes(h, cube->blockShift, w, w);
  }
  return true;
}
} // namespace
