// Drawing straight into the window's framebuffer: which surfaces live there, the copies when a target set
// cannot use the window, and the rows of the window, stored bottom first.
#include "device.h"

#include <cstring>

namespace d3d9gl {

void Device::queryWindowFramebuffer()
{
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint value = 0;
  glGetIntegerv(GL_DOUBLEBUFFER, &value);
  doubleBuffered_ = value != 0;
  value = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &value);
  windowBuffer_ = GLenum(value);
  const GLenum colour = windowBuffer_ == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT;
  const GLenum kSizes[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
  for (int i = 0; i < 4; i++)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, kSizes[i], &windowBits_[i]);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &windowBits_[4]);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &windowBits_[5]);
  // A window without one of the buffers answers with an error, which must not reach later checks.
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Reading the window into memory costs less than any copy between framebuffers: blits are drawn.
void Device::keepPresentedFrame()
{
  keptFrame_.resize(size_t(backBuffer_->width()) * backBuffer_->height() * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(windowBuffer_);
  glReadPixels(0, 0, GLsizei(backBuffer_->width()), GLsizei(backBuffer_->height()), GL_BGRA, GL_UNSIGNED_BYTE,
               keptFrame_.data());
  frontHeld_ = true;
  dirty_ |= DIRTY_TARGETS;
}

void copy_kept_frame(const std::vector<uint8_t> &kept, UINT width, UINT height, std::vector<uint8_t> &out,
                     UINT outWidth)
{
  const size_t row = size_t(width) * 4;
  for (UINT y = 0; y < height; y++) {
    const uint8_t *src = kept.data() + (height - 1 - y) * row;
    uint8_t *dst = out.data() + size_t(y) * outWidth * 4;
    std::memcpy(dst, src, row);
    for (size_t i = 3; i < row; i += 4)
      dst[i] = 0xFF; // the front buffer has no alpha
  }
}

// On a real display the front buffer is the window system's: reading it back (screen shots after the
// present) gives black or garbage, so the frame is drawn off the window and copied in at the present.
static bool front_buffer_readable()
{
  const char *driver = SDL_GetCurrentVideoDriver();
  return driver && strcmp(driver, "offscreen") == 0;
}

void Device::chooseWindowTarget()
{
  windowTarget_ = false;
  if (ownWindow_ || params_.SwapEffect == D3DSWAPEFFECT_COPY || params_.MultiSampleType != D3DMULTISAMPLE_NONE ||
      !front_buffer_readable())
    return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  const FormatInfo *f = backBuffer_->format();
  const bool alpha = f->swizzle[3] != GL_ONE;
  windowSeeThrough_ = true;
  windowTarget_ = UINT(w) == backBuffer_->width() && UINT(h) == backBuffer_->height() && f->internalFormat == GL_RGBA8 &&
                  windowBits_[0] == 8 && windowBits_[1] == 8 && windowBits_[2] == 8 && (!alpha || windowBits_[3] == 8);
  backBuffer_->setInWindow(windowTarget_);
}

// Blits between depth buffers need the same format: the window's 24-bit depth with 8-bit stencil.
bool Device::fitsWindowDepth(const Surface *depth) const
{
  return depth->width() == backBuffer_->width() && depth->height() == backBuffer_->height() &&
         depth->multiSample() == D3DMULTISAMPLE_NONE && depth->kind() == Surface::RENDERBUFFER &&
         depth->format()->internalFormat == GL_DEPTH24_STENCIL8 && windowBits_[4] == 24 && windowBits_[5] == 8;
}

GLint Device::targetRow(LONG top, LONG bottom) const
{
  return flipY_ ? GLint(backBuffer_->height()) - GLint(bottom) : GLint(top);
}

void Device::copyWindowImage(Surface *surface, bool intoWindow, GLenum windowBuffer)
{
  const GLint w = GLint(surface->width()), h = GLint(surface->height());
  const bool depth = surface->isDepth();
  GLenum copyTarget = intoWindow ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
  glBindFramebuffer(copyTarget, windowCopyFramebuffer_);
  glFramebufferRenderbuffer(copyTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(copyTarget, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  surface->attach(copyTarget, depth ? surface->depthAttachment() : GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(intoWindow ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER, 0);
  const GLenum attachment = depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
  if (intoWindow && !depth)
    windowSeeThrough_ = true;
  if (intoWindow) {
    glReadBuffer(attachment);
    glDrawBuffer(windowBuffer_);
  } else {
    glReadBuffer(windowBuffer);
    glDrawBuffers(1, &attachment);
  }
  glDisable(GL_SCISSOR_TEST);
  const GLbitfield mask = depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
  // Masks limit blits too: the copy is of whole images.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  gl_.colorMask = 0xF;
  gl_.depthMask = 1;
  dirty_ |= DIRTY_TARGETS | DIRTY_BLEND | DIRTY_DEPTH | DIRTY_STENCIL;
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, mask, GL_NEAREST);
}

// Under a compositor that honours window alpha, a window is see-through where the back buffer's alpha
// is below 1: what is shown is always opaque. The presented image's alpha is never read back (the front
// buffer has none). The pass is a masked clear of the whole window: it runs only when something since the
// last one may have left alpha below 1.
void Device::makeWindowOpaque()
{
  if (windowBits_[3] == 0 || !windowSeeThrough_)
    return;
  windowSeeThrough_ = false;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(windowBuffer_);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  gl_.colorMask = 0x8;
  dirty_ |= DIRTY_TARGETS | DIRTY_BLEND;
}

void Device::noteWindowClear(bool opaque, bool whole)
{
  if (!opaque)
    windowSeeThrough_ = true;
  else if (whole)
    windowSeeThrough_ = false;
}

void Device::refreshFromWindow(Surface *surface)
{
  const bool presented = surface == backBuffer_ && presentedInFront_;
  copyWindowImage(surface, false, presented ? GL_FRONT : windowBuffer_);
}

void Device::moveOutOfWindow(Surface *surface)
{
  refreshFromWindow(surface);
  surface->setInWindow(false);
  if (surface == windowDepth_)
    windowDepth_ = nullptr;
}

void Device::forgetWindowSurface(Surface *surface)
{
  surface->setInWindow(false);
  if (surface == windowDepth_)
    windowDepth_ = nullptr;
}

// A window resized under the device (before its Reset) no longer matches the back buffer: the images go
// back to their renderbuffers, and Present copies them, stretched, as it does into other windows.
bool Device::windowStillFits()
{
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (UINT(w) == backBuffer_->width() && UINT(h) == backBuffer_->height())
    return true;
  if (backBuffer_->inWindow())
    moveOutOfWindow(backBuffer_);
  if (windowDepth_)
    moveOutOfWindow(windowDepth_);
  windowTarget_ = false;
  windowHoldsFront_ = frontOffWindow_ = false;
  return false;
}

// Nothing shows a window whose front buffer is readable (the offscreen driver's), and one without a front
// buffer of its own holds its last frame: under the discard effect the next frame is drawn beside it, with no
// copy, and is the front buffer where it was drawn once presented; the one after goes back into the window.
bool Device::framesTakeTurns() const { return !doubleBuffered_ && params_.SwapEffect == D3DSWAPEFFECT_DISCARD; }

// The clear under way covers the bound depth surface: its image need not travel, but for a stencil the clear
// keeps, unless nothing was written there since the surface was made or it holds one value, which the clear
// writes again.
bool Device::depthImageNeeded(const Surface *depth)
{
  if (!clearing_.depth || depth != depthStencil_)
    return true;
  if (!depth->format()->stencilBits || clearing_.stencil)
    return false;
  switch (depth->stencilContent()) {
  case Surface::STENCIL_UNDEFINED: return false;
  case Surface::STENCIL_UNIFORM: clearing_.restoreStencil = true; return false;
  default: return true;
  }
}

void Device::leaveWindow(Surface *depth)
{
  if (depthImageNeeded(depth))
    moveOutOfWindow(depth);
  else
    forgetWindowSurface(depth);
}

// The clear or draw under way tests or writes the bound depth surface. One that does neither (the GUI's) draws
// in the window without moving the depth image in; it moves once a draw or clear takes it.
bool Device::depthUsed() const
{
  if (clearing_.active)
    return clearing_.touchesDepth;
  const DWORD *rs = state_.renderStates;
  return depthStencil_ && (rs[D3DRS_ZENABLE] != D3DZB_FALSE || rs[D3DRS_STENCILENABLE]);
}

// The window is bound with the depth surface's image left in its renderbuffer.
bool Device::depthBesideWindow() const { return flipY_ && depthStencil_ && depthStencil_ != windowDepth_; }

// Binds the window when the target set is the back buffer alone, with no depth surface or one that fits the
// window's depth buffer, and the window is not keeping the presented frame. The images move in first: copied,
// but for a back buffer drawn on after a present (drawing then starts from anything) and a depth image the
// clear under way overwrites.
bool Device::bindWindowTargets(bool backBufferDiscarded)
{
  if (!windowTarget_ || windowHoldsFront_ || renderTargets_[0] != backBuffer_ || renderTargets_[1] ||
      renderTargets_[2] || renderTargets_[3] || (depthStencil_ && !fitsWindowDepth(depthStencil_)))
    return false;
  if (!backBuffer_->inWindow()) {
    if (!backBufferDiscarded)
      copyWindowImage(backBuffer_, true, windowBuffer_);
    backBuffer_->setInWindow(true);
  }
  if (depthStencil_ && depthStencil_ != windowDepth_ && depthUsed()) {
    if (windowDepth_)
      moveOutOfWindow(windowDepth_);
    if (depthImageNeeded(depthStencil_))
      copyWindowImage(depthStencil_, true, windowBuffer_);
    depthStencil_->setInWindow(true);
    windowDepth_ = depthStencil_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDrawBuffer(windowBuffer_);
  return true;
}

}
