// Private to the game's effects: the engine's shared random draws, the float-to-byte colour rule,
// the 24-byte vertex of the sprite and ribbon buffers, and texture game resources by name.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>
#include <math/mvu_random.h>
#include <shaders/mvu_vertexChannels.h>

#include <math.h>

class BaseEffectObject;
class BaseTexture;

namespace gamefx
{
// [0, 1) and [-1, 1) from the engine's one generator.
inline float frnd() { return float(engine_rand()) / 32768.f; }
inline float srnd() { return float(engine_rand()) / 16384.f - 1.f; }

// 0 at or below 0, 255 at or above 1, else v * 256 truncated.
inline uint8_t color_byte(float v) { return v <= 0 ? 0 : v >= 1 ? 255 : uint8_t(floorf(v * 256.f)); }

struct FxVertex
{
  Point3 pos;
  E3DCOLOR color;
  float u, v;
};
static_assert(sizeof(FxVertex) == 24);

inline const ShaderChannel FX_VERTEX_CHANNELS[3] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0}};

// A texture game resource's id; BAD_TEXTUREID for a null name or a resource of another class.
TextureId get_texture_resource(const char *name);
// A clone of an effect game resource; null for a null or empty name or a resource of another class.
BaseEffectObject *clone_effect(const char *name);
// The fatal "Driver3d error:\n%s" with the driver's last error text.
[[noreturn]] void driver_fatal();
// Evicts the id (when set) and destroys the texture (when there is one); both forgotten.
void release_render_target(BaseTexture *&tex, TextureId &id);
// The "tex" shader variable's id; fatal "Shader variable '%s' not found." without it.
int get_tex_variable_id();
} // namespace gamefx
