// 500 boxes falling on a triangle-mesh ground for 3 s of simulated time: through the engine's world
// and bodies on the PhysX stand-in, and the same scene written directly against Bullet with the
// stand-in's collision and solver settings (face clipping of boxes, ten iterations, split impulse),
// so that the rows compare the same work.
#include <NxCooking.h>
#include <phys/mvu_physBody.h>
#include <scene/mvu_physMat.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// 10 x 10 boxes in 5 layers make the 500 bodies, and 300 steps of 0.01 s make the 3 s.
const int GRID = 10, LAYERS = 5, STEPS = 300, CELLS = 20;
// Both are half sizes: boxes have 0.8 edges and the ground spans -20 to 20, so its cells are 2
// wide.
const float HALF = 0.4f, GROUND = 20;

struct Ground
{
  std::vector<float> points;
  std::vector<int> tris;
  Ground()
  {
    for (int i = 0; i <= CELLS; i++)
      for (int j = 0; j <= CELLS; j++)
        points.insert(points.end(), {-GROUND + 2 * GROUND * i / CELLS, 0, -GROUND + 2 * GROUND * j / CELLS});
    for (int i = 0; i < CELLS; i++)
      for (int j = 0; j < CELLS; j++)
      {
        // Points are stored row by row, CELLS + 1 = 21 to a row. For i = 1, j = 2 the corners are
        // a = 23, b = 24, c = 44, d = 45, giving triangles 23, 24, 45 and 23, 45, 44, both wound
        // to face up.
        int a = i * (CELLS + 1) + j, b = a + 1, c = a + CELLS + 1, d = c + 1;
        tris.insert(tris.end(), {a, b, d, a, d, c});
      }
  }
};

Point3 box_position(int i)
{
  // Box 234 is layer 2, row 3, column 4, so it starts at (-0.8, 3.4, -2). Spacing leaves gaps of
  // 0.2 between neighbours and 0.4 between layers, so no boxes overlap at the start.
  int layer = i / (GRID * GRID), row = (i / GRID) % GRID, col = i % GRID;
  return {(col - GRID / 2) * 1.0f + 0.1f * layer, 1 + layer * 1.2f, (row - GRID / 2) * 1.0f};
}

void BM_EngineOnStandIn(benchmark::State &state)
{
  PhysMat::init("no physmat");
  physics_init();
  Ground g;
  NxTriangleMeshDesc d;
  d.numVertices = NxU32(g.points.size() / 3), d.numTriangles = NxU32(g.tris.size() / 3);
  d.pointStrideBytes = 12, d.triangleStrideBytes = 12, d.points = g.points.data(), d.triangles = g.tris.data();
  NxMemoryWriteBuffer cooked;
  // Cooking happens once, outside the loop; each iteration reads the same bytes through a fresh
  // stream.
  NxCookTriangleMesh(d, cooked);
  for (auto _ : state)
  {
    state.PauseTiming();
    auto world = std::make_unique<PhysWorld>(0.9f, 0.7f, 0, 1);
    world->createPhysMatMaterials();
    // Read-only view of the cooked bytes: it keeps a reference, so the buffer must outlive it, and
    // the store calls discard their data. The read methods are const, hence the mutable position.
    struct Read final : NxStream
    {
      const std::vector<NxU8> &b;
      mutable size_t pos = 0;
      explicit Read(const std::vector<NxU8> &b) : b(b) {}
      NxU8 readByte() const override { return b[pos++]; }
      NxU16 readWord() const override { NxU16 v; readBuffer(&v, 2); return v; }
      NxU32 readDword() const override { NxU32 v; readBuffer(&v, 4); return v; }
      NxF32 readFloat() const override { NxF32 v; readBuffer(&v, 4); return v; }
      NxF64 readDouble() const override { NxF64 v; readBuffer(&v, 8); return v; }
      void readBuffer(void *p, NxU32 n) const override { std::memcpy(p, &b[pos], n); pos += n; }
      NxStream &storeByte(NxU8) override { return *this; }
      NxStream &storeWord(NxU16) override { return *this; }
      NxStream &storeDword(NxU32) override { return *this; }
      NxStream &storeFloat(NxF32) override { return *this; }
      NxStream &storeDouble(NxF64) override { return *this; }
      NxStream &storeBuffer(const void *, NxU32) override { return *this; }
    } in(cooked.data);
    NxTriangleMesh *mesh = physics_sdk()->createTriangleMesh(in);
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    shape.groupsMask.bits0 = 3;
    NxActorDesc ground;
    ground.shapes.pushBack(&shape);
    world->getScene()->createActor(ground);
    std::vector<std::unique_ptr<PhysBody>> bodies;
    PhysBoxShape box(2 * HALF, 2 * HALF, 2 * HALF, TMatrix::IDENT);
    // One box description serves all the bodies; each is given the same one-element list.
    PhysShape *shapes[] = {&box};
    for (int i = 0; i < GRID * GRID * LAYERS; i++)
    {
      auto b = std::make_unique<PhysBody>(world.get());
      b->setShapes(shapes, 1);
      TMatrix tm = TMatrix::IDENT;
      tm.col[3] = box_position(i);
      b->setTm(tm);
      b->setMassAndInertia(1, 0.1f, 0.1f, 0.1f);
      bodies.push_back(std::move(b));
    }
    state.ResumeTiming();
    for (int s = 0; s < STEPS; s++)
      world->simulate(0.01f);
    state.PauseTiming();
    // Teardown runs from user to used: bodies were made with a pointer to the world, and the
    // world's ground actor was built from the mesh.
    bodies.clear();
    world.reset();
    physics_sdk()->releaseTriangleMesh(*mesh);
    state.ResumeTiming();
  }
  // A rate counter divides the total, 300 steps times the iterations, by the measured time, which
  // leaves out the paused sections.
  state.counters["steps/s"] = benchmark::Counter(double(STEPS) * state.iterations(), benchmark::Counter::kIsRate);
  physics_shutdown();
  PhysMat::release();
}

void BM_BulletDirect(benchmark::State &state)
{
  Ground g;
  for (auto _ : state)
  {
    state.PauseTiming();
    btDefaultCollisionConfiguration config;
    config.setConvexConvexMultipointIterations();
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.8f, 0));
    world.getSolverInfo().m_numIterations = 10;
    world.getDispatchInfo().m_enableSatConvex = true;
    world.getSolverInfo().m_splitImpulse = true;
    // Bullet applies split impulse only to contacts whose signed distance is at or below this
    // threshold, so a huge value puts every contact through it.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = BT_LARGE_FLOAT;
    // Bullet keeps pointers into these vectors instead of copying them, so g must outlive the
    // shape.
    btTriangleIndexVertexArray array(int(g.tris.size() / 3), g.tris.data(), 12, int(g.points.size() / 3), g.points.data(), 12);
    btBvhTriangleMeshShape groundShape(&array, true, true);
    groundShape.setMargin(0.002f);
    // Zero mass makes the body static.
    btRigidBody groundBody(0, nullptr, &groundShape);
    groundBody.setFriction(0.9f); // the world's default material, met by physical material 0 (friction 1)
    world.addRigidBody(&groundBody);
    btBoxShape box(btVector3(HALF, HALF, HALF));
    box.setMargin(0.002f);
    // Bullet clips faces only for shapes that carry polyhedral data, and a box has none until this
    // call.
    box.initializePolyhedralFeatures();
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < GRID * GRID * LAYERS; i++)
    {
      auto b = std::make_unique<btRigidBody>(1, nullptr, &box, btVector3(0.1f, 0.1f, 0.1f));
      Point3 p = box_position(i);
      // With no motion state passed to the constructor, the start position has to be set on the
      // body directly.
      b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      b->setDamping(0.2f, 0.2f);
      b->setFriction(1);
      b->setSleepingThresholds(0.1f, 0.1f); // the SDK default sleep energy
      world.addRigidBody(b.get());
      bodies.push_back(std::move(b));
    }
    state.ResumeTiming();
    // Zero substeps makes Bullet advance by exactly the step given, with no accumulator or
    // interpolation, so each call is one 0.01 s step.
    for (int s = 0; s < STEPS; s++)
      world.stepSimulation(0.01f, 0, 0.01f);
    state.PauseTiming();
    // The world does not own its bodies, so they are taken out before the vector frees them.
    for (auto &b : bodies)
      world.removeRigidBody(b.get());
    world.removeRigidBody(&groundBody);
    state.ResumeTiming();
  }
  state.counters["steps/s"] = benchmark::Counter(double(STEPS) * state.iterations(), benchmark::Counter::kIsRate);
}

// Google Benchmark appends "/iterations:3" to the names because of Iterations(3) below; change the
// count in both places.
const bool compared = fair_compare("BM_EngineOnStandIn/iterations:3", "BM_BulletDirect/iterations:3");
} // namespace

BENCHMARK(BM_EngineOnStandIn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulletDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
