// Uploads into driver textures (the pixel work is the image module's), render-target read-back and
// the RGBA lock that turns DXT data into a lockable A8R8G8B8 texture.
#include "drvTex_local.h"

#include <debug/mvu_fatal.h>
#include <image/mvu_textureUpload.h>

#include <string.h>

namespace
{
// One face of a cube texture or a 2D texture, lending its levels to the upload.
class LevelTarget final : public UploadTarget
{
public:
  // Exactly one of tex and cube is set, and each method picks its calls by testing tex. The target
  // takes no reference, so the texture must outlive it.
  LevelTarget(IDirect3DTexture9 *t) : tex(t) {}
  LevelTarget(IDirect3DCubeTexture9 *c, int face) : cube(c), face(D3DCUBEMAP_FACES(face)) {}

  int levelCount() const override { return int(tex ? tex->GetLevelCount() : cube->GetLevelCount()); }
  bool lockLevel(int level, int *width, int *height, uint8_t **bits, int *pitch) override
  {
    D3DSURFACE_DESC d;
    // The size is read per level because mips shrink. The outputs are written only once both calls
    // have succeeded.
    HRESULT hr = tex ? tex->GetLevelDesc(UINT(level), &d) : cube->GetLevelDesc(UINT(level), &d);
    if (hr != D3D_OK)
      return DRV_ERROR_HR(hr, "getleveldesc"), false;
    D3DLOCKED_RECT lr;
    hr = tex ? tex->LockRect(UINT(level), &lr, nullptr, 0) : cube->LockRect(face, UINT(level), &lr, nullptr, 0);
    if (hr != D3D_OK)
      return DRV_ERROR_HR(hr, "lockrect"), false;
    *width = int(d.Width);
    *height = int(d.Height);
    *bits = static_cast<uint8_t *>(lr.pBits);
    *pitch = lr.Pitch;
    return true;
  }
  void unlockLevel(int level) override
  {
    if (tex)
      tex->UnlockRect(UINT(level));
    else
      cube->UnlockRect(face, UINT(level));
  }

private:
  IDirect3DTexture9 *tex = nullptr;
  IDirect3DCubeTexture9 *cube = nullptr;
  D3DCUBEMAP_FACES face = D3DCUBEMAP_FACE_POSITIVE_X;
};

// Runs the image module's conversion on the target and turns its result into true or a driver
// error. Bit 0 of flags is the request for mipmaps, as copy_pal8 shows.
bool upload(PixelSource kind, D3DFORMAT format, const uint8_t *pixels, int pitch, int level, int flags,
  LevelTarget target)
{
  switch (upload_levels(kind, uint32_t(format), pixels, pitch, level, flags & 1, target))
  {
    case UploadResult::DONE: return true;
    case UploadResult::LOCK_FAILED: return false;
    case UploadResult::UNSUPPORTED_FORMAT: return DRV_ERROR(unsupported_format_text(kind), unsigned(format)), false;
    case UploadResult::NO_MEMORY: return DRV_ERROR("Not enough memory"), false;
  }
  return false;
}

// Copies one byte per pixel without conversion. Mipmaps are refused because palette indices cannot
// be averaged; the requested level is already written when that error is returned.
bool copy_pal8(const uint8_t *indices, int pitch, int level, int flags, LevelTarget target)
{
  int w, h, lockedPitch;
  uint8_t *bits;
  if (!target.lockLevel(level, &w, &h, &bits, &lockedPitch))
    return false;
  // Row by row, since the locked pitch can be wider than the source's.
  for (int y = 0; y < h; y++)
    memcpy(bits + y * lockedPitch, indices + y * pitch, size_t(w));
  target.unlockLevel(level);
  if (flags & 1)
    return DRV_ERROR("can't create pal8 mipmaps"), false;
  return true;
}

// A system-memory copy of a render-target level; null with the error set.
IDirect3DSurface9 *read_target_level(IDirect3DTexture9 *tex, int level, D3DFORMAT format, IDirect3DSurface9 *reuse)
{
  IDirect3DSurface9 *surf = nullptr;
  HRESULT hr = tex->GetSurfaceLevel(UINT(level), &surf);
  if (hr != D3D_OK)
    return DRV_ERROR_HR(hr, "getsurflev"), nullptr;
  D3DSURFACE_DESC d;
  hr = surf->GetDesc(&d);
  if (hr != D3D_OK)
  {
    surf->Release();
    return DRV_ERROR_HR(hr, "getsurfdesc"), nullptr;
  }
  IDirect3DSurface9 *copy = reuse;
  D3DSURFACE_DESC rd;
  // GetRenderTargetData needs a destination of exactly the same size. A 256 by 256 copy kept from
  // level 0 cannot take the 128 by 128 level 1, so it is released and a new one made.
  if (copy && (copy->GetDesc(&rd) != D3D_OK || rd.Width != d.Width || rd.Height != d.Height))
  {
    copy->Release();
    copy = nullptr;
  }
  if (!copy)
  {
    hr = drv.device->CreateOffscreenPlainSurface(d.Width, d.Height, format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (hr != D3D_OK)
    {
      surf->Release();
      return DRV_ERROR_HR(hr, "createsurf"), nullptr;
    }
  }
  // Render-target textures in the default pool cannot be locked, so the pixels reach the CPU
  // through this copy. The level's surface is no longer needed afterwards, whatever the result.
  hr = drv.device->GetRenderTargetData(surf, copy);
  surf->Release();
  if (hr != D3D_OK)
  {
    copy->Release();
    return DRV_ERROR_HR(hr, "getrtdata"), nullptr;
  }
  return copy;
}

// A managed A8R8G8B8 texture with automatic mips of the size of t's level 0, level 0 locked.
IDirect3DTexture9 *make_rgba_copy(IDirect3DTexture9 *t, D3DSURFACE_DESC &d, D3DLOCKED_RECT &src, D3DLOCKED_RECT &dst)
{
  // On success level 0 of both textures is left locked, and the caller must unlock both. On
  // failure neither stays locked and the new texture is released.
  if (t->GetLevelDesc(0, &d) != D3D_OK || t->LockRect(0, &src, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return nullptr;
  IDirect3DTexture9 *n = nullptr;
  if (drv.device->CreateTexture(d.Width, d.Height, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &n,
        nullptr) != D3D_OK)
  {
    t->UnlockRect(0);
    return nullptr;
  }
  if (n->LockRect(0, &dst, nullptr, 0) != D3D_OK)
  {
    t->UnlockRect(0);
    n->Release();
    return nullptr;
  }
  return n;
}
} // namespace

bool TexObj::updateTex8a(const uint8_t *p, int pitch, int level, int f)
{
  return upload(PixelSource::TEX8A, format, p, pitch, level, f, LevelTarget(texture));
}
bool TexObj::updateTex8(const uint8_t *p, int pitch, int level, int f)
{
  return upload(PixelSource::TEX8, format, p, pitch, level, f, LevelTarget(texture));
}
bool TexObj::updateTex32(const uint8_t *p, int pitch, int level, int f)
{
  return upload(PixelSource::TEX32, format, p, pitch, level, f, LevelTarget(texture));
}
bool TexObj::updatePal8(const uint8_t *p, int pitch, int level, int f)
{
  return copy_pal8(p, pitch, level, f, LevelTarget(texture));
}

bool TexObj::updateTex32Rect(const uint8_t *pixels, int pitch, int x, int y, int w, int h, int level)
{
  D3DLOCKED_RECT lr;
  RECT r = {x, y, x + w, y + h};
  HRESULT hr = texture->LockRect(UINT(level), &lr, &r, 0);
  if (hr != D3D_OK)
    return DRV_ERROR_HR(hr, "lockrect"), false;
  // The source pointer is the origin of the whole image, so the rectangle's offset is added here:
  // x = 8, y = 2 with a pitch of 1024 starts at byte 2 * 1024 + 8 * 4 = 2080. The locked bits
  // already start at the rectangle.
  const bool ok = convert_pixels(PixelSource::TEX32, uint32_t(format), pixels + y * pitch + x * 4, pitch,
    static_cast<uint8_t *>(lr.pBits), lr.Pitch, w, h);
  // Unlocks before looking at the conversion's result, so an unsupported format does not leave the
  // level locked.
  texture->UnlockRect(UINT(level));
  if (!ok)
    return DRV_ERROR(unsupported_format_text(PixelSource::TEX32), unsigned(format)), false;
  return true;
}

// Other textures are locked in place, but for a render target the caller gets a read-only
// snapshot, and writes to it never reach the texture. The pitch pointer may be null here, the bits
// pointer may not.
bool TexObj::lockimg(void **bits, int *pitch, int level)
{
  if (!bits)
    return DRV_ERROR("NULL in lockimg"), false;
  D3DLOCKED_RECT lr;
  if (isRenderTarget())
  {
    // The snapshot surface is kept in the object after unlocking, so repeated reads of a level of
    // the same size need no new allocation.
    readback = read_target_level(texture, level, format, readback);
    if (!readback)
      return false;
    HRESULT hr = readback->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    if (hr != D3D_OK)
    {
      readback->Release();
      readback = nullptr;
      return DRV_ERROR_HR(hr, "lockrect"), false;
    }
  }
  else
  {
    HRESULT hr = texture->LockRect(UINT(level), &lr, nullptr, 0);
    if (hr != D3D_OK)
      return DRV_ERROR_HR(hr, "lockrect"), false;
  }
  // unlockimg takes no level, so it is remembered here. There is one slot, which means one lock at
  // a time per texture.
  lockedLevel = uint16_t(level);
  *bits = lr.pBits;
  if (pitch)
    *pitch = lr.Pitch;
  return true;
}

bool TexObj::unlockimg()
{
  HRESULT hr;
  // Must follow the same branch as lockimg: a render target's lock is on the snapshot, not on the
  // texture.
  if (isRenderTarget())
  {
    if (!readback)
      return DRV_ERROR("not locked"), false;
    hr = readback->UnlockRect();
  }
  else
    hr = texture->UnlockRect(lockedLevel);
  if (hr != D3D_OK)
    return DRV_ERROR_HR(hr, "unlockrect"), false;
  return true;
}

bool TexObj::getTex32(uint8_t *out, int outPitch, int x, int y, int w, int h, int level)
{
  if (!isRenderTarget())
    return DRV_ERROR("can get image of render target only"), false;
  // Passing no surface to reuse gives this call a private copy, so a snapshot held by lockimg is
  // not disturbed.
  IDirect3DSurface9 *copy = read_target_level(texture, level, format, nullptr);
  if (!copy)
    return false;
  D3DLOCKED_RECT lr;
  RECT r = {x, y, x + w, y + h};
  HRESULT hr = copy->LockRect(&lr, &r, D3DLOCK_READONLY);
  if (hr != D3D_OK)
  {
    copy->Release();
    return DRV_ERROR_HR(hr, "lockrect!"), false;
  }
  // The lock was made with the rectangle, so the bits start at its corner and out receives the w
  // by h area from its own first byte.
  const bool ok = convert_to_tex32(uint32_t(format), static_cast<const uint8_t *>(lr.pBits), lr.Pitch, out, outPitch,
    w, h);
  // The copy is unlocked and released before either result is checked, so both error paths leave
  // nothing behind. A failed conversion is reported ahead of a failed unlock.
  hr = copy->UnlockRect();
  copy->Release();
  if (!ok)
    return DRV_ERROR(READBACK_UNSUPPORTED_TEXT, unsigned(format)), false;
  if (hr != D3D_OK)
    return DRV_ERROR_HR(hr, "unlockrect!"), false;
  return true;
}

// May swap the Direct3D texture under this object, in which case changed is set and pointers to
// the old one are no longer valid. Unlike in lockimg, pitch and changed must not be null.
bool TexObj::lockRectRgba(void **bits, int *pitch, int level, int face, uint32_t lockFlags, bool *changed)
{
  *changed = false;
  if (!bits)
    return DRV_ERROR("NULL in lockRectRgba"), false;
  if (isRenderTarget())
    return DRV_ERROR("lockRectRgba with TEXCF_RTARGET"), false;
  *bits = nullptr;
  *pitch = 0;
  if (face)
    MVU_FATAL("Oops! Not supported.");
  D3DSURFACE_DESC d;
  D3DLOCKED_RECT src, dst;
  if (format == D3DFMT_DXT1 || format == D3DFMT_DXT5)
  {
    IDirect3DTexture9 *n = make_rgba_copy(texture, d, src, dst);
    if (!n)
      return false;
    decode_dxt_level(uint32_t(format), static_cast<const uint8_t *>(src.pBits), int(d.Width), int(d.Height),
      static_cast<uint8_t *>(dst.pBits), dst.Pitch);
    Driver3d::tex_stat_line("NULL;%p;lockRectRgba;%d;%d;%d;%d;%d;%d\n", (void *)n, int(d.Width), int(d.Height), 0,
      int(d.Width), int(d.Height), Driver3d::tex_stat_size(D3DFMT_A8R8G8B8, int(d.Width), int(d.Height), 1));
    // Both locks end before the old texture is released and the new one takes its place.
    n->UnlockRect(0);
    texture->UnlockRect(0);
    texture->Release();
    setTexture(n);
    // With the format, flag and level count updated, the format check below passes and the
    // mip-chain replacement is skipped, so the texture is not copied twice.
    format = D3DFMT_A8R8G8B8;
    flags |= TEXCF_AUTOMIPS;
    // A texture with automatic mipmaps exposes only level 0; the driver owns the rest.
    levels = 1;
    *changed = true;
  }
  // Formats that were not converted above, DXT3 among them, end here with bits null and pitch 0.
  if (format != D3DFMT_A8R8G8B8)
    return false;
  // Stored mips would keep their old pixels when the caller writes level 0. Moving the image to a
  // texture with automatic mipmaps lets them be regenerated from it.
  if (!(flags & TEXCF_AUTOMIPS) && levels > 1)
  {
    IDirect3DTexture9 *n = make_rgba_copy(texture, d, src, dst);
    if (!n)
      return false;
    // The two pitches may differ, so only the 4 bytes per pixel of each row are copied.
    for (UINT y = 0; y < d.Height; y++)
      memcpy(static_cast<uint8_t *>(dst.pBits) + y * dst.Pitch, static_cast<const uint8_t *>(src.pBits) + y * src.Pitch,
        size_t(d.Width) * 4);
    n->UnlockRect(0);
    texture->UnlockRect(0);
    texture->Release();
    setTexture(n);
    flags |= TEXCF_AUTOMIPS;
    levels = 1;
    *changed = true;
  }
  D3DLOCKED_RECT lr;
  HRESULT hr = texture->LockRect(UINT(level), &lr, nullptr, lockFlags);
  if (hr != D3D_OK)
    return DRV_ERROR_HR(hr, "lockrect"), false;
  // unlockRectRgba goes through unlockimg, which reads this level.
  lockedLevel = uint16_t(level);
  *bits = lr.pBits;
  *pitch = lr.Pitch;
  return true;
}

// In the cube versions the face comes before the level. The face goes into the target and the
// level into the upload, so each call fills a single face.
bool CubeTexObj::updateTex8a(const uint8_t *p, int pitch, int face, int level, int f)
{
  return upload(PixelSource::TEX8A, format, p, pitch, level, f, LevelTarget(texture, face));
}
bool CubeTexObj::updateTex8(const uint8_t *p, int pitch, int face, int level, int f)
{
  return upload(PixelSource::TEX8, format, p, pitch, level, f, LevelTarget(texture, face));
}
bool CubeTexObj::updateTex32(const uint8_t *p, int pitch, int face, int level, int f)
{
  return upload(PixelSource::TEX32, format, p, pitch, level, f, LevelTarget(texture, face));
}
bool CubeTexObj::updatePal8(const uint8_t *p, int pitch, int face, int level, int f)
{
  return copy_pal8(p, pitch, level, f, LevelTarget(texture, face));
}
