// Viewport, clears, vertex sources and the four draw calls.
#include "drv_local.h"
#include "drvBuffers.h"

#include <debug/mvu_fatal.h>

namespace
{
// Running totals over the four draw calls; a draw that Direct3D rejects is not counted.
Driver3d::DrawStats draw_stats = {};

void count_draw(int primCount)
{
  draw_stats.calls++;
  draw_stats.primitives += primCount;
}
} // namespace

Driver3d::DrawStats Driver3d::get_draw_stats() { return draw_stats; }

bool Driver3d::setview(int x, int y, int w, int h, float minz, float maxz)
{
  D3DVIEWPORT9 vp = {DWORD(x), DWORD(y), DWORD(w), DWORD(h), minz, maxz};
  HRESULT hr = drv.device->SetViewport(&vp);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setview error");
    return false;
  }
  return true;
}

// On failure the output arguments are left untouched.
bool Driver3d::getview(int &x, int &y, int &w, int &h, float &minz, float &maxz)
{
  D3DVIEWPORT9 vp;
  HRESULT hr = drv.device->GetViewport(&vp);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "getview error");
    return false;
  }
  x = int(vp.X);
  y = int(vp.Y);
  w = int(vp.Width);
  h = int(vp.Height);
  minz = vp.MinZ;
  maxz = vp.MaxZ;
  return true;
}

// Drops the clear bits that the current surfaces can't serve, since Direct3D fails the whole clear
// if depth or stencil is requested but absent. With flags 7, a format without stencil leaves 3,
// and no depth surface leaves 1. If no bit remains, the call succeeds without clearing.
bool Driver3d::clearview(int flags, E3DCOLOR color, float z, int stencil)
{
  flags = drv.bb.depth ? flags & drv.clearMask : flags & ~6;
  if (!flags)
    return true;
  HRESULT hr = drv.device->Clear(0, nullptr, DWORD(flags), color.u, z, DWORD(stencil));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "clearview error");
    return false;
  }
  return true;
}

// Binds a vertex buffer from offset 0. A null buffer is a fatal error here, not a way to unbind
// the stream.
bool Driver3d::setvsrc(int stream, Vbuffer *vb, int stride)
{
  if (!vb)
    MVU_FATAL("NULL in setvsrc");
  IDirect3DVertexBuffer9 *buffer = vb->impl()->vertexBuffer();
  HRESULT hr = drv.device->SetStreamSource(UINT(stream), buffer, 0, UINT(stride));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setvsrc");
    return false;
  }
  // The binding is recorded only after Direct3D accepts it, and the mask keeps the index within 0
  // to 15.
  drv.streams.vb[stream & 15] = buffer;
  drv.streams.stride[stream & 15] = stride;
  return true;
}

// kind holds the D3DSTREAMSOURCE flag in the high bits and value the count or divider in the low
// bits: D3DSTREAMSOURCE_INDEXEDDATA with 100 draws 100 instances.
bool Driver3d::setStreamFreq(int stream, int kind, int value)
{
  HRESULT hr = drv.device->SetStreamSourceFreq(UINT(stream), UINT(kind) | UINT(value));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setStreamFreq");
    return false;
  }
  return true;
}

// SetIndices in Direct3D 9 has no base vertex, so it is stored here and drawind passes it with
// each draw. Changing it means calling setind again.
bool Driver3d::setind(Ibuffer *ib, int baseVertex)
{
  if (!ib)
    MVU_FATAL("NULL in setind");
  IDirect3DIndexBuffer9 *buffer = ib->impl()->indexBuffer();
  HRESULT hr = drv.device->SetIndices(buffer);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "setind");
    return false;
  }
  drv.streams.ib = buffer;
  drv.streams.baseVertex = baseVertex;
  return true;
}

bool Driver3d::draw(int prim, int startVertex, int primCount)
{
  HRESULT hr = drv.device->DrawPrimitive(D3DPRIMITIVETYPE(prim), UINT(startVertex), UINT(primCount));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "draw");
    return false;
  }
  count_draw(primCount);
  return true;
}

// Needs a prior setind. minVertex and numVertices give the range of vertices used, counted
// relative to the stored base vertex.
bool Driver3d::drawind(int prim, int minVertex, int numVertices, int startIndex, int primCount)
{
  HRESULT hr = drv.device->DrawIndexedPrimitive(D3DPRIMITIVETYPE(prim), drv.streams.baseVertex, UINT(minVertex),
    UINT(numVertices), UINT(startIndex), UINT(primCount));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "drawind");
    return false;
  }
  count_draw(primCount);
  return true;
}

// Direct3D clears stream 0 after drawing from user memory, so call setvsrc for that stream again
// before the next buffered draw.
bool Driver3d::draw_up(int prim, int primCount, const void *vertices, int stride)
{
  HRESULT hr = drv.device->DrawPrimitiveUP(D3DPRIMITIVETYPE(prim), UINT(primCount), vertices, UINT(stride));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "draw_up");
    return false;
  }
  count_draw(primCount);
  return true;
}

// Takes 16-bit indices only. Direct3D clears both stream 0 and the index buffer afterwards, so
// setvsrc and setind are needed before the next drawind.
bool Driver3d::drawind_up(int prim, int minVertex, int numVertices, int primCount, const uint16_t *indices,
  const void *vertices, int stride)
{
  HRESULT hr = drv.device->DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE(prim), UINT(minVertex), UINT(numVertices),
    UINT(primCount), indices, D3DFMT_INDEX16, vertices, UINT(stride));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "drawind_up");
    return false;
  }
  count_draw(primCount);
  return true;
}
