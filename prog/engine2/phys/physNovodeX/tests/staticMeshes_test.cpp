// The level's static meshes: section versions and slots, the actors' filtering and materials, bodies on
// them, bad data, and the SDK's view of the load stream.
#include "physTestWorld.h"
#include <ioSys/mvu_memIo.h>
#include <physResWriter.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <cstring>

namespace
{
// The two materials belong to different classes, so a mesh that took the wrong material also shows
// up with the wrong collision group.
const char *const road_and_grass = R"(
PhysMats{
  __DefaultParams{}
  Asphalt{ bf_class:t="Road"; }
  Grass{ bf_class:t="Soft"; }
}
BfClassDefaultList{ Road{ bk:r=0.1; fk:r=0.9; } Soft{ bk:r=0.2; fk:r=0.5; } }
InteractPropsList{}
)";

// A square of side 2 * half at height y, centred on (cx, cz), facing up.
std::vector<uint8_t> square(float cx, float cz, float half, float y = 0)
{
  // Both triangles are wound so that their normals point to +y: for 0, 3, 2 the edges run along +z
  // and along +x with +z, and their cross product points up.
  return cook_mesh({{cx - half, y, cz - half}, {cx + half, y, cz - half}, {cx + half, y, cz + half}, {cx - half, y, cz + half}},
    {0, 3, 2, 0, 2, 1});
}

class StaticMeshes : public PhysTest
{
protected:
  void SetUp() override { start(road_and_grass); }

  // Reports the stream position after success and failure alike, so a test can tell how much of a
  // section was consumed.
  bool load(const std::vector<uint8_t> &bytes, int *end = nullptr)
  {
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    const bool ok = world->loadStaticMeshes(stream);
    if (end)
      *end = stream.tell();
    return ok;
  }
  // The static actors the sections added, in order.
  std::vector<NxActor *> staticActors() const
  {
    std::vector<NxActor *> list;
    NxScene *scene = world->getScene();
    for (NxU32 i = 0; i < scene->getNbActors(); i++)
      if (!scene->getActors()[i]->isDynamic())
        list.push_back(scene->getActors()[i]);
    return list;
  }
};
} // namespace

TEST_F(StaticMeshes, EveryPresentSlotBecomesAStaticActorOfItsMaterial)
{
  // This earlier section leaves one actor behind, so the actors of the next section start at index
  // 1 and the total is 1 + 3 = 4.
  ASSERT_TRUE(load(static_mesh_section_bytes({{"Old", square(0, 0, 1)}})));
  const std::vector<uint8_t> section = static_mesh_section_bytes(
    {{"Grass", square(0, 0, 2)}, {"Asphalt", {}}, {"asphalt", square(10, 0, 2)}, {"Unknown", square(20, 0, 2)}});
  int end = 0;
  ASSERT_TRUE(load(section, &end));
  EXPECT_EQ(end, int(section.size())); // the SDK read each mesh to its end, and no absent one
  const int grass = PhysMat::getMaterialId("Grass"), asphalt = PhysMat::getMaterialId("Asphalt");
  ASSERT_EQ(asphalt, 0);
  // There is one entry for each mesh that is present: the empty Asphalt slot adds no actor, and
  // the lower-case spelling finds the same material.
  const int expected[] = {grass, asphalt, asphalt}; // an unknown name is material 0
  std::vector<NxActor *> actors = staticActors();
  ASSERT_EQ(actors.size(), 4u);
  for (int i = 0; i < 3; i++)
  {
    NxActor *a = actors[size_t(i) + 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(a->userData, nullptr);
    EXPECT_EQ(a->getGlobalPose(), NxMat34());
    ASSERT_EQ(a->getNbShapes(), 1u);
    NxShape *s = a->getShapes()[0];
    EXPECT_EQ(s->getType(), NX_SHAPE_MESH);
    EXPECT_EQ(s->getFlags(), 40u);
    EXPECT_EQ(s->getGroupsMask().bits0, 3u);
    // The bits are joined with OR, so the result is 0 only if all three words are 0.
    EXPECT_EQ(s->getGroupsMask().bits1 | s->getGroupsMask().bits2 | s->getGroupsMask().bits3, 0u);
    EXPECT_EQ(s->getGroup(), NxCollisionGroup(PhysMat::getMaterial(expected[i]).bfClass));
    EXPECT_EQ(s->getMaterial(), NxMaterialIndex(PhysMat::getPhysId(expected[i])));
  }
  EXPECT_NE(PhysMat::getMaterial(grass).bfClass, PhysMat::getMaterial(asphalt).bfClass);
  // The names replace the previous section's.
  NameMap &names = world->staticMeshMaterialNames();
  // The map counts the slot without a mesh as well, and keeps Asphalt and asphalt as two names,
  // which puts Unknown at index 3.
  ASSERT_EQ(names.nameCount(), 4);
  EXPECT_STREQ(names.getName(0), "Grass");
  EXPECT_STREQ(names.getName(3), "Unknown");
}

TEST_F(StaticMeshes, OtherVersionsAreSkippedAfterTheVersion)
{
  for (int version : {2, 4, 0})
  {
    int end = 0;
    EXPECT_FALSE(load(static_mesh_section_bytes({{"Asphalt", square(0, 0, 1)}}, version), &end)) << version;
    // Only the four bytes of the version have been read; the rest of the section is left in the
    // stream.
    EXPECT_EQ(end, 4);
  }
  EXPECT_TRUE(staticActors().empty());
}

// A section without names (or with a negative count) reads nothing past the name count.
TEST_F(StaticMeshes, SectionsWithoutNamesAddNothing)
{
  for (int count : {0, -3})
  {
    std::vector<uint8_t> section = static_mesh_section_bytes({});
    // Overwrites the name count, which lies behind the first 8 bytes. Reading must then stop at 8
    // + 4 = 12, although four more bytes follow.
    std::memcpy(&section[8], &count, 4);
    section.insert(section.end(), {1, 0, 0, 0});
    int end = 0;
    EXPECT_TRUE(load(section, &end)) << count;
    EXPECT_EQ(end, 12);
    EXPECT_EQ(world->staticMeshMaterialNames().nameCount(), 0);
  }
  EXPECT_TRUE(staticActors().empty());
}

TEST_F(StaticMeshes, BodiesRestOnTheMeshesAndFallBesideThem)
{
  ASSERT_TRUE(load(static_mesh_section_bytes({{"Asphalt", square(0, 0, 3, 2)}, {"Grass", square(10, 0, 3, -1)}})));
  PhysBody *onAsphalt = box({0, 3, 0}, 10);
  PhysBody *onGrass = box({10, 1, 1}, 10);
  // This box spans x from 4.5 to 5.5, between the squares that end at 3 and begin at 7. In 1.5 s
  // it falls about 11, from y = 3 to about -8.
  PhysBody *beside = box({5, 3, 0}, 10);
  step(150);
  // A box of size 1 rests with its centre 0.5 above the mesh: 2 + 0.5 here and -1 + 0.5 on the
  // grass.
  EXPECT_NEAR(onAsphalt->getTm().col[3].y, 2.5f, 0.02f);
  EXPECT_NEAR(onGrass->getTm().col[3].y, -0.5f, 0.02f);
  EXPECT_LT(beside->getTm().col[3].y, -5);
}

TEST_F(StaticMeshes, BadSectionsEndInTheFatalPath)
{
  std::vector<uint8_t> mesh = square(0, 0, 1);
  // Damages only the start of the cooked data; the section around it stays well formed, so the
  // error comes from the SDK and not from the stream.
  mesh[0] ^= 0xFF;
  EXPECT_THAT(mvu::fatal_text_of([&] { load(static_mesh_section_bytes({{"Asphalt", mesh}})); }),
    ::testing::HasSubstr("NovodeX: createTriangleMesh: not a cooked mesh"));
  std::vector<uint8_t> cut = static_mesh_section_bytes({{"Asphalt", square(0, 0, 1)}});
  // The last 6 bytes belong to the mesh, so the stream runs out while the SDK is reading it.
  cut.resize(cut.size() - 6);
  EXPECT_THAT(mvu::fatal_text_of([&] { load(cut); }), ::testing::HasSubstr("read error"));
  std::vector<uint8_t> names = static_mesh_section_bytes({{"Asphalt", {}}});
  // 14 bytes are the 12 up to and including the name count, plus 2, so the stream ends inside the
  // names.
  names.resize(14);
  EXPECT_THAT(mvu::fatal_text_of([&] { load(names); }), ::testing::HasSubstr("read error"));
}

TEST(PhysMeshStream, ReadsLittleEndianFieldsAndStoresNothing)
{
  // The fields take 1 + 2 + 4 + 4 + 8 = 19 bytes, lowest byte first: 0x22, 0x33 make the word
  // 0x3322. The bytes 7, 8 and 9 are left for readBuffer.
  const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 7, 8, 9};
  MemoryLoadStream load(bytes, int(sizeof(bytes)));
  PhysMeshStream s(&load);
  EXPECT_EQ(s.readByte(), 0x11);
  EXPECT_EQ(s.readWord(), 0x3322);
  EXPECT_EQ(s.readDword(), 0x77665544u);
  EXPECT_EQ(s.readFloat(), 1.0f);
  EXPECT_EQ(s.readDouble(), -1.0);
  EXPECT_EQ(&s.storeByte(1), &s);
  EXPECT_EQ(&s.storeWord(1), &s);
  EXPECT_EQ(&s.storeDword(1), &s);
  EXPECT_EQ(&s.storeFloat(1), &s);
  EXPECT_EQ(&s.storeDouble(1), &s);
  EXPECT_EQ(&s.storeBuffer(bytes, 4), &s);
  // Still at 19: the store calls return the stream itself and move nothing.
  EXPECT_EQ(load.tell(), 19);
  uint8_t rest[3];
  s.readBuffer(rest, 3);
  EXPECT_EQ(rest[2], 9);
  // All 22 bytes are used up by now, so one more byte ends in the fatal path.
  EXPECT_THAT(mvu::fatal_text_of([&] { s.readByte(); }), ::testing::HasSubstr("read error"));
}
