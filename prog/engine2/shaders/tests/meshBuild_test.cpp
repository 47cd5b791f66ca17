// Converting editable meshes into shader meshes: runs cut by material and size, vertices shared
// only where every channel agrees, the index width chosen by the vertex count, and each encoding.
#include "meshTestSource.h"
#include "shaderTestDump.h"

#include <mesh/mvu_mesh.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

#include <cstring>

using ::testing::HasSubstr;

namespace
{
// Loads the mesh test dump for each test and owns the materials, because the builder and the
// elements work with plain material pointers.
class MeshBuild : public ::testing::Test
{
protected:
  void SetUp() override { load_dump_source(mesh_test_source()); }
  void TearDown() override
  {
    // The materials go first, since they were made from classes of the dump that is cleared next.
    materials.clear();
    shader_dump.clear();
  }

  // The list holds the reference, so the returned pointer stays valid until TearDown. An unknown
  // class fails the test but does not stop it, and the null pointer is still returned.
  ShaderMaterial *material(const char *cls, Color4 diffuse = {1, 1, 1, 1})
  {
    MaterialData data;
    data.setClassName(cls);
    data.diffuse = diffuse;
    ShaderMaterial *m = new_shader_material(data);
    EXPECT_TRUE(m) << cls;
    materials.emplace_back(m);
    return m;
  }

  std::vector<DObjectRef<ShaderMaterial>> materials;
};

void add_face(Mesh &m, uint32_t a, uint32_t b, uint32_t c, uint16_t mat = 0)
{
  MeshFace f = {{a, b, c}, 0, mat, 0};
  m.face.append(f);
}

// A strip of faces (i, i + 1, i + 2) over count + 2 vertices.
void strip(Mesh &m, int count, uint16_t mat = 0)
{
  // The mesh must be empty on entry, since the faces count their vertices from 0. Neighbouring
  // faces share two vertices, so 6 faces need only 8.
  for (int v = 0; v < count + 2; v++)
    m.vert.append(Point3(float(v), 0, 0));
  for (int f = 0; f < count; f++)
    add_face(m, uint32_t(f), uint32_t(f + 1), uint32_t(f + 2), mat);
}

// Two triangles sharing vertices 1 and 2, with one texture vertex per corner index given.
void two_faces_with_uv(Mesh &m, const uint32_t tc[6])
{
  for (int v = 0; v < 4; v++)
    m.vert.append(Point3(float(v), float(v & 1), 0));
  add_face(m, 0, 1, 2);
  add_face(m, 2, 1, 3);
  // Texture vertex t has the coordinate t / 8, which a float holds exactly, so a test can tell
  // from the built data which texture vertex a corner used.
  for (int t = 0; t < 6; t++)
    m.tvert[0].append(Point2(float(t) / 8, 0.25f));
  m.tface[0].append({{tc[0], tc[1], tc[2]}});
  m.tface[0].append({{tc[3], tc[4], tc[5]}});
}

// Copies the bytes instead of casting, as the offset need not suit the alignment of T. Nothing
// checks the range: vertex and offset have to lie inside the block.
template <class T>
T read_at(const GlobalVertexDataSrc &b, int vertex, int offset)
{
  T v;
  memcpy(&v, b.vData.begin() + vertex * b.stride + offset, sizeof(T));
  return v;
}

// Builds one face (0, 1, 2) with the colour at every corner through the "encodings" class.
std::vector<uint8_t> encoded_colour(ShaderMaterial *mat, Color4 c)
{
  // All corners use the one colour, so any vertex would do, and the bytes of the first are
  // returned.
  Mesh m;
  for (int v = 0; v < 3; v++)
    m.vert.append(Point3(0, 0, 0));
  add_face(m, 0, 1, 2);
  m.cvert.append(c);
  m.cface.append({{0, 0, 0}});
  ShaderMeshData data;
  data.buildFromMesh(m, &mat, 1, nullptr, false, true);
  const GlobalVertexDataSrc &b = *data.elems[0].vertexData;
  EXPECT_EQ(b.numVerts, 3); // three mesh vertices are never shared
  return std::vector<uint8_t>(b.vData.begin(), b.vData.begin() + b.stride);
}
} // namespace

TEST_F(MeshBuild, CornersShareAVertexOnlyWhenEveryChannelAgrees)
{
  // Mesh vertices 2 and 1 are used by both faces. In the first case their texture indices agree
  // and 4 vertices are enough; in the second, vertex 1 has index 1 in one face and 4 in the other
  // and is split; in the third both are split, giving 6.
  const struct
  {
    uint32_t tc[6];
    int vertices;
  } cases[] = {{{0, 1, 2, 2, 1, 3}, 4}, {{0, 1, 2, 2, 4, 3}, 5}, {{0, 1, 2, 5, 4, 3}, 6}};
  ShaderMaterial *uv = material("uv");
  for (const auto &c : cases)
  {
    Mesh m;
    two_faces_with_uv(m, c.tc);
    ShaderMeshData data;
    data.buildFromMesh(m, &uv, 1, nullptr, false, true);
    ASSERT_EQ(data.elems.size(), 1);
    const ShaderMeshData::Elem &e = data.elems[0];
    const GlobalVertexDataSrc &b = *e.vertexData;
    EXPECT_EQ(e.numVertex, c.vertices);
    EXPECT_EQ(b.numVerts, c.vertices);
    // Three floats of position and two of texture coordinates, which is why the coordinate is read
    // at offset 12 below.
    EXPECT_EQ(b.stride, 20);
    EXPECT_EQ(b.vData.size(), c.vertices * 20);
    ASSERT_EQ(b.iData.size(), 6);
    // Each corner's vertex holds its own position and texture coordinates.
    for (int k = 0; k < 6; k++)
    {
      // Corner k belongs to face k / 3 and is its corner k % 3, because the indices keep the order
      // of the faces.
      const int v = b.iData[k];
      EXPECT_EQ(read_at<float>(b, v, 0), m.vert[int(m.face[k / 3].v[k % 3])].x);
      EXPECT_EQ(read_at<float>(b, v, 12), float(c.tc[k]) / 8);
    }
  }
}

TEST_F(MeshBuild, RunsSplitByMaterialListAndSize)
{
  ShaderMaterial *flat = material("flat"), *trans = material("trans_flat");
  {
    // Ids out of range go to the last material; unsorted ids are sorted; a null material drops its faces.
    Mesh m;
    strip(m, 6);
    // Id 0 occurs twice and goes to flat. Id 1 occurs twice and meets the null material, so those
    // faces vanish. Id 7 is out of range and joins id 2 on the last material, which makes two
    // faces for trans.
    const uint16_t ids[6] = {1, 0, 7, 2, 0, 1};
    for (int f = 0; f < 6; f++)
      m.face[f].mat = ids[f];
    ShaderMaterial *mats[3] = {flat, nullptr, trans};
    ShaderMeshData data;
    data.buildFromMesh(m, mats, 3, nullptr, false, false);
    ASSERT_EQ(data.elems.size(), 1);
    ASSERT_EQ(data.transElems.size(), 1);
    EXPECT_EQ(data.elems[0].numFace, 2);
    EXPECT_EQ(data.elems[0].mat, flat);
    EXPECT_EQ(data.elems[0].flags, 0);
    EXPECT_EQ(data.transElems[0].numFace, 2);
    EXPECT_EQ(data.transElems[0].flags, 1);
    // One block: the same channels, ordinals in cutting order.
    EXPECT_EQ(data.transElems[0].vertexData, data.elems[0].vertexData);
    EXPECT_EQ(data.transElems[0].vdOrderIndex, 1);
    EXPECT_EQ(data.elems[0].vertexData->numElems, 2);
    // The two faces of the first element take 6 indices, so the second starts right after them in
    // the shared block.
    EXPECT_EQ(data.transElems[0].startIndex, 6);
    EXPECT_EQ(data.transElems[0].startVertex, data.elems[0].numVertex);
  }
  {
    Mesh m;
    strip(m, 30000);
    ShaderMeshData data;
    data.buildFromMesh(m, &flat, 1, nullptr, false, true);
    ASSERT_EQ(data.elems.size(), 2);
    // 21844 faces make 65532 indices. The mesh has only 30002 vertices, which 16 bits could
    // number, so the cut comes from the size of the run and not from the vertex count. The other
    // 8156 faces form the second element with a block of its own.
    EXPECT_EQ(data.elems[0].numFace, 21844);
    EXPECT_EQ(data.elems[1].numFace, 8156);
    EXPECT_NE(data.elems[0].vertexData, data.elems[1].vertexData);
    for (const ShaderMeshData::Elem &e : data.elems)
      EXPECT_EQ(e.vertexData->iData.size(), e.numFace * 3); // 16-bit
  }
}

TEST_F(MeshBuild, SeventyThousandVerticesTakeThirtyTwoBitIndices)
{
  ShaderMaterial *flat = material("flat");
  Mesh m;
  // No two faces share a vertex, so the count passes the 65536 that 16-bit indices can reach.
  const int faces = 23334; // 70002 vertices of their own
  for (int v = 0; v < faces * 3; v++)
    m.vert.append(Point3(float(v), 0, 0));
  for (int f = 0; f < faces; f++)
    add_face(m, uint32_t(3 * f), uint32_t(3 * f + 1), uint32_t(3 * f + 2));
  ShaderMeshData data;
  // The first flag is true here, unlike in the other tests, and lets the mesh stay in one element
  // although it has more than 21844 faces.
  data.buildFromMesh(m, &flat, 1, nullptr, true, true);
  ASSERT_EQ(data.elems.size(), 1);
  const GlobalVertexDataSrc &b = *data.elems[0].vertexData;
  EXPECT_EQ(b.numVerts, 70002);
  // Only one of the two index arrays is filled, so code that reads a block must look at which one
  // it is.
  EXPECT_EQ(b.iData.size(), 0);
  ASSERT_EQ(b.iData32.size(), faces * 3);
  EXPECT_EQ(b.iData32[faces * 3 - 1], 70001u);
  EXPECT_EQ(read_at<float>(b, 70001, 0), 70001.f);
}

TEST_F(MeshBuild, ValuesEncodeByChannelTypeAndMode)
{
  ShaderMaterial *enc = material("encodings");
  // The d3dcolor bytes stand in the order blue, green, red, alpha, and ubyte4 in the order red,
  // green, blue, alpha; both limit the value to 0..1 first. short4 multiplies by 1024, so 1.5
  // gives 1536 and -0.2 gives -205. short2 stores 2x - 1, so 40 gives 79 and -40 gives -81.
  const struct
  {
    Color4 colour;
    uint8_t d3dcolor[4], ubyte4[4];
    int16_t short4[4], short2[2];
  } cases[] = {
    {{1.5f, -0.2f, 0.5f, 1}, {128, 0, 255, 255}, {255, 0, 128, 255}, {1536, -205, 512, 1024}, {2, -1}},
    // Beyond the int16 range the value is clamped, not wrapped.
    {{40, -40, 0, 20000}, {0, 0, 255, 255}, {255, 0, 0, 255}, {32767, -32768, 0, 32767}, {79, -81}},
  };
  for (const auto &c : cases)
  {
    const std::vector<uint8_t> v = encoded_colour(enc, c.colour);
    // The four encodings lie one after another, at 0, 4, 8 and 16.
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 4), std::vector<uint8_t>(c.d3dcolor, c.d3dcolor + 4));
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 4, v.begin() + 8), std::vector<uint8_t>(c.ubyte4, c.ubyte4 + 4));
    int16_t s4[4], s2[2];
    memcpy(s4, &v[8], 8);
    memcpy(s2, &v[16], 4);
    EXPECT_EQ(std::vector<int16_t>(s4, s4 + 4), std::vector<int16_t>(c.short4, c.short4 + 4));
    EXPECT_EQ(std::vector<int16_t>(s2, s2 + 2), std::vector<int16_t>(c.short2, c.short2 + 2));
  }
}

TEST_F(MeshBuild, MissingSourcesGiveDefaultsOrFatalErrors)
{
  {
    // No colours and no second texture set: (0, 0, 0, 1); texture set 1 in fixed point of 4096 units.
    ShaderMaterial *every = material("every_source");
    Mesh m;
    two_faces_with_uv(m, std::vector<uint32_t>{0, 1, 2, 2, 1, 3}.data());
    // One texture vertex serves all corners of set 1: 0.5 * 4096 is 2048 and 0.25 * 4096 is 1024.
    m.tvert[1].append(Point2(0.5f, 0.25f));
    m.tface[1].append({{0, 0, 0}});
    m.tface[1].append({{0, 0, 0}});
    // This class also reads normals, and without them the build would end in the fatal error
    // checked below.
    ASSERT_TRUE(m.buildNormalFaces());
    ASSERT_TRUE(m.calcVertexNormals());
    ShaderMeshData data;
    data.buildFromMesh(m, &every, 1, nullptr, false, true);
    const GlobalVertexDataSrc &b = *data.elems[0].vertexData;
    EXPECT_EQ(b.stride, 36);
    // Black with full alpha, the alpha in the top byte.
    EXPECT_EQ(read_at<uint32_t>(b, 0, 24), 0xFF000000u);
    EXPECT_EQ(read_at<int16_t>(b, 0, 28), 2048);
    EXPECT_EQ(read_at<int16_t>(b, 0, 30), 1024);
  }
  {
    ShaderMaterial *uv = material("uv");
    Mesh m;
    two_faces_with_uv(m, std::vector<uint32_t>{0, 1, 2, 2, 1, 3}.data());
    ShaderMeshData data;
    data.buildFromMesh(m, &uv, 1, nullptr, false, true); // no normals, none asked for
    EXPECT_EQ(data.elems.size(), 1);
  }
  const struct
  {
    const char *cls, *text;
  } fatal[] = {
    {"normals", "no normals in mesh"},
    {"bad_pos", "unknown pos channel 1"},
    {"bad_type", "unknown shader channel type #589824 (u=0 vbu=0 vbui=0)"},
  };
  // A plain strip has positions but no normals, which is enough for all three: the first class
  // fails on the missing normals, the other two on their own channel descriptions.
  for (const auto &c : fatal)
  {
    ShaderMaterial *mat = material(c.cls);
    Mesh m;
    strip(m, 1);
    ShaderMeshData data;
    EXPECT_THAT(mvu::fatal_text_of([&] { data.buildFromMesh(m, &mat, 1, nullptr, false, true); }), HasSubstr(c.text));
  }
}

TEST_F(MeshBuild, TangentChannelsAreMadeWhenAMaterialAsksForThem)
{
  ShaderMaterial *tan = material("tangents");
  Mesh m;
  two_faces_with_uv(m, std::vector<uint32_t>{0, 1, 2, 2, 1, 3}.data());
  // Face normals are made here by the test; the tangent channels are left to the builder.
  ASSERT_TRUE(m.buildNormalFaces());
  ShaderMeshData data;
  data.buildFromMesh(m, &tan, 1, nullptr, false, true);
  // The builder adds the two channels to the source mesh itself, so the mesh passed in is changed
  // by the call.
  EXPECT_GE(m.findExtraChannel(5, 50), 0);
  EXPECT_GE(m.findExtraChannel(5, 51), 0);
  EXPECT_EQ(data.elems[0].vertexData->stride, 24);
}
