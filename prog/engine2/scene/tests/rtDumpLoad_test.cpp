// Loading "RTdump" streams: refused versions, blocks, and images whose offsets, counts or face
// indices point outside them (a fatal load error, never an access outside the image).
#include "rtTestSoups.h"

#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace rttest;
using namespace rtdump;
using ::testing::HasSubstr;

namespace
{
// More faces than a leaf holds, all in one cell: the cell's root is an interior sphere node.
RtSoup small_soup()
{
  RtSoup s = random_soup(3, 12, 2);
  // The shift moves the soup's middle to about (10, 10, 10), where the last test aims its ray.
  for (Point3 &v : s.verts)
    v = v + Point3(10, 10, 10);
  s.materials = {"asphalt"};
  return s;
}

// Tests that patch nodes build with this, so that the first cell record leads them to an interior
// root.
const RtBuildParams one_cell{100, 2, 2};

// Grid offset of the first cell record's first non-empty child.
int first_root(const std::vector<uint8_t> &image)
{
  const int grid = image_int(image, HDR_GRID);
  // The grid's first int is the distance from the grid header to the cell records, so the grid's
  // own offset is added.
  const int cells = grid + image_int(image, grid);
  for (int oct = 0; oct < 8; oct++)
    if (int root = image_int(image, cells + 4 * oct))
      return root;
  return 0;
}
} // namespace

TEST(RtDumpLoad, OtherMagicOrVersionIsRefusedAndReadsNoFurther)
{
  const std::vector<uint8_t> image = build_rt_image(small_soup());
  for (uint16_t version : {uint16_t(337), uint16_t(339)})
  {
    const std::vector<uint8_t> stream = rt_dump_stream(image, version);
    MemoryLoadStream cb(stream.data(), int(stream.size()));
    StaticSceneRayTracer rt;
    EXPECT_FALSE(rt.loadDump(cb));
    // Eight bytes are the magic and the version; the image size that follows at byte 8 must stay
    // unread.
    EXPECT_EQ(cb.tell(), 8);
    float dist = 100;
    EXPECT_EQ(rt.traceRayNormalized({0, 10, 0}, {0, -1, 0}, dist), -1);
  }
  std::vector<uint8_t> stream = rt_dump_stream(image);
  // The version is the accepted one here, so the refusal can come only from the magic's first
  // letter.
  stream[0] = 'r';
  MemoryLoadStream cb(stream.data(), int(stream.size()));
  StaticSceneRayTracer rt;
  EXPECT_FALSE(rt.loadDump(cb));
}

TEST(RtDumpLoad, BlockFormEndsBehindTheBlockEitherWay)
{
  const std::vector<uint8_t> image = build_rt_image(small_soup());
  for (uint16_t version : {VERSION, uint16_t(337)})
  {
    const std::vector<uint8_t> section = rt_section_payload(rt_dump_stream(image, version), small_soup());
    MemoryLoadStream cb(section.data(), int(section.size()));
    StaticSceneRayTracer rt;
    EXPECT_EQ(rt.loadDumpBlock(cb), version == VERSION);
    // The leading int gives the block's length without itself. A refused version must end there
    // too, unlike loadDump, which stops at byte 8, so that a caller can read on behind the block.
    EXPECT_EQ(cb.tell(), 4 + image_int(section, 0));
  }
}

TEST(RtDumpLoad, ReloadingReplacesTheImage)
{
  RtSoup a, b;
  a.addTriangle({-1, 0, -1}, {-1, 0, 1}, {1, 0, -1});
  b.addTriangle({-1, 5, -1}, {-1, 5, 1}, {1, 5, -1});
  b.addTriangle({-1, 3, -1}, {-1, 3, 1}, {1, 3, -1});
  StaticSceneRayTracer rt;
  for (const RtSoup *s : {&a, &b})
  {
    const std::vector<uint8_t> stream = rt_dump_stream(build_rt_image(*s));
    MemoryLoadStream cb(stream.data(), int(stream.size()));
    ASSERT_TRUE(rt.loadDump(cb));
  }
  // 2 and not 3: the faces of the first image are gone, not added to.
  EXPECT_EQ(rt.getFaceCount(), 2);
  float dist = 100;
  // From y = 10 down, the face at y = 5 is nearest, at distance 5. The first image's face at y = 0
  // would have given 10.
  EXPECT_EQ(rt.traceRayNormalized({-0.5f, 10, -0.5f}, {0, -1, 0}, dist), 0);
  EXPECT_FLOAT_EQ(dist, 5);
}

TEST(RtDumpLoad, BadImagesAreFatalLoadErrors)
{
  const std::vector<uint8_t> good = build_rt_image(small_soup(), one_cell);
  // The untouched image must load, so that each failure below comes from the one int that was
  // changed.
  ASSERT_TRUE(load_tracer(good));
  const int refs = image_int(good, HDR_FACE_REFS), grid = image_int(good, HDR_GRID);
  const int faceVerts = image_int(good, HDR_FACE_VERTS), root = first_root(good);
  // The last two cases patch the child fields at +16 and +20. In a leaf, +20 is the start of its
  // face references and they would test something else.
  ASSERT_NE(image_int(good, grid + root + 16), 0) << "the root should be an interior node";
  const int size = int(good.size());
  const struct
  {
    const char *name;
    int at;
    // Many values break just one rule: size - 8 lies inside the image but leaves no room for a
    // 12-byte vertex, and refs + 2 is in range but not a multiple of 4. OR-ing 0xFFFFFF fills the
    // face index and keeps the flags in the upper 8 bits. Child offsets count from the grid, so
    // size - grid is the image's end.
    int32_t value;
    // Part of the expected message, which shows that the intended check refused the image and not
    // another one.
    const char *text;
  } cases[] = {
    {"vertex array past the end", HDR_VERTS, size - 8, "array outside the image"},
    {"negative face count", HDR_FACE_COUNT, -1, "negative count"},
    {"face count past the end", HDR_FACE_COUNT, size, "array outside the image"},
    {"unaligned face references", HDR_FACE_REFS, refs + 2, "array outside the image"},
    {"reference count past the end", HDR_FACE_REF_COUNT, size, "array outside the image"},
    {"grid header past the end", HDR_GRID, size - 4, "array outside the image"},
    {"cell size 0", HDR_CELL_SIZE + 4, 0, "cell size"},
    {"cell range past the box", HDR_CELL_HI, image_int(good, HDR_CELL_HI) + 2, "cell range outside the box"},
    {"cell range before the box", HDR_CELL_LO + 8, image_int(good, HDR_CELL_LO + 8) - 1000, "cell range outside the box"},
    {"face index past the faces (bits 0-23)", refs + 4, int32_t(image_int(good, refs + 4) | 0xFFFFFF), "face index"},
    {"face vertex past the vertices", faceVerts + 8, image_int(good, HDR_VERT_COUNT), "face vertex index"},
    {"negative face vertex", faceVerts, -1, "face vertex index"},
    {"cell records past the end", grid, size, "grid record outside"},
    {"cell record count past the end", grid + 4, size / 44, "grid record outside"},
    {"levels 0", grid + 8, 0, "grid levels"},
    {"span not two to the levels", grid + 12, 3, "grid levels"},
    {"child past the end", grid + image_int(good, grid) + 0, size - grid, "grid record outside"},
    {"sphere node refers to itself", grid + root + 16, root, "reached twice"},
    {"interior node without a right child", grid + root + 20, 0, "without a right child"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that the changes don't add up.
    std::vector<uint8_t> bad = good;
    set_image_int(bad, c.at, c.value);
    const std::string text = mvu::fatal_text_of([&] { load_tracer(bad); });
    EXPECT_THAT(text, HasSubstr("exception: IGenLoad::LoadException(\"bad RTdump image: "));
    EXPECT_THAT(text, HasSubstr(c.text));
  }
}

TEST(RtDumpLoad, LeafReferencesOutsideTheirArrayAreFatal)
{
  const std::vector<uint8_t> good = build_rt_image(small_soup(), one_cell);
  const int grid = image_int(good, HDR_GRID), refs = image_int(good, HDR_FACE_REFS);
  // One past the last reference, at 4 bytes each, counted from the image's start as the leaf
  // fields are.
  const int refEnd = refs + 4 * image_int(good, HDR_FACE_REF_COUNT);
  // Find the leaves: nodes whose left child is 0, by walking from the root.
  std::vector<int> stack = {first_root(good)}, leaves;
  while (!stack.empty())
  {
    const int n = stack.back();
    stack.pop_back();
    // Children count from the grid header, so the grid's offset is added on each visit.
    if (int left = image_int(good, grid + n + 16))
      stack.insert(stack.end(), {left, image_int(good, grid + n + 20)});
    else
      leaves.push_back(n);
  }
  ASSERT_FALSE(leaves.empty());
  const int leaf = grid + leaves[0];
  const struct
  {
    int field;
    int32_t value;
  } cases[] = {{20, refs - 4}, {24, refEnd + 4}, {20, refs + 1}, {24, image_int(good, leaf + 20) - 4}};
  for (const auto &c : cases)
  {
    std::vector<uint8_t> bad = good;
    set_image_int(bad, leaf + c.field, c.value);
    EXPECT_THAT(mvu::fatal_text_of([&] { load_tracer(bad); }), HasSubstr("leaf face references outside"));
  }
}

TEST(RtDumpLoad, ShortOrNegativeImagesAreFatal)
{
  const std::vector<uint8_t> good = build_rt_image(small_soup());
  std::vector<uint8_t> stream = rt_dump_stream(good);
  // The size at byte 8 still promises the whole image, so the read runs out of data.
  stream.resize(stream.size() - 10);
  EXPECT_THAT(mvu::fatal_text_of([&] {
    MemoryLoadStream cb(stream.data(), int(stream.size()));
    StaticSceneRayTracer rt;
    rt.loadDump(cb);
  }),
    HasSubstr("read error"));
  // This stream is complete, but its image is too small, so the header check must refuse it.
  const std::vector<uint8_t> tiny(100, 0);
  EXPECT_THAT(mvu::fatal_text_of([&] { load_tracer(tiny); }), HasSubstr("image header"));
  std::vector<uint8_t> negative = rt_dump_stream(good);
  set_image_int(negative, 8, -5);
  EXPECT_THAT(mvu::fatal_text_of([&] {
    MemoryLoadStream cb(negative.data(), int(negative.size()));
    StaticSceneRayTracer rt;
    rt.loadDump(cb);
  }),
    HasSubstr("negative size"));
}

TEST(RtDumpLoad, AFailedLoadLeavesAnEmptyTracer)
{
  auto rt = load_tracer(small_soup());
  ASSERT_TRUE(rt);
  std::vector<uint8_t> bad = build_rt_image(small_soup());
  set_image_int(bad, HDR_FACE_COUNT, -1);
  const std::vector<uint8_t> stream = rt_dump_stream(bad);
  // The text isn't needed; the wrapper catches the fatal error so that the test can go on to query
  // the tracer.
  mvu::fatal_text_of([&] {
    MemoryLoadStream cb(stream.data(), int(stream.size()));
    rt->loadDump(cb);
  });
  float dist = 100;
  EXPECT_EQ(rt->traceRayNormalized({10, 20, 10}, {0, -1, 0}, dist), -1);
  Tab<int32_t> found;
  BBox3 all;
  all += Point3(-100, -100, -100);
  all += Point3(100, 100, 100);
  // The box covers the whole soup, so a solid face left from the first load would be found even if
  // the ray above had passed between the faces.
  EXPECT_EQ(rt->getFacesInBox(found, all), 0);
}
