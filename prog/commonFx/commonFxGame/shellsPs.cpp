/*
 * Throws small mesh shells, moves them until their life ends and draws them with vertices
 * transformed on the processor. A spawn request uses the emitter transform, direction and lighting
 * set before it. In flight a shell follows a ballistic segment whose end step predicts and update
 * moves towards; once step has found a ground plane, the shell advances one update at a time and
 * step resolves its bounces. At rest, step is no longer called and update only tips the shell
 * over. The vertex buffer, scratch vertices and shader slot are shared by every instance.
 */
#include "shellsPs.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <debug/mvu_fatal.h>
#include <fx/mvu_islLightRender.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>

#include <iterator>
#include <math.h>
#include <string.h>

namespace
{
constexpr float PI = 3.1415927f;

// One entry for each field of ShellVertex, in the same order; change the two together.
const ShaderChannel SHELL_CHANNELS[4] = {{0x20000, 0, 0}, {0x40000, 1, 0}, {0x40000, 2, 0}, {0x10000, 3, 0}};

struct ShellVertex
{
  Point3 pos;
  uint32_t normal, color;
  Point2 tc;
};
// 12 bytes of position, 4 of normal, 4 of colour and 8 of texture coordinates, without padding.
static_assert(sizeof(ShellVertex) == 28);

// Created by the first load and released by freeClassResources; while it is null, render draws
// nothing.
DynamicShadersBuffer *shell_buffer = nullptr;
std::vector<ShellVertex> scratch;
int lightmap_scale_slot = -1;

// The standard normal quantile, by bisection of its distribution.
double normal_quantile(double p)
{
  // The distribution rises with its argument, so a midpoint whose value is below p becomes the new
  // lower end. Eighty halvings shrink the interval of 20 below double precision.
  double lo = -10, hi = 10;
  for (int i = 0; i < 80; i++)
  {
    const double mid = (lo + hi) / 2;
    (0.5 * erfc(-mid / sqrt(2.0)) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// Quaternions are stored x, y, z, w. The product applies b first, then a.
void quat_mul(const float a[4], const float b[4], float out[4])
{
  // Built in a local array because out may be one of the inputs, as when update tips a resting
  // shell.
  const float r[4] = {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
    a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
  memcpy(out, r, sizeof(r));
}

void quat_normalize(float q[4])
{
  const float len = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A zero quaternion stays zero, which quat_matrix takes as the identity.
  for (int i = 0; i < 4; i++)
    q[i] = len > 0 ? q[i] / len : 0.f;
}

// Columns of the rotation of a unit quaternion; the identity for the zero one.
void quat_matrix(const float q[4], Point3 m[3])
{
  if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0)
  {
    m[0] = Point3(1, 0, 0), m[1] = Point3(0, 1, 0), m[2] = Point3(0, 0, 1);
    return;
  }
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  m[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  m[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  m[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}

// The rotation of a transform as a unit quaternion: magnitudes from the diagonal, the signs that
// best match the off-diagonal elements.
void matrix_quat(const TMatrix &tm, float q[4])
{
  Point3 ax[3] = {fx_fast_normalize(tm.col[0]), fx_fast_normalize(tm.col[1]), fx_fast_normalize(tm.col[2])};
  // A mirrored transform has no quaternion; flipping one axis makes the three a proper rotation.
  if ((ax[0] % ax[1]) * ax[2] < 0)
    ax[0] = -ax[0];
  const float m00 = ax[0].x, m11 = ax[1].y, m22 = ax[2].z;
  // Rounding can push a sum slightly below zero, so it is clamped before the root. The identity
  // gives 0, 0, 0, 1.
  const float mag[4] = {sqrtf(fmaxf(0, 1 + m00 - m11 - m22)) / 2, sqrtf(fmaxf(0, 1 - m00 + m11 - m22)) / 2,
    sqrtf(fmaxf(0, 1 - m00 - m11 + m22)) / 2, sqrtf(fmaxf(0, 1 + m00 + m11 + m22)) / 2};
  float best = INFINITY;
  // Each bit chooses the sign of one component. A quaternion and its negative give the same matrix
  // and the same error, and the strict comparison keeps the first one tried.
  for (int signs = 0; signs < 16; signs++)
  {
    float c[4];
    for (int k = 0; k < 4; k++)
      c[k] = signs >> (3 - k) & 1 ? -mag[k] : mag[k];
    Point3 m[3];
    quat_matrix(c, m);
    const float d[6] = {m[0].y - ax[0].y, m[0].z - ax[0].z, m[1].x - ax[1].x, m[1].z - ax[1].z, m[2].x - ax[2].x, m[2].y - ax[2].y};
    float err = 0;
    for (float v : d)
      err += v * v;
    if (err < best)
    {
      best = err;
      memcpy(q, c, sizeof(c));
    }
  }
}

uint32_t unit_byte(float v) { return fx_byte(v); }
} // namespace

const ShellGaussTable &shell_gauss_table()
{
  // Built once, on the first call, and shared from then on.
  static const ShellGaussTable table = [] {
    ShellGaussTable t;
    // The effects' table was made by sampling: each base lies a little below its quantile, by an amount
    // known at these rows (the rest interpolated between them) and stored in steps of 1/32768.
    static const struct
    {
      int i;
      double base;
    } known[] = {{0, -1}, {1, -0.79873657}, {2, -0.72567749}, {128, -0.000122}, {129, 0.0028076}, {254, 0.72143549},
      {255, 0.79101563}, {256, 1}};
    // The ends are pinned to -1 and 1 because the true quantile is infinite there; row 128 is the
    // median, about 0.
    auto quantile = [](int i) { return i == 0 ? -1.0 : i == 256 ? 1.0 : 0.3 * normal_quantile(i / 256.0); };
    for (int k = 0; k + 1 < int(std::size(known)); k++)
      for (int i = known[k].i; i < known[k + 1].i; i++)
      {
        // The distance from known base to quantile at both ends of the span, blended by f. At a
        // known row f is 0, so that row gets its listed base back.
        const double below0 = known[k].base - quantile(known[k].i), below1 = known[k + 1].base - quantile(known[k + 1].i);
        const double f = double(i - known[k].i) / (known[k + 1].i - known[k].i);
        t.base[i] = float(round((quantile(i) + below0 + (below1 - below0) * f) * 32768) / 32768);
      }
    // A row covers 128 input values, so the slope is the rise to the next base over 128 and
    // neighbouring rows meet without a jump.
    for (int i = 0; i < 256; i++)
      t.slope[i] = ((i < 255 ? t.base[i + 1] : 1.f) - t.base[i]) / 128;
    return t;
  }();
  return table;
}

// The upper 8 bits of the draw choose the row and the lower 7 the place within it: 16448 is row
// 128 plus 64, halfway between -0.000122 and 0.0028076, about 0.00134.
float shell_gauss(int v)
{
  const ShellGaussTable &t = shell_gauss_table();
  return t.base[v >> 7 & 0xFF] + float(v & 127) * t.slope[v >> 7 & 0xFF];
}

ShellsPs::ShellsPs(const ShellsPs &o) :
  BaseEffectObject(o), rnd(o.rnd), spread(o.spread), speed(o.speed), gravity(o.gravity), restitution(o.restitution),
  friction(o.friction), lifeTime(o.lifeTime), segmentTime(o.segmentTime), radius(o.radius), texture(o.texture),
  meshVerts(o.meshVerts), meshNormals(o.meshNormals), meshIndices(o.meshIndices), rayTracer(o.rayTracer),
  restCallback(o.restCallback), tm(o.tm), emitterTm(o.emitterTm), fxScale(o.fxScale), ejectDir(o.ejectDir),
  shLighting(o.shLighting), material(o.material), element(o.element), planeCache(o.planeCache),
  planeCachePos(o.planeCachePos), shells(o.shells)
{
  // The copy shares the material and element, and each destructor drops one reference, so the copy
  // must take its own.
  if (material)
    material->addRef();
  if (element)
    element->addRef();
}

ShellsPs::~ShellsPs() { releaseMaterial(); }

void ShellsPs::releaseMaterial()
{
  if (element)
    element->delRef();
  if (material)
    material->delRef();
  // Cleared so that a second call, from a reload or the destructor, releases nothing twice.
  element = nullptr;
  material = nullptr;
}

void ShellsPs::freeClassResources()
{
  delete_dynamic_shaders_buffer(shell_buffer);
  shell_buffer = nullptr;
  // Swapping with an empty vector frees the memory, which clear would keep.
  std::vector<ShellVertex>().swap(scratch);
}

void ShellsPs::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope = blob.version(2, {"prog/commonFx/commonFxGame/ShellsPs", 252, "ShellsPsEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(1, {"prog/commonFx/commonFxGame/ShellsPs_decl", 44, "ShellsPsParams::load"});
    rnd.seed = blob.i32();
    for (float *f : {&spread, &speed, &gravity, &restitution, &friction, &lifeTime})
      *f = blob.f32();
    // Read and dropped, like the two values after the texture, to keep the reader in step with the
    // blob's layout.
    blob.f32();
    segmentTime = blob.f32();
    radius = blob.f32();
    texture = blob.texture();
    blob.i32();
    blob.u8();
  }
  // A blob that holds parameters only leaves an earlier mesh in place.
  if (blob.left() > 0 && size > 64)
  {
    // Both counts come before either array. A vertex takes 24 bytes: three floats, one 32-bit word
    // and two floats.
    const int v = blob.count(24);
    const int i = blob.count(4);
    meshVerts.resize(size_t(v));
    for (Vertex &vert : meshVerts)
    {
      // Braces guarantee that the reads run left to right; with parentheses the order would be
      // unspecified and the coordinates could be swapped.
      vert.pos = Point3{blob.f32(), blob.f32(), blob.f32()};
      vert.unused = uint32_t(blob.i32());
      vert.tc = Point2{blob.f32(), blob.f32()};
    }
    meshIndices.resize(size_t(i));
    for (int &index : meshIndices)
    {
      index = blob.i32();
      blob.checkIndex("shell mesh vertex index", index, v);
    }
    // Without normals in the blob each vertex faces away from the mesh's origin.
    const bool normals = blob.left() >= 12 * v;
    // One normal for each vertex in either case, because render indexes both arrays with the same
    // counter.
    meshNormals.resize(size_t(v));
    for (int k = 0; k < v; k++)
      meshNormals[size_t(k)] = normals ? Point3{blob.f32(), blob.f32(), blob.f32()} : fx_fast_normalize(meshVerts[size_t(k)].pos);
  }
  // A reload would otherwise lose the references held from the previous load.
  releaseMaterial();
  MaterialData md;
  md.setClassName("isl_simple");
  md.setScript("lighting = vltmap");
  md.textures[0] = texture;
  material = new_shader_material(md);
  if (!material)
    MVU_FATAL("%s - invalid channels for shader '%s'!", "ShellsPs", "isl_simple");
  material->addRef();
  if (!material->checkChannels(SHELL_CHANNELS, 4))
    MVU_FATAL("%s - invalid channels for shader '%s'!", "ShellsPs", "isl_simple");
  element = material->makeElem();
  if (element)
    element->addRef();
  if (!shell_buffer)
  {
    shell_buffer = new DynamicShadersBuffer;
    shell_buffer->init(SHELL_CHANNELS, 4, 8000, 4000);
  }
  shell_buffer->setCurrentShader(element);
  // Looked up once for all instances; -1 means not yet.
  if (lightmap_scale_slot < 0)
  {
    const int id = get_shader_variable_id("lightmap_scale");
    if (id < 0)
      MVU_FATAL("Shader variable '%s' not found.", "lightmap_scale");
    if ((lightmap_scale_slot = get_shader_global_slot(id)) < 0)
      MVU_FATAL("Shader variable '%s' is not global.", "lightmap_scale");
  }
}

void ShellsPs::setParam(unsigned id, void *value)
{
  switch (id)
  {
    case HUID_TM:
      tm = *static_cast<const TMatrix *>(value);
      fxScale = tm.col[0].length();
      break;
    case HUID_EMITTER_TM: emitterTm = *static_cast<const TMatrix *>(value); break;
    case HUID_VELOCITY: ejectDir = *static_cast<const Point3 *>(value); break;
    case HUID_RAYTRACER: rayTracer = static_cast<FxRayTracer *>(value); break;
    case HUID_SHELL_REST_CALLBACK: restCallback = static_cast<ShellRestCallback *>(value); break;
    case HUID_SEED: rnd.seed = *static_cast<const int32_t *>(value); break;
    // Acts at once and ignores value, so the emitter transform, velocity, lighting and seed must
    // be set before it.
    case HUID_SPAWN: spawn(); break;
    case HUID_SH_LIGHTING: memcpy(&shLighting, value, sizeof(shLighting)); break;
    default: break;
  }
}

void *ShellsPs::getParam(unsigned id, void *value)
{
  if (id == HUID_TM)
    *static_cast<TMatrix *>(value) = tm;
  return id == HUID_RAYTRACER ? rayTracer : nullptr;
}

void ShellsPs::spawn()
{
  // A signed sideways offset for a direction of length 1: a draw of 0.5 with spread 0.2 gives 0.1,
  // a tilt of about 5.7 degrees.
  const float s = fminf(shell_gauss(rnd.next()) * spread, 0.9f);
  const float angle = rnd.urand() * (3.1415927f * 2);
  Point3 d = ejectDir;
  if (fabsf(s) > 0.00001f)
  {
    // The helper axis must not be parallel to d, or the cross product would vanish; Y replaces X
    // when d is nearly along X.
    const Point3 h = fabsf(d.x) < 0.99f ? Point3(1, 0, 0) : Point3(0, 1, 0);
    const Point3 p = fx_fast_normalize(h % d), q = d % p;
    d = fx_fast_normalize(d + (q * cosf(angle) + p * sinf(angle)) * s);
  }
  ShellParticle sh;
  sh.vel = sh.nextVel = d * speed;
  // segLeft starts at 0, so the first update finds the segment over and copies contact and nextVel
  // into pos and vel. Both must therefore hold the start values already.
  sh.pos = sh.contact = emitterTm.col[3];
  const float a1 = rnd.srand(), a2 = rnd.srand();
  sh.angVel = Point3(a1 * 0.1f, a2 * 0.1f, 0.5f);
  matrix_quat(emitterTm, sh.orient);
  sh.life = lifeTime;
  sh.lighting = shLighting;
  if (shells.size() == shells.capacity())
    shells.reserve(shells.size() + 8);
  shells.push_back(sh);
}

// Predicts where the shell will be after segLeft seconds and leaves the result in contact and
// nextVel; update decides when these become pos and vel.
void ShellsPs::step(ShellParticle &s, float dt)
{
  const float T = s.segLeft;
  const Point3 e = s.pos + s.vel * T + Point3(0, gravity * T * T / 2, 0);
  s.nextVel = s.vel + Point3(0, gravity * T, 0);
  s.contact = e; // the segment's end unless a bounce or a plane found says otherwise
  // The fraction in update is measured from this step: 0.5 left here and a dt of 0.1 give 0.8 next
  // time.
  s.segDuration = s.segLeft;
  const float len = (e - s.pos).length();
  if (!(len > 0.0001f))
    return;
  const Point3 n = (e - s.pos) * (1 / len);
  const float k = radius + len;
  if (!s.planeKnown)
  {
    bool found = false;
    const Point3 toCache = planeCachePos - s.pos;
    // A plane traced less than about 1.41 units away is reused without a new ray. The initial
    // planeCachePos is so far off that its squared distance overflows to infinity and never
    // matches.
    if (toCache * toCache < 2)
    {
      s.plane = planeCache;
      found = true;
    }
    else if (rayTracer)
    {
      float t = k;
      Point3 normal;
      if (rayTracer->traceRayId(s.pos, n, t, &normal, &s.hitId))
      {
        // The normal is turned into the ground, so normal * x + distance is zero on the surface
        // and positive below it.
        s.plane.normal = -normal;
        s.plane.distance = -(s.plane.normal * (s.pos + n * t));
        planeCache = s.plane;
        planeCachePos = s.pos;
        found = true;
      }
    }
    if (found)
    {
      s.planeKnown = true;
      // update moves the shell to contact as soon as a plane is known, so the end of the long
      // segment is replaced by one plain dt of travel.
      s.contact = s.pos + s.vel * dt;
      s.nextVel = s.vel;
    }
    return;
  }
  // How deep the point one radius beyond the step's end lies below the plane; zero or less means
  // no contact in this step.
  const float d = s.plane.normal * (s.pos + n * k) + s.plane.distance;
  if (!(d > 0))
    return;
  // For a straight fall with radius 0.1 and len 0.5, k is 0.6. With the ground 0.4 away d is 0.2,
  // m is 0.4, and the shell stops after 0.3, one radius above the ground.
  const float m = k - d;
  const Point3 nn = s.plane.normal;
  s.contact = s.pos + n * (m - radius);
  const float d1 = rnd.urand(), d2 = rnd.urand(), d3 = rnd.urand(), d4 = rnd.urand();
  s.angVel = Point3(d1, d2, d3) * (1.5f * s.nextVel.length() * d4);
  // nextVel already holds the gravity of the whole step; this takes back the part after contact.
  // Stopping at 0.3 of 0.5 keeps 60 percent of it.
  s.nextVel.y += gravity * T * ((m - radius) / len - 1);
  // Speed into the ground. With w 4 and restitution 0.5 the shell leaves at 2, while friction is
  // the share of the sliding speed that is kept.
  const float w = s.nextVel * nn;
  s.nextVel = (s.nextVel - nn * w) * friction - nn * (restitution * w);
  const float e1 = rnd.urand(), e2 = rnd.urand(), e3 = rnd.urand();
  const Point3 kick = Point3(e1, e2, e3) * (w * 0.06f * (1 - s.angVel.length() / 4));
  // The part of the kick along the normal is removed, so it changes the slide but not the bounce
  // height.
  s.nextVel = s.nextVel + kick - nn * (nn * kick);
  s.life += T * (1 - m / len);
  s.segLeft = T * m / len;
  s.segDuration = s.segLeft;
  if (fabsf(s.nextVel.y) < 0.2f)
  {
    // Never cleared, and step is not called for a resting shell, so the callback runs once per
    // shell. It runs while update holds a reference into shells, so it must not spawn.
    s.atRest = true;
    if (restCallback)
      restCallback->onShellRest(s.contact, s.hitId);
  }
}

void ShellsPs::update(float dt)
{
  // Runs backwards so that erasing a shell moves only those already handled.
  for (int i = int(shells.size()) - 1; i >= 0; i--)
  {
    ShellParticle &s = shells[size_t(i)];
    const float spinQ[4] = {s.angVel.x, s.angVel.y, s.angVel.z, 0};
    float dq[4];
    // The spin stands on the right of the product, so angVel is in the shell's own frame. Half of
    // this product is the rate of change of the quaternion, added as a plain step and then
    // normalised because the step stretches it.
    quat_mul(s.orient, spinQ, dq);
    for (int k = 0; k < 4; k++)
      s.orient[k] += dt / 2 * dq[k];
    quat_normalize(s.orient);
    s.life -= dt;
    s.segLeft -= dt;
    if (s.atRest || s.planeKnown)
      s.segLeft = dt;
    else if (s.segLeft > 0)
    {
      const float f = s.segLeft / s.segDuration;
      s.pos = s.pos + s.vel * dt + Point3(0, gravity * dt * dt / 2, 0);
      // The last twentieth of the segment blends into the predicted end, so the jump to contact is
      // not seen: at f 0.025 the two positions count half each.
      if (f < 0.05f)
        s.pos = s.pos * (20 * f) + s.contact * (1 - 20 * f);
      s.vel.y += gravity * dt;
    }
    else
    {
      s.pos = s.contact;
      s.vel = s.nextVel;
      // Adding keeps the overrun: -0.01 with a segmentTime of 0.25 leaves 0.24.
      s.segLeft += segmentTime;
    }
    if (s.life < 0)
    {
      shells.erase(shells.begin() + i);
      // s now refers to another shell or to the end, so it must not be used further.
      continue;
    }
    if (s.atRest)
    {
      Point3 m[3];
      quat_matrix(s.orient, m);
      // The shell's long way down: its local Z axis is turned towards its own horizontal
      // projection h.
      const Point3 z = m[2], h = fx_fast_normalize(Point3(z.x, 0, z.z));
      const float dot = z * h;
      // Clamped because rounding can take the dot product outside the range of acosf, which would
      // return NaN.
      const float angle = dot <= -1 ? PI : acosf(fminf(dot, 1));
      if (angle > 0.017453292f)
      {
        const Point3 axis = fx_fast_normalize(z % h);
        // At most half a turn a second, as segLeft equals dt here: 3 degrees at dt 1/60. The
        // halving is for the quaternion, which takes half the angle.
        const float a = fminf(PI * s.segLeft, angle) / 2;
        const float r[4] = {axis.x * sinf(a), axis.y * sinf(a), axis.z * sinf(a), cosf(a)};
        // On the left, since the axis is in world space.
        quat_mul(r, s.orient, s.orient);
      }
      s.angVel = s.angVel * friction;
    }
    else
      step(s, dt);
    if (s.atRest || s.planeKnown)
    {
      // For a resting shell contact and nextVel no longer change, so it stays in place.
      s.vel = s.nextVel;
      s.pos = s.contact;
    }
  }
}

void ShellsPs::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT || !shell_buffer || !element)
    return;
  shell_buffer->setCurrentShader(element);
  // The variable is global to the shaders, so its value is saved, set to 1 for the shells and put
  // back at the end.
  const float savedScale = get_shader_global_real_by_slot(lightmap_scale_slot);
  const float one = 1;
  uint32_t bits;
  memcpy(&bits, &one, 4);
  set_shader_global_by_slot(lightmap_scale_slot, bits);
  const Point3 c = emitterTm.col[3], half = Point3(1, 1, 1) * (ejectDir.length() * lifeTime);
  BBox3 box;
  box.lim[0] = c - half;
  box.lim[1] = c + half;
  IslLightRender *lights = isl_light_render;
  const bool lit = lights && half.x > 0;
  const unsigned passes = lit ? lights->preparePasses(box, false, true) : 1;
  shadermesh_flush_cache();
  // The vertices below are already in world space.
  RElemCache::setWorldTm(TMatrix::IDENT);
  for (unsigned pass = 0; pass < passes; pass++)
  {
    if (lit)
    {
      lights->setPass(box, pass, pass != 0);
      shadermesh_set_pass(0, pass != 0);
    }
    for (const ShellParticle &s : shells)
    {
      // Only grows, and is refilled for each shell, so one array serves every mesh.
      if (scratch.size() < meshVerts.size())
        scratch.resize(meshVerts.size());
      Point3 r[3];
      quat_matrix(s.orient, r);
      for (size_t i = 0; i < meshVerts.size(); i++)
      {
        const Point3 &p = meshVerts[i].pos, &vn = meshNormals[i];
        const Point3 n = r[0] * vn.x + r[1] * vn.y + r[2] * vn.z;
        const Color3 light = sh3_get_irradiance(shLighting, n);
        // Maps -1..1 to 0..1 for the bytes: (0, 1, 0) becomes (0.5, 1, 0.5).
        const Point3 packed = fx_fast_normalize(n) * 0.5f + Point3(0.5f, 0.5f, 0.5f);
        scratch[i] = {r[0] * p.x + r[1] * p.y + r[2] * p.z + s.pos,
          0xFF000000u | unit_byte(packed.x) << 16 | unit_byte(packed.y) << 8 | unit_byte(packed.z),
          0xFF000000u | unit_byte(light.r) << 16 | unit_byte(light.g) << 8 | unit_byte(light.b), meshVerts[i].tc};
      }
      if (meshIndices.size() >= 3)
        shell_buffer->addFaces(scratch.data(), int(meshVerts.size()), meshIndices.data(), int(meshIndices.size() / 3));
    }
    // Flushed within the pass, while the light set for it still applies.
    shell_buffer->flush();
  }
  if (lit)
    lights->endPasses();
  shadermesh_flush_cache();
  float restore = savedScale;
  memcpy(&bits, &restore, 4);
  set_shader_global_by_slot(lightmap_scale_slot, bits);
}
