// Morph mesh resources: records read back, kept and built forms, channel vectors handed to the
// materials of the list drawn, clones, and bad counts.
#include "meshDrawFixture.h"
#include "quadBlock.h"

#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_shaderMorphMesh.h>
#include <shaders/mvu_shadersRes.h>

#include <shaderMeshWriter.h>

using ::testing::HasSubstr;

namespace
{
// Takes morph mesh resources from bytes to drawing and back to release. The tests append a morph
// record to a materials block, load textures, materials and mesh from one stream in that order,
// then build, update and render. Instance stands in for the animated object: it gives each channel
// the weight 0.5 and notes which channels update() asks for, and in what order. The materials
// belong to the loader and are shared by the meshes, so vectors set on them by one mesh have to be
// removed when it dies.
struct Instance final : IShaderMeshInstance
{
  TMatrix getNodeTm(int) override { return TMatrix::IDENT; }
  float getMorphWeight(int channel) override
  {
    asked.push_back(channel);
    return 0.5f;
  }
  std::vector<int> asked;
};
} // namespace

using MorphMesh = MeshDevice;

TEST_F(MorphMesh, KeptThenBuiltAndDrawn)
{
  ShaderMeshRecord r;
  r.elems = {{0, 0, 0, 0, 4, 0, 2}};
  r.transElems = {{1, 0, 1, 0, 4, 0, 2}};
  std::vector<uint8_t> bytes = materials_block_bytes(quad_block());
  const std::vector<uint8_t> morph = morph_mesh_bytes({7, 3, 5}, 0.25f, 2.f, r);
  bytes.insert(bytes.end(), morph.begin(), morph.end());
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  ShaderTexturesLoader textures;
  ShaderMaterialsLoader loader;
  textures.load(s, false);
  loader.load(s, textures);
  DObjectRef<ShaderMorphMeshResource> res =
    ShaderMorphMeshResource::makeFromStream(s, loader, ShaderMorphMeshResource::KEEP_SOURCE, nullptr);
  // The stream must end exactly behind the record, or whatever follows it would be read from the
  // wrong place.
  EXPECT_EQ(s.tell(), int(bytes.size()));
  EXPECT_TRUE(res->isSubOf(ShaderMorphMeshResource::classId));
  EXPECT_FALSE(res->isSubOf(ShaderMeshResource::classId));
  ASSERT_TRUE(res->getSource());
  EXPECT_FALSE(res->getMesh());
  ASSERT_EQ(res->getSource()->channels.size(), 3);
  EXPECT_EQ(res->getSource()->channels[1], 3);
  EXPECT_EQ(res->getSource()->second, 2.f);

  DObjectRef<ShaderMorphMeshResource> copy = res->clone();
  ASSERT_TRUE(copy->getSource());
  EXPECT_EQ(copy->getSource()->mesh.elems.size(), 1);

  // The resource is given its own kept source, which is gone after the call, so a pointer taken
  // from getSource() earlier must not be used again.
  res->buildMesh(res->getSource(), nullptr);
  EXPECT_FALSE(res->getSource());
  ShaderMorphMesh *m = res->getMesh();
  ASSERT_TRUE(m);
  ASSERT_EQ(m->vectors.size(), 3);
  EXPECT_EQ(m->vectors[2].x, 0.f); // zero until the first update
  Instance inst;
  m->update(inst);
  EXPECT_EQ(inst.asked, (std::vector<int>{7, 3, 5}));
  // x and z match the two values written into the record, 0.25 and 2.
  EXPECT_EQ(m->vectors[0].x, 0.25f);
  EXPECT_EQ(m->vectors[0].z, 2.f);

  ASSERT_TRUE(Driver3d::beginscene());
  shadermesh_reset_state();
  m->render();
  ShaderMaterial *opaque = loader.getMaterial(0), *trans = loader.getMaterial(1);
  ASSERT_TRUE(opaque->vprArray());
  EXPECT_EQ(opaque->vprArray()->count, 3);
  EXPECT_EQ(opaque->vprArray()->data[1].z, 2.f);
  EXPECT_FALSE(trans->vprArray()); // only the list drawn gets the vectors
  m->renderTrans();
  EXPECT_TRUE(trans->vprArray());
  shadermesh_flush_cache();
  ASSERT_TRUE(Driver3d::endscene());

  DObjectRef<ShaderMorphMeshResource> builtCopy = res->clone();
  ASSERT_TRUE(builtCopy->getMesh());
  EXPECT_EQ(builtCopy->getMesh()->vectors.size(), 3);
  // A clone of a built mesh shares its materials and does not copy them.
  EXPECT_EQ(builtCopy->getMesh()->mesh.elems[0].mat, opaque);
  // builtCopy is still alive but was never drawn, so the vectors on both materials came from the
  // mesh released here.
  res = nullptr; // the materials outlive the mesh and must not keep its vectors
  EXPECT_FALSE(opaque->vprArray());
  EXPECT_FALSE(trans->vprArray());
}

TEST_F(MorphMesh, BadRecordsAreFatal)
{
  ShaderMeshRecord r;
  std::vector<uint8_t> negative = materials_block_bytes(quad_block()), huge = materials_block_bytes(quad_block());
  const std::vector<uint8_t> morph = morph_mesh_bytes({}, 0, 0, r);
  negative.insert(negative.end(), morph.begin(), morph.end());
  huge.insert(huge.end(), morph.begin(), morph.end());
  const int32_t minus = -3, big = 0x7FFFFFFF;
  // The channel count is the first four bytes of the morph record, directly behind the materials
  // block, so that block's size is the offset to overwrite.
  memcpy(&negative[materials_block_bytes(quad_block()).size()], &minus, 4);
  memcpy(&huge[materials_block_bytes(quad_block()).size()], &big, 4);
  // Makes fatal errors arrive as exceptions; it has to stay in scope for the loop and for
  // buildMesh() below.
  mvu::FatalThrowScope fatal;
  for (const auto *bytes : {&negative, &huge})
  {
    MemoryLoadStream s(bytes->data(), int(bytes->size()));
    ShaderTexturesLoader textures;
    ShaderMaterialsLoader loader;
    textures.load(s, false);
    loader.load(s, textures);
    try
    {
      delete ShaderMorphMeshResource::makeFromStream(s, loader, 0, nullptr);
      ADD_FAILURE() << "no fatal error";
    }
    catch (const mvu::FatalError &e)
    {
      if (bytes == &negative)
      {
        EXPECT_THAT(e.what(), HasSubstr("invalid morph mesh: -3 channels"));
      }
    }
  }
  ShaderMorphMeshResource res;
  try
  {
    // With no record passed and none kept by this fresh resource, there is nothing to build from.
    res.buildMesh(nullptr, nullptr);
    ADD_FAILURE() << "no fatal error";
  }
  catch (const mvu::FatalError &e)
  {
    EXPECT_THAT(e.what(), HasSubstr("no mesh data in ShaderMorphMeshResource::buildMesh!"));
  }
}
