// Private to the effects library: shells, copies of one small lit mesh thrown one at a time in a
// cone around a direction; they spin, fall, bounce off the ground found once with the ray tracer,
// come to rest, tip onto their side and vanish when their life ends.
#pragma once
#include "fxRandom.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxCollision.h>
#include <shaders/mvu_sh3Lighting.h>

#include <vector>

class ShaderMaterial;
class ShaderElement;

struct ShellPlane
{
  Point3 normal; // into the ground
  float distance = 0;
};

struct ShellParticle
{
  SH3Lighting lighting;
  Point3 pos, vel, contact, nextVel;
  float orient[4] = {0, 0, 0, 1};
  Point3 angVel;
  float life = 0, segLeft = 0, segDuration = 0;
  bool atRest = false, planeKnown = false;
  int hitId = -1;
  ShellPlane plane;
};

// The throw cone's Gaussian: 256 segments of (slope, base), base[0] = -1, the last joining 1.
struct ShellGaussTable
{
  float slope[256], base[256];
};
const ShellGaussTable &shell_gauss_table();
float shell_gauss(int v); // v: a 15-bit draw

class ShellsPs final : public BaseEffectObject
{
public:
  ShellsPs() = default;
  ShellsPs(const ShellsPs &o);
  ShellsPs &operator=(const ShellsPs &) = delete;
  ~ShellsPs() override;

  BaseEffectObject *clone() override { return new ShellsPs(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void spawn();
  static void freeClassResources();

  FxRandom rnd;
  float spread = 0, speed = 0, gravity = 0, restitution = 0, friction = 0, lifeTime = 0, segmentTime = 0, radius = 0;
  TextureId texture = BAD_TEXTUREID;
  struct Vertex
  {
    Point3 pos;
    uint32_t unused;
    Point2 tc;
  };
  std::vector<Vertex> meshVerts;
  std::vector<Point3> meshNormals;
  std::vector<int> meshIndices;
  FxRayTracer *rayTracer = nullptr;
  ShellRestCallback *restCallback = nullptr;
  TMatrix tm = TMatrix::IDENT, emitterTm = TMatrix::IDENT;
  float fxScale = 1;
  Point3 ejectDir;
  SH3Lighting shLighting = {};
  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;
  ShellPlane planeCache = {{0, -1, 0}, 0};
  Point3 planeCachePos = {0, 3.4028235e38f, 0};
  std::vector<ShellParticle> shells;

private:
  void releaseMaterial();
  void step(ShellParticle &s, float dt);
};
