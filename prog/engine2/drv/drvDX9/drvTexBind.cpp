// Binding textures to stages with the sampler states stored on them, sent only when they differ from
// the stage's cache (or while a state block records), and the thin texture-stage setters.
#include "drvStateCache.h"
#include "drvTex_local.h"

#include <string.h>

namespace
{
// Indices into a stage cache's bytes array. send_samplers reaches the V slot as B_ADDRU + 1, so
// B_ADDRV must stay directly after B_ADDRU.
enum
{
  B_ADDRU,
  B_ADDRV,
  B_ADDRW,
  B_MAG,
  B_MIN,
  B_MIP,
};

// SetSamplerState takes a DWORD even for float states, so the LOD bias travels as its raw bit
// pattern: 0.5f becomes 0x3F000000, whereas a numeric cast would give 0.
DWORD fbits(float f)
{
  DWORD d;
  memcpy(&d, &f, 4);
  return d;
}

bool send_sampler(int stage, D3DSAMPLERSTATETYPE st, DWORD v)
{
  HRESULT hr = drv.device->SetSamplerState(DWORD(stage), st, v);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "stagestate error");
    return false;
  }
  return true;
}

// The value comes twice: in the cache's own type for the comparison and as the bits the device
// gets, which differ for floats. With force set, the state is sent even when the cache already
// matches.
template <class T>
bool send_cached(int stage, D3DSAMPLERSTATETYPE st, T &cache, T value, DWORD bits, bool force)
{
  if (!force && cache == value)
    return true;
  if (!send_sampler(stage, st, bits))
    return false;
  // The cache changes only after the device accepted the value, so a failed send is tried again on
  // the next bind.
  cache = value;
  return true;
}

DWORD min_mag_filter(const DriverTex &t)
{
  switch (t.s.filter)
  {
    case TEXFILTER_POINT: return D3DTEXF_POINT;
    case TEXFILTER_LINEAR: return D3DTEXF_LINEAR;
    // Falls back to linear when the device does not report anisotropic filtering.
    case TEXFILTER_BEST: return (drv.desc.caps & DDCAPS_ANISOTROPY) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    case TEXFILTER_NONE: return D3DTEXF_NONE;
    default:
      // Other codes, including the initial 0, defer to the remaining settings: an anisotropy above
      // 1 wins, else the driver's setting for this texture's kind decides.
      if (t.s.anisotropy > 1)
        return D3DTEXF_ANISOTROPIC;
      return drv.texFilter.linear[t.kind] ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  }
}

// A nonzero code on the texture overrides the driver's default for its kind. Whatever is neither
// linear nor point turns mipmapping off.
DWORD mip_filter(const DriverTex &t)
{
  int code = t.s.mipFilter ? t.s.mipFilter : drv.texFilter.mipLevel[t.kind];
  return code == TEXMIPMAP_LINEAR ? D3DTEXF_LINEAR : code == TEXMIPMAP_POINT ? D3DTEXF_POINT : D3DTEXF_NONE;
}

bool send_samplers(int stage, const DriverTex &t)
{
  DrvSamplerCache &c = drv_cache.samplers[stage];
  // A state block captures only what is set while it records, so a value skipped because it
  // matches the cache would be absent from the block.
  const bool force = Driver3d::is_recording_state_block();
  if (!send_cached(stage, D3DSAMP_MIPMAPLODBIAS, c.lodBias, t.s.lodBias, fbits(t.s.lodBias), force) ||
      !send_cached(stage, D3DSAMP_MAXANISOTROPY, c.maxAnisotropy, int(t.s.anisotropy), t.s.anisotropy, force) ||
      !send_cached(stage, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel, int(t.s.maxMipLevel), t.s.maxMipLevel, force))
    return false;
  // An address mode 0 means "leave the device as it is"; it is only remembered.
  const uint8_t address[2] = {t.s.addressU, t.s.addressV};
  const D3DSAMPLERSTATETYPE addressState[2] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV};
  for (int i = 0; i < 2; i++)
  {
    // Remembering 0 makes the next real mode differ from the cache. After wrap, then 0, a texture
    // with wrap is sent again although the device never left it.
    if (address[i] == 0)
      c.bytes[B_ADDRU + i] = 0;
    else if (!send_cached(stage, addressState[i], c.bytes[B_ADDRU + i], address[i], address[i], force))
      return false;
  }
  // The border colour matters only when U or V uses border addressing. Otherwise neither device
  // nor cache is touched, and a later border texture compares against the last colour really sent.
  if ((c.bytes[B_ADDRU] == D3DTADDRESS_BORDER || c.bytes[B_ADDRV] == D3DTADDRESS_BORDER) &&
      !send_cached(stage, D3DSAMP_BORDERCOLOR, c.borderColor, t.s.borderColor, t.s.borderColor, force))
    return false;
  const uint8_t mm = uint8_t(min_mag_filter(t)), mip = uint8_t(mip_filter(t));
  return send_cached(stage, D3DSAMP_MAGFILTER, c.bytes[B_MAG], mm, mm, force) &&
         send_cached(stage, D3DSAMP_MINFILTER, c.bytes[B_MIN], mm, mm, force) &&
         send_cached(stage, D3DSAMP_MIPFILTER, c.bytes[B_MIP], mip, mip, force);
}

bool stage_state(int stage, D3DTEXTURESTAGESTATETYPE st, int value)
{
  HRESULT hr = drv.device->SetTextureStageState(DWORD(stage), st, DWORD(value));
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "stagestate error");
    return false;
  }
  return true;
}
} // namespace

// A null or replaced texture clears the stage and leaves its sampler states alone. A stage outside
// 0 to 15 fails before the device or the cache array is touched.
bool Driver3d::settex(int stage, BaseTexture *texture)
{
  DriverTex *t = texture_replaced(texture) ? nullptr : driver_tex(texture);
  IDirect3DBaseTexture9 *d3dt = t ? t->d3dTex : nullptr;
  // The stage caches have 16 entries; the device has no more texture stages either.
  HRESULT hr = stage >= 0 && stage < 16 ? drv.device->SetTexture(DWORD(stage), d3dt) : D3DERR_INVALIDCALL;
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "settex error");
    return false;
  }
  // Holds the texture the caller asked for, even when the replacement mode bound null instead.
  // unbind_texture_everywhere searches by this pointer.
  drv_cache.samplers[stage].texture = texture;
  return !t || send_samplers(stage, *t);
}

// Finds the stages through the cache instead of asking the device, so it sees only bindings made
// through settex.
void Driver3d::unbind_texture_everywhere(BaseTexture *t)
{
  for (int i = 0; i < 16; i++)
    if (drv_cache.samplers[i].texture == t)
    {
      drv.device->SetTexture(DWORD(i), nullptr);
      drv_cache.samplers[i].texture = nullptr;
    }
}

bool Driver3d::set_stage_texcoord_index(int stage, int value)
{
  if (!stage_state(stage, D3DTSS_TEXCOORDINDEX, value))
    return false;
  // Recorded only after the device took the value, so a failure leaves the previous index in the
  // cache.
  drv_cache.stages[stage].texCoordIndex = value;
  return true;
}

bool Driver3d::set_stage_transform_flags(int stage, int value)
{
  if (!stage_state(stage, D3DTSS_TEXTURETRANSFORMFLAGS, value))
    return false;
  drv_cache.stages[stage].transformFlags = uint32_t(value);
  return true;
}

// These six setters go straight to the device on each call and keep no cached value.
bool Driver3d::set_stage_color_op(int stage, int op) { return stage_state(stage, D3DTSS_COLOROP, op); }
bool Driver3d::set_stage_color_arg1(int stage, int v) { return stage_state(stage, D3DTSS_COLORARG1, v); }
bool Driver3d::set_stage_color_arg2(int stage, int v) { return stage_state(stage, D3DTSS_COLORARG2, v); }
bool Driver3d::set_stage_alpha_op(int stage, int op) { return stage_state(stage, D3DTSS_ALPHAOP, op); }
bool Driver3d::set_stage_alpha_arg1(int stage, int v) { return stage_state(stage, D3DTSS_ALPHAARG1, v); }
bool Driver3d::set_stage_alpha_arg2(int stage, int v) { return stage_state(stage, D3DTSS_ALPHAARG2, v); }

bool Driver3d::set_texture_factor(E3DCOLOR color)
{
  HRESULT hr = drv.device->SetRenderState(D3DRS_TEXTUREFACTOR, color.u);
  if (hr != D3D_OK)
  {
    DRV_ERROR_HR(hr, "setstate error");
    return false;
  }
  return true;
}
