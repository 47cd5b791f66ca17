// Model resource pieces: the shared block of texture names, materials and vertex data read back as
// written and refusing bad streams, rigid mesh resources sharing what the block holds with balanced
// reference counts, kept and built forms, clones, and a loaded resource drawn on the headless device.
#include "meshDrawFixture.h"

#include <ioSys/mvu_memIo.h>
#include <resFile/mvu_resFile.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shadersRes.h>

#include <materialsBlockWriter.h>
#include <shaderMeshWriter.h>

#include <cstdio>
#include <sys/stat.h>

using ::testing::HasSubstr;

namespace
{
MaterialRecord flat(std::array<float, 4> colour, int texture = -1)
{
  // The class takes exactly one static value, the colour. The texture is an index into the block's
  // list of names, with -1 for none.
  MaterialRecord m;
  m.className = "flat";
  m.textures[0] = texture;
  m.values = {colour};
  return m;
}

// Two squares in clip space: left half (vertices 0..3) and right half (4..7).
VertexDataRecord two_squares()
{
  VertexDataRecord vd;
  vd.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  vd.vertexCount = 8;
  vd.faceCount = 4;
  vd.stride = 12;
  vd.indices16 = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  // Bit 0 of k moves x by one and bit 1 picks the bottom or top edge, so vertex 5 is (1, -1, 0.5).
  // Each square has the full height and half the width.
  for (float x0 : {-1.f, 0.f})
    for (int k = 0; k < 4; k++)
      append_channel_value(vd.vertexBytes, CHANNEL_FLOAT3, x0 + float(k & 1), k & 2 ? 1.f : -1.f, 0.5f);
  return vd;
}

MaterialsBlockRecord sample_block()
{
  MaterialsBlockRecord b;
  b.textures = {"plain", "other"};
  // The first material names the second texture. The second one's index 9 lies beyond the two
  // names and has to load as no texture.
  b.materials = {flat({1, 0, 0, 1}, 1), flat({0, 1, 0, 1}, 9)};
  b.vertexData = {two_squares()};
  return b;
}

ShaderMeshRecord both_squares()
{
  ShaderMeshRecord r;
  // The left square gets material 0 and the right one material 1, both from vertex data block 0,
  // with vertices 4..7 and indices from 6 on for the right.
  r.elems = {{0, 0, 0, 0, 4, 0, 2}, {1, 0, 1, 4, 4, 6, 2}};
  return r;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Loaders
{
  ShaderTexturesLoader textures;
  ShaderMaterialsLoader materials;

  void load(IGenLoad &s, bool owner = false)
  {
    // The names come first in the stream, and the materials need them to turn their texture
    // indices into ids, so the order is fixed. Further blocks can be read with the same pair of
    // loaders.
    textures.load(s, owner);
    materials.load(s, textures);
  }
};

uint32_t pixel_at(float fx, float fy)
{
  int w = 0, h = 0, stride = 0;
  // The position is a fraction of the picture and must stay below 1, or the read would leave the
  // row or the picture. Rows are stepped by the stride, which may be more than four bytes times
  // the width.
  const uint8_t *p = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
  uint32_t c = 0;
  if (p)
    memcpy(&c, p + size_t(int(fy * float(h))) * size_t(stride) + size_t(int(fx * float(w))) * 4, 4);
  // The capture is closed even when it gave no picture; the answer is then 0, which reads as
  // black.
  Driver3d::end_fast_capture_screen();
  return c & 0xFFFFFF;
}
} // namespace

using MeshResource = MeshDevice;

TEST_F(MeshResource, BlockReadsBackAsWritten)
{
  const std::vector<uint8_t> bytes = materials_block_bytes(sample_block());
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  Loaders l;
  l.load(s);
  // The loaders must stop exactly at the block's end, because mesh data may follow in the same
  // stream.
  EXPECT_EQ(s.tell(), int(bytes.size()));
  ASSERT_EQ(l.textures.count(), 2);
  EXPECT_STREQ(texmgr_get_name(l.textures.getTextureId(0)), "plain");
  EXPECT_STREQ(texmgr_get_name(l.textures.getTextureId(1)), "other");
  // One below the range, the first index past it and one far beyond.
  for (int bad : {-1, 2, 1000})
    EXPECT_EQ(l.textures.getTextureId(bad), BAD_TEXTUREID);
  ASSERT_EQ(l.materials.materialCount(), 2);
  ShaderMaterial *red = l.materials.getMaterial(0), *green = l.materials.getMaterial(1);
  ASSERT_TRUE(red && green);
  EXPECT_STREQ(red->getShaderClassName(), "flat");
  EXPECT_EQ(red->getTexture(0), l.textures.getTextureId(1));
  EXPECT_EQ(green->getTexture(0), BAD_TEXTUREID); // index 9 is past the names
  Color4 c;
  ASSERT_TRUE(green->getColor4Variable(get_shader_variable_id("color"), c));
  EXPECT_EQ(c.g, 1.f);
  EXPECT_EQ(c.r, 0.f);
  // The loader's own reference is the only one: getMaterial hands out a plain pointer without
  // counting it, so a caller that keeps it must take a reference.
  EXPECT_EQ(red->getRefCount(), 1);
  EXPECT_EQ(l.materials.getMaterial(-1), nullptr);
  EXPECT_EQ(l.materials.getMaterial(2), nullptr);
  ASSERT_EQ(l.materials.vertexDataCount(), 1);
  GlobalVertexDataSrc *vd = l.materials.getGlobVData(0);
  EXPECT_EQ(vd->numVerts, 8);
  EXPECT_EQ(vd->stride, 12);
  EXPECT_EQ(vd->iData.size(), 12);
}

TEST_F(MeshResource, EmptyBlockIsThreeZeros)
{
  const std::vector<uint8_t> bytes = materials_block_bytes({});
  // An empty block is just its three counts of four bytes each: names, materials and vertex data.
  ASSERT_EQ(bytes.size(), 12u);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  Loaders l;
  l.load(s);
  EXPECT_EQ(l.textures.getTextureId(0), BAD_TEXTUREID);
  EXPECT_EQ(l.materials.getMaterial(0), nullptr);
  // A bad vertex data index is fatal, unlike a bad texture or material index, which gets an empty
  // answer. The scope turns the fatal error into an exception that the test can catch.
  mvu::FatalThrowScope fatal;
  try
  {
    l.materials.getGlobVData(0);
    ADD_FAILURE() << "no fatal error";
  }
  catch (const mvu::FatalError &e)
  {
    EXPECT_THAT(e.what(), HasSubstr("ShaderMaterialsLoader::getGlobVData: index=0, but vdata.count=0"));
  }
}

TEST_F(MeshResource, SecondBlockReplacesMaterialsAndAppendsVertexData)
{
  const std::vector<uint8_t> first = materials_block_bytes(sample_block());
  MaterialsBlockRecord b2;
  b2.materials = {flat({0, 0, 1, 1})};
  b2.vertexData = {two_squares(), two_squares()};
  const std::vector<uint8_t> second = materials_block_bytes(b2);
  Loaders l;
  MemoryLoadStream s1(first.data(), int(first.size()));
  l.load(s1);
  // These references keep the old materials alive past the second load. Their counts can then
  // still be read, and the new material cannot come to lie at the old one's address, which would
  // spoil the comparison.
  DObjectRef<ShaderMaterial> old0 = l.materials.getMaterial(0), old1 = l.materials.getMaterial(1);
  MemoryLoadStream s2(second.data(), int(second.size()));
  l.load(s2);
  EXPECT_EQ(l.materials.materialCount(), 1);
  EXPECT_NE(l.materials.getMaterial(0), old0.get());
  EXPECT_EQ(old0->getRefCount(), 1); // only the test's reference is left
  EXPECT_EQ(old1->getRefCount(), 1);
  // One block from the first load and two from the second.
  EXPECT_EQ(l.materials.vertexDataCount(), 3);
}

TEST_F(MeshResource, TextureNamesRegisteredByOwnerOrFolder)
{
  MaterialsBlockRecord b;
  b.textures = {"./tex", "", "./Owned"};
  const std::vector<uint8_t> block = materials_block_bytes(b);
  // The texture table's normal form either way: no leading "./", lower case; the empty name is none.
  for (bool owner : {false, true})
  {
    SCOPED_TRACE(owner ? "owner textures" : "file textures");
    MemoryLoadStream s(block.data(), int(block.size()));
    Loaders l;
    l.load(s, owner);
    EXPECT_STREQ(texmgr_get_name(l.textures.getTextureId(0)), "tex"); // no resource file being loaded
    EXPECT_EQ(l.textures.getTextureId(1), BAD_TEXTUREID);
    EXPECT_STREQ(texmgr_get_name(l.textures.getTextureId(2)), "owned");
  }

  // Inside a resource file from a/b/ the name is taken from that folder.
  struct BlockFactory final : ResourceFileFactory
  {
    void getClassId(int *out) override { *out = 0x4B4C4254; }
    bool isClass(const int *id) override { return *id == 0x4B4C4254; }
    const char *className() override { return "test block"; }
    DObject *load(IGenLoad &stream, int) override
    {
      Loaders l;
      l.load(stream);
      // The id is stored before the local loaders are destroyed. The name behind it is still found
      // after the load, so the texture table's entry outlasts them.
      id = l.textures.getTextureId(0);
      // The factory has to return some object; an empty resource will do, and the test deletes it.
      return new ShaderMeshResource;
    }
    TextureId id = BAD_TEXTUREID;
  };
  // The registration is not undone in this test, so the factory has to outlive it.
  static BlockFactory factory;
  register_resource_file_factory(&factory);
  mkdir("a", 0777);
  mkdir("a/b", 0777);
  // The file starts with the class id, lowest byte first: 0x4B4C4254 is stored as 54 42 4C 4B. The
  // block follows directly.
  const std::vector<uint8_t> file = concat({0x54, 0x42, 0x4C, 0x4B}, block);
  FILE *f = fopen("a/b/m.res", "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(fwrite(file.data(), 1, file.size(), f), file.size());
  fclose(f);
  DObject *res = load_resource_file("a/b/m.res", 0, int(DObject::classId), true);
  ASSERT_TRUE(res);
  delete res;
  EXPECT_STREQ(texmgr_get_name(factory.id), "a/b/tex");
}

// Every bad stream ends in a fatal error naming what is wrong, never in a crash or a leak.
TEST_F(MeshResource, BadStreamsAreFatal)
{
  const std::vector<uint8_t> good = concat(materials_block_bytes(sample_block()), shader_mesh_data_bytes(both_squares()));
  MaterialsBlockRecord unknown = sample_block(), wrongCount = sample_block();
  // The fault sits in the second material, so one is already loaded when the error comes and has
  // to be released. The extra value below gives a class with one static variable two of them.
  unknown.materials[1].className = "nope";
  wrongCount.materials[0].values.push_back({0, 0, 0, 0});
  ShaderMeshRecord pastVertexData = both_squares();
  // The block holds a single vertex data entry, so index 1 is the first invalid one.
  pastVertexData.elems[1].vertexData = 1;
  // Overwrites one four-byte count in a copy of the good stream and leaves the rest as it was.
  auto with_int = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    memcpy(&b[at], &v, 4);
    return b;
  };
  // The count of names takes 4 bytes, and each name a length byte and its 5 letters: 4 + 6 + 6 =
  // 16.
  const size_t materialsAt = 4 + 1 + 5 + 1 + 5;
  // Skips the material count and two records. A record's size does not depend on the colour or the
  // texture index, so a black one can stand in for measuring.
  const size_t vertexDataAt = materialsAt + 4 + 2 * material_record_bytes(flat({0, 0, 0, 0})).size();
  const struct
  {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *message;
  } cases[] = {
    {"negative name count", with_int(0, -1), "invalid materials block: -1 texture names"},
    {"negative material count", with_int(materialsAt, -5), "invalid materials block: -5 materials"},
    {"huge material count", with_int(materialsAt, 0x7FFFFFFF), ""},
    {"negative vertex data count", with_int(vertexDataAt, -2), "invalid materials block: -2 vertex data blocks"},
    {"huge vertex data count", with_int(vertexDataAt, 0x40000000), ""},
    {"huge name count", with_int(0, 0x7FFFFFFF), ""},
    {"unknown class", concat(materials_block_bytes(unknown), shader_mesh_data_bytes(both_squares())), "shader nope not found"},
    {"static value count", concat(materials_block_bytes(wrongCount), shader_mesh_data_bytes(both_squares())),
      "illegal count of static variables"},
    {"vertex data past the block",
      concat(materials_block_bytes(sample_block()), shader_mesh_data_bytes(pastVertexData)),
      "ShaderMaterialsLoader::getGlobVData: index=1, but vdata.count=1"},
  };
  mvu::FatalThrowScope fatal;
  for (const auto &c : cases)
  {
    MemoryLoadStream s(c.bytes.data(), int(c.bytes.size()));
    Loaders l;
    try
    {
      l.load(s);
      // Should the load succeed against expectation, the resource is still freed before the
      // failure is reported.
      delete ShaderMeshResource::makeFromStream(s, l.materials, ShaderMeshResource::KEEP_SOURCE, nullptr);
      ADD_FAILURE() << c.what << ": no fatal error";
    }
    catch (const mvu::FatalError &e)
    {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
  // Cut short anywhere, the stream's end is reached.
  for (size_t n = 0; n < good.size(); n += 7)
  {
    // Steps of 7 bytes shift the cut against the four-byte fields, so it falls between fields as
    // well as inside them: 0, 7, 14 and 21 leave remainders 0, 3, 2 and 1. The first round reads
    // an empty stream.
    MemoryLoadStream s(good.data(), int(n));
    Loaders l;
    EXPECT_THROW(
      {
        l.load(s);
        delete ShaderMeshResource::makeFromStream(s, l.materials, ShaderMeshResource::KEEP_SOURCE, nullptr);
      },
      mvu::FatalError)
      << n;
  }
}

// Meshes of one model share the block's materials and vertex data; when the loaders and the
// resources go, every reference taken is given back.
TEST_F(MeshResource, SharedMaterialsAndVertexDataBalanceTheirReferences)
{
  const std::vector<uint8_t> mesh = shader_mesh_data_bytes(both_squares());
  // One block is followed by the same mesh twice. The two makeFromStream calls below each read one
  // of them, in stream order.
  const std::vector<uint8_t> bytes = concat(concat(materials_block_bytes(sample_block()), mesh), mesh);
  DObjectRef<ShaderMaterial> red, green;
  DObjectRef<GlobalVertexDataSrc> src;
  DObjectRef<ShaderMeshResource> kept, built, again;
  GlobalVertexDataCache cache;
  {
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    Loaders l;
    l.load(s);
    red = l.materials.getMaterial(0);
    green = l.materials.getMaterial(1);
    src = l.materials.getGlobVData(0);
    kept = ShaderMeshResource::makeFromStream(s, l.materials, ShaderMeshResource::KEEP_SOURCE, &cache);
    built = ShaderMeshResource::makeFromStream(s, l.materials, 0, &cache);
    EXPECT_EQ(s.tell(), int(bytes.size()));
    EXPECT_EQ(red->getRefCount(), 4); // loader, test, kept source, built mesh
    EXPECT_EQ(src->getRefCount(), 4); // loader, test and the two kept elements; built ones hold the device block
  }
  // A resource holds either its source data or the built mesh, never both at this point: the flag
  // keeps the source, and without it the mesh is built at once.
  ASSERT_TRUE(kept->getSource() && !kept->getMesh());
  ASSERT_TRUE(built->getMesh() && !built->getSource());
  EXPECT_EQ(built->getMesh()->elems.size(), 2);
  // The loader is gone, which takes one off the four; the meshes keep the materials alive without
  // it.
  EXPECT_EQ(red->getRefCount(), 3);

  // Building uses up the source, which is why the second call below has nothing to build from. The
  // same cache must be passed as for the other mesh, or the two would not share a device block.
  kept->buildMesh(nullptr, &cache);
  EXPECT_FALSE(kept->getSource());
  ASSERT_TRUE(kept->getMesh());
  // One device block for both meshes: the cache made the shared source into one.
  EXPECT_EQ(kept->getMesh()->elems[0].vertexData, built->getMesh()->elems[0].vertexData);
  {
    mvu::FatalThrowScope fatal;
    try
    {
      kept->buildMesh(nullptr, &cache);
      ADD_FAILURE() << "no fatal error";
    }
    catch (const mvu::FatalError &e)
    {
      EXPECT_THAT(e.what(), HasSubstr("no mesh data in ShaderMeshResource::buildMesh!"));
    }
  }
  kept = nullptr;
  built = nullptr;
  // Only the test's own reference is left, so neither form of the resource kept one back.
  EXPECT_EQ(red->getRefCount(), 1);
  EXPECT_EQ(green->getRefCount(), 1);
}

TEST_F(MeshResource, ClonesCopyWhatIsHeld)
{
  const std::vector<uint8_t> mesh = shader_mesh_data_bytes(both_squares());
  const std::vector<uint8_t> bytes = concat(concat(materials_block_bytes(sample_block()), mesh), mesh);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  Loaders l;
  l.load(s);
  ShaderMaterial *red = l.materials.getMaterial(0);
  DObjectRef<ShaderMeshResource> kept = ShaderMeshResource::makeFromStream(s, l.materials, 1, nullptr);
  DObjectRef<ShaderMeshResource> built = ShaderMeshResource::makeFromStream(s, l.materials, 0, nullptr);
  // Counts are compared with those taken here, so the test does not depend on how many references
  // the originals hold.
  const int before = red->getRefCount();
  ShaderElement *elem = built->getMesh()->elems[0].e;
  const int elemBefore = elem->getRefCount();
  {
    DObjectRef<ShaderMeshResource> keptCopy = kept->clone(), builtCopy = built->clone();
    // The reference held by the test is the only one: a clone does not start with the count of its
    // original.
    EXPECT_EQ(keptCopy->getRefCount(), 1);
    ASSERT_TRUE(keptCopy->getSource());
    EXPECT_FALSE(keptCopy->getMesh());
    EXPECT_EQ(keptCopy->getSource()->elems.size(), 2);
    ASSERT_TRUE(builtCopy->getMesh());
    EXPECT_FALSE(builtCopy->getSource());
    const ShaderMesh::RElem &a = built->getMesh()->elems[0], &b = builtCopy->getMesh()->elems[0];
    // A clone of a built mesh shares the shader element and the vertex data; only the list of
    // elements is its own.
    EXPECT_EQ(a.e, b.e);
    EXPECT_EQ(a.vertexData, b.vertexData);
    EXPECT_EQ(builtCopy->getMesh()->numFaces, 4);
    // Each clone takes one reference on the red material. Only the built one has a shader element,
    // so that count rises by one.
    EXPECT_EQ(red->getRefCount(), before + 2);
    EXPECT_EQ(elem->getRefCount(), elemBefore + 1);

    const TextureId other = l.textures.getTextureId(1), fresh = texmgr_add("fresh");
    EXPECT_TRUE(keptCopy->replaceTexture(other, fresh));
    EXPECT_FALSE(keptCopy->replaceTexture(other, fresh));
  }
  EXPECT_EQ(red->getRefCount(), before);
  EXPECT_EQ(elem->getRefCount(), elemBefore);
}

TEST_F(MeshResource, LoadedResourceDraws)
{
  const std::vector<uint8_t> bytes = concat(materials_block_bytes(sample_block()), shader_mesh_data_bytes(both_squares()));
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  Loaders l;
  l.load(s);
  DObjectRef<ShaderMeshResource> res = ShaderMeshResource::makeFromStream(s, l.materials, 0, nullptr);
  ASSERT_TRUE(Driver3d::beginscene());
  // The clear colour differs from both squares, so a square that was not drawn cannot pass for a
  // drawn one.
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0, 0, 255, 255), 1.f, 0);
  shadermesh_reset_state();
  res->getMesh()->render();
  // With the cache on, render() only queues the elements. The flush draws them and has to come
  // before the scene ends.
  shadermesh_flush_cache();
  ASSERT_TRUE(Driver3d::endscene());
  EXPECT_TRUE(near_rgb(pixel_at(0.25f, 0.5f), 0xFF0000)) << std::hex << pixel_at(0.25f, 0.5f);
  EXPECT_TRUE(near_rgb(pixel_at(0.75f, 0.5f), 0x00FF00)) << std::hex << pixel_at(0.75f, 0.5f);
}
