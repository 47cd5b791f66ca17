/*
 * Implements surfaces over three kinds of storage: system memory, an OpenGL renderbuffer, or one
 * level of a texture. Texture levels pass locking and reference counting on to their container. A
 * renderbuffer has no lasting copy in memory: LockRect reads its pixels into memory_, and
 * UnlockRect writes them back and frees that memory. The device supplies the framebuffer bindings
 * for these transfers and is asked to restore its own afterwards.
 */
#include "device.h"

namespace d3d9gl {

Surface::Surface(Device *device, Kind kind, const FormatInfo *format, UINT width, UINT height, DWORD usage,
                 D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample)
  : DeviceChild(device, pool), kind_(kind), format_(format), width_(width), height_(height), usage_(usage),
    multiSample_(multiSample)
{
  // Only system memory surfaces get storage here, filled with zeros. A renderbuffer is made
  // separately by createRenderbuffer, and a texture level uses its container's storage.
  if (kind_ == SYSTEM_MEMORY)
    memory_.assign(size_t(format_pitch(*format_, width_)) * format_rows(*format_, height_), 0);
}

Surface::~Surface()
{
  if (device_ && inWindow_)
    device_->forgetWindowSurface(this);
  if (device_ && renderbuffer_)
    glDeleteRenderbuffers(1, &renderbuffer_);
}

// Drops the renderbuffer's name without deleting it, so the destructor makes no OpenGL call for it
// later.
void Surface::orphan()
{
  renderbuffer_ = 0;
  DeviceChild::orphan();
}

Surface *Surface::make_level(TextureBase *container, UINT face, UINT level, UINT width, UINT height)
{
  Surface *s = new Surface(container->device(), TEXTURE_LEVEL, container->format(), width, height, container->usage(),
                           container->pool(), D3DMULTISAMPLE_NONE);
  s->container_ = container;
  s->face_ = face;
  s->level_ = level;
  s->setOwned(true);
  // Calls releaseExternal directly because container_ is already set, so Release would take a
  // reference from the texture instead of from this surface.
  s->releaseExternal();
  return s;
}

bool Surface::createRenderbuffer()
{
  glGenRenderbuffers(1, &renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  // The enum values from D3DMULTISAMPLE_2_SAMPLES up equal their sample counts, so
  // D3DMULTISAMPLE_4_SAMPLES gives 4. None and nonmaskable are below it and give 0, a plain
  // renderbuffer.
  GLsizei samples = multiSample_ >= D3DMULTISAMPLE_2_SAMPLES ? GLsizei(multiSample_) : 0;
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format_->internalFormat, GLsizei(width_),
                                   GLsizei(height_));
  return glGetError() == GL_NO_ERROR;
}

// Level surfaces share their texture's reference count, as Direct3D's do.
ULONG Surface::AddRef() { return container_ ? container_->containerAddRef() : addExternal(); }
ULONG Surface::Release() { return container_ ? container_->containerRelease() : releaseExternal(); }

// Internal references go to the container too, so holding a level surface holds the whole texture.
void Surface::addInternal()
{
  if (container_)
    container_->addInternal();
  else
    RefCounted::addInternal();
}

void Surface::releaseInternal()
{
  if (container_)
    container_->releaseInternal();
  else
    RefCounted::releaseInternal();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC *desc)
{
  if (!desc)
    return D3DERR_INVALIDCALL;
  *desc = {format_->format, D3DRTYPE_SURFACE, usage_, pool_, multiSample_, 0, width_, height_};
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags)
{
  if (!locked)
    return D3DERR_INVALIDCALL;
  if (container_)
    return container_->lock(face_, level_, locked, rect, flags);
  // A surface takes one lock at a time. Depth, compressed and multisampled surfaces cannot be
  // locked here; texture levels have already left for their container's own checks.
  if (locked_ || isDepth() || format_->compressed || multiSample_ != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  if (kind_ == RENDERBUFFER) {
    // The whole surface is read back, even when rect asks for a part, since unlocking writes the
    // whole surface.
    if (!device_ || !readPixels(memory_))
      return D3DERR_INVALIDCALL;
  }
  UINT pitch = format_pitch(*format_, width_);
  size_t offset = 0;
  if (rect) {
    // The rectangle must lie inside the surface and must not be empty; right and bottom are
    // exclusive, so they may equal the width and height.
    if (rect->left < 0 || rect->top < 0 || rect->right > LONG(width_) || rect->bottom > LONG(height_) ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    // With 4 bytes per pixel and a pitch of 32, left 2 and top 1 give 1 * 32 + 2 * 4 = 40.
    offset = size_t(rect->top) * pitch + size_t(rect->left) * format_->bytes;
  }
  locked->Pitch = INT(pitch);
  locked->pBits = memory_.data() + offset;
  locked_ = true;
  lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
  if (container_)
    return container_->unlock(face_, level_);
  if (!locked_)
    return D3DERR_INVALIDCALL;
  locked_ = false;
  if (kind_ == RENDERBUFFER) {
    // A read-only lock skips the upload, so changes made to the locked memory are dropped.
    if (!lockReadOnly_ && device_)
      writePixels(memory_.data());
    memory_.clear();
    // clear alone would keep the capacity, so this asks for the memory back until the next lock.
    memory_.shrink_to_fit();
  }
  return D3D_OK;
}

// The first argument is the framebuffer target, not a name. A system memory surface attaches
// nothing.
void Surface::attach(GLenum framebuffer, GLenum attachment) const
{
  if (kind_ == RENDERBUFFER)
    glFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, renderbuffer_);
  else if (kind_ == TEXTURE_LEVEL)
    glFramebufferTexture2D(framebuffer, attachment, container_->faceTarget(face_), container_->name(), GLint(level_));
}

GLenum Surface::depthAttachment() const
{
  return format_->stencilBits ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Fills out with the whole surface, rows format_pitch bytes apart, and returns false for
// compressed or depth formats or without a device.
bool Surface::readPixels(std::vector<uint8_t> &out)
{
  if (!device_ || format_->compressed || isDepth())
    return false;
  out.resize(size_t(format_pitch(*format_, width_)) * height_);
  if (kind_ == SYSTEM_MEMORY) {
    out = memory_;
    return true;
  }
  device_->bindReadSurface(this);
  glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), format_->glFormat, format_->glType, out.data());
  device_->restoreFramebuffer();
  return true;
}

// Replaces the whole surface, so data must hold every row at the surface's own pitch.
void Surface::writePixels(const uint8_t *data)
{
  if (kind_ == SYSTEM_MEMORY) {
    std::copy(data, data + memory_.size(), memory_.begin());
    return;
  }
  if (kind_ == TEXTURE_LEVEL) {
    std::vector<uint8_t> &mem = container_->levelMemory(face_, level_);
    if (!mem.empty())
      std::copy(data, data + mem.size(), mem.begin());
    container_->upload(face_, level_);
    return;
  }
  // A renderbuffer takes pixels through a texture and a copy.
  GLuint tex = 0;
  glGenTextures(1, &tex);
  device_->bindScratchTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, format_->internalFormat, GLsizei(width_), GLsizei(height_), 0, format_->glFormat,
               format_->glType, data);
  device_->bindDrawSurface(this);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  // Only the read binding changes, so the surface just bound for drawing stays the target of the
  // blit.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  // The scissor test also clips blits and would cut off part of the copy.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), 0, 0, GLint(width_), GLint(height_), GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  // Comes after the temporary framebuffer is deleted, which resets its read binding to 0.
  device_->restoreFramebuffer();
}

// Only a texture level has a container to tell; for the other kinds this does nothing.
void Surface::markRendered()
{
  if (container_)
    container_->markRendered();
}

}
