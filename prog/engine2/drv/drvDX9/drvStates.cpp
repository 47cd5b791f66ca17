// Render-state setters, the sampler and stage caches with their defaults, culling with the mirror switch and
// fog with its vertex/pixel choice.
#include "drv_local.h"
#include "drvStateCache.h"

#include <initializer_list>
#include <string.h>

DrvStateCache drv_cache;

namespace
{
struct RS
{
  D3DRENDERSTATETYPE state;
  DWORD value;
};

// Sends the states in order and stops at the first failure; those already sent stay in force.
// Callers update their cache only after true.
bool send(std::initializer_list<RS> states)
{
  for (const RS &s : states)
  {
    HRESULT hr = drv.device->SetRenderState(s.state, s.value);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, "setstate error");
      return false;
    }
  }
  return true;
}

// Direct3D takes float states as their bit pattern in a DWORD: 1.0f goes as 0x3F800000, not as 1.
DWORD fbits(float f)
{
  DWORD d;
  memcpy(&d, &f, 4);
  return d;
}

// While set, set_cull swaps clockwise and counter-clockwise on the way to the device.
bool mirror = false;
} // namespace

void Driver3d::reset_mirror_and_recording()
{
  mirror = false;
  end_recording_flag();
}

// Changes only the caches and sends nothing, so it can run before a device exists;
// apply_default_states does the sending.
void Driver3d::reset_state_cache()
{
  for (DrvSamplerCache &s : drv_cache.samplers)
  {
    s.borderColor = 0xDEAFBABE;
    s.lodBias = 0.f;
    s.maxAnisotropy = 1;
    s.maxMipLevel = 0;
    memset(s.bytes, 0xFF, sizeof(s.bytes));
    s.texture = nullptr;
  }
  for (int i = 0; i < 8; i++)
  {
    drv_cache.stages[i].texCoordIndex = i;
    drv_cache.stages[i].transformFlags = 0;
  }
  // 0xFF equals no real mode, so set_fog_mode assumes nothing about the device and sends every
  // state it depends on. fogFormula is left alone and is used by the next fog mode.
  drv_cache.fogMode = 0xFF;
  drv_cache.cullMode = D3DCULL_CCW;
}

// Describes a device with fog off and both fog modes at D3DFOG_NONE, which is 0. After this,
// set_fog_mode(0) sends only the enable state.
void Driver3d::reset_fog_caches()
{
  drv_cache.fogMode = 0;
  drv_cache.fogFormula = 0;
}

// Sends the cached sampler values, so the caches must hold the wanted defaults first.
void Driver3d::apply_default_states()
{
  for (DWORD i = 0; i < 16; i++)
  {
    const DrvSamplerCache &s = drv_cache.samplers[i];
    drv.device->SetSamplerState(i, D3DSAMP_MIPMAPLODBIAS, fbits(s.lodBias));
    drv.device->SetSamplerState(i, D3DSAMP_MAXANISOTROPY, DWORD(s.maxAnisotropy));
    drv.device->SetSamplerState(i, D3DSAMP_MAXMIPLEVEL, DWORD(s.maxMipLevel));
    drv.device->SetSamplerState(i, D3DSAMP_BORDERCOLOR, s.borderColor);
  }
  for (DWORD i = 0; i < 8; i++)
  {
    // A disabled colour operation also ends the stages after it, so no fixed-pipeline texturing is
    // left on.
    drv.device->SetTextureStageState(i, D3DTSS_COLOROP, D3DTOP_DISABLE);
    drv.device->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, i);
    drv.device->SetTextureStageState(i, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  }
  set_cull(drv_cache.cullMode);
  set_z_enable(true);
  set_z_write(true);
  // With the mode still 0xFF this sends nothing and returns true, because set_fog_mode acts only
  // on 0, 1 and 2.
  set_fog_mode(drv_cache.fogMode);
}

bool Driver3d::set_alpha_blend(bool on) { return send({{D3DRS_ALPHABLENDENABLE, on}}); }
bool Driver3d::set_blend(int src, int dst)
{
  // Choosing factors also turns blending on, so a caller who wants it off must call
  // set_alpha_blend(false) afterwards. The separate alpha, alpha test and stencil function setters
  // work the same way.
  return send({{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, DWORD(src)}, {D3DRS_DESTBLEND, DWORD(dst)}});
}
bool Driver3d::set_separate_alpha_blend(bool on) { return send({{D3DRS_SEPARATEALPHABLENDENABLE, on}}); }
bool Driver3d::set_alpha_blend_func(int src, int dst)
{
  return send({{D3DRS_SEPARATEALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLENDALPHA, DWORD(src)}, {D3DRS_DESTBLENDALPHA, DWORD(dst)}});
}
bool Driver3d::set_blend_factor(E3DCOLOR c) { return send({{D3DRS_BLENDFACTOR, c.u}}); }
bool Driver3d::set_alpha_blend_op(int op) { return send({{D3DRS_BLENDOP, DWORD(op)}}); }
bool Driver3d::set_alpha_test(bool on) { return send({{D3DRS_ALPHATESTENABLE, on}}); }
bool Driver3d::set_alpha_test_func(int func, int ref)
{
  return send({{D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ALPHAFUNC, DWORD(func)}, {D3DRS_ALPHAREF, DWORD(ref)}});
}
bool Driver3d::set_alpha_func(int func) { return send({{D3DRS_ALPHAFUNC, DWORD(func)}}); }
bool Driver3d::set_z_write(bool on) { return send({{D3DRS_ZWRITEENABLE, on}}); }
bool Driver3d::set_z_func(int func) { return send({{D3DRS_ZFUNC, DWORD(func)}}); }
bool Driver3d::set_z_enable(bool on)
{
  // The w-buffer takes precedence whenever the description has its capability bit.
  DWORD mode = !on ? D3DZB_FALSE : (drv.desc.caps3 & DDCAPS3_WBUFFER) ? D3DZB_USEW : D3DZB_TRUE;
  return send({{D3DRS_ZENABLE, mode}});
}
bool Driver3d::set_depth_bias(float bias) { return send({{D3DRS_DEPTHBIAS, fbits(bias)}}); }
bool Driver3d::set_slope_depth_bias(float bias)
{
  // Without the capability nothing is sent and the caller gets false, with no error message.
  if (!(drv.desc.caps2 & DDCAPS2_SLOPE_DEPTH_BIAS))
    return false;
  return send({{D3DRS_SLOPESCALEDEPTHBIAS, fbits(bias)}});
}
bool Driver3d::set_stencil(bool on) { return send({{D3DRS_STENCILENABLE, on}}); }
bool Driver3d::set_stencil_func_mask(int func, int ref, int mask)
{
  return send({{D3DRS_STENCILENABLE, TRUE}, {D3DRS_STENCILFUNC, DWORD(func)}, {D3DRS_STENCILREF, DWORD(ref)},
    {D3DRS_STENCILMASK, DWORD(mask)}});
}
bool Driver3d::set_stencil_func(int func, int ref)
{
  // Leaves the stencil mask as it was last set; set_stencil_func_mask is the one that changes it.
  return send({{D3DRS_STENCILENABLE, TRUE}, {D3DRS_STENCILFUNC, DWORD(func)}, {D3DRS_STENCILREF, DWORD(ref)}});
}
bool Driver3d::set_stencil_op(int fail, int zfail, int pass)
{
  // Sets only the operations; the stencil test itself is not switched on here.
  return send({{D3DRS_STENCILFAIL, DWORD(fail)}, {D3DRS_STENCILZFAIL, DWORD(zfail)}, {D3DRS_STENCILPASS, DWORD(pass)}});
}
bool Driver3d::set_fog_color(E3DCOLOR c) { return send({{D3DRS_FOGCOLOR, c.u}}); }
bool Driver3d::set_fog_density(float d) { return send({{D3DRS_FOGDENSITY, fbits(d)}}); }
bool Driver3d::set_range_fog(bool on) { return send({{D3DRS_RANGEFOGENABLE, on}}); }
// Bit i enables plane i, so mask 5 turns on planes 0 and 2. The equations come from setclipplane.
bool Driver3d::set_clip_plane_enable(int mask) { return send({{D3DRS_CLIPPLANEENABLE, DWORD(mask)}}); }
bool Driver3d::set_fill_mode(bool wireframe)
{
  return send({{D3DRS_FILLMODE, wireframe ? DWORD(D3DFILL_WIREFRAME) : DWORD(D3DFILL_SOLID)}});
}

bool Driver3d::set_write_mask(int mask)
{
  HRESULT hr = drv.device->SetRenderState(D3DRS_COLORWRITEENABLE, DWORD(mask));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setstate writemask error");
    return false;
  }
  return true;
}

bool Driver3d::set_multisample(bool on)
{
  // Without multisampling there is nothing to switch, and success lets callers skip the test.
  if (drv.msType == D3DMULTISAMPLE_NONE)
    return true;
  return send({{D3DRS_MULTISAMPLEANTIALIAS, on}});
}

bool Driver3d::set_cull(int mode)
{
  // The cache keeps the mode asked for, not the one sent. With mirror on, a request for CCW sends
  // CW and caches CCW; when mirror goes off, resending the cached CCW gives the right side again.
  // D3DCULL_NONE is never swapped.
  int sent = mode;
  if (mirror && (mode == D3DCULL_CW || mode == D3DCULL_CCW))
    sent = mode == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW;
  if (!send({{D3DRS_CULLMODE, DWORD(sent)}}))
    return false;
  drv_cache.cullMode = mode;
  return true;
}

bool Driver3d::toggle_cull_invert()
{
  mirror = !mirror;
  // Resends the cached mode so the flip takes effect at once.
  return set_cull(drv_cache.cullMode);
}

int Driver3d::get_cull_mode() { return drv_cache.cullMode; }
int Driver3d::get_fog_mode() { return drv_cache.fogMode; }

// Keeps at most one of the vertex and table fog modes active and sends only what differs from the
// previous mode. Going from 1 to 2 clears the vertex mode and sets the table mode; fog is already
// enabled. From 0 it enables fog and sets the mode, and from 0xFF it also clears the other one.
// The cache changes only if every send succeeded, so a retry starts from the old mode.
bool Driver3d::set_fog_mode(int mode)
{
  const int prev = drv_cache.fogMode;
  const DWORD formula = DWORD(drv_cache.fogFormula);
  bool ok = true;
  if (mode == 0)
  {
    ok = send({{D3DRS_FOGENABLE, FALSE}});
    // Only the mode that was in use needs clearing; an unknown previous mode clears both.
    if (ok && prev == 1)
      ok = send({{D3DRS_FOGVERTEXMODE, D3DFOG_NONE}});
    else if (ok && prev == 2)
      ok = send({{D3DRS_FOGTABLEMODE, D3DFOG_NONE}});
    else if (ok && prev != 0)
      ok = send({{D3DRS_FOGVERTEXMODE, D3DFOG_NONE}, {D3DRS_FOGTABLEMODE, D3DFOG_NONE}});
  }
  else if (mode == 1 || mode == 2)
  {
    const bool vertex = mode == 1;
    // Refused before anything is sent, so the device and the cache keep the old fog.
    if (!(drv.desc.caps & (vertex ? DDCAPS_VERTEX_FOG : DDCAPS_PIXEL_FOG)))
    {
      DRV_ERROR(vertex ? "Vertex fog not supported" : "Pixel fog not supported");
      return false;
    }
    const D3DRENDERSTATETYPE other = vertex ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE;
    const D3DRENDERSTATETYPE mine = vertex ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE;
    const int otherMode = vertex ? 2 : 1;
    if (prev == otherMode)
      ok = send({{other, D3DFOG_NONE}});
    else if (prev == 0)
      ok = send({{D3DRS_FOGENABLE, TRUE}});
    else if (prev != mode)
      ok = send({{other, D3DFOG_NONE}, {D3DRS_FOGENABLE, TRUE}});
    // Sent even when the mode is unchanged, which brings the device to the cached formula.
    ok = ok && send({{mine, formula}});
  }
  else
    return true;
  if (ok)
    drv_cache.fogMode = mode;
  return ok;
}

bool Driver3d::set_fog_formula(int formula)
{
  bool ok = true;
  // With fog off or unknown the formula is only stored, and the next set_fog_mode(1) or
  // set_fog_mode(2) sends it.
  if (drv_cache.fogMode == 1)
    ok = send({{D3DRS_FOGVERTEXMODE, DWORD(formula)}});
  else if (drv_cache.fogMode == 2)
    ok = send({{D3DRS_FOGTABLEMODE, DWORD(formula)}});
  if (ok)
    drv_cache.fogFormula = formula;
  return ok;
}

bool Driver3d::setclipplane(int index, const Point4 &plane)
{
  const float p[4] = {plane.x, plane.y, plane.z, plane.w};
  HRESULT hr = drv.device->SetClipPlane(DWORD(index), p);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setclipplane error");
    return false;
  }
  return true;
}

bool Driver3d::set_gamma_ramp(const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256])
{
  D3DGAMMARAMP ramp;
  // The size comes from the ramp member because red is a pointer here, and its own sizeof would
  // not be the 512 bytes of 256 entries.
  memcpy(ramp.red, red, sizeof(ramp.red));
  memcpy(ramp.green, green, sizeof(ramp.green));
  memcpy(ramp.blue, blue, sizeof(ramp.blue));
  drv.device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  return true;
}
