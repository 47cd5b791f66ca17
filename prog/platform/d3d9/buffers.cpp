#include "device.h"

#include <cstring>

namespace d3d9gl {

BufferBase::BufferBase(Device *device, UINT size, DWORD usage, D3DPOOL pool)
  : DeviceChild(device, pool), size_(size), usage_(usage)
{}

BufferBase::~BufferBase()
{
  if (device_ && name_)
    glDeleteBuffers(1, &name_);
}

void BufferBase::orphan()
{
  name_ = 0;
  DeviceChild::orphan();
}

bool BufferBase::create()
{
  memory_.assign(size_, 0);
  glGenBuffers(1, &name_);
  return true;
}

// A buffer filled before its first draw sends its memory once, not its zeros and then its contents.
GLuint BufferBase::name()
{
  if (!stored_ && device_ && name_) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, size_, memory_.data(),
                 usage_ & D3DUSAGE_DYNAMIC ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    stored_ = true;
  }
  return name_;
}

HRESULT BufferBase::lock(UINT offset, UINT size, void **data, DWORD flags)
{
  if (!data)
    return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (size == 0)
    size = offset < size_ ? size_ - offset : 0;
  if (offset > size_ || size > size_ - offset)
    return D3DERR_INVALIDCALL;
  if (!(flags & D3DLOCK_READONLY)) {
    if (dirtyEnd_ <= dirtyBegin_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = offset + size;
    } else {
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
    if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC))
      discard_ = true;
  }
  locks_++;
  *data = memory_.data() + offset;
  return D3D_OK;
}

HRESULT BufferBase::unlock()
{
  if (locks_ == 0)
    return D3DERR_INVALIDCALL;
  if (--locks_ > 0 || dirtyEnd_ <= dirtyBegin_)
    return D3D_OK;
  if (device_ && !stored_) {
    name(); // the first storage takes the whole memory, the range included
  } else if (device_) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    // A discarding lock lets the driver give us fresh storage instead of waiting for draws still reading it.
    if (discard_)
      glBufferData(GL_COPY_WRITE_BUFFER, size_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin_, dirtyEnd_ - dirtyBegin_, memory_.data() + dirtyBegin_);
  }
  dirtyBegin_ = dirtyEnd_ = 0;
  discard_ = false;
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC *desc)
{
  if (!desc)
    return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, size_, fvf_};
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC *desc)
{
  if (!desc)
    return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, size_};
  return D3D_OK;
}

}
