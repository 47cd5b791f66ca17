// The device form of vertex data: driver buffers filled from a GlobalVertexDataSrc with one lock
// each, copies of them for geometry that is changed later, binding, and the cache of shared blocks.
#include <shaders/mvu_globalVertexData.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_loadStall.h>

#include <memory>
#include <new>
#include <string.h>

#define DRIVER_CHECK(ok) ((ok) ? (void)0 : (void)MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()))

namespace
{
constexpr int LOCK_WRITE = 4;

void stall_point(LoadStallCallback *stall, int line)
{
  if (stall)
    stall->markPoint(MVU_SOURCE_UNIT, line);
}

bool lock_ib(Ibuffer *ib, void **p, int flags)
{
  if (ib->getFlags() & VBCF_INDEX32)
    return ib->lock32(0, 0, reinterpret_cast<uint32_t **>(p), flags);
  return ib->lock(0, 0, reinterpret_cast<uint16_t **>(p), flags);
}

template <class Buffer>
bool lock_buffer(Buffer *b, void **p, int flags)
{
  if constexpr (std::is_same_v<Buffer, Ibuffer>)
    return lock_ib(b, p, flags);
  else
    return b->lock(0, 0, p, flags);
}

// Fills a new buffer with size bytes in one lock.
template <class Buffer>
void fill(Buffer *b, const void *bytes, int size)
{
  void *p = nullptr;
  DRIVER_CHECK(lock_buffer(b, &p, LOCK_WRITE));
  memcpy(p, bytes, size_t(size));
  DRIVER_CHECK(b->unlock());
}

template <class Buffer>
void copy_contents(Buffer *from, Buffer *to)
{
  void *dst = nullptr, *src = nullptr;
  DRIVER_CHECK(lock_buffer(to, &dst, LOCK_WRITE));
  DRIVER_CHECK(lock_buffer(from, &src, VBLOCK_READONLY));
  memcpy(dst, src, size_t(from->ressize()));
  DRIVER_CHECK(to->unlock());
  DRIVER_CHECK(from->unlock());
}

// The indices as they were stored: 16 bits unless the block is too large for them, or its indices
// were already made 32-bit while it was built.
bool needs_index32(const GlobalVertexDataSrc &src)
{
  return src.numVerts > GlobalVertexDataSrc::MAX_VERTICES_INDEX16 || (src.iData.size() == 0 && src.iData32.size() > 0);
}
} // namespace

GlobalVertexData::~GlobalVertexData() noexcept(false)
{
  if (vb)
    vb->destroy();
  if (ib)
    ib->destroy();
}

void GlobalVertexData::create(GlobalVertexDataSrc &src, LoadStallCallback *stall, bool readBack)
{
  vdecl = find_or_add_vdecl(src.channels.begin(), src.channels.size(), src.stride, false);
  instVdecl = find_or_add_vdecl(src.channels.begin(), src.channels.size(), src.stride, true);
  const int flags = readBack ? VBCF_READABLE : 0;

  stall_point(stall, __LINE__);
  vb = Driver3d::create_vb(0, src.vData.size(), flags);
  DRIVER_CHECK(vb);
  stall_point(stall, __LINE__);
  fill(vb, src.vData.begin(), src.vData.size());
  if (src.numFaces == 0)
    return;

  if (!needs_index32(src))
  {
    stall_point(stall, __LINE__);
    ib = Driver3d::create_ib(src.iData.size() * 2, flags);
    DRIVER_CHECK(ib);
    stall_point(stall, __LINE__);
    fill(ib, src.iData.begin(), src.iData.size() * 2);
    return;
  }
  if (src.iData32.size() == 0)
  {
    if (src.iData.size() == 0)
      MVU_FATAL("iData32 is empty");
    src.widenIndices();
  }
  stall_point(stall, __LINE__);
  ib = Driver3d::create_ib(src.iData32.size() * 4, flags | VBCF_INDEX32);
  DRIVER_CHECK(ib);
  stall_point(stall, __LINE__);
  fill(ib, src.iData32.begin(), src.iData32.size() * 4);
}

GlobalVertexData *GlobalVertexData::makeCopy()
{
  std::unique_ptr<GlobalVertexData> copy(new GlobalVertexData);
  copy->vdecl = vdecl;
  copy->instVdecl = instVdecl;
  copy->vb = Driver3d::create_vb(0, vb->ressize(), VBCF_READABLE);
  DRIVER_CHECK(copy->vb);
  copy_contents(vb, copy->vb);
  if (ib)
  {
    copy->ib = Driver3d::create_ib(ib->ressize(), VBCF_READABLE | (ib->getFlags() & VBCF_INDEX32));
    DRIVER_CHECK(copy->ib);
    copy_contents(ib, copy->ib);
  }
  return copy.release();
}

void GlobalVertexData::bind(bool instancing)
{
  DRIVER_CHECK(Driver3d::setind(ib, 0));
  DRIVER_CHECK(Driver3d::setvdecl(instancing ? getInstancingVDecl() : getVDecl()));
  DRIVER_CHECK(Driver3d::setvsrc(0, vb, getStride()));
}

int GlobalVertexData::getVDecl() const { return vdecl < 0 ? -1 : get_vdecl_handle(vdecl); }
int GlobalVertexData::getInstancingVDecl() const { return instVdecl < 0 ? -1 : get_vdecl_handle(instVdecl); }
int GlobalVertexData::getStride() const { return vdecl < 0 ? 0 : get_vdecl_stride(vdecl); }

GlobalVertexData *GlobalVertexDataCache::getOrCreate(GlobalVertexDataSrc *src)
{
  for (const Pair &p : pairs)
    if (p.src == src)
      return p.data;
  GlobalVertexData *data = new (data_allocator->alloc(sizeof(GlobalVertexData))) GlobalVertexData;
  // Listed once made: nothing else holds it yet, so a fatal error inside create must free it.
  try
  {
    data->create(*src, nullptr, false);
  }
  catch (...)
  {
    delete data;
    throw;
  }
  pairs.append({data, src});
  return data;
}
