/*
 * Brings up the OpenGL objects behind a Direct3D 9 device, builds and drops its swap buffers, and
 * presents, reads back and resets. After construction, initialise() makes the swap buffers and
 * default state; Reset tears the buffers down and goes through initialise() again. Present
 * normally leaves the frame in the back buffer and sets a few flags, and flipBeforeWriting()
 * settles the exchange with the front buffer at the next write. Those flags also tell
 * copyFrontBuffer() where the presented image is. Code that disturbs OpenGL state sets dirty bits,
 * so that the next draw applies the shadow state again.
 */
#include "device.h"

#include "direct3d.h"
#include "state_block.h"

#include <cstring>

namespace d3d9gl {

// Needs the context current, since it issues OpenGL calls at once. No swap buffers exist until
// initialise() succeeds; present() and GetBackBuffer() refuse while backBuffer_ is null.
Device::Device(Direct3D9 *d3d, SDL_Window *window, bool ownWindow, SDL_GLContext context, const D3DCAPS9 &caps)
  : d3d_(d3d), window_(window), ownWindow_(ownWindow), context_(context), caps_(caps), swapChain_(*this)
{
  // Paired with releaseInternal() at the very end of the destructor.
  d3d_->addInternal();
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenFramebuffers(1, &drawFramebuffer_);
  glGenFramebuffers(1, &readFramebuffer_);
  glGenFramebuffers(1, &scratchFramebuffer_);
  glGenFramebuffers(1, &windowCopyFramebuffer_);
  queryWindowFramebuffer();
  uniformStream_.create();
  glGenBuffers(1, &upVertexBuffer_);
  glGenBuffers(1, &upIndexBuffer_);
  glGenSamplers(kSamplers, samplers_);
  // Sampler object i goes on unit i, where it overrides the filter and wrap parameters stored in
  // the bound texture.
  for (UINT i = 0; i < kSamplers; i++)
    glBindSampler(i, samplers_[i]);
  // Flat shading takes a triangle's colours from its first vertex, as Direct3D does.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // Rows are packed without padding: a row of three one-byte pixels takes 3 bytes, where OpenGL's
  // default alignment of 4 would make it 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The order matters: references and OpenGL names go while the context still exists, then the
// context, then the window, and the reference to d3d_ last.
Device::~Device()
{
  if (recording_) {
    recording_->Release();
    recording_ = nullptr;
  }
  unbindAll(state_);
  for (Surface *&rt : renderTargets_)
    hold_internal<Surface>(rt, nullptr);
  hold_internal<Surface>(depthStencil_, nullptr);
  releaseSwapBuffers();
  for (auto &entry : fvfDeclarations_)
    entry.second->releaseInternal();
  fvfDeclarations_.clear();
  // Objects the caller still holds outlive the context; they drop their names without OpenGL calls.
  std::unordered_set<DeviceChild *> left;
  // Emptying children_ first keeps the loop valid: an unregisterChild() call made during it erases
  // from the empty member, not from the set being walked.
  left.swap(children_);
  for (DeviceChild *child : left)
    child->orphan();
  programs_.clear();
  shaders_.clear();
  glDeleteSamplers(kSamplers, samplers_);
  uniformStream_.destroy();
  GLuint buffers[2] = {upVertexBuffer_, upIndexBuffer_};
  glDeleteBuffers(2, buffers);
  GLuint fbos[4] = {drawFramebuffer_, readFramebuffer_, scratchFramebuffer_, windowCopyFramebuffer_};
  glDeleteFramebuffers(4, fbos);
  gamma_.destroy();
  glDeleteVertexArrays(1, &vao_);
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  // A window that came from outside is left to its owner.
  if (ownWindow_)
    SDL_DestroyWindow(window_);
  d3d_->releaseInternal();
}

// Expects the previous swap buffers to be released, because createSwapBuffers() overwrites the
// pointers. On failure params_ already holds the new values, and surfaces made so far stay in
// their members until releaseSwapBuffers().
HRESULT Device::initialise(const D3DPRESENT_PARAMETERS &params)
{
  params_ = params;
  // Each missing dimension is filled in by itself: a request for 0 x 600 with a 1280 x 720
  // drawable gives 1280 x 600. 640 and 480 stand in when the drawable reports nothing positive.
  if (!params_.BackBufferWidth || !params_.BackBufferHeight) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    params_.BackBufferWidth = params_.BackBufferWidth ? params_.BackBufferWidth : UINT(w > 0 ? w : 640);
    params_.BackBufferHeight = params_.BackBufferHeight ? params_.BackBufferHeight : UINT(h > 0 ? h : 480);
  }
  if (params_.BackBufferCount == 0)
    params_.BackBufferCount = 1;
  if (!createSwapBuffers())
    return D3DERR_NOTAVAILABLE;
  // Comes after the swap buffers because the default states depend on whether autoDepth_ exists.
  resetState();
  return D3D_OK;
}

// Returns false at the first step that fails and cleans up nothing itself; releaseSwapBuffers()
// copes with a partly built set by skipping null pointers.
bool Device::createSwapBuffers()
{
  const FormatInfo *bbFormat = find_format(params_.BackBufferFormat);
  if (!bbFormat || !(bbFormat->uses & USE_BACK_BUFFER))
    return false;
  if (UINT(params_.MultiSampleType) > kMaxSamples)
    return false;
  DWORD usage = D3DUSAGE_RENDERTARGET;
  backBuffer_ = new Surface(this, Surface::RENDERBUFFER, bbFormat, params_.BackBufferWidth, params_.BackBufferHeight,
                            usage, D3DPOOL_DEFAULT, params_.MultiSampleType);
  // The device becomes the owner before the creator's external reference goes. From then on
  // externalRefs() counts what callers hold, which is what resettable() looks at.
  backBuffer_->setOwned(true);
  backBuffer_->releaseExternal();
  if (!backBuffer_->createRenderbuffer())
    return false;
  // Same format, size and sample type as the back buffer, so that the two can exchange
  // renderbuffers and be blitted one to one.
  frontBuffer_ = new Surface(this, Surface::RENDERBUFFER, bbFormat, params_.BackBufferWidth, params_.BackBufferHeight,
                             usage, D3DPOOL_DEFAULT, params_.MultiSampleType);
  frontBuffer_->setOwned(true);
  frontBuffer_->releaseExternal();
  if (!frontBuffer_->createRenderbuffer())
    return false;
  if (params_.EnableAutoDepthStencil) {
    const FormatInfo *dsFormat = find_format(params_.AutoDepthStencilFormat);
    if (!dsFormat || !(dsFormat->uses & USE_DEPTH_STENCIL))
      return false;
    autoDepth_ = new Surface(this, Surface::RENDERBUFFER, dsFormat, params_.BackBufferWidth, params_.BackBufferHeight,
                             D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, params_.MultiSampleType);
    autoDepth_->setOwned(true);
    autoDepth_->releaseExternal();
    if (!autoDepth_->createRenderbuffer())
      return false;
  }
  chooseWindowTarget();
  hold_internal(renderTargets_[0], backBuffer_);
  for (UINT i = 1; i < kRenderTargets; i++)
    hold_internal<Surface>(renderTargets_[i], nullptr);
  // autoDepth_ is null when no automatic depth buffer was asked for, which leaves no depth surface
  // bound.
  hold_internal(depthStencil_, autoDepth_);
  dirty_ |= DIRTY_TARGETS | DIRTY_BLEND;
  return true;
}

// Used by Reset and by the destructor. The frame flags go with the surfaces they describe: a flip
// left pending would exchange the renderbuffers of the next pair at its first write.
void Device::releaseSwapBuffers()
{
  frameLatency_.clear();
  flipPending_ = false;
  presentedInFront_ = presentedUntouched_ = frontHeld_ = false;
  windowHoldsFront_ = frontOffWindow_ = false;
  if (windowDepth_)
    forgetWindowSurface(windowDepth_);
  for (Surface **s : {&backBuffer_, &frontBuffer_, &autoDepth_}) {
    if (!*s)
      continue;
    // The device's own bindings have to go before destroyIfUnused(), or the surface would still
    // count as used.
    for (Surface *&rt : renderTargets_)
      if (rt == *s)
        hold_internal<Surface>(rt, nullptr);
    if (depthStencil_ == *s)
      hold_internal<Surface>(depthStencil_, nullptr);
    (*s)->setInWindow(false);
    (*s)->setOwned(false);
    (*s)->destroyIfUnused();
    *s = nullptr;
  }
}

void Device::resetState()
{
  // Bound objects are let go through hold_internal before the defaults replace the state, so their
  // reference counts stay right.
  unbindAll(state_);
  set_default_states(state_, params_.BackBufferWidth, params_.BackBufferHeight, autoDepth_ != nullptr);
  dirty_ = DIRTY_ALL;
  dirtySamplers_ = 0xFFFF;
  // Makes the next draw stream both uniform blocks and look up its program even if the values
  // match those used last.
  commonBound_ = stagesBound_ = false;
  program_ = nullptr;
}

// Covers the references inside a DeviceState. Render targets and the depth surface are members of
// the device and are released separately.
void Device::unbindAll(DeviceState &s)
{
  for (TextureBase *&t : s.textures)
    hold_internal<TextureBase>(t, nullptr);
  for (StreamState &st : s.streams)
    hold_internal<VertexBuffer>(st.buffer, nullptr);
  hold_internal<IndexBuffer>(s.indices, nullptr);
  hold_internal<VertexDeclaration>(s.declaration, nullptr);
  hold_internal<VertexShader>(s.vertexShader, nullptr);
  hold_internal<PixelShader>(s.pixelShader, nullptr);
}

// Asking has a side effect: the first call after a loss answers D3DERR_DEVICELOST and moves to
// NOT_RESET, and later calls answer D3DERR_DEVICENOTRESET until a Reset succeeds.
HRESULT Device::TestCooperativeLevel()
{
  switch (lost_) {
  case OPERATIONAL: return D3D_OK;
  case LOST: lost_ = NOT_RESET; return D3DERR_DEVICELOST;
  default: return D3DERR_DEVICENOTRESET;
  }
}

// A fixed figure of 256 MiB (268,435,456 bytes), not a measurement; it does not fall as textures
// are created.
UINT Device::GetAvailableTextureMem() { return 256u << 20; }

HRESULT Device::GetDeviceCaps(D3DCAPS9 *caps)
{
  if (!caps)
    return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT Device::GetSwapChain(UINT index, IDirect3DSwapChain9 **swapChain)
{
  if (!swapChain)
    return D3DERR_INVALIDCALL;
  *swapChain = nullptr;
  if (index != 0)
    return D3DERR_INVALIDCALL;
  // The swap chain is a member of the device and shares its count, so a caller holding the chain
  // keeps the device alive.
  swapChain_.AddRef();
  *swapChain = &swapChain_;
  return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS *params)
{
  if (!params)
    return D3DERR_INVALIDCALL;
  // Direct3D refuses while the caller still holds default-pool resources (the swap buffers included) or
  // state blocks.
  if (!resettable()) {
    loseAfterFailedReset();
    return D3DERR_INVALIDCALL;
  }
  if (recording_) {
    recording_->Release();
    recording_ = nullptr;
  }
  for (Surface *&rt : renderTargets_)
    hold_internal<Surface>(rt, nullptr);
  hold_internal<Surface>(depthStencil_, nullptr);
  releaseSwapBuffers();
  // Works on a copy, so the caller's structure changes only on success. An unknown format means
  // the current one, which must be read before initialise() overwrites params_.
  D3DPRESENT_PARAMETERS pp = *params;
  if (pp.BackBufferFormat == D3DFMT_UNKNOWN)
    pp.BackBufferFormat = params_.BackBufferFormat;
  HRESULT hr = initialise(pp);
  if (d3d_failed(hr)) {
    loseAfterFailedReset();
    return hr;
  }
  *params = params_;
  lost_ = OPERATIONAL;
  // Until the next Present, copyFrontBuffer() returns an image of zeros.
  framePresented_ = false;
  flipPending_ = false;
  return D3D_OK;
}

// Has to run before a write into the target; other surfaces than the back buffer need nothing. It
// acts on the first write after a Present, and the flags it clears make further calls cheap.
void Device::flipBeforeWriting(const Surface *target)
{
  if (!target || target != backBuffer_)
    return;
  // A window without a front buffer of its own shows what it holds: drawing goes on beside it, or the
  // presented frame is kept aside before drawing goes on there.
  if (presentedUntouched_ && !doubleBuffered_ && backBuffer_->inWindow()) {
    if (framesTakeTurns()) {
      backBuffer_->setInWindow(false);
      windowHoldsFront_ = true;
      dirty_ |= DIRTY_TARGETS;
    } else {
      keepPresentedFrame();
    }
  }
  presentedInFront_ = presentedUntouched_ = false;
  if (!flipPending_)
    return;
  // The images trade places while the Surface objects stay, so pointers held by callers and by
  // renderTargets_ remain valid. The framebuffer attachments do change, hence the dirty bit.
  backBuffer_->exchangeRenderbuffer(*frontBuffer_);
  flipPending_ = false;
  dirty_ |= DIRTY_TARGETS;
}

// Counts external references only: a default-pool texture that is still bound but already released
// by the caller does not stop a Reset.
bool Device::resettable() const
{
  if (!stateBlocks_.empty())
    return false;
  for (DeviceChild *child : children_)
    if (child->pool() == D3DPOOL_DEFAULT && child->externalRefs() > 0)
      return false;
  return true;
}

// A failed Reset leaves the device lost until a Reset succeeds; one that is already waiting for its
// Reset stays so.
void Device::loseAfterFailedReset()
{
  if (lost_ != NOT_RESET)
    lost_ = LOST;
}

// The rectangles, the window override and the dirty region are ignored; the whole back buffer is
// presented in the device's window.
HRESULT Device::Present(const RECT *, const RECT *, D3D9WindowHandle, const void *) { return present(0); }

HRESULT Device::present(DWORD)
{
  if (lost_ != OPERATIONAL)
    return D3DERR_DEVICELOST;
  if (!backBuffer_)
    return D3DERR_INVALIDCALL;
  UINT w = backBuffer_->width(), h = backBuffer_->height();
  if (windowTarget_ && !windowStillFits())
    dirty_ |= DIRTY_TARGETS;
  // Under the copy effect the back buffer keeps what was drawn: the ramp goes over the copies only.
  const bool copyEffect = params_.SwapEffect == D3DSWAPEFFECT_COPY;
  if (!copyEffect)
    applyGamma(backBuffer_);
  if (windowTarget_ && !backBuffer_->inWindow() && framesTakeTurns()) {
    // Drawn beside the window, the frame stays there as the front buffer.
    glFlush();
    // The image is still in the back buffer's renderbuffer; the next write there moves it to the
    // front buffer.
    flipPending_ = frontOffWindow_ = true;
    windowHoldsFront_ = presentedInFront_ = frontHeld_ = false;
    presentedUntouched_ = true;
  } else if (windowTarget_) {
    // The frame is in the window already, unless the last targets moved it out.
    if (!backBuffer_->inWindow()) {
      copyWindowImage(backBuffer_, true, windowBuffer_);
      backBuffer_->setInWindow(true);
    }
    makeWindowOpaque();
    SDL_GL_SwapWindow(window_);
    // After a swap the back buffer holds anything.
    if (doubleBuffered_)
      windowSeeThrough_ = true;
    // With two window buffers the swap leaves the frame in the front one. With a single buffer
    // there is no separate copy, so flipBeforeWriting() must save the frame or draw elsewhere.
    presentedInFront_ = doubleBuffered_;
    presentedUntouched_ = true;
    frontHeld_ = windowHoldsFront_ = frontOffWindow_ = false;
  } else if (!ownWindow_) {
    // Rows are stored top first; the window's origin is its bottom-left corner.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    backBuffer_->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits are clipped by the scissor rectangle, which the last draws may have left on.
    glDisable(GL_SCISSOR_TEST);
    // Swapping dh and 0 turns the image over, and the drawable's size scales it: from 640 x 480 to
    // 1280 x 960, stored row 0 lands at y = 960, the top of the window.
    glBlitFramebuffer(0, 0, GLint(w), GLint(h), 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // applyGamma() has not run for the copy effect and skips multisampled surfaces, so here the
    // ramp goes over the window's image. In other cases it is already in the pixels and would
    // count twice.
    if (copyEffect || backBuffer_->multiSample() != D3DMULTISAMPLE_NONE)
      applyGammaToWindow(dw, dh);
    SDL_GL_SwapWindow(window_);
  } else {
    // Nothing is shown in this case; the flush just sends the frame's commands on.
    glFlush();
  }
  // A flip costs nothing; only the copy swap effect, which keeps the back buffer's contents once drawing
  // goes on, pays for a copy.
  if (copyEffect) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    backBuffer_->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    bindDrawSurface(frontBuffer_);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, GLint(w), GLint(h), 0, 0, GLint(w), GLint(h), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    applyGamma(frontBuffer_);
  } else if (!windowTarget_) {
    flipPending_ = true;
  }
  frameLatency_.presented();
  framePresented_ = true;
  // Framebuffer bindings and the scissor test were changed behind the shadow state.
  dirty_ |= DIRTY_TARGETS | DIRTY_RASTER;
  return D3D_OK;
}

// Looks for the presented frame in the kept copy, then in the window, then in a renderbuffer. A
// larger destination gets the frame in its top left corner and opaque black around it.
HRESULT Device::copyFrontBuffer(Surface *dest)
{
  if (!dest || dest->kind() != Surface::SYSTEM_MEMORY || dest->format()->format != D3DFMT_A8R8G8B8 || !frontBuffer_)
    return D3DERR_INVALIDCALL;
  const UINT w = frontBuffer_->width(), h = frontBuffer_->height();
  if (dest->width() < w || dest->height() < h)
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> &mem = dest->memory();
  std::fill(mem.begin(), mem.end(), 0);
  if (!framePresented_)
    return D3D_OK;
  if (frontHeld_) {
    copy_kept_frame(keptFrame_, w, h, mem, dest->width());
    return D3D_OK;
  }
  if (windowTarget_ && !frontOffWindow_) {
    // A double-buffered window shows its front buffer; a single-buffered one what it holds, nothing having
    // been drawn there since the present.
    copyWindowImage(frontBuffer_, false, doubleBuffered_ ? GL_FRONT : windowBuffer_);
    bindReadSurface(frontBuffer_);
  } else {
    // While the flip is pending the presented frame is still in the back buffer; afterwards it is
    // in the front one.
    bindReadSurface(flipPending_ ? backBuffer_ : frontBuffer_);
  }
  GLuint resolved = 0;
  if (frontBuffer_->multiSample() != D3DMULTISAMPLE_NONE) {
    // Samples are not readable: resolve into a single-sample image first.
    glGenRenderbuffers(1, &resolved);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, GLint(w), GLint(h), 0, 0, GLint(w), GLint(h), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  // The row length is in pixels: an 800-pixel row going into a 1024-pixel surface fills 3200 bytes
  // of every 4096. It is set back to 0 because it would affect later read-backs too.
  glPixelStorei(GL_PACK_ROW_LENGTH, GLint(dest->width()));
  // BGRA bytes are the memory order of A8R8G8B8 on a little-endian machine, so no swizzling
  // follows.
  glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, mem.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (resolved) {
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &resolved);
  }
  // The front buffer has no alpha.
  for (size_t i = 3; i < mem.size(); i += 4)
    mem[i] = 0xFF;
  restoreFramebuffer();
  dirty_ |= DIRTY_RASTER;
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9 **surface)
{
  if (!surface)
    return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swapChain != 0 || index != 0 || !backBuffer_)
    return D3DERR_INVALIDCALL;
  // This reference is the caller's, and Reset fails until it is released.
  backBuffer_->AddRef();
  *surface = backBuffer_;
  return D3D_OK;
}

// Windowed or not, the ramp is the device's own: it changes no other window and no other program.
void Device::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP *ramp)
{
  if (swapChain == 0 && ramp)
    gamma_.set(*ramp);
}

// Runs the ramp in place, with the surface attached to both the read and the draw framebuffer.
// Multisampled surfaces are left alone.
void Device::applyGamma(Surface *surface)
{
  if (!gamma_.changesColours() || surface->multiSample() != D3DMULTISAMPLE_NONE)
    return;
  if (surface->inWindow()) {
    applyGammaToWindow(GLsizei(surface->width()), GLsizei(surface->height()));
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
  // A depth attachment left from earlier use could differ in sample count and make the framebuffer
  // incomplete.
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  surface->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  surface->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  const GLenum colour = GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &colour);
  gamma_.apply(GLsizei(surface->width()), GLsizei(surface->height()));
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  restoreAfterGamma();
}

void Device::applyGammaToWindow(GLsizei width, GLsizei height)
{
  if (!gamma_.changesColours())
    return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(windowBuffer_);
  glDrawBuffer(windowBuffer_);
  gamma_.apply(width, height);
  // The window's alpha can no longer be taken as 1 after the pass.
  windowSeeThrough_ = true;
  restoreAfterGamma();
}

// The pass left OpenGL's state its own way: everything is applied afresh at the next draw.
void Device::restoreAfterGamma()
{
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  // A value that matches no real texture name forces units 0 and 1 to bind again.
  boundTextures_[0] = boundTextures_[1] = ~0u;
  boundIndexBuffer_ = kUnknownBuffer;
  program_ = nullptr;
  // A fresh cache holds kUnknown throughout, so changed() reports a difference for each state and
  // the calls are issued again.
  gl_ = GlStateCache();
  dirty_ |= DIRTY_ALL;
}

// Scenes do not nest: a second BeginScene without an EndScene fails, as does an EndScene without a
// BeginScene.
HRESULT Device::BeginScene()
{
  if (inScene_)
    return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene()
{
  if (!inScene_)
    return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

ULONG SwapChain::AddRef() { return device_.AddRef(); }
// Can drop the device's last reference, and the swap chain goes with the device.
ULONG SwapChain::Release() { return device_.Release(); }

HRESULT SwapChain::Present(const RECT *, const RECT *, D3D9WindowHandle, const void *, DWORD flags)
{
  return device_.present(flags);
}

HRESULT SwapChain::GetFrontBufferData(IDirect3DSurface9 *dest)
{
  // The cast assumes a surface made by this layer; null stays null and copyFrontBuffer() rejects
  // it.
  return device_.copyFrontBuffer(static_cast<Surface *>(dest));
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface)
{
  return device_.GetBackBuffer(0, index, type, surface);
}

// Reports the parameters in effect, with missing sizes and a zero back buffer count already filled
// in by initialise().
HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS *params)
{
  if (!params)
    return D3DERR_INVALIDCALL;
  *params = device_.presentParameters();
  return D3D_OK;
}

HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9 *dest)
{
  if (swapChain != 0)
    return D3DERR_INVALIDCALL;
  return copyFrontBuffer(static_cast<Surface *>(dest));
}

}
