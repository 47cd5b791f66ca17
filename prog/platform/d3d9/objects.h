// The layer's resource objects: surfaces, textures, buffers and vertex declarations.
#pragma once

#include "formats.h"
#include "include/d3d9.h"
#include "refcount.h"

#include <utility>
#include <vector>

namespace d3d9gl {

class Device;

// A resource made by a device. The device lists it, so that Reset can refuse while default-pool resources
// live, and so that objects outliving the device drop their OpenGL names without touching a dead context.
class DeviceChild : public RefCounted {
public:
  DeviceChild(Device *device, D3DPOOL pool);
  ~DeviceChild() override;
  Device *device() const { return device_; }
  D3DPOOL pool() const { return pool_; }
  // Called by a dying device: forget the OpenGL objects (the context goes with the device).
  virtual void orphan() { device_ = nullptr; }
  HRESULT getDevice(IDirect3DDevice9 **out);

protected:
  Device *device_;
  D3DPOOL pool_;
};

class TextureBase;

// A 2-D image: a texture level, an OpenGL renderbuffer (render targets, depth buffers, the back buffer) or
// plain system memory (offscreen plain surfaces). Rows are stored top row first everywhere.
class Surface final : public IDirect3DSurface9, public DeviceChild {
public:
  enum Kind { TEXTURE_LEVEL, RENDERBUFFER, SYSTEM_MEMORY };

  Surface(Device *device, Kind kind, const FormatInfo *format, UINT width, UINT height, DWORD usage, D3DPOOL pool,
          D3DMULTISAMPLE_TYPE multiSample);
  ~Surface() override;

  static Surface *make_level(TextureBase *container, UINT face, UINT level, UINT width, UINT height);
  bool createRenderbuffer();
  // Two renderbuffers of one kind trade their images (a flip of the swap chain).
  void exchangeRenderbuffer(Surface &other) { std::swap(renderbuffer_, other.renderbuffer_); }

  ULONG AddRef() override;
  ULONG Release() override;
  // A level bound by the device keeps its texture alive, as a reference to it would.
  void addInternal();
  void releaseInternal();
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return getDevice(device); }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC *desc) override;
  HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  void orphan() override;

  // Attaches the surface to the bound framebuffer (GL_READ_FRAMEBUFFER or GL_DRAW_FRAMEBUFFER).
  void attach(GLenum framebuffer, GLenum attachment) const;
  GLenum depthAttachment() const;
  // Reads or writes the whole image in the Direct3D memory layout (pitch = format_pitch).
  bool readPixels(std::vector<uint8_t> &out);
  void writePixels(const uint8_t *data);

  Kind kind() const { return kind_; }
  const FormatInfo *format() const { return format_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  DWORD usage() const { return usage_; }
  D3DMULTISAMPLE_TYPE multiSample() const { return multiSample_; }
  TextureBase *container() const { return container_; }
  UINT face() const { return face_; }
  UINT level() const { return level_; }
  std::vector<uint8_t> &memory() { return memory_; }
  bool isDepth() const { return (format_->uses & USE_DEPTH_STENCIL) != 0; }
  // A render target drawn since its texture last built its lower levels.
  void markRendered();
  // The image lives in the window's own buffer (colour or depth), not in the renderbuffer.
  bool inWindow() const { return inWindow_; }
  void setInWindow(bool in) { inWindow_ = in; }
  // What a depth surface's stencil holds, so that an image about to have its depth wholly cleared can move
  // without a copy: nothing written since it was made, one value everywhere, or anything.
  enum StencilContent : uint8_t { STENCIL_UNDEFINED, STENCIL_UNIFORM, STENCIL_DRAWN };
  StencilContent stencilContent() const { return stencil_; }
  uint8_t stencilValue() const { return stencilValue_; }
  void noteStencilCleared(bool whole, DWORD value)
  {
    stencil_ = whole ? STENCIL_UNIFORM : STENCIL_DRAWN;
    stencilValue_ = uint8_t(value);
  }
  void noteStencilDrawn() { stencil_ = STENCIL_DRAWN; }

private:
  Kind kind_;
  const FormatInfo *format_;
  UINT width_, height_;
  DWORD usage_;
  D3DMULTISAMPLE_TYPE multiSample_;
  GLuint renderbuffer_ = 0;
  TextureBase *container_ = nullptr;
  UINT face_ = 0, level_ = 0;
  std::vector<uint8_t> memory_;
  bool locked_ = false;
  bool lockReadOnly_ = false;
  bool inWindow_ = false;
  StencilContent stencil_ = STENCIL_UNDEFINED;
  uint8_t stencilValue_ = 0;
};

// What 2-D and cube textures share: the OpenGL texture, the system-memory copy of every level, dirty regions.
class TextureBase : public DeviceChild {
public:
  TextureBase(Device *device, GLenum target, const FormatInfo *format, UINT width, UINT height, UINT levels,
              DWORD usage, D3DPOOL pool);
  ~TextureBase() override;
  bool create();

  GLenum target() const { return target_; }
  // The OpenGL texture, each level it still lacks made from the memory copy.
  GLuint name();
  const FormatInfo *format() const { return format_; }
  UINT levels() const { return levels_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  DWORD usage() const { return usage_; }
  UINT faces() const { return target_ == GL_TEXTURE_CUBE_MAP ? 6 : 1; }
  UINT levelWidth(UINT level) const { return width_ >> level ? width_ >> level : 1; }
  UINT levelHeight(UINT level) const { return height_ >> level ? height_ >> level : 1; }
  bool isRenderTarget() const { return (usage_ & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }
  bool hasMemory() const { return !memory_.empty(); }
  std::vector<uint8_t> &levelMemory(UINT face, UINT level) { return memory_[face * levels_ + level]; }

  HRESULT lock(UINT face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags);
  HRESULT unlock(UINT face, UINT level);
  HRESULT levelDesc(UINT level, D3DSURFACE_DESC *desc) const;
  Surface *surface(UINT face, UINT level);
  void addDirty(UINT face, const RECT *rect);
  // Sends a level (or a rectangle of it) from the system-memory copy to OpenGL.
  void upload(UINT face, UINT level, const RECT *rect = nullptr);
  // Copies the dirty levels of a system-memory texture into this one (UpdateTexture).
  HRESULT updateFrom(TextureBase &source);
  // Builds lower levels when the texture asks for automatic mip-maps and its top changed.
  void prepareForSampling();
  void markRendered() { staleMips(); }
  void orphan() override;
  GLenum faceTarget(UINT face) const;

  ULONG containerAddRef() { return addExternal(); }
  ULONG containerRelease() { return releaseExternal(); }

protected:
  GLenum target_;
  GLuint name_ = 0;
  const FormatInfo *format_;
  UINT width_, height_, levels_;
  DWORD usage_;
  std::vector<std::vector<uint8_t>> memory_;
  std::vector<Surface *> surfaces_;
  std::vector<int> lockedLevels_;
  std::vector<RECT> lockedRects_;
  bool dirty_[6] = {};
  RECT dirtyRect_[6] = {};
  bool mipsStale_ = false;
  void staleMips();
  UINT glLevels_ = 1;
  // Levels get their OpenGL image from their first upload, or from their memory on first need: a
  // level filled before its first draw is sent once, not its zeros and then its contents.
  std::vector<bool> stored_;
  UINT unstored_ = 0;

private:
  void store(UINT face, UINT level);
};

class Texture final : public IDirect3DTexture9, public TextureBase {
public:
  using TextureBase::TextureBase;
  D3D9GL_REFCOUNT_METHODS
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return getDevice(device); }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return levels_; }
  void GenerateMipSubLevels() override { prepareForSampling(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override { return levelDesc(level, desc); }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9 **surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override
  {
    return lock(0, level, locked, rect, flags);
  }
  HRESULT UnlockRect(UINT level) override { return unlock(0, level); }
  HRESULT AddDirtyRect(const RECT *rect) override
  {
    addDirty(0, rect);
    return D3D_OK;
  }
};

class CubeTexture final : public IDirect3DCubeTexture9, public TextureBase {
public:
  using TextureBase::TextureBase;
  D3D9GL_REFCOUNT_METHODS
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return getDevice(device); }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return levels_; }
  void GenerateMipSubLevels() override { prepareForSampling(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override { return levelDesc(level, desc); }
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9 **surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override
  {
    return face < 6 ? lock(face, level, locked, rect, flags) : D3DERR_INVALIDCALL;
  }
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override
  {
    return face < 6 ? unlock(face, level) : D3DERR_INVALIDCALL;
  }
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT *rect) override
  {
    if (face >= 6)
      return D3DERR_INVALIDCALL;
    addDirty(face, rect);
    return D3D_OK;
  }
};

// The texture behind a base-texture pointer (the layer makes no other kind).
TextureBase *texture_base(IDirect3DBaseTexture9 *texture);

// Vertex and index buffers keep a system-memory copy; locks write the copy and unlocks upload the range.
// Dynamic write-only buffers are streamed instead: their storage is a ring of regions of the buffer's size,
// a lock maps the current region and writes land in the driver's memory; a discarding lock moves on to a
// region whose frame the driver has finished, so neither side waits and no storage is made anew.
class BufferBase : public DeviceChild {
public:
  BufferBase(Device *device, UINT size, DWORD usage, D3DPOOL pool);
  ~BufferBase() override;
  bool create();
  HRESULT lock(UINT offset, UINT size, void **data, DWORD flags);
  HRESULT unlock();
  // The OpenGL buffer, its storage made from the memory copy on first need.
  GLuint name();
  // Where the buffer's data starts in the OpenGL buffer.
  UINT base() const { return region_ * regionSize_; }
  UINT size() const { return size_; }
  void orphan() override;

protected:
  bool streamed() const;
  void *mapRegion(DWORD flags);
  // A region free of the driver's reads for a discarding lock: the next one, or fresh storage.
  void nextRegion();
  void storeRing(UINT regions);

  GLuint name_ = 0;
  UINT size_;
  DWORD usage_;
  std::vector<uint8_t> memory_;
  int locks_ = 0;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
  bool discard_ = false;
  bool stored_ = false;
  // Streamed buffers: the ring, the frame after the one that last wrote each region (0: unwritten).
  UINT regionSize_ = 0, region_ = 0;
  std::vector<uint64_t> regionFrames_;
  uint8_t *mapped_ = nullptr;
};

class VertexBuffer final : public IDirect3DVertexBuffer9, public BufferBase {
public:
  VertexBuffer(Device *device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool)
    : BufferBase(device, size, usage, pool), fvf_(fvf)
  {}
  D3D9GL_REFCOUNT_METHODS
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return getDevice(device); }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void **data, DWORD flags) override { return lock(offset, size, data, flags); }
  HRESULT Unlock() override { return unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC *desc) override;

private:
  DWORD fvf_;
};

class IndexBuffer final : public IDirect3DIndexBuffer9, public BufferBase {
public:
  IndexBuffer(Device *device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BufferBase(device, size, usage, pool), format_(format)
  {}
  D3D9GL_REFCOUNT_METHODS
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return getDevice(device); }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void **data, DWORD flags) override { return lock(offset, size, data, flags); }
  HRESULT Unlock() override { return unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC *desc) override;
  D3DFORMAT format() const { return format_; }
  UINT indexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

private:
  D3DFORMAT format_;
};

// A vertex declaration: its elements and what the fixed-function pipeline needs to know of them.
class VertexDeclaration final : public IDirect3DVertexDeclaration9, public RefCounted {
public:
  VertexDeclaration(const D3DVERTEXELEMENT9 *elements, UINT count, DWORD fvf);
  D3D9GL_REFCOUNT_METHODS
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 *elements, UINT *count) override;

  const std::vector<D3DVERTEXELEMENT9> &elements() const { return elements_; }
  // The element for a usage and index, or null.
  const D3DVERTEXELEMENT9 *find(BYTE usage, BYTE index) const;
  DWORD fvf() const { return fvf_; }

private:
  std::vector<D3DVERTEXELEMENT9> elements_;
  DWORD fvf_;
};

// Element list of a fixed-function vertex format; empty for an invalid code.
std::vector<D3DVERTEXELEMENT9> fvf_elements(DWORD fvf);
// Number of components and size in bytes of a declaration type; 0 for unknown types.
UINT decl_type_size(BYTE type);
bool valid_decl_elements(const D3DVERTEXELEMENT9 *elements, UINT &count);

}
