// Vertex declarations, vertex shaders and pixel shaders as handles. Not in the default pool: they survive a
// device reset and are released at shutdown.
#include "drv_local.h"
#include "drvHandleTable.h"
#include "drvVdecl.h"

namespace
{
// Without a free stack, reserve scans for an empty entry. A creation that fails after reserve
// therefore loses no handle: its entry stays empty and is found again.
DrvHandleTable<IDirect3DVertexDeclaration9, 512, false> vdecls;
DrvHandleTable<IDirect3DVertexShader9, 8, false> vertex_shaders;
// With a free stack, a handle comes back into use only through remove, not by its entry being
// empty.
DrvHandleTable<IDirect3DPixelShader9, 512, true> pixel_shaders;
} // namespace

int Driver3d::create_vdecl(const uint32_t *tokens)
{
  if (!tokens)
  {
    DRV_ERROR("NULL in create_vdecl(VSD)");
    return -1;
  }
  int h = vdecls.reserve();
  if (h < 0)
  {
    DRV_ERROR("Not enough memory");
    return -1;
  }
  vdecls.put(h, nullptr);
  Tab<D3DVERTEXELEMENT9> elements(main_allocator);
  convert_vsd_to_vdecl(tokens, elements);
  IDirect3DVertexDeclaration9 *decl = nullptr;
  HRESULT hr = drv.device->CreateVertexDeclaration(elements.begin(), &decl);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "create_vdecl(VSD)");
    return -1;
  }
  vdecls.put(h, decl);
  return h;
}

void Driver3d::delete_vdecl(int h) { vdecls.remove(h); }

bool Driver3d::setvdecl(int h)
{
  // Null stands for both a handle out of range and an empty entry, so one test covers the two.
  IDirect3DVertexDeclaration9 *decl = vdecls.get(h);
  if (!decl)
  {
    DRV_ERROR("Bad VDECL");
    return false;
  }
  HRESULT hr = drv.device->SetVertexDeclaration(decl);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setvdecl");
    return false;
  }
  return true;
}

bool Driver3d::set_fvf_vdecl(uint32_t fvf)
{
  // Direct3D replaces the bound declaration with one derived from the FVF code, so no handle is
  // involved; a later setvdecl replaces it in turn.
  HRESULT hr = drv.device->SetFVF(fvf);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "set_fvf_vdecl");
    return false;
  }
  return true;
}

int Driver3d::create_vertex_shader(const uint32_t *byteCode)
{
  int h = vertex_shaders.reserve();
  if (h < 0)
  {
    DRV_ERROR("Not enough memory");
    return -1;
  }
  vertex_shaders.put(h, nullptr);
  IDirect3DVertexShader9 *vs = nullptr;
  HRESULT hr = drv.device->CreateVertexShader(reinterpret_cast<const DWORD *>(byteCode), &vs);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "create_vertex_shader");
    return -1;
  }
  vertex_shaders.put(h, vs);
  return h;
}

void Driver3d::delete_vertex_shader(int h) { vertex_shaders.remove(h); }

bool Driver3d::set_vertex_shader(int h)
{
  IDirect3DVertexShader9 *vs = nullptr;
  // -1 is the request to unbind: the null shader returns vertex work to the fixed pipeline. Any
  // other handle must have a live shader.
  if (h != -1)
  {
    vs = vertex_shaders.get(h);
    if (!vs)
    {
      DRV_ERROR("Bad VPROG");
      return false;
    }
  }
  HRESULT hr = drv.device->SetVertexShader(vs);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "set_vertex_shader");
    return false;
  }
  return true;
}

bool Driver3d::set_vs_const(int first, const float *data, int count)
{
  // first and count are in registers of four floats, so a count of 2 reads 8 floats from data.
  HRESULT hr = drv.device->SetVertexShaderConstantF(UINT(first), data, UINT(count));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "set_vs_const");
    return false;
  }
  return true;
}

int Driver3d::create_pixel_shader(const uint32_t *byteCode)
{
  IDirect3DPixelShader9 *ps = nullptr;
  HRESULT hr = drv.device->CreatePixelShader(reinterpret_cast<const DWORD *>(byteCode), &ps);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "create_pixel_shader error");
    return -1;
  }
  // The shader is created before a handle is taken, so a failed compilation can't strand a handle
  // popped from the free stack. The price is that a full table has to release the new shader.
  int h = pixel_shaders.reserve();
  if (h < 0)
  {
    ps->Release();
    DRV_ERROR("Not enough memory");
    return -1;
  }
  pixel_shaders.put(h, ps);
  return h;
}

void Driver3d::delete_pixel_shader(int h) { pixel_shaders.remove(h); }

bool Driver3d::set_pixel_shader(int h)
{
  // A zero mask means no pixel shader support; the call fails without a message.
  // apply_shader_model can change the mask.
  if (!drv.desc.psVersionMask)
    return false;
  IDirect3DPixelShader9 *ps = nullptr;
  if (h != -1)
  {
    // Only the range is checked here, so an empty entry binds null, just as -1 does.
    if (!pixel_shaders.valid(h))
    {
      DRV_ERROR("invalid pixel shader handle");
      return false;
    }
    ps = pixel_shaders.get(h);
  }
  HRESULT hr = drv.device->SetPixelShader(ps);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "SetPixelShader error");
    return false;
  }
  return true;
}

bool Driver3d::set_ps_const(int first, const float *data, int count)
{
  if (!drv.desc.psVersionMask)
    return false;
  HRESULT hr = drv.device->SetPixelShaderConstantF(UINT(first), data, UINT(count));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "SetPixelShaderConstant error");
    return false;
  }
  return true;
}

// Called by shutdown_device while the device is still alive. Handles given out before this must
// not be used afterwards.
void Driver3d::free_vertex_programs()
{
  vertex_shaders.freeAll();
  vdecls.freeAll();
}

void Driver3d::free_pixel_shaders() { pixel_shaders.freeAll(); }
