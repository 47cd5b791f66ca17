// Spark heads and their ribbons: spawned by the car code, moved every act step, taken into view
// space and faded every drawn frame, and drawn as strips of one shared quad index pattern.
#include "sparkTrails.h"
#include "gameFx_local.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_gameView.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <math.h>

using namespace gamefx;

namespace
{
struct ValDev
{
  float val = 0, dev = 0;
  // Spreads the result evenly around val: with val 1 and dev 0.2, a random 0.25 gives 1 + 0.2 *
  // 0.5 = 1.1.
  float draw() const { return val + dev * (1 - 2 * frnd()); }
};

struct SparkEmitterSettings
{
  float amount = 1, amountK = 1;
  ValDev normVel, tangVel, vel, life = {1, 0};
  float objVelScale = 1, radius = 0.1f;
  Color4 color1 = {1, 0, 1, 1}, color2 = {0, 0, 1, 1};

  E3DCOLOR drawColor() const
  {
    // One random number serves all four channels, so the result lies on the line between the two
    // colours; separate draws would give unrelated tints.
    const float f = frnd();
    auto lerp = [f](float a, float b) { return color_byte(a + (b - a) * f); };
    return E3DCOLOR(lerp(color1.r, color2.r), lerp(color1.g, color2.g), lerp(color1.b, color2.b), lerp(color1.a, color2.a));
  }
};

struct Settings
{
  float fadeTime = 0.2f, minStep = 0.01f, maxSegLen = 1, minTimeStep = 0.2f / 7, gravity = 9.8f, viscosity = 0;
  SparkEmitterSettings slide, explosion, regen;
};

// Shared by all the functions here. Trails stay in their slots until release: a finished one gets
// count 0 and its index goes to freeList, so the indices of the others never shift.
struct State
{
  Settings cfg;
  std::vector<SparkTrail> trails;
  std::vector<int> freeList;
  DynamicShaderHelper shader;
  int texVarId = -1;
  TextureId texture = BAD_TEXTUREID;
  DynamicShadersBuffer *buffer = nullptr;
  std::vector<FxVertex> strip;
  std::vector<int> indices;
};
State st;

Color4 to_color4(E3DCOLOR c) { return {float(c.r()) / 255.f, float(c.g()) / 255.f, float(c.b()) / 255.f, float(c.a()) / 255.f}; }

void read_val_dev(const DataBlock &b, const char *name, ValDev &vd)
{
  // A missing value keeps what vd already holds, which is why read_emitter resets the whole record
  // first.
  const DataBlock &blk = *b.getBlockByNameEx(name);
  vd.val = blk.getReal("val", vd.val);
  vd.dev = blk.getReal("dev", vd.dev);
}

void read_emitter(const DataBlock &b, SparkEmitterSettings &e, float defAmount, bool slide)
{
  e = SparkEmitterSettings();
  // The slide reads its amount as a real number, since it is a rate that may stay below one spark
  // per call; the others read a whole number.
  e.amount = slide ? b.getReal("amount", defAmount) : float(b.getInt("amount", int(defAmount)));
  if (slide)
  {
    e.amountK = b.getReal("amountK", 1);
    read_val_dev(b, "normVel", e.normVel);
    read_val_dev(b, "tangVel", e.tangVel);
  }
  else
    read_val_dev(b, "vel", e.vel);
  read_val_dev(b, "life", e.life);
  // The file gives a percentage: 50 becomes 0.5, and the default 100 passes on the car's full
  // velocity.
  e.objVelScale = b.getReal("objVelScale", 100) / 100;
  e.radius = b.getReal("radius", 0.1f);
  e.color1 = to_color4(b.getColor("color1", E3DCOLOR(255, 0, 255, 255)));
  e.color2 = to_color4(b.getColor("color2", E3DCOLOR(0, 0, 255, 255)));
}

void read_settings(const DataBlock &b, Settings &s)
{
  s.fadeTime = b.getReal("fadeTime", 0.2f);
  // fade divides by this time, so zero and negative values become 0.01; the negated test catches
  // NaN as well. It has to come before minTimeStep, whose default is a seventh of it.
  if (!(s.fadeTime > 0))
    s.fadeTime = 0.01f;
  s.minStep = b.getReal("minStep", 0.01f);
  s.maxSegLen = b.getReal("maxSegLen", 1);
  s.minTimeStep = b.getReal("minTimeStep", s.fadeTime / 7);
  s.gravity = b.getReal("gravity", 9.8f);
  s.viscosity = b.getReal("viscosity", 0);
  read_emitter(*b.getBlockByNameEx("carSlide"), s.slide, 1, true);
  read_emitter(*b.getBlockByNameEx("carExplosion"), s.explosion, 30, false);
  read_emitter(*b.getBlockByNameEx("carRegen"), s.regen, 30, false);
  // carRegen's amount is a real.
  s.regen.amount = b.getBlockByNameEx("carRegen")->getReal("amount", 30);
}

void free_trail(int i)
{
  st.trails[i].count = 0;
  st.freeList.push_back(i);
}

// False when the trail has faded out and was freed.
bool fade(SparkTrail &t, int index, float dt)
{
  // The head, point 0, does not fade. The others lose dt / fadeTime, so 0.05 of 0.2 seconds takes
  // a quarter. The ribbon is cut at the first point used up, since those behind it are older, and
  // if that is point 1 no segment is left and the slot is freed.
  for (int i = 1; i < t.count; i++)
  {
    t.points[i].alpha -= dt / st.cfg.fadeTime;
    if (!(t.points[i].alpha > 0))
    {
      if (i < 2)
      {
        free_trail(index);
        return false;
      }
      t.count = i;
      break;
    }
  }
  return true;
}

void follow_head(SparkTrail &t, float dt)
{
  // Points are kept in view space. Only the head is taken from the world anew each frame; the
  // older points stay where they were relative to the camera.
  const Point3 h = game_view_tm * t.pos;
  t.sincePush += dt;
  if (t.sincePush >= st.cfg.minTimeStep)
  {
    t.count = std::min(t.count + 1, SparkTrails::MAX_POINTS);
    // Runs from the back so that each point is copied before it is overwritten. At MAX_POINTS the
    // oldest one drops off.
    for (int i = t.count - 1; i > 0; i--)
      t.points[i] = t.points[i - 1];
    t.sincePush = 0;
  }
  t.points[0].pos = h;
  // The point behind the head is held at full strength while the spark lives, so its fading begins
  // once a newer point pushes it back. Callers ensure a count of at least 2.
  t.points[1].alpha = 1;
  if (t.count > 1)
  {
    const Point3 d = t.points[0].pos - t.points[1].pos;
    const float dist = d.length();
    if (dist > st.cfg.maxSegLen)
    {
      // Pulls the tail after a head that moved too far: with a distance of 4 and a limit of 1, the
      // shift is 3/4 of d and leaves 1. All the older points move by the same amount, so the
      // ribbon keeps its shape.
      const Point3 shift = d * (1 - st.cfg.maxSegLen / dist);
      for (int i = 1; i < t.count; i++)
        t.points[i].pos = t.points[i].pos + shift;
    }
  }
}

// The quad pattern of every ribbon, extended as longer ribbons need it.
void ensure_indices(int faces)
{
  const size_t need = size_t(faces) * 3;
  if (st.indices.size() >= need)
    return;
  // Rounds the capacity up to a multiple of 300 indices, or 50 quads, to save repeated growth.
  st.indices.reserve((need + 299) / 300 * 300);
  // Goes on after the quads already stored; they never change, because quad k always joins vertex
  // pairs k and k + 1. Quad 1 is 2, 3, 4, 3, 5, 4.
  for (int k = int(st.indices.size() / 6); size_t(k) * 6 < need; k++)
  {
    const int q[6] = {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 1, 2 * k + 3, 2 * k + 2};
    st.indices.insert(st.indices.end(), q, q + 6);
  }
}

void add_ribbon(const SparkTrail &t)
{
  st.strip.clear();
  Point3 prev;
  for (int j = 0; j < t.count; j++)
  {
    const Point3 &p = t.points[j].pos;
    const float a = t.points[j].alpha;
    // The fade scales the colour channels as well as alpha, so a point at 0.5 is drawn at half of
    // each.
    const E3DCOLOR c(color_byte(t.color.r() / 255.f * a), color_byte(t.color.g() / 255.f * a),
      color_byte(t.color.b() / 255.f * a), color_byte(t.color.a() / 255.f * a));
    if (j == 0)
    {
      st.strip.push_back({p, c, 0, 0.5f});
      st.strip.push_back({p, c, 1, 0.5f});
      prev = p;
      continue;
    }
    // In view space the eye is at the origin, so p is also the line of sight. The cross product is
    // at right angles to it and to the segment, which turns the ribbon's flat side to the viewer.
    const Point3 s = ((p - prev) % p).normalized();
    if (j == 1) // the head's pair opens with the first side vector
    {
      st.strip[0].pos = st.strip[0].pos - s * t.radius;
      st.strip[1].pos = st.strip[1].pos + s * t.radius;
    }
    st.strip.push_back({p - s * t.radius, c, 0, 0.5f});
    st.strip.push_back({p + s * t.radius, c, 1, 0.5f});
    prev = p;
  }
  // Two triangles per segment: 5 points give 10 vertices, 8 faces and 24 indices.
  const int faces = (t.count - 1) * 2;
  ensure_indices(faces);
  st.buffer->addFaces(st.strip.data(), int(st.strip.size()), st.indices.data(), faces);
}
} // namespace

// Takes a freed slot if there is one and otherwise appends. Each field that drawing reads is set
// again, because a reused slot still holds its last trail.
void SparkTrails::addTrail(const Point3 &pos, const Point3 &vel, float life, float radius, E3DCOLOR color)
{
  int slot;
  if (!st.freeList.empty())
  {
    slot = st.freeList.back();
    st.freeList.pop_back();
  }
  else
  {
    if (st.trails.size() == st.trails.capacity())
      st.trails.reserve(st.trails.size() + 100);
    st.trails.push_back(SparkTrail{});
    slot = int(st.trails.size()) - 1;
  }
  // Taken after the vector may have grown, since growth moves the trails and would leave an
  // earlier reference dangling.
  SparkTrail &t = st.trails[slot];
  t.pos = pos;
  t.vel = vel;
  t.life = life;
  t.radius = radius;
  t.color = color;
  t.count = 1;
  t.sincePush = 0;
  // The starting point is stored in world space; beforeRender turns it into view space when it
  // sees count 1.
  t.points[0] = {pos, 1};
}

void SparkTrails::readConfig()
{
  DataBlock file("config/fx.blk");
  // Starts from the defaults, so values from an earlier read do not linger. Trails already flying
  // keep their own life, radius and colour, but follow the new gravity and fade time.
  st.cfg = Settings();
  read_settings(*file.getBlockByNameEx("sparkTrails"), st.cfg);
}

void SparkTrails::init()
{
  readConfig();
  DataBlock file("config/fx.blk");
  const DataBlock &b = *file.getBlockByNameEx("sparkTrails");
  st.shader.init(b.getStr("shader", "additive_trails"), FX_VERTEX_CHANNELS, 3, "SparkTrails");
  st.texVarId = get_tex_variable_id();
  st.buffer = new DynamicShadersBuffer(FX_VERTEX_CHANNELS, 3, 5000, 5000);
  // The buffer needs the element, so the shader has to be initialised before it.
  st.buffer->setCurrentShader(st.shader.element);
  st.texture = get_texture_resource(b.getStr("texture", nullptr));
  st.shader.material->setTextureVariable(st.texVarId, st.texture);
  st.trails.reserve(400);
}

void SparkTrails::release()
{
  st.trails = {};
  st.freeList = {};
  st.strip = {};
  st.indices = {};
  delete_dynamic_shaders_buffer(st.buffer);
  // render tests this pointer, so a call after release draws nothing.
  st.buffer = nullptr;
  st.shader.close();
}

void SparkTrails::spawnCarSlide(const Point3 &pos, const Point3 &normal, float strength, const Point3 &carVel, float &carry)
{
  const SparkEmitterSettings &e = st.cfg.slide;
  const float sk = strength * e.amountK;
  // The rate climbs with strength but stays below amount, and the fraction is carried over to the
  // next call. With amount 1 and sk 1 each call adds 0.5: the first spawns nothing and carries
  // 0.5, the second reaches 1, spawns one spark and carries 0.
  const float x = e.amount * (1 - 1 / (1 + sk * sk)) + carry;
  if (x < 1)
  {
    carry = x;
    return;
  }
  const float n = floorf(x);
  carry = x - n;
  // A slow car throws weaker sparks: at speed 2 the factor is 0.5 + 0.05, and from speed 4 on it
  // stays at 1.05.
  const float k = std::min(carVel.length() / 4, 1.f) + 0.05f;
  for (int i = 0; i < int(n); i++)
  {
    // Drawn as separate statements in a row, because C++ leaves the evaluation order of function
    // arguments open and the random sequence would then depend on the compiler.
    float rx = srnd(), ry = srnd(), rz = srnd();
    Point3 r(rx, ry, rz);
    // Taking away the part along the normal leaves a random direction within the surface; the
    // normal has to have length 1 for that.
    const Point3 tangent = (r - normal * (r * normal)).normalized();
    const float nv = e.normVel.draw();
    const float tv = e.tangVel.draw();
    const Point3 vel = (normal * nv + tangent * tv) * k + carVel * e.objVelScale;
    const float life = e.life.draw();
    addTrail(pos, vel, life, e.radius, e.drawColor());
  }
}

void SparkTrails::spawnCarExplosion(const Point3 &pos, const Point3 &carVel)
{
  const SparkEmitterSettings &e = st.cfg.explosion;
  // The cast drops a fraction, and an amount below 1 spawns nothing.
  for (int i = 0; i < int(e.amount); i++)
  {
    float dx = srnd(), dy = frnd(), dz = srnd();
    const Point3 d = Point3(dx, dy, dz).normalized();
    const Point3 vel = d * e.vel.draw() + carVel * e.objVelScale;
    const float life = e.life.draw();
    addTrail(pos, vel, life, e.radius, e.drawColor());
  }
}

// Moves the heads. When life runs out the head stops, but the slot stays in use until beforeRender
// has faded the ribbon away.
void SparkTrails::act(float dt)
{
  for (SparkTrail &t : st.trails)
  {
    if (!(t.life > 0))
      continue;
    t.life -= dt;
    if (t.life > 0)
    {
      // The position uses the velocity from before this step's drag and gravity. From rest with dt
      // 0.1 and gravity 9.8, the spark stays put in the first step and leaves it falling at 0.98.
      t.pos = t.pos + t.vel * dt;
      const float k = 1 - st.cfg.viscosity * dt;
      t.vel.x *= k;
      t.vel.z *= k;
      t.vel.y = t.vel.y * k - st.cfg.gravity * dt;
    }
  }
}

void SparkTrails::beforeRender(float dt)
{
  for (size_t i = 0; i < st.trails.size(); i++)
  {
    SparkTrail &t = st.trails[i];
    if (t.count == 0)
      continue;
    if (t.count == 1)
    {
      // A new trail becomes a segment from its starting point to the spark's present place. Point
      // 1 has to be written first, because it reads the world position that the next line
      // overwrites.
      t.points[1] = {game_view_tm * t.points[0].pos, 1};
      t.points[0] = {game_view_tm * t.pos, 1};
      t.count = 2;
    }
    // A spark whose life is over no longer pushes points, so its ribbon just fades; a trail freed
    // by fade is left alone.
    if (fade(t, int(i), dt) && t.life > 0)
      follow_head(t, dt);
  }
}

void SparkTrails::render()
{
  if (!st.buffer)
    return;
  // The cache stays off while the ribbons are drawn, and its earlier state is put back at the end.
  const bool cacheWasOn = RElemCache::setEnabled(false);
  shadermesh_reset_state();
  // The points are in view space, so the camera matrix serves as the world matrix and takes them
  // back to the world. It has to stay set until after the flush.
  RElemCache::setWorldTm(game_camera_tm);
  for (const SparkTrail &t : st.trails)
    if (t.count >= 2)
      add_ribbon(t);
  st.buffer->flush();
  RElemCache::setWorldTm(TMatrix::IDENT);
  shadermesh_end_render();
  RElemCache::setEnabled(cacheWasOn);
}

const std::vector<SparkTrail> &SparkTrails::trails() { return st.trails; }
int SparkTrails::free_slot_count() { return int(st.freeList.size()); }
float SparkTrails::fade_time() { return st.cfg.fadeTime; }
float SparkTrails::min_time_step() { return st.cfg.minTimeStep; }
