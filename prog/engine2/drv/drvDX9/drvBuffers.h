// The body shared by Vbuffer and Ibuffer: pools, the system-memory copy with its dirty range, nested locks,
// double buffering, and the driver's tables that the device reset walks.
#pragma once
#include "drv_local.h"

#include <3d/mvu_drv3dBuffers.h>

class Drv3dBufferImpl
{
public:
  Drv3dBufferImpl(bool index, uint32_t fvf, int size, int flags);
  ~Drv3dBufferImpl();

  IDirect3DVertexBuffer9 *vertexBuffer() const { return static_cast<IDirect3DVertexBuffer9 *>(primary); }
  IDirect3DIndexBuffer9 *indexBuffer() const { return static_cast<IDirect3DIndexBuffer9 *>(primary); }

  // Creation steps of create_vb / create_ib.
  DWORD usage() const;
  D3DPOOL pool() const;
  bool allocCopy();
  HRESULT createD3d(IDirect3DResource9 **out, DWORD usage, D3DPOOL pool);
  bool createBuffers(DWORD usage, D3DPOOL pool, HRESULT &hr);
  // The Direct3D buffers of an existing buffer (load, reset); refilled from the copy.
  bool recreate();
  void releaseD3d();

  bool lock(uint32_t offset, uint32_t size, void **out, int flags, int indexBits);
  bool unlock();
  void swapBuffers();
  bool load();
  bool unload();
  void preload();

  bool index;
  IDirect3DResource9 *primary = nullptr, *second = nullptr;
  uint8_t *copy = nullptr;
  uint32_t dirtyStart = 0, dirtySize = 0;
  int lockCount = 0;
  int tableIndex = -1;
  int flags;
  uint32_t fvf;
  int size;
  bool defaultPool = false, loaded = true, upload = false;
  void *owner = nullptr; // the Vbuffer or Ibuffer
};
