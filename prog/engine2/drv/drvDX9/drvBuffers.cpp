/*
 * Creates, locks, swaps and rebuilds Direct3D 9 vertex and index buffers through one body that
 * both public classes share. A buffer with a system-memory copy is written in that copy, and the
 * last unlock uploads the merged dirty range; one without a copy locks its Direct3D buffer
 * directly. Live buffers sit in two tables, which the device reset walks:
 * release_buffers_before_reset has to run first, and recreate_buffers_after_reset then rebuilds
 * the buffers and refills those that have a copy. drv.streams records what is bound on the device,
 * so swapping and releasing update both together.
 */
#include "drvBuffers.h"

#include <generic/mvu_dynArray.h>
#include <memory/mvu_mem.h>

#include <new>
#include <string.h>

namespace
{
// Slots of deleted buffers become null and are not removed, because each body remembers its
// tableIndex; code that walks a table must expect null.
Tab<Vbuffer *, 8> vb_table(data_allocator);
Tab<Ibuffer *, 8> ib_table(data_allocator);

// Fills the first hole before growing: with {A, null, C} the new buffer gets index 1. The caller
// treats a negative result of append as failure.
template <class T>
int register_in(Tab<T *, 8> &table, T *b)
{
  for (int i = 0; i < table.size(); i++)
    if (!table[i])
    {
      table[i] = b;
      return i;
    }
  return table.append(b);
}

// IDirect3DResource9 has no Lock of its own, so index must tell the real type; a wrong value would
// cast to the wrong interface without notice.
HRESULT lock_d3d(bool index, IDirect3DResource9 *r, UINT offset, UINT size, void **out, DWORD flags)
{
  return index ? static_cast<IDirect3DIndexBuffer9 *>(r)->Lock(offset, size, out, flags)
               : static_cast<IDirect3DVertexBuffer9 *>(r)->Lock(offset, size, out, flags);
}

HRESULT unlock_d3d(bool index, IDirect3DResource9 *r)
{
  return index ? static_cast<IDirect3DIndexBuffer9 *>(r)->Unlock() : static_cast<IDirect3DVertexBuffer9 *>(r)->Unlock();
}

// Used for direct locks only; flags other than these four are dropped.
DWORD lock_flags(int f)
{
  return ((f & VBLOCK_READONLY) ? D3DLOCK_READONLY : 0) | ((f & VBLOCK_NOSYSLOCK) ? D3DLOCK_NOSYSLOCK : 0) |
         ((f & VBLOCK_DISCARD) ? D3DLOCK_DISCARD : 0) | ((f & VBLOCK_NOOVERWRITE) ? D3DLOCK_NOOVERWRITE : 0);
}

// In this mode buffers live in system memory, so they get no separate copy and pool() never picks
// the default pool.
bool software_vp() { return drv.set.vpmode == 0; }
} // namespace

Drv3dBufferImpl::Drv3dBufferImpl(bool isIndex, uint32_t f, int bytes, int creationFlags) :
  index(isIndex), flags(creationFlags), fvf(f), size(bytes)
{}

// The body owns the copy and both Direct3D buffers. It doesn't touch owner, since the owner's
// destructor is what deletes the body.
Drv3dBufferImpl::~Drv3dBufferImpl()
{
  data_allocator->free(copy);
  releaseD3d();
}

DWORD Drv3dBufferImpl::usage() const
{
  DWORD u = 0;
  if (flags & VBCF_NOCLIP)
    u |= D3DUSAGE_DONOTCLIP;
  if (!(flags & VBCF_READABLE))
    u |= D3DUSAGE_WRITEONLY;
  if (flags & VBCF_POINTS)
    u |= D3DUSAGE_POINTS;
  // VBCF_DYNAMIC has no effect on usage when the buffer is asked for in system memory.
  if (!(flags & VBCF_SYSMEM) && (flags & VBCF_DYNAMIC))
    u |= D3DUSAGE_DYNAMIC;
  // Has to come last: the processor reads the vertices in this mode, so a WRITEONLY set above is
  // taken away again.
  if (software_vp())
    u = (u | D3DUSAGE_SOFTWAREPROCESSING) & ~D3DUSAGE_WRITEONLY;
  return u;
}

// D3DPOOL_DEFAULT resources have to be released for a device reset, so this choice decides whether
// the reset code handles the buffer.
D3DPOOL Drv3dBufferImpl::pool() const
{
  return software_vp() || (flags & VBCF_SYSMEM) ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

bool Drv3dBufferImpl::allocCopy()
{
  copy = static_cast<uint8_t *>(data_allocator->tryAlloc(size_t(size)));
  return copy != nullptr;
}

HRESULT Drv3dBufferImpl::createD3d(IDirect3DResource9 **out, DWORD u, D3DPOOL p)
{
  if (index)
  {
    IDirect3DIndexBuffer9 *ib = nullptr;
    HRESULT hr = drv.device->CreateIndexBuffer(UINT(size), u, (flags & VBCF_INDEX32) ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
      p, &ib, nullptr);
    *out = ib;
    return hr;
  }
  IDirect3DVertexBuffer9 *vb = nullptr;
  HRESULT hr = drv.device->CreateVertexBuffer(UINT(size), u, fvf, p, &vb, nullptr);
  *out = vb;
  return hr;
}

// hr reports the primary buffer alone. A failed second buffer is not an error: the buffer works on
// with one, and swapBuffers then does nothing.
bool Drv3dBufferImpl::createBuffers(DWORD u, D3DPOOL p, HRESULT &hr)
{
  hr = createD3d(&primary, u, p);
  if (d3d_failed(hr))
  {
    primary = nullptr;
    return false;
  }
  // Double buffering is for dynamic buffers that did not ask for VBCF_SINGLEBUF.
  if ((flags & VBCF_DYNAMIC) && !(flags & VBCF_SINGLEBUF) && d3d_failed(createD3d(&second, u, p)))
    second = nullptr;
  return true;
}

// Leaves copy, loaded and the dirty range as they are, so recreate() can rebuild from them; the
// nulled pointers make a second call harmless.
void Drv3dBufferImpl::releaseD3d()
{
  if (second)
    second->Release();
  if (primary)
    primary->Release();
  primary = second = nullptr;
}

bool Drv3dBufferImpl::recreate()
{
  if (!defaultPool)
    return false;
  // A buffer that is not loaded counts as success here, because load() will create it when it is
  // needed.
  if (!loaded)
    return true;
  DWORD u = 0;
  if (flags & VBCF_NOCLIP)
    u |= D3DUSAGE_DONOTCLIP;
  if (!(flags & VBCF_READABLE))
    u |= D3DUSAGE_WRITEONLY;
  if (flags & VBCF_POINTS)
    u |= D3DUSAGE_POINTS;
  else if (flags & VBCF_DYNAMIC)
    u |= D3DUSAGE_DYNAMIC;
  // With a copy, locks are served from system memory and nothing reads the Direct3D buffer back,
  // so it is write-only even for VBCF_READABLE.
  if (copy)
    u |= D3DUSAGE_WRITEONLY;
  HRESULT hr;
  if (!createBuffers(u, D3DPOOL_DEFAULT, hr))
  {
    DRV_ERROR_HR(hr, index ? "Error creating Ibuffer" : "Error creating Vbuffer");
    return false;
  }
  // Without a copy the new buffer has no defined contents, and the user must fill it again.
  if (!copy)
    return true;
  void *p = nullptr;
  // The whole copy goes up, not just the dirty range, because the new buffer holds nothing yet.
  hr = lock_d3d(index, primary, 0, UINT(size), &p, D3DLOCK_NOSYSLOCK);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, index ? "ib::lock" : "vb::lock");
    return false;
  }
  memcpy(p, copy, size_t(size));
  hr = unlock_d3d(index, primary);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, index ? "ib::unlock" : "vb::unlock");
    return false;
  }
  return true;
}

bool Drv3dBufferImpl::lock(uint32_t offset, uint32_t bytes, void **out, int lockFlags, int indexBits)
{
  // Returns true when the lock's index width differs from the buffer's: a 16-bit lock on a
  // VBCF_INDEX32 buffer is refused and *out becomes null. Vertex buffers pass whatever indexBits
  // is.
  auto indexSizeRefused = [&]() {
    if (!index || indexBits == ((flags & VBCF_INDEX32) ? 32 : 16))
      return false;
    *out = nullptr;
    DRV_ERROR(indexBits == 16 ? "Index buffer have flag VBCF_INDEX32. 'lock' not support for this buffer. Try 'lock32'"
                              : "Index buffer have not flag VBCF_INDEX32. 'lock32' not support for this buffer. Try 'lock'");
    return true;
  };
  if (copy)
  {
    if (offset >= uint32_t(size))
    {
      DRV_ERROR("offset out of buffer");
      return false;
    }
    // Zero bytes means up to the end: offset 40 in a buffer of 100 locks 60 bytes.
    if (bytes == 0)
      bytes = uint32_t(size) - offset;
    // Added in 64 bits because a 32-bit sum could wrap: offset 16 with 0xFFFFFFF8 bytes would come
    // out as 8 and pass.
    if (uint64_t(offset) + bytes > uint64_t(size))
    {
      DRV_ERROR("lock range out of buffer");
      return false;
    }
    if (indexSizeRefused())
      return false;
    uint32_t start = offset, end = offset + bytes;
    // Nested or not yet uploaded locks merge into one range: 0..16 and then 64..96 give 0..96. The
    // gap is sent too, which does no damage as the copy holds its current contents.
    if (dirtySize)
    {
      start = start < dirtyStart ? start : dirtyStart;
      end = end > dirtyStart + dirtySize ? end : dirtyStart + dirtySize;
    }
    dirtyStart = start;
    dirtySize = end - start;
    *out = copy + offset;
    lockCount++;
    // A read-only lock counts and widens the range as well, but it takes a writing lock to cause
    // an upload.
    if (!(lockFlags & VBLOCK_READONLY))
      upload = true;
    return true;
  }
  if (indexSizeRefused())
    return false;
  // Happens, for example, to a VBCF_LOADLATER buffer that is locked before load().
  if (!primary)
  {
    // A buffer without copy that has no Direct3D buffer cannot be written.
    DRV_ERROR(index ? "Ibuffer not loaded" : "Vbuffer not loaded");
    return false;
  }
  // The range isn't checked on this path; Direct3D gets it as given, with the translated flags.
  HRESULT hr = lock_d3d(index, primary, offset, bytes, out, lock_flags(lockFlags));
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, index ? "ib::lock" : "vb::lock");
    return false;
  }
  return true;
}

bool Drv3dBufferImpl::unlock()
{
  if (!copy)
  {
    HRESULT hr = primary ? unlock_d3d(index, primary) : D3DERR_INVALIDCALL;
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, index ? "ib::unlock" : "vb::unlock");
      return false;
    }
    return true;
  }
  // After a failed upload lockCount is 0 but dirtySize is not, so one more unlock() passes this
  // test and tries the upload again.
  if (lockCount == 0 && dirtySize == 0)
  {
    DRV_ERROR("not locked");
    return false;
  }
  if (lockCount > 0)
    lockCount--;
  // Inner unlocks of a nested lock end here; the outermost one does the upload.
  if (lockCount > 0)
    return true;
  if (primary && upload)
  {
    void *p = nullptr;
    HRESULT hr = lock_d3d(index, primary, dirtyStart, dirtySize, &p, D3DLOCK_NOSYSLOCK);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, index ? "ib::lock" : "vb::lock");
      return false;
    }
    // The Direct3D lock began at dirtyStart, so p already points there and only the source needs
    // the offset.
    memcpy(p, copy + dirtyStart, dirtySize);
    hr = unlock_d3d(index, primary);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, index ? "ib::unlock" : "vb::unlock");
      return false;
    }
  }
  // While unloaded, the range and the upload mark are kept; load() sends the whole copy in any
  // case.
  if (primary)
  {
    dirtyStart = dirtySize = 0;
    upload = false;
  }
  return true;
}

// Exchanges the two pointers without copying data, so after a swap the buffer shows what was last
// written to the other one.
void Drv3dBufferImpl::swapBuffers()
{
  if (!second)
    return;
  IDirect3DResource9 *old = primary;
  primary = second;
  second = old;
  DrvStreamCache &c = drv.streams;
  if (!index)
  {
    // The device still refers to the old buffer, so each stream that had it is bound again with
    // its cached stride, and the cache follows.
    for (UINT s = 0; s < 16; s++)
      if (c.vb[s] && c.vb[s] == old)
      {
        drv.device->SetStreamSource(s, vertexBuffer(), 0, UINT(c.stride[s]));
        c.vb[s] = vertexBuffer();
      }
  }
  else if (c.ib && c.ib == old)
  {
    drv.device->SetIndices(indexBuffer());
    c.ib = indexBuffer();
  }
}

bool Drv3dBufferImpl::load()
{
  if (loaded)
    return true;
  // Must be set before recreate(), which returns true without creating anything while loaded is
  // false. It is taken back on failure.
  loaded = true;
  if (primary || recreate())
    return true;
  loaded = false;
  return false;
}

bool Drv3dBufferImpl::unload()
{
  // Without a copy the contents could not be restored, so the buffer stays loaded and the call
  // still reports success.
  if (copy)
  {
    releaseD3d();
    loaded = false;
  }
  return true;
}

void Drv3dBufferImpl::preload()
{
  if (primary && !defaultPool)
    primary->PreLoad();
}

// The steps shared by create_vb and create_ib; the object is deleted on failure.
template <class B>
static B *make_buffer(Tab<B *, 8> &table, bool isIndex, uint32_t fvf, int size, int flags)
{
  Drv3dBufferImpl *body = new (std::nothrow) Drv3dBufferImpl(isIndex, fvf, size, flags);
  B *b = body ? new (std::nothrow) B(body) : nullptr;
  // If only the wrapper failed, nobody owns the body yet and it has to be deleted here.
  if (!b)
  {
    delete body;
    DRV_ERROR(isIndex ? "Not enough memory for Ibuffer" : "Not enough memory for Vbuffer");
    return nullptr;
  }
  body->owner = b;
  // Only hardware-processed, static buffers that allow a backup get a copy; the copy is what
  // brings their contents back after a reset.
  const bool copied = !software_vp() && !(flags & (VBCF_SYSMEM | VBCF_DYNAMIC | VBCF_NOBACKUP));
  if (copied && !body->allocCopy())
  {
    if (!isIndex)
      DRV_ERROR("Not enough system memory for Vbuffer");
    // Deleting the wrapper deletes the body too; tableIndex is still -1, so no table slot is
    // touched.
    delete b;
    return nullptr;
  }
  body->defaultPool = body->pool() == D3DPOOL_DEFAULT;
  DWORD usage = body->usage() | (copied ? D3DUSAGE_WRITEONLY : 0);
  auto enter = [&]() {
    body->tableIndex = register_in(table, b);
    if (body->tableIndex >= 0)
      return true;
    DRV_ERROR("Not enough memory");
    delete b;
    return false;
  };
  // Vertex buffers are entered before their Direct3D buffer is made, index buffers after it. If
  // creation then fails, the Vbuffer destructor clears the slot.
  if (!isIndex && !enter())
    return nullptr;
  // Late loading needs the default pool, because recreate() refuses other buffers.
  if ((flags & VBCF_LOADLATER) && body->defaultPool)
    body->loaded = false;
  else
  {
    HRESULT hr;
    if (!body->createBuffers(usage, body->pool(), hr))
    {
      if (isIndex)
        DRV_ERROR_HR(hr, (flags & VBCF_INDEX32) ? "Error creating Ibuffer 32 %X" : "Error creating Ibuffer 16 %X", flags);
      else
        DRV_ERROR_HR(hr, "Error creating Vbuffer");
      delete b;
      return nullptr;
    }
  }
  if (isIndex && !enter())
    return nullptr;
  return b;
}

Vbuffer *Driver3d::create_vb(uint32_t fvf, int size, int flags) { return make_buffer(vb_table, false, fvf, size, flags); }

Ibuffer *Driver3d::create_ib(int size, int flags) { return make_buffer(ib_table, true, 0, size, flags); }

// Direct3D 9 refuses to reset while default-pool resources exist. Bindings go first, since the
// device holds a reference to each bound buffer.
void Driver3d::release_buffers_before_reset()
{
  DrvStreamCache &c = drv.streams;
  for (UINT s = 0; s < 16; s++)
    if (c.vb[s])
    {
      drv.device->SetStreamSource(s, nullptr, 0, 0);
      c.vb[s] = nullptr;
    }
  if (c.ib)
    drv.device->SetIndices(nullptr);
  c.ib = nullptr;
  for (int i = vb_table.size() - 1; i >= 0; i--)
    if (vb_table[i] && vb_table[i]->impl()->defaultPool)
      vb_table[i]->impl()->releaseD3d();
  for (int i = ib_table.size() - 1; i >= 0; i--)
    if (ib_table[i] && ib_table[i]->impl()->defaultPool)
      ib_table[i]->impl()->releaseD3d();
}

// Stops at the first failure, leaving later buffers without their Direct3D buffer. Buffers that
// wait for load() pass, because recreate() accepts them.
bool Driver3d::recreate_buffers_after_reset()
{
  for (Vbuffer *b : vb_table)
    if (b && !b->impl()->primary && (!b->impl()->recreate()))
      return false;
  for (Ibuffer *b : ib_table)
    if (b && !b->impl()->primary && (!b->impl()->recreate()))
      return false;
  return true;
}

void Driver3d::free_buffers()
{
  if (drv.device)
  {
    for (UINT s = 0; s < 16; s++)
      drv.device->SetStreamSource(s, nullptr, 0, 0);
    drv.device->SetIndices(nullptr);
  }
  drv.streams = {};
  // Each destructor nulls its own slot but doesn't shrink the table, so the index stays valid; the
  // tables may be freed only after both loops.
  for (int i = vb_table.size() - 1; i >= 0; i--)
    delete vb_table[i];
  for (int i = ib_table.size() - 1; i >= 0; i--)
    delete ib_table[i];
  dyn_array_free(&vb_table);
  dyn_array_free(&ib_table);
}

// The public classes hand every operation to the shared body.
Vbuffer::~Vbuffer()
{
  // The index is -1 if creation failed before registration, and lies past the end if the table has
  // already been freed.
  if (body->tableIndex >= 0 && body->tableIndex < vb_table.size())
    vb_table[body->tableIndex] = nullptr;
  delete body;
}
// The object must come from new, as make_buffer does, and must not be used after this call.
void Vbuffer::destroy() { delete this; }
void Vbuffer::preload() { body->preload(); }
int Vbuffer::ressize() const { return body->size; }
// The 0 for indexBits is ignored, since the width test applies to index buffers only.
bool Vbuffer::lock(uint32_t offset, uint32_t size, void **out, int flags) { return body->lock(offset, size, out, flags, 0); }
bool Vbuffer::unlock() { return body->unlock(); }
void Vbuffer::swapBuffers() { body->swapBuffers(); }
bool Vbuffer::load() { return body->load(); }
bool Vbuffer::unload() { return body->unload(); }
bool Vbuffer::isLoaded() const { return body->loaded; }

Ibuffer::~Ibuffer()
{
  if (body->tableIndex >= 0 && body->tableIndex < ib_table.size())
    ib_table[body->tableIndex] = nullptr;
  delete body;
}
void Ibuffer::destroy() { delete this; }
void Ibuffer::preload() { body->preload(); }
int Ibuffer::ressize() const { return body->size; }
bool Ibuffer::lock(uint32_t offset, uint32_t size, uint16_t **out, int flags)
{
  // The 16 makes the body refuse a buffer of 32-bit indices, which would be misread through a
  // uint16_t pointer.
  return body->lock(offset, size, reinterpret_cast<void **>(out), flags, 16);
}
bool Ibuffer::lock32(uint32_t offset, uint32_t size, uint32_t **out, int flags)
{
  return body->lock(offset, size, reinterpret_cast<void **>(out), flags, 32);
}
bool Ibuffer::unlock() { return body->unlock(); }
void Ibuffer::swapBuffers() { body->swapBuffers(); }
int Ibuffer::getFlags() const { return body->flags; }
bool Ibuffer::load() { return body->load(); }
bool Ibuffer::unload() { return body->unload(); }
bool Ibuffer::isLoaded() const { return body->loaded; }
