// The ray-tracer registry: section reading, slot reuse and removal, material flags, and queries
// over several tracers.
#include "rtTestSoups.h"

#include <osApiWrappers/mvu_basePath.h>
#include <scene/mvu_physMat.h>
#include <scene/mvu_sceneRayTracers.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace rttest;
using namespace rtdump;

// Tests the registry by adding small floors as in-memory sections and casting rays straight down
// on them, so that an expected distance is simply the start height minus the floor height. Each
// test owns its registry, while the physical materials are global: a test that needs them loads
// them before adding a floor, because the face flags and material ids are checked on the entry
// that the add made. The fixture releases the materials after each test.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
// One square facing +y at height y, of the named material.
RtSoup floor_at(float y, const char *material = "asphalt", uint32_t flags = FACE_FRONT_SOLID)
{
  RtSoup s;
  s.materials = {material};
  // The winding gives the +y normal: edges (0, 0, 2) and (2, 0, 0) have the cross product (0, 4,
  // 0).
  s.addTriangle({-1, y, -1}, {-1, y, 1}, {1, y, -1}, flags);
  s.addTriangle({1, y, -1}, {-1, y, 1}, {1, y, 1}, flags);
  return s;
}

// Returns the entry index, and also checks that the read ended exactly at the section's end, so a
// wrongly sized read fails in whichever test adds the floor.
int add(SceneRayTracers &rts, const RtSoup &soup, int id)
{
  const std::vector<uint8_t> section = rt_section_payload(soup);
  MemoryLoadStream cb(section.data(), int(section.size()));
  const int i = rts.addFromStream(cb, id);
  EXPECT_EQ(cb.tell(), int(section.size()));
  return i;
}

class SceneRayTracersTest : public ::testing::Test
{
protected:
  // Materials left loaded would change the face flags in the tests that run without them.
  void TearDown() override { PhysMat::release(); }

  static void loadMaterials()
  {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before init reads it.
    std::ofstream("physmat.blk") << R"(
PhysMats{
  __DefaultParams{}
  asphalt{}
  glass{ physics_collision:b=no; camera_collision:b=no; }
  bush{ characters_collision:b=no; bullets_collision:b=no; characters_collision2:b=no; characters_collision3:b=no; }
}
InteractPropsList{}
)";
    PhysMat::init("physmat.blk");
  }
};

bool hits_floor(SceneRayTracers &rts, float &t)
{
  // The length is both input and output: 20 is the reach of the ray, and a hit replaces it with
  // the distance, 9 for a floor at height 1. It is set again here so that an earlier hit can't
  // shorten the next ray.
  t = 20;
  return rts.traceRay({-0.5f, 10, -0.5f}, {0, -1, 0}, t);
}
} // namespace

TEST_F(SceneRayTracersTest, SlotsAreReusedAndTrailingFreeEntriesRemoved)
{
  SceneRayTracers rts;
  EXPECT_EQ(add(rts, floor_at(1), 10), 0);
  EXPECT_EQ(add(rts, floor_at(2), 20), 1);
  EXPECT_EQ(add(rts, floor_at(3), 30), 2);
  const int changes = rts.getChangeCounter();
  rts.removeById(20); // in the middle: a free entry stays
  EXPECT_EQ(rts.entryCount(), 3);
  EXPECT_EQ(rts.getEntry(1).tracer, nullptr);
  EXPECT_EQ(rts.getId(1), -1);
  EXPECT_EQ(add(rts, floor_at(4), 40), 1); // reuses it
  EXPECT_EQ(rts.entryCount(), 3);
  EXPECT_EQ(rts.getId(1), 40);
  rts.removeById(40);
  rts.removeById(30); // the last one: the free entry before it goes too
  EXPECT_EQ(rts.entryCount(), 1);
  // Four changes since the counter was read: removing 20, adding 40, removing 40 and removing 30.
  // Trimming the free entries adds none of its own.
  EXPECT_EQ(rts.getChangeCounter(), changes + 4);
  rts.removeById(99); // none: nothing changes
  EXPECT_EQ(rts.getChangeCounter(), changes + 4);
  rts.clear();
  EXPECT_EQ(rts.entryCount(), 0);
  EXPECT_EQ(rts.getChangeCounter(), changes + 5);
}

TEST_F(SceneRayTracersTest, SameIdTwiceRemovesOneAtATimeInListOrder)
{
  SceneRayTracers rts;
  add(rts, floor_at(5), 7);
  add(rts, floor_at(1), 7);
  float t;
  ASSERT_TRUE(hits_floor(rts, t));
  EXPECT_FLOAT_EQ(t, 5);
  rts.removeById(7);
  // The higher floor at 5 went first and its slot stays free, since the entry after it is still in
  // use. The ray then reaches the floor at 1, hence 9.
  EXPECT_EQ(rts.getEntry(0).tracer, nullptr);
  ASSERT_TRUE(hits_floor(rts, t));
  EXPECT_FLOAT_EQ(t, 9);
  rts.removeById(7);
  EXPECT_EQ(rts.entryCount(), 0);
  EXPECT_FALSE(hits_floor(rts, t));
}

TEST_F(SceneRayTracersTest, NearestFaceOverAllTracersWithItsMaterialAndNormal)
{
  loadMaterials();
  SceneRayTracers rts;
  add(rts, floor_at(1, "ASPHALT"), 1);
  add(rts, floor_at(4, "bush"), 2); // nearer, in the second tracer
  add(rts, floor_at(2, "unknown"), 3);
  float t = 20;
  int mat = -1;
  Point3 normal;
  ASSERT_TRUE(rts.traceRayMatNorm({-0.5f, 10, -0.5f}, {0, -1, 0}, t, mat, normal));
  EXPECT_FLOAT_EQ(t, 6);
  EXPECT_EQ(mat, PhysMat::getMaterialId("bush"));
  EXPECT_EQ(normal, Point3(0, 1, 0));
  EXPECT_EQ(rts.getEntry(2).physMats[0], 0); // unknown names are the default material
  t = 20;
  // Starts between the floors at 4 and 2, so the nearest face below is the one of the unknown
  // material, 1 away.
  ASSERT_TRUE(rts.traceRayMat({-0.5f, 3, -0.5f}, {0, -1, 0}, t, mat));
  EXPECT_FLOAT_EQ(t, 1);
  EXPECT_EQ(mat, 0);
}

TEST_F(SceneRayTracersTest, MaterialsSetTheFaceFlags)
{
  loadMaterials();
  SceneRayTracers rts;
  const struct
  {
    const char *material;
    uint32_t flags; // bits 0-3 kept from the dump, the rest from the material
  } cases[] = {
    {"asphalt", FACE_FRONT_SOLID | FACE_CHARACTERS | FACE_CAMERA | FACE_BULLETS | FACE_CHARACTERS2 | FACE_CHARACTERS3},
    {"glass", FACE_FRONT_SOLID | FACE_NO_PHYSICS | FACE_CHARACTERS | FACE_BULLETS | FACE_CHARACTERS2 | FACE_CHARACTERS3},
    {"bush", FACE_FRONT_SOLID | FACE_CAMERA},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.material);
    // The registry is cleared after each case, so one floor is present at a time and the id can
    // repeat.
    const int i = add(rts, floor_at(1, c.material), 0);
    const StaticSceneRayTracer &rt = *rts.getEntry(i).tracer;
    for (int r = 0; r < rt.getFaceRefCount(); r++)
      EXPECT_EQ(rt.getFaceRefs()[r] >> REF_FLAGS_SHIFT, c.flags);
    rts.clear();
  }
  // A face without physics collision is found by no query.
  add(rts, floor_at(1, "glass"), 0);
  float t;
  EXPECT_FALSE(hits_floor(rts, t));
  EXPECT_FALSE(rts.rayHit({-0.5f, 10, -0.5f}, {0, -1, 0}, 20));
  CapsuleQuery q;
  // Both ends coincide, making a sphere of radius 0.5 centred 0.2 above the floor. It overlaps the
  // plane, so only the face's flags can explain the miss.
  q.set({-0.5f, 1.2f, -0.5f}, {-0.5f, 1.2f, -0.5f}, 0.5f);
  Point3 sp, fp;
  float sep = 1;
  EXPECT_FALSE(rts.clipCapsule(q, sp, fp, sep, {}));
}

TEST_F(SceneRayTracersTest, WithoutMaterialsTheDumpFlagsStay)
{
  SceneRayTracers rts;
  const int i = add(rts, floor_at(1, "glass", FACE_FRONT_SOLID | FACE_NO_PHYSICS), 0);
  const StaticSceneRayTracer &rt = *rts.getEntry(i).tracer;
  EXPECT_EQ(rt.getFaceRefs()[0] >> REF_FLAGS_SHIFT, FACE_FRONT_SOLID | FACE_NO_PHYSICS);
  // One material entry per face, and the floor has two triangles.
  EXPECT_EQ(rts.getEntry(i).physMatCount, 2);
  float t;
  EXPECT_FALSE(hits_floor(rts, t));
}

TEST_F(SceneRayTracersTest, RayHitScalesTheLengthByTheDirection)
{
  SceneRayTracers rts;
  add(rts, floor_at(1), 0);
  // The floor is 4 below the start. A direction of length 2 turns 2.5 into 5, which reaches it,
  // and 1.5 into 3, which doesn't.
  EXPECT_TRUE(rts.rayHit({-0.5f, 5, -0.5f}, {0, -2, 0}, 2.5f));   // 5 units
  EXPECT_FALSE(rts.rayHit({-0.5f, 5, -0.5f}, {0, -2, 0}, 1.5f));  // 3 units
  EXPECT_FALSE(rts.rayHit({-0.5f, 5, -0.5f}, {0, 0, 0}, 100));    // length 0
  EXPECT_TRUE(rts.rayHitNormalized({-0.5f, 5, -0.5f}, {0, -1, 0}, 4.5f));
}

TEST_F(SceneRayTracersTest, SectionOfAnotherVersionMakesNoEntry)
{
  SceneRayTracers rts;
  const RtSoup soup = floor_at(1);
  const std::vector<uint8_t> section = rt_section_payload(rt_dump_stream(build_rt_image(soup), 337), soup);
  MemoryLoadStream cb(section.data(), int(section.size()));
  EXPECT_EQ(rts.addFromStream(cb, 5), -1);
  // The section's first word is the byte size of the dump that follows, so the reader stops after
  // those 4 bytes and the dump.
  EXPECT_EQ(cb.tell(), 4 + image_int(section, 0)); // names and table unread
  EXPECT_EQ(rts.entryCount(), 1);
  EXPECT_EQ(rts.getEntry(0).tracer, nullptr);
  // The refused section left a free slot behind, and the next good one takes it instead of growing
  // the list.
  EXPECT_EQ(add(rts, soup, 6), 0);
  EXPECT_EQ(rts.getId(0), 6);
}

TEST_F(SceneRayTracersTest, MaterialIndicesOutsideTheNameTableAreTheDefault)
{
  loadMaterials();
  SceneRayTracers rts;
  RtSoup soup = floor_at(1, "bush");
  // The soup names one material, so 0 is the only valid index; 5 lies past the table and -3 before
  // it.
  soup.faces[0].material = 5;
  soup.faces[1].material = -3;
  const int i = add(rts, soup, 0);
  EXPECT_EQ(rts.getEntry(i).physMats[0], 0);
  EXPECT_EQ(rts.getEntry(i).physMats[1], 0);
}
