// The sprite pool of explosions and burning cars, drawn as a smoke batch and then a flame batch.
#include "explodeFx.h"
#include "gameFx_local.h"

#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_gameView.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <math.h>
#include <string.h>

using namespace gamefx;

namespace
{
const char *const CONFIG = "config/ExplodeFx.blk";
const char *const EMITTER_NAMES[5] = {"CarExplodeFlame", "CarExplodeBurst", "CarTurboFlame", "CarJumpFlame", "CarAttackFlame"};
// A lifetime of 0 or below would never end (life would not fall); the shortest one allowed.
const float MIN_LIFETIME = 1e-3f;

// One pool shared by all the functions here. A sprite keeps its index for life, and freeList holds
// the indices of dead ones. The vector does not shrink before release, so these indices stay
// valid.
struct State
{
  DynamicShaderHelper flame, smoke;
  int texVarId = -1;
  TextureId flameTex = BAD_TEXTUREID, smokeTex = BAD_TEXTUREID;
  DynamicShadersBuffer *buffer = nullptr;
  int xFrames = 1, yFrames = 1;
  float gravity = 9.8f, viscosity = 0;
  float flameThreshold = 0.5f, smokeLimit = 0.7f, smokeMid = 0.4f, smokeGrowth = 1;
  ExplodeEmitterSettings emitters[5];
  std::vector<ExplodeSprite> sprites;
  std::vector<int> freeList;
  std::vector<FxVertex> quads;   // the batch being built
  std::vector<int> quadIndices; // the pattern of as many quads as one call of the buffer takes
};
State st;

void read_val_dev(const DataBlock &b, const char *name, ExplodeFxValDev &vd)
{
  const DataBlock &blk = *b.getBlockByNameEx(name);
  vd.val = blk.getReal("val", vd.val);
  vd.dev = blk.getReal("dev", vd.dev);
}

void read_emitter(const DataBlock &b, ExplodeEmitterSettings &s, bool withNormal)
{
  // Starting from the defaults keeps a reload from inheriting values whose keys have been removed
  // from the file.
  s = ExplodeEmitterSettings();
  s.amount = b.getReal("amount", s.amount);
  s.posRange = b.getReal("posRange", s.posRange);
  read_val_dev(b, "vel", s.vel);
  read_val_dev(b, "life", s.life);
  read_val_dev(b, "radius", s.radius);
  s.objVelScale = b.getReal("objVelScale", 100) / 100;
  if (withNormal)
  {
    read_val_dev(b, "normVel", s.normVel);
    s.normOfs = b.getReal("normOfs", s.normOfs);
  }
}

// Serves both init and reloadConfig. In init it must run after the shaders and the texture
// variable are set up, or the materials would miss their textures.
void apply_config(const DataBlock &b)
{
  st.flameTex = get_texture_resource(b.getStr("flameTexture", nullptr));
  st.smokeTex = get_texture_resource(b.getStr("smokeTexture", nullptr));
  if (st.flame.material)
    st.flame.material->setTextureVariable(st.texVarId, st.flameTex);
  if (st.smoke.material)
    st.smoke.material->setTextureVariable(st.texVarId, st.smokeTex);
  // An atlas of no frames would divide by zero.
  st.xFrames = std::max(1, b.getInt("xFrames", 1));
  st.yFrames = std::max(1, b.getInt("yFrames", 1));
  st.gravity = b.getReal("gravity", 9.8f);
  st.viscosity = b.getReal("viscosity", 0);
  // Life runs from 1 down to 0, so 30 percent gives a threshold of 0.7 and flame during the first
  // 30 percent. Smoke instead covers the last part, and with the defaults both show between 0.7
  // and 0.5.
  st.flameThreshold = 1 - b.getReal("flameLifePercent", 50) / 100;
  st.smokeLimit = b.getReal("smokeLifePercent", 70) / 100;
  st.smokeMid = b.getReal("smokeMidPoint", 40) / 100;
  st.smokeGrowth = b.getReal("smokeRadiusDelta", 100) / 100;
  for (int i = 0; i < 5; i++)
    read_emitter(*b.getBlockByNameEx(EMITTER_NAMES[i]), st.emitters[i], i >= 2);
}

// The returned block lives inside file, so the caller must keep file alive while reading it.
const DataBlock &config_block(DataBlock &file)
{
  file.load(CONFIG);
  return *file.addBlock("ExplodeFx");
}

void spawn_one(const ExplodeEmitterSettings &s, const Point3 &pos, const Point3 &carVel)
{
  // The draws happen in this order: nine per sprite and the angle.
  float dx = srnd(), dy = srnd(), dz = srnd();
  const Point3 dir = Point3(dx, dy, dz).normalized();
  float hx = srnd(), hz = srnd();
  const Point3 h = Point3(hx, 0, hz).normalized();
  ExplodeSprite sp;
  sp.pos = pos + dir * (s.posRange * frnd());
  // The sprite's own speed goes in a random horizontal direction; vertical motion comes from the
  // car's velocity and later from gravity.
  sp.vel = carVel * s.objVelScale + h * s.vel.draw();
  const float lifetime = std::max(s.life.draw(), MIN_LIFETIME);
  sp.radius = s.radius.draw();
  sp.life = 1;
  sp.lifeRate = 1 / lifetime;
  const float a = frnd() * 2 * 3.1415927f;
  // The angle is fixed for life, so its sine and cosine are stored once instead of being worked
  // out for each draw.
  sp.rotSin = sinf(a);
  sp.rotCos = cosf(a);
  // Dead slots are reused first, and the pool grows only when there are none.
  if (!st.freeList.empty())
  {
    st.sprites[st.freeList.back()] = sp;
    st.freeList.pop_back();
    return;
  }
  if (st.sprites.size() == st.sprites.capacity())
    st.sprites.reserve(st.sprites.size() + 100);
  st.sprites.push_back(sp);
}

void spawn(const ExplodeEmitterSettings &s, int n, const Point3 &pos, const Point3 &carVel)
{
  for (int i = 0; i < n; i++)
    spawn_one(s, pos, carVel);
}

// A call of the buffer takes at most 1000 faces: 500 quads.
const int QUADS_PER_CALL = 500;

void submit_quads()
{
  // Built on first use and then kept. Quad 0 has the indices 0, 1, 2, 2, 1, 3 and quad 1 has 4, 5,
  // 6, 6, 5, 7.
  if (st.quadIndices.empty())
    for (int q = 0; q < QUADS_PER_CALL; q++)
      for (int k : {0, 1, 2, 2, 1, 3})
        st.quadIndices.push_back(4 * q + k);
  // Four vertices make two triangles, so the face count is half the vertex count: 2000 vertices
  // are 1000 faces.
  if (!st.quads.empty())
    st.buffer->addFaces(st.quads.data(), int(st.quads.size()), st.quadIndices.data(), int(st.quads.size() / 2));
  st.quads.clear();
}

void add_quad(const ExplodeSprite &s, float r, float fu, float fv, float du, float dv, E3DCOLOR c)
{
  const Point3 &R = game_camera_tm.col[0], &U = game_camera_tm.col[1];
  // The camera's right and up axes, turned by the sprite's angle, keep the quad facing the viewer.
  // A and B have length r, so the quad is 2r wide.
  const Point3 A = (R * s.rotCos - U * s.rotSin) * r, B = (R * s.rotSin + U * s.rotCos) * r;
  const FxVertex v[4] = {{s.pos - A - B, c, fu, fv}, {s.pos + A - B, c, fu + du, fv}, {s.pos - A + B, c, fu, fv + dv},
    {s.pos + A + B, c, fu + du, fv + dv}};
  st.quads.insert(st.quads.end(), v, v + 4);
  if (st.quads.size() == size_t(QUADS_PER_CALL) * 4)
    submit_quads();
}

void render_smoke()
{
  st.buffer->setCurrentShader(st.smoke.element);
  for (const ExplodeSprite &s : st.sprites)
  {
    const float alpha = ExplodeFx::smoke_alpha(s.life);
    if (alpha < 0)
      continue;
    // This falls from 1 to 0 as the smoke ages, so with a growth of 1 a radius of 2 swells to 4.
    const float t = s.life / st.smokeLimit;
    add_quad(s, s.radius * (1 + st.smokeGrowth * (1 - t)), 0, 0, 1, 1, E3DCOLOR(255, 255, 255, color_byte(alpha)));
  }
  // The rest has to go out before the next shader is set, or smoke quads would end up in the flame
  // batch.
  submit_quads();
}

void render_flame()
{
  st.buffer->setCurrentShader(st.flame.element);
  const float du = 1.f / float(st.xFrames), dv = 1.f / float(st.yFrames);
  for (const ExplodeSprite &s : st.sprites)
  {
    const int frame = ExplodeFx::flame_frame(s.life);
    if (frame < 0)
      continue;
    // Frames run row by row: with 4 columns, frame 5 is column 1 of row 1, so u starts at 0.25.
    add_quad(s, s.radius, float(frame % st.xFrames) * du, float(frame / st.xFrames) * dv, du, dv, E3DCOLOR(0xFFFFFFFFu));
  }
  submit_quads();
}
} // namespace

// Spreads evenly around val: with val 2 and dev 0.5, an frnd of 0 gives 2.5 and 0.5 gives 2.
float ExplodeFxValDev::draw() const { return val + dev * (1 - 2 * frnd()); }

void ExplodeFx::init()
{
  DataBlock file;
  const DataBlock &b = config_block(file);
  st.flame.init(b.getStr("flameShader", "explode_fx_flame"), FX_VERTEX_CHANNELS, 3, "ExplodeFx");
  st.texVarId = get_tex_variable_id();
  st.smoke.init(b.getStr("smokeShader", "explode_fx_smoke"), FX_VERTEX_CHANNELS, 3, "ExplodeFx");
  st.buffer = new DynamicShadersBuffer(FX_VERTEX_CHANNELS, 3, 4000, 1000);
  st.buffer->setCurrentShader(st.flame.element);
  apply_config(b);
}

// Shader names are read only by init, so a reload changes textures and numbers. Live sprites stay
// and are drawn with the new values.
void ExplodeFx::reloadConfig()
{
  DataBlock file;
  apply_config(config_block(file));
}

void ExplodeFx::release()
{
  st.sprites = {};
  st.freeList = {};
  st.quads = {};
  delete_dynamic_shaders_buffer(st.buffer);
  st.buffer = nullptr;
  st.flame.close();
  st.smoke.close();
}

void ExplodeFx::spawnCarExplodeFlame(const Point3 &pos, const Point3 &carVel, float dt, float &carry)
{
  // The fraction left over is carried to the next call, so the rate holds at any frame length. At
  // 30 per second, 0.05 s and a carry of 0.25 make 1.75: one sprite now and 0.75 kept. The caller
  // owns the carry, one for each source.
  const float x = dt * st.emitters[0].amount + carry;
  if (x < 1)
  {
    carry = x;
    return;
  }
  const float n = floorf(x);
  carry = x - n;
  spawn(st.emitters[0], int(n), pos, carVel);
}

void ExplodeFx::spawnCarExplodeBurst(const Point3 &pos, const Point3 &carVel)
{
  const int n = int(nearbyintf(st.emitters[1].amount)); // ties to even
  if (n > 0)
    spawn(st.emitters[1], n, pos, carVel);
}

void ExplodeFx::act(float dt)
{
  for (size_t i = 0; i < st.sprites.size(); i++)
  {
    ExplodeSprite &s = st.sprites[i];
    // Skipping dead slots also ensures that a slot enters the free list once per death; a second
    // entry would hand it to two sprites.
    if (!(s.life > 0))
      continue;
    s.life -= dt * s.lifeRate;
    if (s.life > 0)
    {
      // The position moves with the velocity from before this step; damping and gravity take
      // effect from the next one.
      s.pos = s.pos + s.vel * dt;
      const float k = 1 - st.viscosity * dt;
      s.vel.x *= k;
      s.vel.z *= k;
      s.vel.y = s.vel.y * k - st.gravity * dt;
    }
    else
      st.freeList.push_back(int(i));
  }
}

void ExplodeFx::render()
{
  if (!st.buffer)
    return;
  shadermesh_reset_state();
  // The quads are built in world space, so the world matrix must be identity.
  RElemCache::setWorldTm(TMatrix::IDENT);
  render_smoke();
  render_flame();
  st.buffer->flush();
  shadermesh_end_render();
}

// With 16 frames and a threshold of 0.5, a life of 1 is frame 0 and 0.8 is floor(16 * 0.2 / 0.5) =
// 6. A result of -1 means there is no flame to draw.
int ExplodeFx::flame_frame(float life)
{
  if (!(life > st.flameThreshold))
    return -1;
  const int frames = st.xFrames * st.yFrames;
  // A threshold at 1 shows no flame; frame counts stay inside the atlas.
  return std::min(frames - 1, int(floorf(float(frames) * (1 - life) / (1 - st.flameThreshold))));
}

// Fades in and out along a smooth curve that peaks at smokeMid. With a limit of 0.7 and a midpoint
// of 0.4, alpha is 1 at life 0.28 and 0.5 at 0.14. A result of -1 means the sprite is not smoking.
float ExplodeFx::smoke_alpha(float life)
{
  if (!(life > 0 && life < st.smokeLimit))
    return -1;
  const float t = life / st.smokeLimit;
  const float q = t > st.smokeMid ? (1 - t) / (1 - st.smokeMid) : t / st.smokeMid;
  return (3 - 2 * q) * q * q;
}

const std::vector<ExplodeSprite> &ExplodeFx::sprites() { return st.sprites; }
int ExplodeFx::free_slot_count() { return int(st.freeList.size()); }

// An unknown name gets the first emitter, so the reference is always valid.
const ExplodeEmitterSettings &ExplodeFx::emitter(const char *name)
{
  for (int i = 0; i < 5; i++)
    if (!strcmp(name, EMITTER_NAMES[i]))
      return st.emitters[i];
  return st.emitters[0];
}
