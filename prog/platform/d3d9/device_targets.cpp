// Render targets, depth buffers, clears and the copies between surfaces.
#include "device.h"

#include <algorithm>

namespace d3d9gl {

// Unit 0 is borrowed for work outside drawing. Its entry in the binding cache becomes ~0u, meaning
// unknown, so a later comparison with the cache can't take the old texture for still bound, and
// DIRTY_TEXTURES has the bindings looked at again.
void Device::bindScratchTexture(GLenum target, GLuint name)
{
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, name);
  boundTextures_[0] = ~0u;
  dirty_ |= DIRTY_TEXTURES;
}

// OpenGL may hand a deleted name out again. A cache entry still holding the old name would then
// match the new texture and its bind would be skipped, so every unit that remembers the name is
// set to unknown.
void Device::forgetTextureName(GLuint name)
{
  for (GLuint &bound : boundTextures_)
    if (bound == name)
      bound = ~0u;
  dirty_ |= DIRTY_TEXTURES;
}

// The same precaution for a reused buffer name; only the index buffer binding is remembered by
// name here.
void Device::forgetBufferName(GLuint name)
{
  if (boundIndexBuffer_ == name)
    boundIndexBuffer_ = kUnknownBuffer;
}

// Leaves the surface as the sole image of readFramebuffer_, ready for a blit or a read. That
// framebuffer is shared by successive surfaces, so the attachment points the new one doesn't use
// are emptied first; an image left from the last call could make it incomplete. The window check
// comes before the bind, because bringing the surface up to date may itself change framebuffer
// bindings.
void Device::bindReadSurface(Surface *surface)
{
  if (surface->inWindow())
    refreshFromWindow(surface);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (surface->isDepth()) {
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    surface->attach(GL_READ_FRAMEBUFFER, surface->depthAttachment());
  } else {
    surface->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
}

// The writing counterpart of bindReadSurface, on scratchFramebuffer_. A surface living in the
// window is moved out first, so the copy lands in its own image. The draw binding no longer points
// at the device's targets on return, hence DIRTY_TARGETS: applyTargets must run before the next
// draw or clear.
void Device::bindDrawSurface(Surface *surface)
{
  flipBeforeWriting(surface);
  if (surface->inWindow())
    moveOutOfWindow(surface);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (surface->isDepth()) {
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    surface->attach(GL_DRAW_FRAMEBUFFER, surface->depthAttachment());
  } else {
    surface->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
  }
  dirty_ |= DIRTY_TARGETS;
}

// Points OpenGL at the current render targets, either the window itself or drawFramebuffer_ with
// the surfaces attached. The window is tried first; if bindWindowTargets declines, images still in
// the window are brought out and every attachment is set again. Clearing targetsMarked_ lets the
// next draw mark the new set of targets.
void Device::applyTargets()
{
  targetsMarked_ = false;
  // Drawing on a presented frame may start from anything (Direct3D's discard and flip effects): leaving the
  // window then needs no copy.
  const bool presentedUntouched = presentedUntouched_;
  // Empty slots are passed as well, so flipBeforeWriting has to accept null. The presented flag
  // was copied before this loop, so the later steps work from its value on entry.
  for (const Surface *rt : renderTargets_)
    flipBeforeWriting(rt);
  const bool window = bindWindowTargets(presentedUntouched);
  // Rows run the other way in the window, which changes the viewport, the raster state and the
  // uniforms that carry the flip. They are marked only when the direction really changes, so
  // switching between two offscreen targets costs nothing here.
  if (flipY_ != window) {
    flipY_ = window;
    dirty_ |= DIRTY_VIEWPORT | DIRTY_RASTER | DIRTY_UNIFORMS;
  }
  const bool shortShift = windowTarget_ && renderTargets_[0] == backBuffer_;
  if (shortRowShift_ != shortShift) {
    shortRowShift_ = shortShift;
    dirty_ |= DIRTY_UNIFORMS;
  }
  if (window)
    return;
  // An untouched presented back buffer only loses its window flag, with no copy; other targets
  // keep their pixels through moveOutOfWindow. All of this happens before drawFramebuffer_ is
  // bound, since the copies use the framebuffer bindings themselves.
  for (Surface *rt : renderTargets_)
    if (rt == backBuffer_ && presentedUntouched)
      rt->setInWindow(false);
    else if (rt && rt->inWindow())
      moveOutOfWindow(rt);
  if (depthStencil_ && depthStencil_->inWindow())
    leaveWindow(depthStencil_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
  GLenum buffers[kRenderTargets];
  // Slot i feeds shader output i, gaps included: with targets 0 and 2 set, buffers becomes
  // attachment 0, GL_NONE, attachment 2, GL_NONE. Empty slots are detached explicitly, or an image
  // from the previous set would stay attached.
  for (UINT i = 0; i < kRenderTargets; i++) {
    GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
    if (renderTargets_[i]) {
      renderTargets_[i]->attach(GL_DRAW_FRAMEBUFFER, attachment);
      buffers[i] = attachment;
    } else {
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
      buffers[i] = GL_NONE;
    }
  }
  glDrawBuffers(kRenderTargets, buffers);
  // Depth and stencil are both detached before the new surface goes on. If depthAttachment() names
  // the depth point alone, an older stencil image would otherwise remain beside it.
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (depthStencil_)
    depthStencil_->attach(GL_DRAW_FRAMEBUFFER, depthStencil_->depthAttachment());
}

// Marks the targets once for each applyTargets, not once for each draw; the flag keeps repeated
// draws to the same targets cheap.
void Device::markRenderTargetsDrawn()
{
  if (targetsMarked_)
    return;
  for (Surface *rt : renderTargets_)
    if (rt)
      rt->markRendered();
  targetsMarked_ = true;
}

// Slot 0 can't be emptied, while the other slots take null to unbind. Nothing is bound in OpenGL
// here: the change waits behind DIRTY_TARGETS until applyTargets runs.
HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9 *surface)
{
  if (index >= kRenderTargets || (index == 0 && !surface))
    return D3DERR_INVALIDCALL;
  Surface *s = static_cast<Surface *>(surface);
  if (s && !(s->usage() & D3DUSAGE_RENDERTARGET))
    return D3DERR_INVALIDCALL;
  hold_internal(renderTargets_[index], s);
  dirty_ |= DIRTY_TARGETS | DIRTY_BLEND;
  if (index == 0) {
    // Direct3D sets the viewport to the whole new target.
    state_.viewport = {0, 0, s->width(), s->height(), 0.0f, 1.0f};
    dirty_ |= DIRTY_VIEWPORT | DIRTY_UNIFORMS;
  }
  return D3D_OK;
}

// On success the caller owns a new reference and must release it. An empty slot stores null and
// returns D3DERR_NOTFOUND.
HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9 **surface)
{
  if (index >= kRenderTargets || !surface)
    return D3DERR_INVALIDCALL;
  *surface = renderTargets_[index];
  if (!*surface)
    return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9 *surface)
{
  Surface *s = static_cast<Surface *>(surface);
  if (s && !s->isDepth())
    return D3DERR_INVALIDCALL;
  hold_internal(depthStencil_, s);
  dirty_ |= DIRTY_TARGETS | DIRTY_DEPTH | DIRTY_STENCIL; // no depth surface: no depth or stencil test
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9 **surface)
{
  if (!surface)
    return D3DERR_INVALIDCALL;
  *surface = depthStencil_;
  if (!depthStencil_)
    return D3DERR_NOTFOUND;
  depthStencil_->AddRef();
  return D3D_OK;
}

// The part of a clear rectangle inside the viewport; empty when x2 <= x1 or y2 <= y1.
static D3DRECT clip_rect(const D3DRECT &r, const D3DRECT &area)
{
  // This is a plain intersection: {10,10,50,50} with area {20,0,40,30} gives {20,10,40,30}.
  // Disjoint rectangles come out inverted, for example {0,0,10,10} with {20,20,40,40} gives
  // {20,20,10,10}, which callers must recognise as empty.
  return {std::max(r.x1, area.x1), std::max(r.y1, area.y1), std::min(r.x2, area.x2), std::min(r.y2, area.y2)};
}

// The right and bottom edges are exclusive: X = 100 with Width = 200 gives x1 = 100 and x2 = 300.
static D3DRECT viewport_rect(const D3DVIEWPORT9 &vp)
{
  return {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
}

// A clear reaches a whole image of the size when one of its rectangles covers it and every bound target is as
// large (the framebuffer is no larger than its smallest image).
bool Device::clearCovers(DWORD count, const D3DRECT *rects, UINT width, UINT height) const
{
  for (const Surface *rt : renderTargets_)
    if (rt && (rt->width() < width || rt->height() < height))
      return false;
  const D3DRECT whole = viewport_rect(state_.viewport);
  // Without rectangles the viewport serves as the only one. Each rectangle is tested alone, so two
  // halves that together fill the image still give false; that answer merely loses the shortcut of
  // skipping a copy.
  const UINT n = rects && count ? count : 1;
  for (UINT i = 0; i < n; i++) {
    const D3DRECT r = clip_rect(rects && count ? rects[i] : whole, whole);
    if (r.x1 <= 0 && r.y1 <= 0 && r.x2 >= LONG(width) && r.y2 >= LONG(height))
      return true;
  }
  return false;
}

// Works in a fixed order: refuse bad depth or stencil requests, bring the targets up to date, set
// clear values and write masks, then clear each rectangle. OpenGL state is changed directly on the
// way, so the affected groups are marked dirty at the end.
HRESULT Device::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
    return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && depthStencil_ && depthStencil_->format()->stencilBits == 0)
    return D3DERR_INVALIDCALL;
  // depthStencil_ may be dereferenced because the first check refused depth or stencil clears
  // without one, and the && skips the call for a colour-only clear.
  const bool wholeDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) &&
                          clearCovers(count, rects, depthStencil_->width(), depthStencil_->height());
  bool restoreStencil = false;
  const bool touchesDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
  if (touchesDepth && depthBesideWindow())
    dirty_ |= DIRTY_TARGETS;
  if (dirty_ & DIRTY_TARGETS) {
    // Images moving for this clear need not be copied where it overwrites them.
    clearing_ = {wholeDepth && (flags & D3DCLEAR_ZBUFFER), wholeDepth && (flags & D3DCLEAR_STENCIL), false, true,
                 touchesDepth};
    // applyTargets reads clearing_ and may report back through it, so restoreStencil is fetched
    // before the reset. Left filled in, clearing_ would let a later applyTargets for ordinary
    // drawing skip copies it needs.
    applyTargets();
    restoreStencil = clearing_.restoreStencil;
    clearing_ = {};
    dirty_ &= ~DIRTY_TARGETS;
  }
  GLbitfield mask = 0;
  bool opaque = true;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    // glClear obeys the colour mask, so all channels are opened and the cached mask is kept in
    // step.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.colorMask = 0xF;
    // A format whose alpha reads as one gets 1.0 stored whatever the colour says. For 0x80FF0000
    // red is 1.0 and alpha 128/255, about 0.5, so opaque is false; with such a format alpha is 1.0
    // and opaque is true.
    bool noAlpha = renderTargets_[0] && renderTargets_[0]->format()->swizzle[3] == GL_ONE;
    opaque = noAlpha || (color >> 24) == 0xFF;
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, noAlpha ? 1.0f : float(color >> 24) / 255.0f);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    gl_.depthMask = 1;
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
  }
  if (flags & D3DCLEAR_STENCIL) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil(GLint(stencil & 0xFF));
    depthStencil_->noteStencilCleared(wholeDepth, stencil);
  } else if (restoreStencil) {
    // Stencil wasn't asked for, but applyTargets flagged it for restoring, so this clear also
    // writes the value the surface has on record.
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil(depthStencil_->stencilValue());
  }
  if (!mask)
    return D3D_OK;
  const D3DRECT whole = viewport_rect(state_.viewport);
  // glClear ignores the viewport but obeys the scissor, so the scissor carries the Direct3D
  // clipping. Empty rectangles are skipped because glScissor rejects negative sizes.
  glEnable(GL_SCISSOR_TEST);
  UINT n = rects && count ? count : 1;
  for (UINT i = 0; i < n; i++) {
    const D3DRECT r = clip_rect(rects && count ? rects[i] : whole, whole);
    if (r.x2 <= r.x1 || r.y2 <= r.y1)
      continue;
    glScissor(r.x1, targetRow(r.y1, r.y2), r.x2 - r.x1, r.y2 - r.y1);
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  // flipY_ here means the clear went into the window. noteWindowClear learns whether the colour
  // was opaque and whether it reached the whole back buffer.
  if ((flags & D3DCLEAR_TARGET) && flipY_)
    noteWindowClear(opaque, clearCovers(count, rects, backBuffer_->width(), backBuffer_->height()));
  dirty_ |= DIRTY_BLEND | DIRTY_DEPTH | DIRTY_STENCIL;
  if (flags & D3DCLEAR_TARGET)
    markRenderTargetsDrawn();
  return D3D_OK;
}

// Rectangles aren't clipped: one that is empty or reaches outside its surface fails the call. A
// missing rectangle means the whole surface, and depth copies accept nothing else.
HRESULT Device::StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
                            const RECT *destRect, D3DTEXTUREFILTERTYPE filter)
{
  Surface *src = static_cast<Surface *>(source);
  Surface *dst = static_cast<Surface *>(dest);
  if (!src || !dst || src == dst || src->kind() == Surface::SYSTEM_MEMORY || dst->kind() == Surface::SYSTEM_MEMORY)
    return D3DERR_INVALIDCALL;
  if (src->isDepth() != dst->isDepth() || src->format()->compressed || dst->format()->compressed)
    return D3DERR_INVALIDCALL;
  RECT s = sourceRect ? *sourceRect : RECT{0, 0, LONG(src->width()), LONG(src->height())};
  RECT d = destRect ? *destRect : RECT{0, 0, LONG(dst->width()), LONG(dst->height())};
  if (s.left < 0 || s.top < 0 || s.right > LONG(src->width()) || s.bottom > LONG(src->height()) ||
      d.left < 0 || d.top < 0 || d.right > LONG(dst->width()) || d.bottom > LONG(dst->height()) ||
      s.left >= s.right || s.top >= s.bottom || d.left >= d.right || d.top >= d.bottom)
    return D3DERR_INVALIDCALL;
  bool depth = src->isDepth();
  if (depth && (sourceRect || destRect))
    return D3DERR_INVALIDCALL;
  GLbitfield mask = depth ? GL_DEPTH_BUFFER_BIT | (src->format()->stencilBits ? GL_STENCIL_BUFFER_BIT : 0)
                          : GL_COLOR_BUFFER_BIT;
  // glBlitFramebuffer raises an error for GL_LINEAR when depth or stencil is in the mask, so those
  // copies always use GL_NEAREST.
  GLenum glFilter = filter == D3DTEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST;
  flipBeforeWriting(dst);
  if (!depth && dst->inWindow()) {
    // A colour copy into the back buffer goes straight into the window, rows mirrored: moving the image out
    // and back in would cost two copies of the whole window for the part this one writes.
    bindReadSurface(src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(windowBuffer_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); // masks limit blits too; a copy writes every channel
    gl_.colorMask = 0xF;
    const GLint h = GLint(dst->height());
    // Swapping the destination rows mirrors the picture: with h = 600, top = 100 and bottom = 200
    // the blit runs from row 500 to row 400.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, h - d.top, d.right, h - d.bottom, mask, glFilter);
    windowSeeThrough_ = true;
    dst->markRendered();
    dirty_ |= DIRTY_TARGETS | DIRTY_BLEND;
    return D3D_OK;
  }
  // Readying the source may copy it out of the window through the framebuffer bindings: the destination
  // leaves the window first, then both are bound.
  if (dst->inWindow())
    moveOutOfWindow(dst);
  bindReadSurface(src);
  bindDrawSurface(dst);
  // Blits are cut by the scissor test, so it must be off for the full rectangle to arrive.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask, glFilter);
  if (depth)
    dst->noteStencilDrawn();
  dst->markRendered();
  dirty_ |= DIRTY_TARGETS;
  return D3D_OK;
}

// The destination is a system memory surface or a level of a system memory texture, with the same
// size and the same format record. Pixels are read into a local vector and swapped in only when
// the byte count matches, so a failed read leaves the destination as it was.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest)
{
  Surface *src = static_cast<Surface *>(renderTarget);
  Surface *dst = static_cast<Surface *>(dest);
  if (!src || !dst || !(src->usage() & D3DUSAGE_RENDERTARGET) || src->multiSample() != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  if (dst->width() != src->width() || dst->height() != src->height() || dst->format() != src->format())
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> *target = nullptr;
  if (dst->kind() == Surface::SYSTEM_MEMORY)
    target = &dst->memory();
  else if (dst->container() && dst->container()->hasMemory() && dst->pool() == D3DPOOL_SYSTEMMEM)
    target = &dst->container()->levelMemory(dst->face(), dst->level());
  if (!target)
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> pixels;
  if (!src->readPixels(pixels) || pixels.size() != target->size())
    return D3DERR_INVALIDCALL;
  target->swap(pixels);
  return D3D_OK;
}

// Only uploads from system memory to the default pool pass; updateFrom does the copying.
HRESULT Device::UpdateTexture(IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest)
{
  TextureBase *src = texture_base(source);
  TextureBase *dst = texture_base(dest);
  if (!src || !dst || src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  return dst->updateFrom(*src);
}

}
