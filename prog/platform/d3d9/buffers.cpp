#include "device.h"

#include <cstring>

namespace d3d9gl {

namespace {
// Regions start where any attribute or index type may start.
constexpr UINT kRegionAlign = 256;
// A ring grows while every region is still read by frames in flight, up to this many regions and bytes;
// past that a discard takes fresh storage for the whole ring.
constexpr UINT kMaxRegions = 16;
constexpr UINT kMaxRingBytes = 32u << 20;
}

BufferBase::BufferBase(Device *device, UINT size, DWORD usage, D3DPOOL pool)
  : DeviceChild(device, pool), size_(size), usage_(usage)
{}

BufferBase::~BufferBase()
{
  if (device_ && name_) {
    glDeleteBuffers(1, &name_);
    device_->forgetBufferName(name_);
  }
}

void BufferBase::orphan()
{
  name_ = 0;
  mapped_ = nullptr;
  DeviceChild::orphan();
}

bool BufferBase::create()
{
  memory_.assign(size_, 0);
  glGenBuffers(1, &name_);
  if (streamed())
    regionSize_ = (size_ + kRegionAlign - 1) / kRegionAlign * kRegionAlign;
  return true;
}

bool BufferBase::streamed() const
{
  return (usage_ & D3DUSAGE_DYNAMIC) && (usage_ & D3DUSAGE_WRITEONLY) && pool_ == D3DPOOL_DEFAULT;
}

// A buffer filled before its first draw sends its memory once, not its zeros and then its contents.
GLuint BufferBase::name()
{
  if (!stored_ && device_ && name_) {
    if (streamed()) {
      storeRing(1);
      mapRegion(0);
      std::memcpy(mapped_, memory_.data(), size_);
      glUnmapBuffer(GL_COPY_WRITE_BUFFER);
      mapped_ = nullptr;
      regionFrames_[0] = device_->frameLatency().frame() + 1;
      return name_;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, size_, memory_.data(),
                 usage_ & D3DUSAGE_DYNAMIC ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    stored_ = true;
  }
  return name_;
}

void BufferBase::storeRing(UINT regions)
{
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(regionSize_) * regions, nullptr, GL_STREAM_DRAW);
  regionFrames_.assign(regions, 0);
  region_ = 0;
  stored_ = true;
}

void BufferBase::nextRegion()
{
  const UINT regions = UINT(regionFrames_.size());
  const UINT next = (region_ + 1) % regions;
  if (regionFrames_[next] <= device_->frameLatency().finished()) {
    region_ = next;
    return;
  }
  // Every region is still read: a larger ring, all of it fresh storage (draws in flight keep the old one).
  const bool grows = regions < kMaxRegions && uint64_t(regionSize_) * regions * 2 <= kMaxRingBytes;
  storeRing(grows ? regions * 2 : regions);
}

// Maps the current region: unsynchronized where Direct3D's flags promise no draw in flight reads what is
// written (a discard moved to a free region; no-overwrite writes what no draw uses).
void *BufferBase::mapRegion(DWORD flags)
{
  GLbitfield access = GL_MAP_WRITE_BIT;
  if (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE))
    access |= GL_MAP_UNSYNCHRONIZED_BIT;
  if (flags & D3DLOCK_DISCARD)
    access |= GL_MAP_INVALIDATE_RANGE_BIT;
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  mapped_ = static_cast<uint8_t *>(glMapBufferRange(GL_COPY_WRITE_BUFFER, base(), size_, access));
  return mapped_;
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
  if (streamed() && device_ && (flags & D3DLOCK_READONLY) && locks_ == 0 && stored_) {
    // What was written went to the driver's storage: a reader (rare for write-only buffers) reads it back.
    glBindBuffer(GL_COPY_READ_BUFFER, name_);
    glGetBufferSubData(GL_COPY_READ_BUFFER, base(), size_, memory_.data());
  } else if (streamed() && device_ && (flags & D3DLOCK_READONLY) && mapped_) {
    locks_++;
    *data = mapped_ + offset;
    return D3D_OK;
  } else if (streamed() && device_ && (locks_ == 0 || mapped_)) {
    if (locks_ == 0) {
      if (!stored_) {
        storeRing(1);
      } else if (flags & D3DLOCK_DISCARD) {
        const UINT before = base();
        nextRegion();
        if (base() != before)
          device_->bufferMoved(this);
      }
      if (!mapRegion(flags))
        return D3DERR_INVALIDCALL;
      regionFrames_[region_] = device_->frameLatency().frame() + 1;
    }
    locks_++;
    *data = mapped_ + offset;
    return D3D_OK;
  }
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
  if (--locks_ > 0)
    return D3D_OK;
  if (mapped_) {
    if (device_) {
      glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
      glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    mapped_ = nullptr;
    return D3D_OK;
  }
  if (dirtyEnd_ <= dirtyBegin_)
    return D3D_OK;
  if (device_ && !stored_) {
    name(); // the first storage takes the whole memory, the range included
  } else if (device_) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    // A discarding lock lets the driver give us fresh storage instead of waiting for draws still reading it.
    if (discard_ && !streamed())
      glBufferData(GL_COPY_WRITE_BUFFER, size_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_COPY_WRITE_BUFFER, base() + dirtyBegin_, dirtyEnd_ - dirtyBegin_, memory_.data() + dirtyBegin_);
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
