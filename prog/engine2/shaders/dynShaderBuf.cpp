// Batches of CPU-built triangles written straight into locked dynamic buffers: the first write after
// a flush discards, later ones promise not to overwrite, so the driver never waits for the GPU.
#include <shaders/mvu_dynShaderBuf.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>

#include <string.h>

// The checked call is the macro's argument and is evaluated once, so removing a check also removes
// the driver call.
#define DRIVER_CHECK(ok) ((ok) ? (void)0 : (void)MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()))

namespace
{
constexpr int LOCK_WRITE = 4;
constexpr int LOCK_FIRST = LOCK_WRITE | VBLOCK_NOSYSLOCK | VBLOCK_DISCARD;     // 0x1C
constexpr int LOCK_APPEND = LOCK_WRITE | VBLOCK_NOSYSLOCK | VBLOCK_NOOVERWRITE; // 0x2C

template <class Buffer>
void destroy_locked(Buffer *&buf, bool locked)
{
  if (!buf)
    return;
  // A buffer still being written is unlocked before it is destroyed. The pointer is taken by
  // reference and cleared, so a second call does nothing.
  if (locked)
    buf->unlock();
  buf->destroy();
  buf = nullptr;
}
} // namespace

DynamicShadersBuffer::DynamicShadersBuffer(const ShaderChannel *channels, int channelCount, int maxVerts, int maxFaces)
{
  init(channels, channelCount, maxVerts, maxFaces);
}

// noexcept(false) lets an exception raised in close() leave the destructor instead of ending the
// program.
DynamicShadersBuffer::~DynamicShadersBuffer() noexcept(false) { close(); }

void DynamicShadersBuffer::init(const ShaderChannel *channels, int channelCount, int verts, int faces)
{
  close();
  maxVerts = verts;
  maxFaces = faces;
  vb.stride = get_channels_stride(channels, channelCount);
  vb.vdecl = get_vdecl_for_channels(channels, channelCount, vb.stride);
  vb.capacity = maxVerts;
  // Capacity counts indices, three to a face, at two bytes each: 100 faces need 300 indices and
  // 600 bytes.
  ib.capacity = maxFaces * 3;
  vb.buf = Driver3d::create_vb(0, vb.stride * maxVerts, VBCF_DYNAMIC);
  DRIVER_CHECK(vb.buf);
  ib.buf = Driver3d::create_ib(maxFaces * 3 * 2, VBCF_DYNAMIC);
  DRIVER_CHECK(ib.buf);
}

// Drops a pending batch without drawing it; callers who want it on screen must flush first.
void DynamicShadersBuffer::close()
{
  destroy_locked(vb.buf, vb.ptr != nullptr);
  destroy_locked(ib.buf, ib.ptr != nullptr);
  vb = VertexLock();
  ib = IndexLock();
  batchVerts = batchFaces = 0;
  if (ShaderElement *old = elem)
  {
    // Cleared before the release, so a repeated close() cannot release the same reference twice.
    elem = nullptr;
    old->delRef();
  }
}

void DynamicShadersBuffer::setCurrentShader(ShaderElement *e)
{
  if (e == elem)
    return;
  // Pending triangles belong to the old element and must be drawn before the switch. With no
  // element set, flush() keeps the batch, and it is later drawn with the new one.
  flush();
  if (e)
    e->addRef();
  ShaderElement *old = elem;
  elem = e;
  if (old)
    old->delRef();
}

void DynamicShadersBuffer::makeRoom(int nv, int nf)
{
  // These two checks catch a request that even an empty batch could not hold, which flushing would
  // not help.
  if (nv > maxVerts)
    MVU_FATAL("num_verts > maxVerts!\nnum_verts=%d maxVerts=%d num_faces=%d maxFaces=%d", nv, maxVerts, nf, maxFaces);
  if (nf > maxFaces)
    MVU_FATAL("num_faces > maxFaces!\nnum_verts=%d maxVerts=%d num_faces=%d maxFaces=%d", nv, maxVerts, nf, maxFaces);
  if (batchVerts + nv > maxVerts || batchFaces + nf > maxFaces)
    flush();
  // A batch that could not be drawn (no element yet, or no faces) is dropped: the buffers hold no more.
  if (batchVerts + nv > maxVerts || batchFaces + nf > maxFaces)
    startBatch();
}

void DynamicShadersBuffer::startBatch()
{
  // Locks stay as they are. When a batch is dropped undrawn, its buffers are still locked and new
  // data overwrites it from the start.
  batchVerts = batchFaces = 0;
  vb.used = ib.used = 0;
}

void *DynamicShadersBuffer::lockVertices(int nv)
{
  if (vb.used + nv > vb.capacity)
    return nullptr;
  // The whole buffer is locked once and stays locked until flush() or close(); further calls only
  // move the used count forward.
  if (!vb.ptr)
    DRIVER_CHECK(vb.buf->lock(0, 0, &vb.ptr, vb.used == 0 ? LOCK_FIRST : LOCK_APPEND));
  void *at = static_cast<uint8_t *>(vb.ptr) + size_t(vb.used) * size_t(vb.stride);
  vb.used += nv;
  return at;
}

uint16_t *DynamicShadersBuffer::lockIndices(int ni)
{
  if (ib.used + ni > ib.capacity)
    return nullptr;
  if (!ib.ptr)
    DRIVER_CHECK(ib.buf->lock(0, 0, &ib.ptr, ib.used == 0 ? LOCK_FIRST : LOCK_APPEND));
  uint16_t *at = ib.ptr + ib.used;
  ib.used += ni;
  return at;
}

// The caller's indices count from its own first vertex and are shifted by the vertices already in
// the batch: with 4 present, index 2 is stored as 6.
void DynamicShadersBuffer::addFaces(const void *vertices, int nv, const int *indices, int nf)
{
  if (!vb.buf)
    return;
  if (nv > maxVerts - batchVerts || nf > maxFaces - batchFaces)
    makeRoom(nv, nf);
  if (void *to = lockVertices(nv))
    memcpy(to, vertices, size_t(nv) * size_t(vb.stride));
  if (uint16_t *to = lockIndices(nf * 3))
    for (int i = 0; i < nf * 3; i++)
      to[i] = uint16_t(indices[i] + batchVerts);
  // Raised only after the index loop, which needs the count from before these vertices.
  batchVerts += nv;
  batchFaces += nf;
}

// Lets the caller write in place. It must add baseVertex to its indices itself and finish writing
// before anything flushes, because the space is counted as filled at once and flush() unlocks it.
void DynamicShadersBuffer::reserveLocking(void **vertices, int nv, uint16_t **indices, int nf, int *baseVertex)
{
  *vertices = nullptr;
  *indices = nullptr;
  *baseVertex = batchVerts;
  if (!vb.buf)
    return;
  // makeRoom may reset batchVerts to 0, so baseVertex is read again after it.
  if (nv > maxVerts - batchVerts || nf > maxFaces - batchFaces)
    makeRoom(nv, nf);
  *baseVertex = batchVerts;
  *vertices = lockVertices(nv);
  *indices = lockIndices(nf * 3);
  batchVerts += nv;
  batchFaces += nf;
}

void DynamicShadersBuffer::flush()
{
  // An incomplete batch is kept, not cleared, so vertices can wait here for faces or an element.
  if (!batchVerts || !batchFaces || !elem || !vb.buf)
    return;
  if (ib.ptr)
  {
    DRIVER_CHECK(ib.buf->unlock());
    ib.ptr = nullptr;
  }
  DRIVER_CHECK(Driver3d::setind(ib.buf, 0));
  DRIVER_CHECK(Driver3d::setvdecl(vb.vdecl));
  if (vb.ptr)
  {
    DRIVER_CHECK(vb.buf->unlock());
    vb.ptr = nullptr;
  }
  DRIVER_CHECK(Driver3d::setvsrc(0, vb.buf, vb.stride));
  // Each batch starts at the front of both buffers, hence first vertex 0 and start index 0.
  elem->render(0, batchVerts, 0, batchFaces, Driver3d::PRIM_TRILIST);
  startBatch();
  vb.buf->swapBuffers();
  ib.buf->swapBuffers();
}

void delete_dynamic_shaders_buffer(DynamicShadersBuffer *buffer) { delete buffer; }

void DynamicShaderHelper::init(const char *className, const ShaderChannel *channels, int channelCount, const char *ownerName)
{
  close();
  MaterialData data;
  data.setClassName(className);
  material = new_shader_material(data);
  if (material)
    material->addRef();
  // A class the dump lacks accepts no channels either.
  if (!material || !material->checkChannels(channels, channelCount))
  {
    // Releases the material before the fatal error, so nothing stays held if that error throws.
    close();
    MVU_FATAL("%s - invalid channels for shader '%s'!", ownerName, className);
  }
  element = material->makeElem(nullptr, nullptr);
  if (element)
    element->addRef();
}

void DynamicShaderHelper::close()
{
  // The element goes before the material that made it, and each pointer is cleared before its
  // release.
  if (ShaderElement *e = element)
  {
    element = nullptr;
    e->delRef();
  }
  if (ShaderMaterial *m = material)
  {
    material = nullptr;
    m->delRef();
  }
}

void ShaderDrawRecord::draw(bool indexed) const
{
  // A record without an index buffer falls back to a plain draw even when indexed is asked for;
  // that path passes -1 as the start index.
  const bool useIndices = indexed && indices;
  if (useIndices)
    DRIVER_CHECK(Driver3d::setind(indices, 0));
  DRIVER_CHECK(Driver3d::setvdecl(vdecl));
  DRIVER_CHECK(Driver3d::setvsrc(0, vertices, stride));
  if (useIndices)
    element->render(firstVertex, vertexCount, startIndex, faceCount, Driver3d::PRIM_TRILIST);
  else
    element->render(firstVertex, 0, -1, faceCount, Driver3d::PRIM_TRILIST);
}
