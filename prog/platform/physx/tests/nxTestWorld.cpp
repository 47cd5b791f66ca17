/*
 * Builds the world the tests run in: one SDK and one error recorder last for the whole process,
 * while each TestScene makes its own scene and frees it together with its ground meshes. A new
 * TestScene clears the recorded errors, so a test starts with an empty list. Ground is cooked in
 * memory, read back through a ByteReadStream and placed as a static actor; boxes and spheres get a
 * body.
 */
#include "nxTestWorld.h"
#include <cmath>

NxPhysicsSDK &test_sdk()
{
  static NxPhysicsSDK *sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &test_output());
  return *sdk;
}

RecordingOutput &test_output()
{
  static RecordingOutput output;
  return output;
}

NxMat34 at(const NxVec3 &pos)
{
  NxMat34 m;
  m.t = pos;
  return m;
}

std::vector<NxU8> cooked_ground(float half, float y, float angle)
{
  float c = std::cos(angle), s = std::sin(angle);
  float points[4][3];
  const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  for (int i = 0; i < 4; i++)
  {
    float x = corners[i][0];
    // Tilts about the z axis, so y is the height at x = 0. With half 20 and 30 degrees the corner
    // at x = 20 moves to about 17.3 and rises by 10.
    points[i][0] = x * c, points[i][1] = y + x * s, points[i][2] = corners[i][1];
  }
  // Both triangles share the diagonal from corner 0 to corner 2, the line x = z before tilting.
  // The winding 0, 3, 2 gives z cross x = +y, an upward normal.
  const NxU32 tris[2][3] = {{0, 3, 2}, {0, 2, 1}};
  NxTriangleMeshDesc desc;
  desc.numVertices = 4, desc.numTriangles = 2;
  desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
  desc.points = points, desc.triangles = tris;
  NxMemoryWriteBuffer out;
  NxCookTriangleMesh(desc, out);
  return out.data;
}

TestScene::TestScene()
{
  test_output().errors.clear();
  test_sdk().setParameter(NX_SKIN_WIDTH, 0.002f);
  NxSceneDesc d;
  d.gravity = {0, -9.8f, 0};
  // Equal to the time step() passes to simulate, so one simulate call is one fixed step.
  d.maxTimestep = 0.01f;
  d.maxIter = 3;
  d.timeStepMethod = NX_TIMESTEP_FIXED;
  scene = test_sdk().createScene(d);
  // The engine's filter: shapes collide when their first mask words share a bit.
  scene->setFilterOps(NX_FILTEROP_OR, NX_FILTEROP_OR, NX_FILTEROP_AND);
  scene->setFilterBool(true);
  // OR with an empty constant leaves a shape's mask unchanged: ground 3 and box 1 share bit 0 and
  // collide, while mask 0 meets nothing.
  scene->setFilterConstant0(NxGroupsMask());
  scene->setFilterConstant1(NxGroupsMask());
}

TestScene::~TestScene()
{
  // The scene goes first because its ground shapes still use the meshes.
  test_sdk().releaseScene(*scene);
  for (NxTriangleMesh *m : meshes)
    test_sdk().releaseTriangleMesh(*m);
}

void TestScene::step(int steps)
{
  for (int i = 0; i < steps; i++)
  {
    scene->simulate(0.01f);
    scene->flushStream();
    // Blocks until the step is finished, so callers can read poses and velocities right away.
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
  }
}

NxActor *TestScene::ground(float half, float y, float angle, NxMaterialIndex material)
{
  ByteReadStream in(cooked_ground(half, y, angle));
  NxTriangleMesh *mesh = test_sdk().createTriangleMesh(in);
  meshes.push_back(mesh);
  NxTriangleMeshShapeDesc shape;
  shape.meshData = mesh;
  shape.materialIndex = material;
  shape.groupsMask.bits0 = 3;
  NxActorDesc actor;
  actor.shapes.pushBack(&shape);
  return scene->createActor(actor);
}

NxActor *TestScene::box(const NxVec3 &pos, const NxVec3 &half, float mass, NxMaterialIndex material, NxU32 mask)
{
  NxBoxShapeDesc shape;
  shape.dimensions = half;
  shape.materialIndex = material;
  shape.groupsMask.bits0 = mask;
  NxBodyDesc body;
  body.mass = mass;
  NxActorDesc actor;
  // The descriptor holds pointers to the local shape and body, so both must outlive the
  // createActor call.
  actor.shapes.pushBack(&shape);
  actor.body = &body;
  actor.globalPose = at(pos);
  return scene->createActor(actor);
}

NxActor *TestScene::sphere(const NxVec3 &pos, float radius, float mass, NxMaterialIndex material)
{
  NxSphereShapeDesc shape;
  shape.radius = radius;
  shape.materialIndex = material;
  shape.groupsMask.bits0 = 1;
  NxBodyDesc body;
  body.mass = mass;
  NxActorDesc actor;
  actor.shapes.pushBack(&shape);
  actor.body = &body;
  actor.globalPose = at(pos);
  return scene->createActor(actor);
}
