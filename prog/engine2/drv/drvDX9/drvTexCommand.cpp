// The driver's multipurpose command (texture list, texture memory, occlusion queries, the mode that
// binds no texture in place of 2D ones) and the level-0 copy between textures and the back buffer.
#include "drvTex_local.h"

#include <generic/mvu_dynArray.h>

namespace
{
// The switch for the replacement mode. While it is off, replace_target has no effect, so command 8
// can leave the old pointer in place.
bool replace_on = false;
// Null means that each 2D texture is replaced; otherwise only this one is. It is compared, never
// dereferenced.
BaseTexture *replace_target = nullptr;

// Rebuilds the caller's array from the start, skipping free table slots. It stores BaseTexture
// pointers, not the table's DriverTex pointers, which may differ because the object has two bases.
int list_textures(void *p1)
{
  auto *out = static_cast<DynArray *>(p1);
  if (!out)
    return 0;
  out->count = 0;
  for (DriverTex *t : Driver3d::texture_table())
    if (t)
    {
      BaseTexture *b = t->getBaseTexture();
      dyn_array_append(out, &b, sizeof(b), 8);
    }
  return out->count;
}

// Does not wait: -1 means no result yet or a failed call, so callers poll. A null query counts as
// 0 visible pixels. Flushing pushes queued commands to the device so that polling can finish.
int query_result(IDirect3DQuery9 *q, bool flush)
{
  if (!q)
    return 0;
  DWORD v = 0;
  return q->GetData(&v, 4, flush ? D3DGETDATA_FLUSH : 0) == D3D_OK ? int(v) : -1;
}

// Level 0 of a 2D texture, the multisampled surface of the one being drawn into, or the back buffer.
IDirect3DSurface9 *surface_of(BaseTexture *t, bool source)
{
  IDirect3DSurface9 *s = nullptr;
  if (t && !(source && (driver_tex(t)->flags & TEXCF_RTARGET_AA) && drv.rt.tex == t))
    static_cast<TexObj *>(static_cast<Tex *>(t))->texture->GetSurfaceLevel(0, &s);
  else if (drv.bb.color)
  {
    s = drv.bb.color;
    // GetSurfaceLevel hands out a reference of its own; this one matches it, so the caller can
    // release either kind of surface the same way.
    s->AddRef();
  }
  return s;
}
} // namespace

bool Driver3d::texture_replaced(BaseTexture *t)
{
  return replace_on && t && t->restype() == RES3D_TEX && (!replace_target || replace_target == t);
}

int Driver3d::driver_command(int command, void *p1, void *p2, void *)
{
  switch (command)
  {
    case 0: return list_textures(p1);
    case 2: return int(drv.device->GetAvailableTextureMem());
    case 3:
    {
      // Commands 3 and 6 take the address of the query pointer, because they create or clear it; 4
      // and 5 take the query itself. The query is created on first use and reused afterwards.
      auto *q = static_cast<IDirect3DQuery9 **>(p1);
      if (!*q && drv.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, q) != D3D_OK)
        *q = nullptr;
      if (*q)
        (*q)->Issue(D3DISSUE_BEGIN);
      return 0;
    }
    case 4:
      if (p1)
        static_cast<IDirect3DQuery9 *>(p1)->Issue(D3DISSUE_END);
      return 0;
    case 5: return query_result(static_cast<IDirect3DQuery9 *>(p1), p2 != nullptr);
    case 6:
    {
      auto *q = static_cast<IDirect3DQuery9 **>(p1);
      if (*q)
        (*q)->Release();
      *q = nullptr;
      return 0;
    }
    case 7:
      replace_on = true;
      replace_target = static_cast<BaseTexture *>(p1);
      return 0;
    case 8:
      replace_on = false;
      return 0;
    default: return 0;
  }
}

bool Driver3d::stretch_rect(BaseTexture *source, BaseTexture *dest, const RECT *sourceRect, const RECT *destRect)
{
  // Null stands for the back buffer on either side; cube textures are refused.
  if ((source && source->restype() != RES3D_TEX) || (dest && dest->restype() != RES3D_TEX))
    return false;
  IDirect3DSurface9 *src = surface_of(source, true), *dst = surface_of(dest, false);
  const bool ok = src && dst && drv.device->StretchRect(src, sourceRect, dst, destRect, D3DTEXF_NONE) == D3D_OK;
  // Each surface is released on its own, since one may have been obtained when the other was not.
  if (src)
    src->Release();
  if (dst)
    dst->Release();
  return ok;
}
