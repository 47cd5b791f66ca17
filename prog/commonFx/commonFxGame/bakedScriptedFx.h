// Private to the effects library: a baked animation played back, tracks of textured quads or small
// meshes, each moved, turned, scaled and coloured by keyframes and drawn during its own interval of
// the effect's clock; nothing random, nothing simulated.
#pragma once
#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <vector>

struct BakedFxMesh
{
  struct Vertex
  {
    Point3 pos;
    uint32_t unused;
    Point2 tc;
  };
  std::vector<Vertex> verts;
  std::vector<int> indices;
};

struct BakedFxTrack
{
  enum : uint32_t
  {
    ORIENT_MASK = 0x300,
    ORIENT_CAMERA = 0x100,
    ORIENT_AXIAL = 0x200,
  };
  struct Vec3Key
  {
    Point3 v;
    float time;
  };
  struct RotKey
  {
    float q[4];
    float time;
  };
  struct ColorKey
  {
    E3DCOLOR color;
    float time;
  };
  TextureId textures[4] = {BAD_TEXTUREID, BAD_TEXTUREID, BAD_TEXTUREID, BAD_TEXTUREID};
  uint32_t flags = 0;
  int mesh = -1;
  std::vector<Vec3Key> pos, scale;
  std::vector<RotKey> rot;
  std::vector<ColorKey> color;
  float startTime = 0, endTime = 0;
  int cursor[4] = {}; // position, rotation, scale, colour
};

class BakedScriptedFx final : public BaseEffectObject
{
public:
  BaseEffectObject *clone() override { return new BakedScriptedFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  static void freeClassResources();

  // The track's matrix at the clock (oriented) and its colour.
  TMatrix trackMatrix(const BakedFxTrack &t, E3DCOLOR &color) const;

  TMatrix tm = TMatrix::IDENT;
  float fxScale = 1;
  Point3 colorMult = {1, 1, 1};
  std::vector<BakedFxTrack> tracks;
  std::vector<int> materials;
  std::vector<BakedFxMesh> meshes;
  float time = 0;
};
