/*
 * Keeps Direct3D 9 textures and cube maps as OpenGL textures, with a copy of each level in memory
 * unless the texture is a render target. Applications write to that memory through lock() and
 * unlock(), or updateFrom() copies it from another texture; upload() then carries it to OpenGL.
 * Images are made late: store() defines one when it is first uploaded, or when name() is asked for
 * a texture that still lacks some. Automatically generated mipmaps are only marked stale by
 * writes, and prepareForSampling() rebuilds them. create() must run before the rest, since it
 * sizes the per-level arrays.
 */
#include "device.h"

#include <cstring>

namespace d3d9gl {

namespace {

// Read-only locks have a state of their own so that unlock() can skip the upload.
enum LockState { UNLOCKED, LOCKED, LOCKED_READ_ONLY };

// Counts the levels down to 1 x 1, each side halving and stopping at 1: 64 x 16 gives 7.
UINT gl_chain(UINT w, UINT h)
{
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    levels++;
  }
  return levels;
}

}

// Allocates nothing and calls no OpenGL; create() does both and can fail.
TextureBase::TextureBase(Device *device, GLenum target, const FormatInfo *format, UINT width, UINT height, UINT levels,
                         DWORD usage, D3DPOOL pool)
  : DeviceChild(device, pool), target_(target), format_(format), width_(width), height_(height), levels_(levels),
    usage_(usage)
{}

TextureBase::~TextureBase()
{
  for (Surface *s : surfaces_)
    if (s) {
      s->setOwned(false);
      delete s;
    }
  // After orphan() the name is 0, so no OpenGL call is made for it here.
  if (device_ && name_) {
    glDeleteTextures(1, &name_);
    device_->forgetTextureName(name_);
  }
}

// Forgets the name without deleting it. With it at 0, upload() returns at once and name() stores
// nothing.
void TextureBase::orphan()
{
  name_ = 0;
  for (Surface *s : surfaces_)
    if (s)
      s->orphan();
  DeviceChild::orphan();
}

GLenum TextureBase::faceTarget(UINT face) const
{
  // Both APIs number the cube faces in the same order, +X, -X, +Y, -Y, +Z, -Z, so the Direct3D
  // face is an offset.
  return target_ == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

bool TextureBase::create()
{
  // These arrays are indexed by face * levels_ + level, while stored_ uses glLevels_, which can be
  // larger.
  UINT count = faces() * levels_;
  surfaces_.assign(count, nullptr);
  lockedLevels_.assign(count, UNLOCKED);
  lockedRects_.assign(count, RECT{});
  // Render targets get no memory, which is why lock() and updateFrom() refuse them.
  if (!isRenderTarget()) {
    memory_.resize(count);
    for (UINT f = 0; f < faces(); f++)
      for (UINT l = 0; l < levels_; l++)
        levelMemory(f, l).assign(
          size_t(format_pitch(*format_, levelWidth(l))) * format_rows(*format_, levelHeight(l)), 0);
    // A new texture is dirty as a whole, so the first updateFrom() from it copies everything.
    for (UINT f = 0; f < faces(); f++) {
      dirty_[f] = true;
      dirtyRect_[f] = {0, 0, LONG(width_), LONG(height_)};
    }
  }
  // System-memory textures exist only to be copied from; they have no OpenGL side.
  if (pool_ == D3DPOOL_SYSTEMMEM || pool_ == D3DPOOL_SCRATCH)
    return true;
  glGenTextures(1, &name_);
  device_->bindScratchTexture(target_, name_);
  // A 64 x 64 texture with levels_ at 1 has 7 OpenGL levels when mipmaps are generated. The added
  // ones have no memory and no surface.
  glLevels_ = usage_ & D3DUSAGE_AUTOGENMIPMAP ? gl_chain(width_, height_) : levels_;
  glTexParameteri(target_, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, GLint(glLevels_ - 1));
  glTexParameteriv(target_, GL_TEXTURE_SWIZZLE_RGBA, format_->swizzle);
  stored_.assign(faces() * glLevels_, false);
  unstored_ = UINT(stored_.size());
  // A render target's images are drawn, never uploaded: they are made now.
  if (memory_.empty())
    name();
  if (!memory_.empty() && (usage_ & D3DUSAGE_AUTOGENMIPMAP))
    staleMips();
  return glGetError() == GL_NO_ERROR;
}

// A level's image from its memory (zeros until written), as a whole.
void TextureBase::store(UINT face, UINT level)
{
  device_->bindScratchTexture(target_, name_);
  GLsizei w = GLsizei(levelWidth(level)), h = GLsizei(levelHeight(level));
  const uint8_t *data = level < levels_ && !memory_.empty() ? levelMemory(face, level).data() : nullptr;
  if (format_->compressed) {
    GLsizei size = GLsizei(format_pitch(*format_, UINT(w)) * format_rows(*format_, UINT(h)));
    // A level without memory is filled with zero bytes here; the uncompressed path passes null
    // instead, which leaves the contents undefined.
    std::vector<uint8_t> zero(data ? 0 : size_t(size), 0);
    glCompressedTexImage2D(faceTarget(face), GLint(level), format_->internalFormat, w, h, 0, size,
                           data ? data : zero.data());
  } else {
    glTexImage2D(faceTarget(face), GLint(level), GLint(format_->internalFormat), w, h, 0, format_->glFormat,
                 format_->glType, data);
  }
  // Call this only for a level not yet stored, as both callers check: a second call would count
  // unstored_ down twice.
  stored_[face * glLevels_ + level] = true;
  unstored_--;
}

// Gives the name out only once every level has an image, as OpenGL treats a mipmapped texture with
// levels missing as incomplete. Code that needs just one level uses name_ directly.
GLuint TextureBase::name()
{
  if (unstored_ && device_ && name_)
    for (UINT f = 0; f < faces(); f++)
      for (UINT l = 0; l < glLevels_; l++)
        if (!stored_[f * glLevels_ + l])
          store(f, l);
  return name_;
}

HRESULT TextureBase::lock(UINT face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags)
{
  if (!locked || level >= levels_ || memory_.empty())
    return D3DERR_INVALIDCALL;
  int &state = lockedLevels_[face * levels_ + level];
  if (state != UNLOCKED)
    return D3DERR_INVALIDCALL;
  UINT w = levelWidth(level), h = levelHeight(level);
  UINT pitch = format_pitch(*format_, w);
  size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > LONG(w) || rect->bottom > LONG(h) ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    // Compressed data is addressed in 4 x 4 blocks: a rectangle starting at (8, 4) begins one
    // pitch plus two blocks into the level.
    if (format_->compressed)
      offset = size_t(rect->top / 4) * pitch + size_t(rect->left / 4) * format_->bytes;
    else
      offset = size_t(rect->top) * pitch + size_t(rect->left) * format_->bytes;
  }
  locked->Pitch = INT(pitch);
  locked->pBits = levelMemory(face, level).data() + offset;
  state = flags & D3DLOCK_READONLY ? LOCKED_READ_ONLY : LOCKED;
  lockedRects_[face * levels_ + level] = rect ? *rect : RECT{0, 0, LONG(w), LONG(h)};
  // Only level 0 is tracked; updateFrom() derives the smaller levels' areas from its rectangle.
  if (level == 0 && !(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
    addDirty(face, rect);
  return D3D_OK;
}

HRESULT TextureBase::unlock(UINT face, UINT level)
{
  if (level >= levels_)
    return D3DERR_INVALIDCALL;
  int &state = lockedLevels_[face * levels_ + level];
  if (state == UNLOCKED)
    return D3DERR_INVALIDCALL;
  bool wrote = state == LOCKED;
  state = UNLOCKED;
  // A system-memory texture has no name; its data waits in memory for updateFrom().
  if (wrote && name_)
    upload(face, level, &lockedRects_[face * levels_ + level]);
  return D3D_OK;
}

HRESULT TextureBase::levelDesc(UINT level, D3DSURFACE_DESC *desc) const
{
  if (!desc || level >= levels_)
    return D3DERR_INVALIDCALL;
  *desc = {format_->format, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, levelWidth(level),
           levelHeight(level)};
  return D3D_OK;
}

Surface *TextureBase::surface(UINT face, UINT level)
{
  if (face >= faces() || level >= levels_)
    return nullptr;
  // Made on first request and kept in its slot, so later calls return the same surface until the
  // destructor deletes it.
  Surface *&s = surfaces_[face * levels_ + level];
  if (!s)
    s = Surface::make_level(this, face, level, levelWidth(level), levelHeight(level));
  return s;
}

void TextureBase::addDirty(UINT face, const RECT *rect)
{
  RECT r = rect ? *rect : RECT{0, 0, LONG(width_), LONG(height_)};
  if (!dirty_[face]) {
    dirtyRect_[face] = r;
    dirty_[face] = true;
    return;
  }
  // Grows to the box around both: (0, 0, 4, 4) and (8, 8, 12, 12) become (0, 0, 12, 12).
  RECT &d = dirtyRect_[face];
  d.left = std::min(d.left, r.left);
  d.top = std::min(d.top, r.top);
  d.right = std::max(d.right, r.right);
  d.bottom = std::max(d.bottom, r.bottom);
}

void TextureBase::upload(UINT face, UINT level, const RECT *rect)
{
  if (!name_ || memory_.empty())
    return;
  GLsizei w = GLsizei(levelWidth(level)), h = GLsizei(levelHeight(level));
  const std::vector<uint8_t> &mem = levelMemory(face, level);
  // A sub-image needs an existing image, so the first upload sends the whole level whatever the
  // rectangle.
  if (!stored_[face * glLevels_ + level]) {
    store(face, level);
  } else if (format_->compressed) {
    device_->bindScratchTexture(target_, name_);
    // Rows of blocks of a part of the level are not contiguous; the whole level goes.
    glCompressedTexSubImage2D(faceTarget(face), GLint(level), 0, 0, w, h, format_->internalFormat,
                              GLsizei(mem.size()), mem.data());
  } else {
    device_->bindScratchTexture(target_, name_);
    RECT r = rect ? *rect : RECT{0, 0, w, h};
    const uint8_t *start =
      mem.data() + size_t(r.top) * format_pitch(*format_, UINT(w)) + size_t(r.left) * format_->bytes;
    // Rows of the rectangle lie a full level's width apart in memory. The value goes back to 0
    // because store() relies on tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    glTexSubImage2D(faceTarget(face), GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                    format_->glFormat, format_->glType, start);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  if (level == 0 && (usage_ & D3DUSAGE_AUTOGENMIPMAP))
    staleMips();
}

HRESULT TextureBase::updateFrom(TextureBase &src)
{
  if (src.format_ != format_ || src.target_ != target_ || src.memory_.empty() || memory_.empty() ||
      src.levels_ < levels_ || src.width_ != width_ || src.height_ != height_)
    return D3DERR_INVALIDCALL;
  for (UINT f = 0; f < faces(); f++) {
    if (!src.dirty_[f])
      continue;
    RECT r = src.dirtyRect_[f];
    for (UINT l = 0; l < levels_; l++) {
      // The dirty rectangle shrinks with the level, rounded outwards (to whole blocks when compressed).
      UINT w = levelWidth(l), h = levelHeight(l);
      // Columns 5 to 9 (end excluded) become 2 to 5 at level 1, the end rounded up. Compressed,
      // level 0 gives blocks 1 to 3, which is pixels 4 to 11.
      UINT x0 = UINT(r.left) >> l, y0 = UINT(r.top) >> l;
      UINT x1 = std::min(w, (UINT(r.right) + (1u << l) - 1) >> l),
           y1 = std::min(h, (UINT(r.bottom) + (1u << l) - 1) >> l);
      if (format_->compressed) {
        x0 /= 4, y0 /= 4;
        x1 = (x1 + 3) / 4, y1 = (y1 + 3) / 4;
      }
      UINT pitch = format_pitch(*format_, w);
      const std::vector<uint8_t> &from = src.levelMemory(f, l);
      std::vector<uint8_t> &to = levelMemory(f, l);
      // Here y counts rows of blocks when compressed, and one pitch serves both sides because
      // format and size are equal.
      for (UINT y = y0; y < y1; y++)
        std::memcpy(to.data() + size_t(y) * pitch + x0 * format_->bytes,
                    from.data() + size_t(y) * pitch + x0 * format_->bytes, (x1 - x0) * format_->bytes);
      upload(f, l);
    }
    src.dirty_[f] = false;
  }
  return D3D_OK;
}

void TextureBase::staleMips()
{
  // The device is told only when the mipmaps turn from fresh to stale, so repeated uploads notify
  // it once; prepareForSampling() answers with mipsRebuilt().
  if (!mipsStale_ && device_ && (usage_ & D3DUSAGE_AUTOGENMIPMAP))
    device_->texturesNeedPreparing();
  mipsStale_ = true;
}

void TextureBase::prepareForSampling()
{
  // name() also stores any missing images, so level 0 exists before the mipmaps are generated from
  // it.
  if (!mipsStale_ || !name() || !(usage_ & D3DUSAGE_AUTOGENMIPMAP))
    return;
  device_->bindScratchTexture(target_, name_);
  glGenerateMipmap(target_);
  mipsStale_ = false;
  device_->mipsRebuilt();
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9 **out)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  // A level out of range sets the caller's pointer to null and fails; otherwise the caller owns
  // the added reference.
  Surface *s = surface(0, level);
  *out = s;
  if (!s)
    return D3DERR_INVALIDCALL;
  s->AddRef();
  return D3D_OK;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9 **out)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  Surface *s = surface(face, level);
  *out = s;
  if (!s)
    return D3DERR_INVALIDCALL;
  s->AddRef();
  return D3D_OK;
}

// Casts to the concrete class first, so that the compiler can adjust the pointer from the
// interface to TextureBase. Anything that is not a cube map is taken for a Texture.
TextureBase *texture_base(IDirect3DBaseTexture9 *texture)
{
  if (!texture)
    return nullptr;
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
    return static_cast<CubeTexture *>(texture);
  return static_cast<Texture *>(texture);
}

}
