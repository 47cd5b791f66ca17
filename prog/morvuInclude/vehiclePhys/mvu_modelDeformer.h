// The body deformer: dents, scratches and repairs the meshes of a car's body through one cubic Bezier
// lattice over their box. Impacts move the lattice; the vertices are re-evaluated into private copies of
// the meshes' vertex data, a fixed budget per physics step. It is fed impulses in the car's own space
// and does no physics of its own. Main thread only.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <mathExt/mvu_bezierLattice.h>

class DataBlock;
class DynamicRenderableSceneInstance;
class GlobalVertexData;

struct DeformVertex
{
  Point3 pos; // rest position, car space
  Point3 noise; // displacement direction, times noiseStrength
  Point3 normal; // rest normal, car space
  float scratch = 0; // 0..1
  float weights[12]; // Bernstein weights: 4 for x, 4 for y, 4 for z
};

struct DeformImpact
{
  float age;
  Point3 pos, impulse, friction;
  float scratch;
};
static_assert(sizeof(DeformImpact) == 11 * 4);

struct DeformMesh
{
  GlobalVertexData *vertexData = nullptr; // the private copy the element draws; one reference held
  GlobalVertexData *sourceData = nullptr; // what the element drew before; a key only, no reference
  Tab<DeformVertex> vertices;
  int normalType = 0; // CHANNEL_FLOAT3 or CHANNEL_D3DCOLOR
  int stride = 0, normalOffset = 0;
  TMatrix toMesh = TMatrix::IDENT; // car space back into the mesh's own
  DynamicRenderableSceneInstance *model = nullptr;
  TextureId savedTexture = BAD_TEXTUREID; // the paint texture the destroyed look replaced
};

class ModelDeformer
{
public:
  // Null params: every setting at its default.
  explicit ModelDeformer(const DataBlock *params);
  ~ModelDeformer();
  ModelDeformer(const ModelDeformer &) = delete;
  ModelDeformer &operator=(const ModelDeformer &) = delete;

  void loadParams(const DataBlock &params);
  // Every element with vertex data and a normal channel of the model's first level; ownerTm is the
  // owner's world transform, the model's node transforms world transforms.
  void addMesh(DynamicRenderableSceneInstance *model, const TMatrix &ownerTm);
  void removeMesh(DynamicRenderableSceneInstance *model);
  // Car space. Impacts within the accumulation radius of a waiting one merge into it.
  void addImpact(const Point3 &pos, const Point3 &impulse, const Point3 &friction, float scratch);
  // Once per physics step, after the car's own simulation.
  void update(float dt);
  void fullRepair();
  void repairStart(float speed); // lattice units per second
  void repairStop() { repairSpeed = 0; }
  void totalDestroy(bool destroyed);

  // The program-wide "destroyed" texture (-1 until a deformer resolved one).
  static TextureId destroyedTexture();

  BezierLattice lattice;
  bool isDamaged = false;
  int meshCursor = 0, vertexCursor = 0;
  int vertexByAct = 2000;
  bool dirty = false;
  float repairSpeed = 0;
  float impK = 0.05f, areaK = 0.1f, maxArea = 1.5f, minImpulse = 1, sideDeform = 0.4f, edgeDeform = 0.1f, topDeform = 0.2f;
  float noiseScale = 2, noiseRough = 0.25f, noiseIterations = 6, normalNoise = 2, noiseStrength = 0.33f;
  float scratchRadiusSq = 1;
  float scratchK = 0.001f, minScratch = 1, scratchRepairSpeed = 2;
  Tab<DeformImpact> impacts;
  float impulseAccumulationTime = 0.3f;
  float accumulationRadiusSq = 0.01f;
  Tab<DeformMesh *> meshes;

private:
  // elemData: the element's vertex-data slot, pointed at the deformable copy.
  void addMeshPart(GlobalVertexData *&elemData, const TMatrix &meshTm, int normalOffset, int stride, int normalType,
    DynamicRenderableSceneInstance *model);
  void recalcWeights();
  void applyImpact(const Point3 &pos, const Point3 &impulse, float scratch);
  void repairStep(float dt);
  void updateVertices();
  void writeVertices(DeformMesh &mesh, int first, int count);
};
