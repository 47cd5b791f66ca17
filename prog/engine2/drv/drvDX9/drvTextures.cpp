// Driver textures: the format tables filled at device creation, size rounding, creating 2D and cube
// textures, the driver texture table and what a device reset and shutdown do with the textures.
#include "drvTex_local.h"

#include <dataBlock/mvu_dataBlock.h>
#include <image/mvu_image.h>
#include <image/mvu_imageRescale.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_files.h>

#include <algorithm>
#include <stdarg.h>
#include <stdio.h>

namespace
{
using F = D3DFORMAT;

// Candidate lists by entry kind, alpha kind and depth preference (8 / 16 / 32).
struct Candidates
{
  // Lists shorter than 13 are padded with zeros, which is D3DFMT_UNKNOWN, and accepts() refuses
  // that value, so the padding is never picked.
  F f[13];
};
// X8L8 and L6 carry bump offsets together with luminance, so they belong to the dudv lists, unlike
// A8L8 and A4L4.
constexpr F R3 = D3DFMT_R3G3B2, R5 = D3DFMT_R5G6B5, X1 = D3DFMT_X1R5G5B5, A1 = D3DFMT_A1R5G5B5, X4 = D3DFMT_X4R4G4B4,
            A4 = D3DFMT_A4R4G4B4, A8R3 = D3DFMT_A8R3G3B2, R8 = D3DFMT_R8G8B8, X8 = D3DFMT_X8R8G8B8,
            A8 = D3DFMT_A8R8G8B8, L8 = D3DFMT_L8, A4L4 = D3DFMT_A4L4, A8L8 = D3DFMT_A8L8, V8U8 = D3DFMT_V8U8,
            V16U16 = D3DFMT_V16U16, X8L8 = D3DFMT_X8L8V8U8, L6 = D3DFMT_L6V5U5;

// Rows follow the alpha kind and columns the depth preference, and the first format the device
// takes wins, so order is priority. Rows 1 to 3 hold only formats with alpha: such a request may
// lose colour precision but not its alpha channel. For example, row 2 with depth 16 tries A4R4G4B4
// before A1R5G5B5.
const Candidates colour_lists[4][3] = {
  {{{R3, R5, X1, A1, X4, A4, A8R3, R8, X8, A8, L8, A4L4, A8L8}},
    {{R5, X1, A1, X4, A4, R3, A8R3, R8, X8, A8, L8, A4L4, A8L8}},
    {{X8, A8, R8, R5, X1, A1, X4, A4, R3, A8R3, L8, A8L8, A4L4}}},
  {{{A1, A4, A8R3, A8, A4L4, A8L8}}, {{A1, A4, A8R3, A8, A4L4, A8L8}}, {{A8, A1, A4, A8R3, A8L8, A4L4}}},
  {{{A4, A8R3, A1, A8, A4L4, A8L8}}, {{A4, A1, A8R3, A8, A4L4, A8L8}}, {{A8, A4, A1, A8R3, A8L8, A4L4}}},
  {{{A8R3, A4, A1, A8, A4L4, A8L8}}, {{A4, A8R3, A1, A8, A8L8, A4L4}}, {{A8, A4, A1, A8R3, A8L8, A4L4}}},
};
// Same layout as colour_lists, with the luminance formats moved to the front; colour formats stay
// as a fallback for devices without them.
const Candidates luminance_lists[4][3] = {
  {{{L8, A4L4, A8L8, R3, R5, X1, A1, X4, A4, A8R3, R8, X8, A8}},
    {{L8, A4L4, A8L8, R5, X1, A1, X4, A4, R3, A8R3, R8, X8, A8}},
    {{L8, A8L8, A4L4, X8, A8, R8, R5, X1, A1, X4, A4, R3, A8R3}}},
  {{{A4L4, A8L8, A1, A4, A8R3, A8}}, {{A4L4, A8L8, A1, A4, A8R3, A8}}, {{A8L8, A4L4, A8, A1, A4, A8R3}}},
  {{{A4L4, A8L8, A4, A8R3, A1, A8}}, {{A4L4, A8L8, A4, A1, A8R3, A8}}, {{A8L8, A4L4, A8, A4, A1, A8R3}}},
  {{{A4L4, A8L8, A8R3, A4, A1, A8}}, {{A8L8, A4L4, A4, A8R3, A1, A8}}, {{A8L8, A4L4, A8, A4, A1, A8R3}}},
};
// Row 0 prefers plain offset formats and may fall back to those with luminance; row 1 holds only
// formats with luminance, because a request for it could not be met by V8U8.
const Candidates dudv_lists[2][3] = {
  {{{V8U8, V16U16, X8L8, L6}}, {{V8U8, V16U16, X8L8, L6}}, {{V16U16, V8U8, X8L8, L6}}},
  {{{L6, X8L8}}, {{L6, X8L8}}, {{X8L8, L6}}},
};

struct TexFormatTable
{
  // D3DFMT_UNKNOWN here and in the arrays below means the device takes no candidate, and the
  // create functions then fail.
  F pal8;
  F colour[4][3], luminance[4][3], rt[4][3], zrt[4][3];
  F dudv[3][3]; // alpha kinds 0-1, 2, 3
};
TexFormatTable tables[2]; // 2D, cube

// Indexed by the format code in the flag bits from TEXCF_FORMAT_SHIFT up, so the order must stay
// in step with those codes. Code 0 means no explicit format, and the range checks below depend on
// the length of 17.
const F explicit_formats[17] = {D3DFMT_UNKNOWN, D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10, D3DFMT_A16B16G16R16,
  D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_G16R16, D3DFMT_G16R16F, D3DFMT_G32R32F, D3DFMT_R16F, D3DFMT_R32F,
  D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_A8R8G8B8, D3DFMT_V16U16, D3DFMT_L16};

bool texture_stats_enabled = false;
// Slots may be null: a destroyed texture leaves a hole instead of moving the others, since each
// texture keeps its own index in tableIndex. Loops over the table must test for null.
std::vector<DriverTex *> table;

// The answer depends on the adapter, device type and display format in drv, so these must be set
// before the tables are filled.
bool accepts(D3DRESOURCETYPE t, DWORD usage, F f)
{
  return f != D3DFMT_UNKNOWN &&
         drv.d3d->CheckDeviceFormat(UINT(drv.adapter), drv.devType, drv.adapterFormat, usage, t, f) == D3D_OK;
}

F pick(D3DRESOURCETYPE t, DWORD usage, const Candidates &c)
{
  for (F f : c.f)
    if (accepts(t, usage, f))
      return f;
  return D3DFMT_UNKNOWN;
}

// Picks a target format that can be used together with the back buffer's depth surface, so
// drv.bb.depthFmt must already be known. With zbitsSameAsRender the colour and depth bit counts
// must be equal too, so beside a 16-bit depth format a 32-bit colour candidate is passed over even
// if the device would take the pair.
F pick_depth_matched(D3DRESOURCETYPE t, const Candidates &c)
{
  for (F f : c.f)
  {
    if (!accepts(t, D3DUSAGE_RENDERTARGET, f))
      continue;
    if (drv.set.zbitsSameAsRender && d3dformat_bits(f) != d3dformat_bits(drv.bb.depthFmt))
      continue;
    if (drv.d3d->CheckDepthStencilMatch(UINT(drv.adapter), drv.devType, drv.adapterFormat, f, drv.bb.depthFmt) ==
        D3D_OK)
      return f;
  }
  return D3DFMT_UNKNOWN;
}

// Both target tables draw on the colour lists, so the luminance order plays no part for render
// targets. Dudv rows 1 and 2 get the same result because format_from_table gives alpha kinds 2 and
// 3 a row each.
void fill_texformat_table(TexFormatTable &tab, D3DRESOURCETYPE t)
{
  tab.pal8 = accepts(t, 0, D3DFMT_P8) ? D3DFMT_P8 : D3DFMT_UNKNOWN;
  for (int a = 0; a < 4; a++)
    for (int d = 0; d < 3; d++)
    {
      tab.colour[a][d] = pick(t, 0, colour_lists[a][d]);
      tab.luminance[a][d] = pick(t, 0, luminance_lists[a][d]);
      tab.rt[a][d] = pick(t, D3DUSAGE_RENDERTARGET, colour_lists[a][d]);
      tab.zrt[a][d] = pick_depth_matched(t, colour_lists[a][d]);
    }
  for (int d = 0; d < 3; d++)
  {
    tab.dudv[0][d] = pick(t, 0, dudv_lists[0][d]);
    tab.dudv[1][d] = tab.dudv[2][d] = pick(t, 0, dudv_lists[1][d]);
  }
}

F format_from_table(const TexFormatTable &tab, uint32_t flags)
{
  // Bits 6 and 7 of the flags are the alpha kind, 0 to 3, which is the row in the candidate lists.
  int a = (flags >> 6) & 3;
  uint32_t bits = flags & TEXCF_BITSMASK;
  // Anything other than the 8 or 16 bit request, including no depth request at all, counts as 32.
  int d = bits == TEXCF_BITS8 ? 0 : bits == TEXCF_BITS16 ? 1 : 2;
  switch (flags & TEXCF_TYPEMASK)
  {
    case TEXCF_COLOR: return tab.colour[a][d];
    case TEXCF_LUMINANCE: return tab.luminance[a][d];
    case TEXCF_PAL8: return tab.pal8;
    // Alpha kinds 0 and 1 share row 0, kind 2 goes to row 1 and kind 3 to row 2, which keeps the
    // index inside the three rows.
    case TEXCF_DUDV: return tab.dudv[a < 2 ? 0 : a - 1][d];
    case TEXCF_RTARGET: return (flags & TEXCF_ZBUF_RT) ? tab.zrt[a][d] : tab.rt[a][d];
    default: return D3DFMT_UNKNOWN;
  }
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Clamps to the device limits, rounds to powers of two, then raises the shorter side until the
// aspect limit holds. With a limit of 8, 1024x16 has a ratio of 64, so the height becomes 1024 / 8
// = 128. A limit of 0 means the device sets none.
void round_tex_size(int &w, int &h)
{
  const DriverDesc &d = drv.desc;
  w = Driver3d::round_pow2(clampi(w, d.minTexWidth, d.maxTexWidth));
  h = Driver3d::round_pow2(clampi(h, d.minTexHeight, d.maxTexHeight));
  const int aspect = d.maxTexAspect;
  if (aspect)
  {
    if (w >= h && w / h > aspect)
      h = Driver3d::round_pow2(w / aspect);
    else if (w < h && h / w > aspect)
      w = Driver3d::round_pow2(h / aspect);
  }
}

bool limits_rt(uint32_t flags) { return (flags & TEXCF_ZBUF_RT) || drv.set.limitRtargetSize; }

// Block-compressed and unlisted formats give 0, so callers must deal with DXT first. With
// forStats, depth formats and A2B10G10R10 count as 0 as well, which keeps them out of the
// statistics sizes.
int bytes_per_pixel(F f, bool forStats)
{
  switch (f)
  {
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4: return 1;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8: case D3DFMT_L6V5U5: case D3DFMT_L16:
    case D3DFMT_R16F: return 2;
    case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: return forStats ? 0 : 2;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2R10G10B10: case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: case D3DFMT_G16R16: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10: case D3DFMT_G16R16F: case D3DFMT_R32F: return 4;
    case D3DFMT_A2B10G10R10: return forStats ? 0 : 4;
    case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8: return forStats ? 0 : 4;
    case D3DFMT_A16B16G16R16: case D3DFMT_Q16W16V16U16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F: return 8;
    case D3DFMT_A32B32G32R32F: return 16;
    default: return 0;
  }
}

bool is_dxt(F f)
{
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// Direct3D 9 refuses to reset a device while default-pool resources exist, and the create
// functions put render targets there. Managed textures survive a reset and are left alone. The
// texture objects stay in the table, so pointers held by callers remain valid.
void release_for_reset()
{
  for (DriverTex *t : table)
    if (t && (t->flags & TEXCF_TYPEMASK) == TEXCF_RTARGET)
      t->releaseD3dTex();
  Driver3d::release_pool_textures();
}

// Stops at the first failure, so targets later in the table are then still without a Direct3D
// texture.
bool recreate_after_reset()
{
  if (!Driver3d::recreate_pool_textures())
    return false;
  for (DriverTex *t : table)
    if (t && (t->flags & TEXCF_TYPEMASK) == TEXCF_RTARGET && !t->recreate())
      return false;
  return true;
}

void release_all_textures()
{
  Driver3d::release_pool_textures();
  // The device holds a reference to a bound texture, so the stages are emptied before the objects
  // release theirs. After a failed device creation there is no device and the loop does not run.
  for (DWORD i = 0; i < 8 && drv.device; i++)
    drv.device->SetTexture(i, nullptr);
  // The table is emptied before the first delete, so nothing that runs meanwhile can find a
  // half-deleted list in it.
  std::vector<DriverTex *> live;
  live.swap(table);
  for (DriverTex *t : live)
    delete t;
  // The pools go last because ~TexObj still marks its pool entry as unused.
  Driver3d::free_texture_pools();
}

bool target_info(BaseTexture *tex, DrvTargetTexture &out)
{
  DriverTex *t = driver_tex(tex);
  out = {t->d3dTex, tex->restype(), t->flags};
  return true;
}
// A destroyed texture leaves the table, the render target and every stage it is bound to.
void forget_texture(BaseTexture *t, int tableIndex)
{
  // A negative index means the texture was never entered in the table.
  if (tableIndex >= 0)
    Driver3d::texture_table()[size_t(tableIndex)] = nullptr;
  // Rendering returns to the back buffer while the texture still exists; otherwise drv.rt.tex
  // would point to a deleted object.
  if (drv.rt.tex == t)
    Driver3d::set_backbuf_render_target();
  Driver3d::unbind_texture_everywhere(t);
}

// The bytes of every level of a 2-D or cube texture (one face for a cube).
template <class D3dTexture>
int levels_size(D3dTexture *texture)
{
  if (!texture)
    return 0;
  int sum = 0;
  for (DWORD i = 0; i < texture->GetLevelCount(); i++)
  {
    D3DSURFACE_DESC d;
    // Each level is measured from its real size, so a 1x1 DXT1 level counts as a whole block of 8
    // bytes. A level whose description fails adds nothing.
    if (texture->GetLevelDesc(i, &d) == D3D_OK)
      sum += Driver3d::level_bytes(d.Format, int(d.Width), int(d.Height));
  }
  return sum;
}
} // namespace

std::vector<DriverTex *> &Driver3d::texture_table() { return table; }

void Driver3d::add_to_texture_table(DriverTex *t)
{
  // The first hole is reused before the table grows, so its length follows the largest number of
  // textures alive at once, not the number ever created.
  for (size_t i = 0; i < table.size(); i++)
    if (!table[i])
    {
      table[i] = t;
      t->tableIndex = int(i);
      return;
    }
  t->tableIndex = int(table.size());
  table.push_back(t);
}

int Driver3d::round_pow2(int v)
{
  if (v <= 1)
    return 1;
  int p = 1;
  while (p * 2 <= v)
    p *= 2;
  // p is the largest power not above v, and the nearer neighbour wins with ties going down: 7
  // gives 8 (1 < 3), while 6 gives 4 (2 is not less than 2).
  return 2 * p - v < v - p ? 2 * p : p;
}

// DXT data is stored in 4x4 blocks of 8 or 16 bytes, with partial blocks counted whole: a 5x5 DXT1
// level is 2 * 2 * 8 = 32 bytes.
int Driver3d::level_bytes(D3DFORMAT f, int w, int h)
{
  if (is_dxt(f))
    return ((w + 3) / 4) * ((h + 3) / 4) * (f == D3DFMT_DXT1 ? 8 : 16);
  return w * h * bytes_per_pixel(f, false);
}

// An estimate that takes a quarter of the previous size for each level and ignores the minimum
// block size: 4x4 DXT1 with three levels gives 8 + 2 + 0 = 10. The cap of 16 levels keeps the
// shift at 30 or less, within the width of an int.
int Driver3d::tex_stat_size(D3DFORMAT f, int w, int h, int levels)
{
  int bytes0 = f == D3DFMT_DXT1 ? w * h / 2 : is_dxt(f) ? w * h : w * h * bytes_per_pixel(f, true);
  int size = 0;
  for (int i = 0; i < levels && i < 16; i++)
    size += bytes0 >> (2 * i);
  return size;
}

void Driver3d::tex_stat_line(const char *format, ...)
{
  if (!texture_stats_enabled)
    return;
  // Opened and closed for each line, so lines already written survive a later crash. If the file
  // cannot be opened the line is dropped, since statistics must not disturb texture creation.
  FILE *f = fopen("texlog.csv", "ab");
  if (!f)
    return;
  va_list ap;
  va_start(ap, format);
  vfprintf(f, format, ap);
  va_end(ap);
  fclose(f);
}

// An explicit format code overrides the type, alpha and depth flags, and its format is returned
// without asking the device. Support shows in check_texformat or when the texture is created.
D3DFORMAT Driver3d::tex_format_from_flags(uint32_t flags)
{
  uint32_t code = flags >> TEXCF_FORMAT_SHIFT;
  if (code)
    return code < 17 ? explicit_formats[code] : D3DFMT_UNKNOWN;
  return format_from_table(tables[0], flags);
}

D3DFORMAT Driver3d::cubetex_format_from_flags(uint32_t flags)
{
  uint32_t code = flags >> TEXCF_FORMAT_SHIFT;
  // Codes 11 to 14, which are DXT1, DXT3, DXT5 and A8R8G8B8 in explicit_formats, are refused for
  // cubes. An A8R8G8B8 cube can still come from the table through the ordinary flags.
  if (code)
    return code < 17 && (code < 11 || code > 14) ? explicit_formats[code] : D3DFMT_UNKNOWN;
  return format_from_table(tables[1], flags);
}

// Needs the adapter and back-buffer depth format already chosen. It succeeds even if some table
// entries stay unknown; a request for such an entry fails when the texture is created.
bool Driver3d::init_texture_formats()
{
  fill_texformat_table(tables[0], D3DRTYPE_TEXTURE);
  fill_texformat_table(tables[1], D3DRTYPE_CUBETEXTURE);
  DataBlock params;
  // Points into params, so it must not be used after this function. Without the file or its debug
  // block the statistics stay off.
  const DataBlock *debug = nullptr;
  if (params.load("config/GameParams.blk"))
    debug = params.getBlockByName("debug");
  texture_stats_enabled = debug && debug->getBool("textureStatistics", false);
  if (texture_stats_enabled)
  {
    // The old log is removed because tex_stat_line appends; the header is written through the same
    // function, so the switch has to be set first.
    delete_file("texlog.csv");
    tex_stat_line("name;pointer;created;max W;max H;mip;real W;real H;size\n");
  }
  set_texture_hooks({target_info, release_for_reset, recreate_after_reset, release_all_textures});
  return true;
}

bool Driver3d::check_texformat(uint32_t flags)
{
  F f = tex_format_from_flags(flags);
  DWORD usage = (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET ? D3DUSAGE_RENDERTARGET : 0;
  return accepts(D3DRTYPE_TEXTURE, usage, f);
}

// Settles the size, then the format, creates the Direct3D texture, enters it in the table and
// uploads the image last. Each failure deletes the object and returns null, with the error text
// set on the paths handled here.
BaseTexture *Driver3d::create_tex(TexImage32 *image, int width, int height, uint32_t flags, int levels,
  const char *name)
{
  const bool rt = (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET;
  // An image without pixels (a loaded file can say 0 x n) has nothing to scale from.
  if (image && (image->width == 0 || image->height == 0))
  {
    DRV_ERROR("image of %dx%d pixels", image->width, image->height);
    return nullptr;
  }
  // Antialiasing is dropped, not refused, when it cannot be had: the target must fit in the back
  // buffer. This comes before the TexObj is built, so its stored flags tell what was really
  // granted.
  if ((flags & TEXCF_RTARGET_AA) &&
      !(rt && drv.set.rtargetAa && get_max_aa() && width <= drv.bb.w && height <= drv.bb.h))
    flags &= ~TEXCF_RTARGET_AA;
  TexObj *t = new TexObj(flags);
  const int askW = width, askH = height;
  if (image)
  {
    // A zero width or height is taken from the image; without an image both must be given.
    width = width ? width : image->width;
    height = height ? height : image->height;
  }
  else if (!width || !height)
  {
    DRV_ERROR("create_tex: no size specified");
    delete t;
    return nullptr;
  }
  // Such targets must not exceed the back buffer's depth surface, which is used with them.
  if (rt && limits_rt(flags))
  {
    width = width < drv.bb.depthW ? width : drv.bb.depthW;
    height = height < drv.bb.depthH ? height : drv.bb.depthH;
  }
  if (flags & TEXCF_NONPOW2)
  {
    if (!(drv.desc.caps2 & DDCAPS2_NONPOW2))
    {
      DRV_ERROR("Non-power-2 textures not supported");
      delete t;
      return nullptr;
    }
    // Such textures get one level and are clamped but not rounded.
    levels = 1;
    width = clampi(width, drv.desc.minTexWidth, drv.desc.maxTexWidth);
    height = clampi(height, drv.desc.minTexHeight, drv.desc.maxTexHeight);
  }
  else
    round_tex_size(width, height);
  // Checked again because rounding can go up: with a depth width of 1000, a request for 1000
  // rounds to 1024 and is halved to 512, still a power of two.
  if (rt && limits_rt(flags))
  {
    while (width > drv.bb.depthW)
      width /= 2;
    while (height > drv.bb.depthH)
      height /= 2;
  }
  t->format = tex_format_from_flags(flags);
  if (!t->format)
  {
    DRV_ERROR("texture format not supported");
    delete t;
    return nullptr;
  }
  t->blockShift = t->format == D3DFMT_DXT1 ? 3 : is_dxt(t->format) ? 4 : 1;
  DWORD usage = (rt ? D3DUSAGE_RENDERTARGET : 0) | ((flags & TEXCF_AUTOMIPS) ? D3DUSAGE_AUTOGENMIPMAP : 0);
  IDirect3DTexture9 *d3dt = nullptr;
  // Direct3D 9 allows render targets only in the default pool. The managed pool keeps a system
  // copy of other textures, so they need no work on a reset.
  HRESULT hr = drv.device->CreateTexture(UINT(width), UINT(height), UINT(levels), usage, t->format,
    rt ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &d3dt, nullptr);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "Error creating texture");
    delete t;
    return nullptr;
  }
  t->setTexture(d3dt);
  // Asking for 0 levels means a full chain, so the real count is read back; recreate() and the
  // statistics rely on it.
  t->levels = uint16_t(d3dt->GetLevelCount());
  t->width = uint16_t(width);
  t->height = uint16_t(height);
  tex_stat_line("%s;%p;create_tex;%d;%d;%d;%d;%d;%d\n", name ? name : "", (void *)d3dt, askW, askH, 0, width, height,
    tex_stat_size(t->format, width, height, t->levels));
  add_to_texture_table(t);
  if (image)
  {
    TexImage32 *img = image;
    // If the sizes differ, img is replaced by a rescaled copy from main_allocator, while the
    // caller's image stays the caller's to free.
    bool ok = fit_image_size(&img, width, height, main_allocator);
    // The rescaled copy goes also when the upload ends in a thrown fatal error.
    struct CopyOwner
    {
      TexImage32 *copy;
      ~CopyOwner()
      {
        if (copy)
          main_allocator->free(copy);
      }
    } owner{img != image ? img : nullptr};
    ok = ok && t->updateTex32(img->pixels(), width * 4, 0, 1);
    if (!ok)
    {
      // The destructor does not touch the table, so the slot is cleared here; otherwise the next
      // reset would reach a deleted object.
      table[t->tableIndex] = nullptr;
      delete t;
      return nullptr;
    }
  }
  return t;
}

// Follows the same steps as create_tex, but with a single edge length, limited by the smaller side
// of the depth surface, and with no image upload.
BaseTexture *Driver3d::create_cubetex(int size, uint32_t flags, int levels, const char *name)
{
  const bool rt = (flags & TEXCF_TYPEMASK) == TEXCF_RTARGET;
  CubeTexObj *t = new CubeTexObj(flags);
  const int askSize = size;
  if (rt && limits_rt(flags))
    size = std::min({size, drv.bb.depthW, drv.bb.depthH});
  // Rounding may lift the size above the depth surface again, hence the halving below.
  size = round_pow2(clampi(size, drv.desc.minCubeSize, drv.desc.maxCubeSize));
  if (rt && limits_rt(flags))
  {
    while (size > drv.bb.depthW)
      size /= 2;
    while (size > drv.bb.depthH)
      size /= 2;
  }
  t->format = cubetex_format_from_flags(flags);
  if (!t->format)
  {
    DRV_ERROR("CubeTexture format not supported");
    delete t;
    return nullptr;
  }
  // Without mipmapped cube support a request for a chain is reduced to the top level instead of
  // failing.
  if (!(drv.desc.caps2 & DDCAPS2_MIPCUBEMAP))
    levels = 1;
  IDirect3DCubeTexture9 *d3dt = nullptr;
  HRESULT hr = drv.device->CreateCubeTexture(UINT(size), UINT(levels), rt ? D3DUSAGE_RENDERTARGET : 0, t->format,
    rt ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &d3dt, nullptr);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "Error creating CubeTexture");
    delete t;
    return nullptr;
  }
  t->texture = d3dt;
  t->d3dTex = d3dt;
  t->levels = uint16_t(d3dt->GetLevelCount());
  t->size = size;
  // The estimate covers one face, so it is multiplied by six here and in destroy().
  tex_stat_line("%s;%p;create_cubetex;%d;%d;%d;%d;%d;%d\n", name ? name : "", (void *)d3dt, askSize, askSize, 0, size,
    size, 6 * tex_stat_size(t->format, size, size, t->levels));
  add_to_texture_table(t);
  return t;
}

// Texture objects.

TexObj::TexObj(uint32_t f)
{
  flags = f;
  s.lodBias = drv.set.textureLod;
  // Direct3D 9 devices with conditional support take sizes that are not powers of two only with
  // clamped addressing and no mipmaps, so the sampler state starts that way.
  if (f & TEXCF_NONPOW2)
  {
    s.filter = TEXFILTER_LINEAR;
    s.addressU = s.addressV = D3DTADDRESS_CLAMP;
    s.mipFilter = TEXMIPMAP_NONE;
  }
}

TexObj::~TexObj()
{
  if (readback)
  {
    // The readback surface is kept locked while it is held, so it is unlocked before its release.
    readback->UnlockRect();
    readback->Release();
  }
  // A pooled texture belongs to its pool: the entry is only marked unused and the texture is not
  // released.
  if (poolEntry)
    Driver3d::mark_pool_entry(poolEntry, false);
  else if (texture)
    texture->Release();
}

// The line is logged with a negative size, so the size column adds up to what is still alive.
// Logging comes first, while the texture pointer exists, and forget_texture() must run before the
// delete because it compares and unbinds this pointer.
void TexObj::destroy()
{
  if (texture)
    Driver3d::tex_stat_line("NULL;%p;Tex::destroy;%d;%d;%d;%d;%d;%d\n", (void *)texture, width, height, 0, width,
      height, -Driver3d::tex_stat_size(format, width, height, levels));
  forget_texture(this, tableIndex);
  delete this;
}

void TexObj::preload()
{
  if (texture && !(flags & 0x6))
    texture->PreLoad();
}

int TexObj::ressize() const { return levels_size(texture); }

bool TexObj::getinfo(TextureInfo *info, int level)
{
  info->flags = flags;
  D3DSURFACE_DESC d;
  // Between releaseD3dTex() and recreate() there is no texture, and the query then fails like an
  // invalid call.
  HRESULT hr = texture ? texture->GetLevelDesc(UINT(level), &d) : D3DERR_INVALIDCALL;
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "getinfo");
    return false;
  }
  info->width = uint16_t(d.Width);
  info->height = uint16_t(d.Height);
  return true;
}

bool TexObj::addDirtyRect(const RECT *rect)
{
  HRESULT hr = texture->AddDirtyRect(rect);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "lockrect");
    return false;
  }
  return true;
}

// Does the destructor's work but keeps the object, its size, format and flags for recreate(). The
// pointers are cleared so that the destructor does not release them a second time.
void TexObj::releaseD3dTex()
{
  if (readback)
  {
    readback->UnlockRect();
    readback->Release();
    readback = nullptr;
  }
  if (poolEntry)
  {
    Driver3d::mark_pool_entry(poolEntry, false);
    poolEntry = nullptr;
  }
  else if (texture)
    texture->Release();
  setTexture(nullptr);
}

bool TexObj::recreate()
{
  // Called for render targets after a reset, hence the fixed usage and pool. The stored size is
  // already rounded and limited, so it is used as it is; on failure the object stays without a
  // texture.
  IDirect3DTexture9 *t = nullptr;
  HRESULT hr = drv.device->CreateTexture(width, height, levels, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t,
    nullptr);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "Error recreating texture");
    return false;
  }
  setTexture(t);
  return true;
}

// Addressing starts clamped so that filtering at a face's edge does not wrap round to its opposite
// side.
CubeTexObj::CubeTexObj(uint32_t f)
{
  flags = f;
  kind = 1;
  s.lodBias = drv.set.textureLod;
  s.addressU = s.addressV = D3DTADDRESS_CLAMP;
}

CubeTexObj::~CubeTexObj()
{
  if (texture)
    texture->Release();
}

void CubeTexObj::destroy()
{
  if (texture)
    Driver3d::tex_stat_line("NULL;%p;CubeTex::destroy;%d;%d;%d;%d;%d;%d\n", (void *)texture, size, size, 0, size,
      size, -6 * Driver3d::tex_stat_size(format, size, size, levels));
  forget_texture(this, tableIndex);
  delete this;
}

void CubeTexObj::preload()
{
  if (texture && !(flags & 0x6))
    texture->PreLoad();
}

int CubeTexObj::ressize() const { return levels_size(texture); }

bool CubeTexObj::getinfo(CubeTextureInfo *info, int level)
{
  info->flags = flags;
  D3DSURFACE_DESC d;
  HRESULT hr = texture ? texture->GetLevelDesc(UINT(level), &d) : D3DERR_INVALIDCALL;
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "CubeTex::getinfo");
    return false;
  }
  info->size = int(d.Width);
  return true;
}

void CubeTexObj::releaseD3dTex()
{
  if (texture)
    texture->Release();
  // Both pointers name the same texture and hold one reference between them, so one Release is
  // followed by clearing both.
  texture = nullptr;
  d3dTex = nullptr;
}

bool CubeTexObj::recreate()
{
  IDirect3DCubeTexture9 *t = nullptr;
  HRESULT hr = drv.device->CreateCubeTexture(UINT(size), levels, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t,
    nullptr);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "Error recreating cubic texture");
    return false;
  }
  texture = t;
  d3dTex = t;
  return true;
}
