// Skinned mesh resources: the variant fitting the device's vertex-shader constants read (the others
// skipped by their lengths), bone constants from the instance's node matrices handed to each part's
// material, clones, and bad records.
#include "meshDrawFixture.h"
#include "quadBlock.h"

#include <3d/mvu_driverDesc.h>
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_shaderSkinnedMesh.h>
#include <shaders/mvu_shadersRes.h>

#include <shaderMeshWriter.h>

using ::testing::HasSubstr;

namespace
{
// Variant v has v + 1 bones at nodes 10, 11, ...; bone b's bind matrix moves by (b, 0, 0).
SkinVariantRecord variant(int v)
{
  // The last part keeps a valid bone but an out-of-range material, so each variant holds a normal
  // part, a boneless one and one whose material cannot be found. Part 0 lists its bones in
  // descending order, so for v = 1 its indices are {1, 0} and a mix-up between list position and
  // bone number shows in the constants.
  SkinVariantRecord r;
  for (int b = 0; b <= v; b++)
  {
    SkinVariantRecord::Bone bone;
    // Element 9 is the x of the translation in a matrix stored as four columns of three floats, so
    // bone 1 is shifted to (1, 0, 0).
    bone.bind[9] = float(b);
    bone.node = 10 + b;
    r.bones.push_back(bone);
  }
  r.parts = {{{uint8_t(v), 0}, 0}, {{}, 1}, {{0}, 99}};
  // The value tells the variants apart after loading: 102 can only have come from variant 2.
  r.keptValue = 100 + v;
  return r;
}

// A mesh with a single element, enough for the tests to see that the mesh was read along with the
// bones and parts.
ShaderMeshRecord quad()
{
  ShaderMeshRecord m;
  m.elems = {{0, 0, 0, 0, 4, 0, 2}};
  return m;
}

// reqs[v] is the number of vertex constants variant v asks for. With garbageOthers set, each
// variant but the chosen one becomes 13 bytes of filler, so a loader that parsed it instead of
// skipping it by its length would fail. Without it, chosen has no effect.
std::vector<uint8_t> resource_bytes(const std::vector<int32_t> &reqs, bool garbageOthers, int chosen)
{
  std::vector<std::vector<uint8_t>> variants;
  for (size_t v = 0; v < reqs.size(); v++)
    variants.push_back(garbageOthers && int(v) != chosen ? std::vector<uint8_t>(13, 0xEE)
                                                         : skin_variant_bytes(variant(int(v)), quad()));
  return skinned_mesh_bytes(reqs, variants);
}

// Places node n at (0, n, 0). Bind matrices move along x and nodes along y, so the two
// contributions to a bone's position can be checked separately.
struct Instance final : IShaderMeshInstance
{
  TMatrix getNodeTm(int node) override
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(0, float(node), 0);
    return tm;
  }
  float getMorphWeight(int) override { return 0; }
};

class SkinnedMesh : public MeshDevice
{
protected:
  void SetUp() override
  {
    MeshDevice::SetUp();
    // The limit lives in the driver's shared description and the tests overwrite it, so the old
    // value is kept for TearDown.
    savedLimit = Driver3d::get_driver_desc()->maxVsConsts;
    const std::vector<uint8_t> b = materials_block_bytes(quad_block());
    MemoryLoadStream s(b.data(), int(b.size()));
    // Textures and materials are read from one stream, so the texture table has to be consumed
    // first; the materials follow it and refer to it.
    textures.load(s, false);
    loader = std::make_unique<ShaderMaterialsLoader>();
    loader->load(s, textures);
  }
  void TearDown() override
  {
    // The description is restored while the device still exists, before the base class takes it
    // down.
    Driver3d::get_driver_desc()->maxVsConsts = savedLimit;
    loader.reset();
    MeshDevice::TearDown();
  }
  // Sets the constant limit before reading, because the variant is picked during the load. The
  // stream must end exactly at the last byte, which proves that the skipped variants were stepped
  // over too. The caller takes the result into a reference.
  ShaderSkinnedMeshResource *load(const std::vector<uint8_t> &bytes, int flags, int limit)
  {
    Driver3d::get_driver_desc()->maxVsConsts = limit;
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    ShaderSkinnedMeshResource *r = ShaderSkinnedMeshResource::makeFromStream(s, *loader, flags, nullptr);
    EXPECT_EQ(s.tell(), int(bytes.size()));
    return r;
  }
  int savedLimit = 0;
  ShaderTexturesLoader textures;
  std::unique_ptr<ShaderMaterialsLoader> loader; // dropped before the device goes
};
} // namespace

TEST_F(SkinnedMesh, VariantFittingTheDeviceIsRead)
{
  // With requirements 40, 70 and 100, a limit of 96 admits 70 but not 100, so variant 1 is read. A
  // requirement equal to the limit still fits: 100 gives variant 2 and 40 gives variant 0.
  const struct
  {
    int limit, chosen;
  } cases[] = {{96, 1}, {256, 2}, {100, 2}, {40, 0}};
  for (const auto &c : cases)
    for (bool keep : {true, false})
    {
      DObjectRef<ShaderSkinnedMeshResource> res =
        load(resource_bytes({40, 70, 100}, true, c.chosen), keep ? ShaderSkinnedMeshResource::KEEP_SOURCE : 0, c.limit);
      // KEEP_SOURCE leaves the record unbuilt, and without it only the built mesh remains; a
      // resource loaded here holds one or the other, not both.
      if (keep)
      {
        ASSERT_TRUE(res->getSource());
        EXPECT_FALSE(res->getMesh());
        EXPECT_EQ(res->getSource()->keptValue, 100 + c.chosen) << c.limit;
        EXPECT_EQ(res->getSource()->bones.size(), c.chosen + 1);
      }
      else
      {
        ASSERT_TRUE(res->getMesh());
        EXPECT_FALSE(res->getSource());
        EXPECT_EQ(res->getMesh()->bones.size(), c.chosen + 1) << c.limit;
        EXPECT_EQ(res->getMesh()->mesh.elems.size(), 1);
      }
    }
}

TEST_F(SkinnedMesh, BonesPosedAndHandedToTheParts)
{
  // Both variants fit 256 constants and the second is taken, so the mesh has bones 0 and 1.
  DObjectRef<ShaderSkinnedMeshResource> res = load(resource_bytes({40, 70}, false, 1), 0, 256);
  ShaderSkinnedMesh &m = *res->getMesh();
  ASSERT_EQ(m.parts.size(), 3u);
  EXPECT_EQ(m.parts[0].mat.get(), loader->getMaterial(0));
  EXPECT_EQ(m.parts[1].constants.size(), 0u); // a part without bone indices
  EXPECT_FALSE(m.parts[2].mat); // material index past the block
  // Each bone index takes three constants, the rows of a 3 by 4 matrix: two indices make six.
  ASSERT_EQ(m.parts[0].constants.size(), 6u);
  EXPECT_EQ(m.parts[0].constants[0].w, 0.f); // zero until the first pose

  Instance inst;
  // Each bone matrix is the node's matrix times the bind matrix. For bone 1 that is a move of (0,
  // 11, 0) after one of (1, 0, 0), giving (1, 11, 0).
  m.updateBones(inst);
  // Part 0 names bone 1 (bind moved by x 1, node 11) and then bone 0 (node 10).
  const Point4 row0 = m.parts[0].constants[0], row1 = m.parts[0].constants[1], bone0y = m.parts[0].constants[4];
  // The translation sits in w of each row: x in the first constant of a bone, y in the second.
  // Bone 0 comes second in the part, so its y row is constant 3 + 1 = 4.
  EXPECT_EQ(row0.x, 1.f);
  EXPECT_EQ(row0.w, 1.f);
  EXPECT_EQ(row1.y, 1.f);
  EXPECT_EQ(row1.w, 11.f);
  EXPECT_EQ(bone0y.w, 10.f);

  ASSERT_TRUE(Driver3d::beginscene());
  shadermesh_reset_state();
  m.render();
  shadermesh_flush_cache();
  ASSERT_TRUE(Driver3d::endscene());
  // The materials are looked up after the draw because they still hold the arrays the parts gave
  // them.
  ShaderMaterial *first = loader->getMaterial(0), *second = loader->getMaterial(1);
  ASSERT_TRUE(first->vprArray());
  EXPECT_EQ(first->vprArray()->count, 6);
  EXPECT_EQ(first->vprArray()->data[1].w, 11.f);
  // A part without bones hands over an array of length 0 rather than none, so a null check alone
  // does not tell whether there are constants to send.
  ASSERT_TRUE(second->vprArray());
  EXPECT_EQ(second->vprArray()->count, 0);

  DObjectRef<ShaderSkinnedMeshResource> copy = res->clone();
  ASSERT_TRUE(copy->getMesh());
  // The pose is copied with the mesh: 11 is there although updateBones was not called on the copy.
  EXPECT_EQ(copy->getMesh()->parts[0].constants[1].w, 11.f);
  const int refs = first->getRefCount();
  copy = nullptr;
  EXPECT_EQ(first->getRefCount(), refs - 2); // the copy's part and element
  res = nullptr; // the materials outlive the mesh and must not keep its constants
  EXPECT_FALSE(first->vprArray());
  EXPECT_FALSE(second->vprArray());
  // One reference is left, the loader's own.
  EXPECT_EQ(first->getRefCount(), 1);
}

TEST_F(SkinnedMesh, KeptDataClonedAndBuilt)
{
  // Cloning has to work before the mesh is built as well, so this resource still holds only its
  // record.
  DObjectRef<ShaderSkinnedMeshResource> res =
    load(resource_bytes({40}, false, 0), ShaderSkinnedMeshResource::KEEP_SOURCE, 256);
  DObjectRef<ShaderSkinnedMeshResource> copy = res->clone();
  ASSERT_TRUE(copy->getSource());
  EXPECT_FALSE(copy->getMesh());
  EXPECT_EQ(copy->getSource()->parts.size(), 3u);
  EXPECT_EQ(copy->getSource()->mesh.elems.size(), 1);
  // Building uses up the kept record: afterwards the copy has a mesh and no source. The source is
  // passed in by the caller, here the copy's own.
  copy->buildMesh(copy->getSource(), nullptr);
  EXPECT_FALSE(copy->getSource());
  ASSERT_TRUE(copy->getMesh());
  EXPECT_EQ(copy->getMesh()->bones.size(), 1);
  ASSERT_TRUE(res->getSource()); // the original keeps its own
}

TEST_F(SkinnedMesh, BadRecordsAreFatal)
{
  // Variant 1 has two bones, so index 2 is the first invalid one.
  SkinVariantRecord pastBones = variant(1);
  pastBones.parts[0].boneIndices = {0, 2};
  const std::vector<uint8_t> good = skin_variant_bytes(variant(0), quad());
  std::vector<uint8_t> negativeBones = good, negativeIndices = good;
  const int32_t minus = -4;
  // The record opens with its bone count.
  memcpy(&negativeBones[0], &minus, 4);
  // The offset skips the bone count (4), one bone of 48 matrix bytes and a 4-byte node (52), and
  // the part count (4), which lands on the index count of the first part.
  memcpy(&negativeIndices[4 + 52 + 4], &minus, 4);
  // The first block's length leaves out its last list count, which the empty second block's length supplies.
  std::vector<uint8_t> overrun = skinned_mesh_bytes({40, 300}, {good, {}});
  const int32_t shortLength = int32_t(good.size()) - 4;
  // Byte 12 follows the variant count and two requirements, 4 + 2 * 4, and holds the length of the
  // first block.
  memcpy(&overrun[12], &shortLength, 4);
  const struct
  {
    const char *what;
    std::vector<uint8_t> bytes;
    int limit;
    const char *message;
  } cases[] = {
    {"no variant fits", resource_bytes({40, 70, 100}, false, 0), 32, "cannot find skin variant!"},
    {"no variants", skinned_mesh_bytes({}, {}), 256, "cannot find skin variant!"},
    {"negative variant count", skinned_mesh_bytes({}, {}), 256, "cannot find skin variant!"},
    {"bone index past the bones", skinned_mesh_bytes({40}, {skin_variant_bytes(pastBones, quad())}), 256,
      "invalid skinned mesh: bone index 2 of 2 bones"},
    {"negative bone count", skinned_mesh_bytes({40}, {negativeBones}), 256, "invalid skinned mesh: -4 bones"},
    {"negative index count", skinned_mesh_bytes({40}, {negativeIndices}), 256, "invalid skinned mesh: -4 bone indices"},
    {"record past its block", overrun, 256, "invalid skinned mesh: variant 0"},
    {"huge requirement count", skinned_mesh_bytes({0x7FFFFFFF}, {}), 256, ""},
  };
  std::vector<uint8_t> &negative = const_cast<std::vector<uint8_t> &>(cases[2].bytes);
  memcpy(&negative[0], &minus, 4);
  std::vector<uint8_t> &huge = const_cast<std::vector<uint8_t> &>(cases[7].bytes);
  const int32_t big = 0x7FFFFFFF;
  memcpy(&huge[0], &big, 4);
  // Turns fatal errors into exceptions, so one loop can go through all the records.
  mvu::FatalThrowScope fatal;
  for (const auto &c : cases)
  {
    Driver3d::get_driver_desc()->maxVsConsts = c.limit;
    MemoryLoadStream s(c.bytes.data(), int(c.bytes.size()));
    try
    {
      // A load that wrongly succeeds is deleted at once, and the failure is recorded without
      // ending the loop.
      delete ShaderSkinnedMeshResource::makeFromStream(s, *loader, 0, nullptr);
      ADD_FAILURE() << c.what << ": no fatal error";
    }
    catch (const mvu::FatalError &e)
    {
      // An empty expected message matches any text, so such a case only demands that the load is
      // fatal.
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
}
