// Cooked meshes, heightfields, materials per triangle and ray casts.
#include "nxTestWorld.h"
#include <gtest/gtest.h>

// A stray byte is put after the cooked data so that the final position check means something: a
// reader that swallowed the rest of the stream would end one past size, while one that stops at
// the mesh's own end leaves the next part of a level section readable.
TEST(NxMesh, CookedStreamRoundTripsAndEndsWhereItSays)
{
  std::vector<NxU8> bytes = cooked_ground(5);
  const size_t size = bytes.size();
  bytes.push_back(0xAB); // what follows the mesh in a level section
  ByteReadStream in(bytes);
  NxTriangleMesh *mesh = test_sdk().createTriangleMesh(in);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getNbVertices(), 4u);
  EXPECT_EQ(mesh->getNbTriangles(), 2u);
  EXPECT_EQ(in.position(), size);
  test_sdk().releaseTriangleMesh(*mesh);
}

// Each case spoils one field of an otherwise valid stream, and the loader must answer with null
// and exactly one reported error. A stream that simply ends too soon is different: there the
// stream's own exception passes through createTriangleMesh.
TEST(NxMesh, BadCookedStreamsAreRefused)
{
  const std::vector<NxU8> good = cooked_ground(5);
  // Works on a copy, so good stays intact and each case carries a single fault. The four bytes are
  // written in the machine's own order, and offset must leave room for all four.
  auto patched = [&](size_t offset, NxU32 value) {
    std::vector<NxU8> b = good;
    std::memcpy(&b[offset], &value, 4);
    return b;
  };
  // The offsets follow the stream's layout: vertices begin at byte 20 and take 12 bytes each, so
  // with 4 vertices the first index is at 20 + 48 = 68. An index of 4 is the first invalid one, as
  // the vertices are 0 to 3. As float bits 0x7F800000 is infinity, while 0x7F000000 is finite,
  // about 1.7e38, and must fail on range alone.
  struct Case
  {
    const char *name;
    std::vector<NxU8> bytes;
  } cases[] = {
    {"tag", patched(0, 0x12345678)},
    {"version", patched(4, 2)},
    {"flags", patched(8, 6)},
    {"no vertices", patched(12, 0)},
    {"index out of range", patched(20 + 4 * 12, 4)},
    {"infinite vertex", patched(20, 0x7F800000)},
    {"vertex beyond the range", patched(20 + 4, 0x7F000000)},
    {"end mark", patched(good.size() - 4, 0)},
  };
  for (const Case &c : cases)
  {
    // The error list outlives a case, so without this the count of one would only hold for the
    // first.
    test_output().errors.clear();
    ByteReadStream in(c.bytes);
    EXPECT_EQ(test_sdk().createTriangleMesh(in), nullptr) << c.name;
    EXPECT_EQ(test_output().errors.size(), 1u) << c.name;
  }
  // Drops the four-byte end mark and the four bytes before it, so reading runs out before the mesh
  // is complete.
  std::vector<NxU8> cut(good.begin(), good.end() - 8);
  ByteReadStream in(cut);
  EXPECT_THROW(test_sdk().createTriangleMesh(in), std::out_of_range); // the stream's own end
}

TEST(NxMesh, PerTriangleMaterialsReachRayCasts)
{
  TestScene t;
  NxMaterialDesc md;
  NxMaterialIndex second = t.scene->createMaterial(md)->getMaterialIndex();
  const float points[4][3] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  // Both triangles are wound so that (b - a) x (c - a) points along +y, which is the normal the
  // ray from above has to report.
  const NxU16 tris[2][3] = {{0, 3, 2}, {0, 2, 1}};
  const NxMaterialIndex materials[2] = {0, second};
  NxTriangleMeshDesc d;
  // Strides are in bytes: three floats make 12, three 16-bit indices make 6. The index width must
  // agree with NX_MF_16_BIT_INDICES below.
  d.numVertices = 4, d.numTriangles = 2, d.pointStrideBytes = 12, d.triangleStrideBytes = 6;
  d.points = points, d.triangles = tris, d.flags = NX_MF_16_BIT_INDICES;
  d.materialIndices = materials, d.materialIndexStride = 2;
  NxMemoryWriteBuffer out;
  ASSERT_TRUE(NxCookTriangleMesh(d, out));
  ByteReadStream in(out.data);
  NxTriangleMeshShapeDesc shape;
  shape.meshData = test_sdk().createTriangleMesh(in);
  t.meshes.push_back(shape.meshData);
  NxActorDesc actor;
  actor.shapes.pushBack(&shape);
  NxActor *ground = t.scene->createActor(actor);
  NxRaycastHit hit;
  // Triangle 0 covers x < z, triangle 1 x > z.
  ASSERT_TRUE(ground->getShapes()[0]->raycast({{0.5f, 2, -0.5f}, {0, -1, 0}}, 10, 84, hit, true));
  // The ray starts at y = 2 over the plane y = 0. At x = 0.5, z = -0.5 it lands on triangle 1, so
  // the second material must come back.
  EXPECT_NEAR(hit.distance, 2, 1e-4f);
  EXPECT_NEAR(hit.worldNormal.y, 1, 1e-4f);
  EXPECT_EQ(hit.materialIndex, second);
  ASSERT_NE(t.scene->raycastClosestShape({{-0.5f, 2, 0.5f}, {0, -1, 0}}, hit), nullptr);
  EXPECT_EQ(hit.materialIndex, 0);
  // The same ray cut to 1.5 m ends at y = 0.5, above the ground.
  EXPECT_FALSE(ground->getShapes()[0]->raycast({{0.5f, 2, -0.5f}, {0, -1, 0}}, 1.5f, 84, hit, true));
}

TEST(NxMesh, HeightFieldHolesLetBodiesThrough)
{
  TestScene t;
  // 8 x 8 samples, 1 m apart, height 2 m; the 2 x 2 block at rows 2-3, columns 2-3 is a hole.
  std::vector<NxHeightFieldSample> samples(64);
  for (NxU32 r = 0; r < 8; r++)
    for (NxU32 c = 0; c < 8; c++)
    {
      NxHeightFieldSample &s = samples[r * 8 + c];
      s.height = 40, s.materialIndex0 = s.materialIndex1 = 0, s.tessFlag = 0, s.unused = 0;
      // Each of these samples owns the cell towards the next row and column, so the hole spans 2
      // to 4 m on both axes and (3, 3) is its middle.
      if (r >= 2 && r <= 3 && c >= 2 && c <= 3)
        s.materialIndex0 = s.materialIndex1 = 127;
    }
  NxHeightFieldDesc hd;
  hd.nbRows = 8, hd.nbColumns = 8, hd.sampleStride = 4, hd.samples = samples.data(), hd.verticalExtent = -2000;
  hd.flags = NX_HF_NO_BOUNDARY_EDGES;
  NxHeightField *field = test_sdk().createHeightField(hd);
  ASSERT_NE(field, nullptr);
  NxHeightFieldShapeDesc sd;
  // Stored heights are integers that heightScale turns into metres. The value of holeMaterial must
  // match the index written into the hole's samples above, or they would be solid ground.
  sd.heightField = field, sd.heightScale = 0.05f, sd.rowScale = sd.columnScale = 1, sd.holeMaterial = 127;
  sd.groupsMask.bits0 = 3;
  NxActorDesc actor;
  actor.shapes.pushBack(&sd);
  NxActor *land = t.scene->createActor(actor);
  NxShape *shape = land->getShapes()[0];
  NxRaycastHit hit;
  ASSERT_TRUE(shape->raycast({{5.5f, 10, 5.5f}, {0, -1, 0}}, 20, 84, hit, true));
  EXPECT_NEAR(hit.distance, 8, 1e-3f); // x along rows, z along columns, y = 40 * 0.05
  EXPECT_FALSE(shape->raycast({{3.0f, 10, 3.0f}, {0, -1, 0}}, 20, 84, hit, true)); // the hole's cells
  // Both balls start with their underside at 2.3 m, 0.3 m above the land. One must settle at 2 +
  // 0.2 = 2.2 m; the other falls freely for about a second, some 4.9 m, and ends well below zero.
  NxActor *onLand = t.sphere({5.5f, 2.5f, 5.5f}, 0.2f, 1);
  NxActor *inHole = t.sphere({3.0f, 2.5f, 3.0f}, 0.2f, 1);
  t.step(100);
  EXPECT_NEAR(onLand->getGlobalPosition().y, 2.2f, 0.02f);
  EXPECT_LT(inHole->getGlobalPosition().y, 0);
  // The scene goes first because its shape still refers to the field. A new scene then takes its
  // place, so the fixture is not left holding a released one.
  test_sdk().releaseScene(*t.scene);
  t.scene = test_sdk().createScene(NxSceneDesc());
  test_sdk().releaseHeightField(*field);
}

// Index 0 in a sample means that it has no material of its own and the shape's material applies;
// another index wins over the shape's. Ray casts and contacts must agree on this.
TEST(NxMesh, HeightFieldSamplesOfMaterialZeroTakeTheShapeMaterial)
{
  TestScene t;
  NxMaterialDesc bouncy, dead;
  // With NX_CM_MAX the larger restitution of a pair counts, so the ball's own material cannot pull
  // the bounce below 0.8.
  bouncy.restitution = 0.8f, bouncy.restitutionCombineMode = NX_CM_MAX;
  dead.restitution = 0, dead.restitutionCombineMode = NX_CM_MAX;
  const NxMaterialIndex shapeMaterial = t.scene->createMaterial(bouncy)->getMaterialIndex();
  const NxMaterialIndex sampleMaterial = t.scene->createMaterial(dead)->getMaterialIndex();
  // 8 x 8 samples 1 m apart at height 0: rows 0-3 carry material 0, rows 4-7 their own.
  std::vector<NxHeightFieldSample> samples(64);
  for (NxU32 r = 0; r < 8; r++)
    for (NxU32 c = 0; c < 8; c++)
    {
      NxHeightFieldSample &s = samples[r * 8 + c];
      s.height = 0, s.tessFlag = 0, s.unused = 0;
      s.materialIndex0 = s.materialIndex1 = r < 4 ? 0 : NxU8(sampleMaterial);
    }
  NxHeightFieldDesc hd;
  hd.nbRows = 8, hd.nbColumns = 8, hd.sampleStride = 4, hd.samples = samples.data(), hd.verticalExtent = -2000;
  NxHeightField *field = test_sdk().createHeightField(hd);
  ASSERT_NE(field, nullptr);
  NxHeightFieldShapeDesc sd;
  sd.heightField = field, sd.heightScale = 0.05f, sd.rowScale = sd.columnScale = 1, sd.holeMaterial = 127;
  sd.groupsMask.bits0 = 3;
  NxActorDesc actor;
  actor.shapes.pushBack(&sd);
  NxShape *shape = t.scene->createActor(actor)->getShapes()[0];
  shape->setMaterial(shapeMaterial);
  EXPECT_EQ(shape->getMaterial(), shapeMaterial);
  NxRaycastHit hit;
  // Rows run along x, so x = 1.5 lies on row 1 with material 0 and x = 5.5 on row 5 with the
  // samples' own.
  ASSERT_TRUE(shape->raycast({{1.5f, 5, 3.5f}, {0, -1, 0}}, 10, 84, hit, true));
  EXPECT_EQ(hit.materialIndex, shapeMaterial);
  ASSERT_TRUE(shape->raycast({{5.5f, 5, 3.5f}, {0, -1, 0}}, 10, 84, hit, true));
  EXPECT_EQ(hit.materialIndex, sampleMaterial);
  // Contacts too: the shape's restitution bounces a ball dropped from 1 m to 0.8^2 m.
  NxActor *onShape = t.sphere({1.5f, 1.2f, 3.5f}, 0.2f, 1);
  NxActor *onSamples = t.sphere({5.5f, 1.2f, 3.5f}, 0.2f, 1);
  // A negative vy means the ball has not yet bounced. Starting at -1 keeps the initial drop height
  // of 1 m out of highest.
  float highest[2] = {0, 0}, vy[2] = {-1, -1};
  NxActor *balls[2] = {onShape, onSamples};
  for (int i = 0; i < 150; i++)
  {
    t.step(1);
    for (int k = 0; k < 2; k++)
    {
      vy[k] = vy[k] < 0 ? balls[k]->getLinearVelocity().y : 1; // once it rose, keep watching the height
      if (vy[k] > 0)
        highest[k] = std::max(highest[k], balls[k]->getGlobalPosition().y - 0.2f);
    }
  }
  EXPECT_NEAR(highest[0], 0.64f, 0.03f);
  EXPECT_LT(highest[1], 0.02f);
  test_sdk().releaseScene(*t.scene);
  t.scene = test_sdk().createScene(NxSceneDesc());
  test_sdk().releaseHeightField(*field);
}
