// The stream form: versions, texture channels, colours, extra channels, and bad data.
#include "meshTestUtil.h"

#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::EndsWith;

// Three indices in the layout in which the stream holds a MeshTFace.
struct Tri
{
  uint32_t t[3];
};

void write_triangle(MeshStreamWriter &w)
{
  w.array(std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The values after the vertex indices are the smoothing groups, the material and the extra
  // field; 1, 3 and 0xBEEF differ so that a mix-up shows.
  w.array(std::vector<MeshFace>{{{0, 1, 2}, 1, 3, 0xBEEF}});
}

void load(Mesh &m, const std::vector<uint8_t> &bytes)
{
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  m.load(in);
}

TEST(MeshLoad, Version2WithEveryArray)
{
  // The calls below have to follow the order in which Mesh::load reads, as the stream carries no
  // names for its arrays.
  MeshStreamWriter w(2);
  write_triangle(w);
  w.count(1);
  w.array(std::vector<Point2>{{0, 0}, {1, 0}, {0, 1}});
  w.array(std::vector<Tri>{{{0, 1, 2}}});
  w.array(std::vector<Color4>{{0.1f, 0.2f, 0.3f, 0.4f}});
  w.array(std::vector<Tri>{{{0, 0, 0}}});
  // One normal list: length 1, then face 0. The next array says that normal 0 starts at place 0.
  w.array(std::vector<int>{1, 0});
  w.array(std::vector<int>{0});
  w.array(std::vector<Tri>{{{0, 0, 0}}});
  w.array(std::vector<Point3>{{0, 0, -1}});
  w.array(std::vector<Point3>{{0, 0, -1}});
  w.array(std::vector<uint8_t>{5});
  w.count(1);
  // Type, vertex size, usage and usage index. The size of 12 makes the 12 bytes written below
  // exactly one vertex.
  w.byte(3), w.byte(12), w.byte(6), w.byte(1);
  w.array(std::vector<Tri>{{{0, 0, 0}}});
  w.array(std::vector<uint8_t>(12, 0));
  Mesh m;
  load(m, w.bytes("full_v2.mesh"));
  EXPECT_EQ(m.vert.size(), 3);
  ASSERT_EQ(m.face.size(), 1);
  EXPECT_EQ(m.face[0].mat, 3);
  EXPECT_EQ(m.face[0].extra, 0xBEEF);
  EXPECT_EQ(m.tvert[0].size(), 3);
  EXPECT_EQ(m.tvert[1].size(), 0);
  EXPECT_EQ(m.cvert[0], (Color4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(m.normalCount(), 1);
  EXPECT_EQ(m.faceFlags[0], 5);
  ASSERT_EQ(m.extra.size(), 1);
  EXPECT_EQ(m.findExtraChannel(6, 1), 0);
  EXPECT_EQ(m.extra[0].vertexCount(), 1);
}

TEST(MeshLoad, Version1ColoursGetAZeroFourth)
{
  MeshStreamWriter w(1);
  write_triangle(w);
  w.count(0);
  // Three floats only, the version 1 form of a colour.
  w.count(1), w.real(0.5f), w.real(0.5f), w.real(0.5f);
  write_empty_tail(w);
  Mesh m;
  load(m, w.bytes("colours_v1.mesh"));
  ASSERT_EQ(m.cvert.size(), 1);
  EXPECT_EQ(m.cvert[0], (Color4{0.5f, 0.5f, 0.5f, 0}));
}

TEST(MeshLoad, ChannelsAfterTheTenthAreDropped)
{
  MeshStreamWriter w(2);
  write_triangle(w);
  w.count(12);
  for (int ch = 0; ch < 12; ch++)
  {
    // Channel ch gets ch + 1 coordinates, so a channel stored in the wrong place shows by its
    // size.
    w.array(std::vector<Point2>(size_t(ch + 1), Point2(float(ch), 0)));
    w.array(std::vector<Tri>{{{0, 0, 0}}});
  }
  w.count(0);
  write_empty_tail(w);
  // A marker behind the mesh. It is read back after the load and would come out differently if a
  // dropped channel had been left unread or read too far.
  w.count(0x5EA1);
  const std::vector<uint8_t> &bytes = w.bytes("channels12.mesh");
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  Mesh m;
  m.load(in);
  for (int ch = 0; ch < 10; ch++)
    EXPECT_EQ(m.tvert[ch].size(), ch + 1);
  EXPECT_EQ(in.readInt(), 0x5EA1); // the stream stands after everything, the dropped channels included
}

TEST(MeshLoad, BadVersionIsFatal)
{
  // Nothing follows the version, because the load has to stop there.
  MeshStreamWriter w(3);
  const std::vector<uint8_t> &bytes = w.bytes("version3.mesh");
  Mesh m;
  EXPECT_THAT(mvu::fatal_text_of([&] { load(m, bytes); }),
    EndsWith("exception: IGenLoad::LoadException(\"wrond mesh version\",cb.tell())"));
}

// One broken stream: a name for the test and its file, the function that writes everything after
// the version, and a part of the expected message.
struct BadIndex
{
  const char *what;
  void (*write)(MeshStreamWriter &);
  const char *message;
};

class MeshBadData : public testing::TestWithParam<BadIndex>
{};

// Indices outside their arrays, counts below zero and a short stream end the load; nothing is read beyond
// an array later.
TEST_P(MeshBadData, EndsTheLoad)
{
  MeshStreamWriter w(2);
  GetParam().write(w);
  const std::vector<uint8_t> &bytes = w.bytes((std::string(GetParam().what) + ".mesh").c_str());
  Mesh m;
  EXPECT_THAT(mvu::fatal_text_of([&] { load(m, bytes); }), testing::HasSubstr(GetParam().message)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshBadData,
  testing::Values(
    BadIndex{"face_vertex",
      [](MeshStreamWriter &w) {
        w.array(std::vector<Point3>{{0, 0, 0}});
        // The third corner names vertex 1 while there is only vertex 0.
        w.array(std::vector<MeshFace>{{{0, 0, 1}, 0, 0, 0}});
        w.count(0), w.count(0);
        write_empty_tail(w);
      },
      "mesh face vertex out of range"},
    BadIndex{"texture_index",
      [](MeshStreamWriter &w) {
        write_triangle(w);
        w.count(1);
        w.array(std::vector<Point2>{{0, 0}});
        // Index 1 with a single texture coordinate; the vertices of the face itself are in range.
        w.array(std::vector<Tri>{{{0, 1, 0}}});
        w.count(0);
        write_empty_tail(w);
      },
      "mesh texture index out of range"},
    BadIndex{"normal_list",
      [](MeshStreamWriter &w) {
        write_triangle(w);
        // No texture channels, no colours and no colour faces, which brings the stream to the
        // normal lists.
        w.count(0), w.count(0), w.count(0);
        // The list announces 5 faces, but only one entry follows its length.
        w.array(std::vector<int>{5, 0});
        w.array(std::vector<int>{0});
        // Normal faces, face normals, vertex normals, face flags and extra channels, all empty.
        // They have to be there because the indices are checked only after the whole stream has
        // been read.
        for (int k = 0; k < 5; k++)
          w.count(0);
      },
      "mesh normal list out of range"},
    BadIndex{"extra_index",
      [](MeshStreamWriter &w) {
        write_triangle(w);
        for (int k = 0; k < 9; k++) // texture channels, colours .. face flags
          w.count(0);
        w.count(1);
        w.byte(3), w.byte(12), w.byte(6), w.byte(0);
        // Index 1, while the 12 bytes below hold one vertex.
        w.array(std::vector<Tri>{{{0, 0, 1}}});
        w.array(std::vector<uint8_t>(12, 0));
      },
      "mesh extra channel index out of range"},
    BadIndex{"negative_count",
      [](MeshStreamWriter &w) { w.count(-3); }, "bad mesh array size"},
    BadIndex{"short_stream",
      [](MeshStreamWriter &w) {
        // The first chunk asks for 65536 positions and already fails. The message comes from the
        // stream and not from the mesh code, so only its beginning is compared.
        w.count(1000000); // a million positions announced, none there
      },
      "exception:"}),
  [](const testing::TestParamInfo<BadIndex> &info) { return std::string(info.param.what); });
} // namespace
