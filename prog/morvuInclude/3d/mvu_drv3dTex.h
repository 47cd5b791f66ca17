// The driver's textures: 2D and cube textures made from flags, images or DDS data, their uploads and
// read-back, binding them to texture stages with the stage's sampler states, and the texture pools
// that hand out ready textures of one size and format. The texture manager names and shares them.
#pragma once
#include <3d/mvu_baseTexture.h>
#include <stdint.h>

struct TexImage32;
struct RECT;

class Tex : public BaseTexture
{
public:
  // flags bit 0: also build every lower level.
  virtual bool updateTex8a(const uint8_t *pixels, int pitch, int level, int flags) = 0;
  virtual bool updateTex8(const uint8_t *pixels, int pitch, int level, int flags) = 0;
  virtual bool updateTex32(const uint8_t *pixels, int pitch, int level, int flags) = 0;
  virtual bool updateTex32Rect(const uint8_t *pixels, int pitch, int x, int y, int width, int height, int level) = 0;
  virtual bool updatePal8(const uint8_t *indices, int pitch, int level, int flags) = 0;
  virtual bool load_dds_tex(const void *data, int size, int levels, int skip) = 0;
  // Render targets only: a rectangle of the level as B, G, R, A rows.
  virtual bool getTex32(uint8_t *out, int outPitch, int x, int y, int width, int height, int level) = 0;
  virtual bool lockimg(void **bits, int *pitch, int level) = 0;
  virtual bool unlockimg() = 0;
  // Makes the texture lockable as A8R8G8B8 (DXT1 and DXT5 decoded); *changed when it was replaced.
  virtual bool lockRectRgba(void **bits, int *pitch, int level, int face, uint32_t lockFlags, bool *changed) = 0;
  virtual bool addDirtyRect(const RECT *rect) = 0;
  virtual bool unlockRectRgba() = 0;
  virtual bool getinfo(TextureInfo *info, int level) = 0;
};

// Faces: 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z.
class CubeTex : public BaseTexture
{
public:
  virtual bool updateTex8a(const uint8_t *pixels, int pitch, int face, int level, int flags) = 0;
  virtual bool updateTex8(const uint8_t *pixels, int pitch, int face, int level, int flags) = 0;
  virtual bool updateTex32(const uint8_t *pixels, int pitch, int face, int level, int flags) = 0;
  virtual bool updatePal8(const uint8_t *indices, int pitch, int face, int level, int flags) = 0;
  virtual bool getinfo(CubeTextureInfo *info, int level) = 0;
};

namespace Driver3d
{
// Creation; null with the last-error text set. levels 0: the full chain. The caller keeps the image.
BaseTexture *create_tex(TexImage32 *image, int width, int height, uint32_t flags, int levels, const char *name);
BaseTexture *create_cubetex(int size, uint32_t flags, int levels, const char *name);
bool check_texformat(uint32_t flags);
// From DDS data in memory, skip top levels dropped; a cube map gives a cube texture.
BaseTexture *create_dds_tex(const void *data, int size, uint32_t flags, int levels, int skip, const char *name);
BaseTexture *create_dds_cubetex(const void *data, int size, uint32_t flags, int levels, int skip, const char *name);
// format: "A8R8G8B8", "DXT1", "DXT3" or "DXT5"; levels 0: the full chain.
bool add_texture_pool(int width, int height, int levels, const char *format, int count);

// Binding and stage states; stages 0-15 for textures, 0-7 for the stage states.
bool settex(int stage, BaseTexture *texture);
bool set_stage_texcoord_index(int stage, int value);
bool set_stage_transform_flags(int stage, int value);
bool set_stage_color_op(int stage, int op);
bool set_stage_color_arg1(int stage, int value);
bool set_stage_color_arg2(int stage, int value);
bool set_stage_alpha_op(int stage, int op);
bool set_stage_alpha_arg1(int stage, int value);
bool set_stage_alpha_arg2(int stage, int value);
bool set_texture_factor(E3DCOLOR color);
// Level 0 of 2D textures; null stands for the back buffer, null rectangles for whole surfaces.
bool stretch_rect(BaseTexture *source, BaseTexture *dest, const RECT *sourceRect, const RECT *destRect);

// 0 list the live textures into a DynArray of BaseTexture* (p1), 2 free texture memory, 3 begin an
// occlusion query (p1: its handle, made when null), 4 end it (p1: the query), 5 its visible pixels (p1, p2
// flush) or -1 while not ready, 6 release it (p1: the handle), 7 bind nothing in place of the 2D texture
// p1 (null: of every one), 8 end that; others answer 0.
enum
{
  DRV3D_COMMAND_TEXTURE_LIST = 0,
  DRV3D_COMMAND_TEXTURE_MEMORY = 2,
  DRV3D_COMMAND_QUERY_BEGIN = 3,
  DRV3D_COMMAND_QUERY_END = 4,
  DRV3D_COMMAND_QUERY_RESULT = 5,
  DRV3D_COMMAND_QUERY_RELEASE = 6,
  DRV3D_COMMAND_REPLACE_TEXTURES = 7,
  DRV3D_COMMAND_RESTORE_TEXTURES = 8,
};
int driver_command(int command, void *p1, void *p2, void *p3);
} // namespace Driver3d
