// Render targets: the back buffer, a texture level, a cube face, and the back buffer drawn in place of a
// multisampled texture (resolved into it when the target changes).
#include "drv_local.h"

namespace
{
// Null detaches the depth buffer, so drawing goes on without a depth test.
IDirect3DSurface9 *depth_for(bool useDepth) { return useDepth ? drv.bb.depth : nullptr; }

// The bound target is exactly this one: same texture, level, face and depth use.
bool is_current(BaseTexture *tex, int level, int face, bool useDepth)
{
  const DrvTargetState &s = drv.rt;
  return s.tex == tex && s.level == level && s.face == face && s.useDepth == useDepth;
}

bool level_desc(const DrvTargetTexture &t, int level, D3DSURFACE_DESC &d)
{
  // The cast relies on restype, so t must have been filled by texture_target_info and be a plain
  // or cube texture.
  HRESULT hr = t.restype == RES3D_CUBETEX ? static_cast<IDirect3DCubeTexture9 *>(t.tex)->GetLevelDesc(UINT(level), &d)
                              : static_cast<IDirect3DTexture9 *>(t.tex)->GetLevelDesc(UINT(level), &d);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "getleveldesc");
    return false;
  }
  return true;
}
} // namespace

// Updates only the record and makes no device calls. Level, face and useDepth keep their values.
void Driver3d::draw_backbuf_as_target()
{
  drv.rt.tex = nullptr;
  drv.rt.surf = &drv.bb;
  drv.rt.w = drv.bb.w;
  drv.rt.h = drv.bb.h;
  drv.rt.fmt = drv.bb.fmt;
}

void Driver3d::resolve_ms_target()
{
  DrvTargetState &s = drv.rt;
  DrvTargetTexture t;
  // surf and tex both set mean the back buffer stands in for a texture. With tex null it is the
  // back buffer itself, and with surf null the texture was drawn to directly; neither needs a
  // resolve.
  if (!s.surf || !s.tex || !texture_target_info(s.tex, t) || t.restype != RES3D_TEX || !drv.bb.color)
    return;
  IDirect3DSurface9 *dest = nullptr;
  if (static_cast<IDirect3DTexture9 *>(t.tex)->GetSurfaceLevel(UINT(s.level), &dest) == D3D_OK)
  {
    // The level occupies the top left corner of the back buffer: a 512x256 level copies only that
    // area, unscaled. The copy from a multisampled surface merges its samples.
    RECT r = {0, 0, s.w, s.h};
    drv.device->StretchRect(drv.bb.color, &r, dest, &r, D3DTEXF_NONE);
    dest->Release();
  }
  set_multisample(false);
  // Makes a second call do nothing. The size still belongs to the texture until the caller fills
  // in the new target.
  s.tex = nullptr;
}

void Driver3d::get_render_target(RenderTarget &rt)
{
  rt.tex = drv.rt.tex;
  rt.level = drv.rt.level;
  rt.face = drv.rt.face;
  rt.useDepth = drv.rt.useDepth;
}

bool Driver3d::restore_render_target(const RenderTarget &rt)
{
  // get_render_target saves a null texture for the back buffer, so null leads back to it.
  if (!rt.tex)
    return set_backbuf_render_target();
  DrvTargetTexture t;
  if (!texture_target_info(rt.tex, t))
    return false;
  if (t.restype == RES3D_TEX)
    return set_tex_render_target(rt.tex, rt.level, rt.useDepth != 0);
  if (t.restype == RES3D_CUBETEX)
    return set_cube_render_target(rt.tex, rt.face, rt.level, rt.useDepth != 0);
  return false;
}

bool Driver3d::set_tex_render_target(BaseTexture *tex, int level, bool useDepth)
{
  return set_render_target(0, tex, level, useDepth);
}

bool Driver3d::set_render_target(int index, BaseTexture *tex, int level, bool useDepth)
{
  // Only target 0 is recorded in drv.rt, so calls for other indices can't be skipped.
  if (index == 0 && tex && is_current(tex, level, 0, useDepth))
    return true;
  HRESULT hr;
  if (!tex)
  {
    if (index == 0)
    {
      DRV_ERROR("NULL in set_render_target");
      return false;
    }
    // Null unbinds an extra target. Direct3D 9 doesn't allow that for target 0, hence the check
    // above.
    hr = drv.device->SetRenderTarget(DWORD(index), nullptr);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, "setrt");
      return false;
    }
    return true;
  }
  DrvTargetTexture t;
  if (!texture_target_info(tex, t) || t.restype != RES3D_TEX)
  {
    DRV_ERROR("NULL in set_render_target");
    return false;
  }
  D3DSURFACE_DESC d;
  if (!level_desc(t, level, d))
    return false;

  if (index == 0 && (t.flags & TEXCF_RTARGET_AA))
  {
    // Must run before drv.rt is overwritten, since it reads the old texture and level from there.
    resolve_ms_target();
    drv.rt = {int(d.Width), int(d.Height), d.Format, &drv.bb, tex, level, 0, useDepth};
    hr = drv.device->SetRenderTarget(0, drv.bb.color);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, "setMSRt");
      return false;
    }
    // Direct3D wants depth and colour surfaces with the same multisampling, so the multisampled
    // depth goes with the back buffer colour.
    hr = drv.device->SetDepthStencilSurface(useDepth ? drv.bb.depthMs : nullptr);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, "setMSRt depth");
      return false;
    }
    set_multisample(true);
    return true;
  }

  IDirect3DSurface9 *surface = nullptr;
  hr = static_cast<IDirect3DTexture9 *>(t.tex)->GetSurfaceLevel(UINT(level), &surface);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "getsurflevel");
    return false;
  }
  hr = drv.device->SetRenderTarget(DWORD(index), surface);
  // The device holds its own reference to a bound surface, so this one can go before the result is
  // checked.
  surface->Release();
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setrt");
    return false;
  }
  // A depth surface must cover the whole target. A 1024x1024 level against a 1280x720 depth buffer
  // is refused because 1024 exceeds 720.
  if (index == 0 && useDepth && !(t.flags & TEXCF_ZBUF_RT) &&
      (int(d.Width) > drv.bb.depthW || int(d.Height) > drv.bb.depthH))
  {
    DRV_ERROR_HR(0, "texture cannot use zbuffer, size exceeds screen size");
    return false;
  }
  // Extra targets leave the record and the depth buffer as target 0 set them.
  if (index != 0)
    return true;
  // drv.rt still describes the previous target here, so its picture is resolved before the record
  // is replaced.
  resolve_ms_target();
  drv.rt = {int(d.Width), int(d.Height), d.Format, nullptr, tex, level, 0, useDepth};
  drv.device->SetDepthStencilSurface(depth_for(useDepth));
  return true;
}

bool Driver3d::set_cube_render_target(BaseTexture *tex, int face, int level, bool useDepth)
{
  if (!tex)
  {
    DRV_ERROR("NULL in set_render_target");
    return false;
  }
  // Includes the face, so moving to another face of the same cube texture is not skipped.
  if (is_current(tex, level, face, useDepth))
    return true;
  DrvTargetTexture t;
  if (!texture_target_info(tex, t) || t.restype != RES3D_CUBETEX)
  {
    DRV_ERROR("NULL in set_render_target");
    return false;
  }
  D3DSURFACE_DESC d;
  if (!level_desc(t, level, d))
    return false;
  IDirect3DSurface9 *surface = nullptr;
  HRESULT hr =
    static_cast<IDirect3DCubeTexture9 *>(t.tex)->GetCubeMapSurface(D3DCUBEMAP_FACES(face), UINT(level), &surface);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "GetCubeMapSurface");
    return false;
  }
  hr = drv.device->SetRenderTarget(0, surface);
  drv.device->SetDepthStencilSurface(depth_for(useDepth));
  surface->Release();
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setrt");
    return false;
  }
  // As for plain textures, the old record has to be resolved before the next line replaces it.
  resolve_ms_target();
  drv.rt = {int(d.Width), int(d.Height), d.Format, nullptr, tex, level, face, useDepth};
  return true;
}

bool Driver3d::set_backbuf_render_target()
{
  // The texture test matters: a multisampled texture also has surf at drv.bb, and must still be
  // resolved.
  if (drv.rt.surf == &drv.bb && !drv.rt.tex)
    return true;
  resolve_ms_target();
  drv.rt.w = drv.bb.w;
  drv.rt.h = drv.bb.h;
  drv.rt.fmt = drv.bb.fmt;
  drv.rt.surf = &drv.bb;
  drv.rt.tex = nullptr;
  HRESULT hr = drv.device->SetRenderTarget(0, drv.bb.color);
  drv.device->SetDepthStencilSurface(drv.bb.depthMs);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setrt");
    return false;
  }
  return true;
}

bool Driver3d::get_target_size(int &w, int &h)
{
  // The size of the bound level, not of the whole texture or the back buffer: level 1 of a 512x512
  // texture gives 256x256.
  w = drv.rt.w;
  h = drv.rt.h;
  return true;
}
