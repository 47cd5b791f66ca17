// The texel rasteriser of projective painting: which texels a triangle reaches (the last row and
// column included), the changed rectangle, the coverage mask set once per texel and cleared exactly,
// the paint mask, coordinate wrapping and the painted-channel decoding.
#include <memory/mvu_mem.h>
#include <shaders/mvu_projPaint.h>
#include <shaders/mvu_vertexChannels.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace
{
using Texel = std::pair<int, int>;

// Collects what the raster callback saw. Counts add up over several paint() calls on one object,
// which is how the tests tell a texel visited twice from one visited once.
struct Visits
{
  std::map<Texel, int> wrapped; // times each wrapped texel was visited
};

// Returning true reports the texel as written, which lets the raster set its coverage bit;
// write_nothing below is the counterpart that returns false.
bool record(void *context, int, int, int wx, int wy)
{
  static_cast<Visits *>(context)->wrapped[{wx, wy}]++;
  return true;
}

struct Tri
{
  float uv[3][2];
};

// Feeds one triangle to the raster, which takes its vertices ordered by v. It does not call
// finish(), so coverage bits stay set between calls and a second triangle of the same paint is
// tested against the first. A null clip means no clipping.
void paint(TexelRaster &raster, const Tri &tri, const float *clip, Visits &visits)
{
  int order[3];
  sort_paint_vertices_by_v(tri.uv, order);
  float sorted[3][2];
  for (int i = 0; i < 3; i++)
    sorted[i][0] = tri.uv[order[i]][0], sorted[i][1] = tri.uv[order[i]][1];
  raster.rasterize(sorted, clip, record, &visits);
}

// Turns bit indices back into texels, the inverse of x + width * y: with width 16, bit 85 becomes
// {5, 5}. The width must match the raster's, or the texels come out wrong.
std::set<Texel> set_bits(const Bitarray &bits, int width)
{
  std::set<Texel> out;
  for (int i = 0; i < bits.count; i++)
    if (bits.get(i))
      out.insert({i % width, i / width});
  return out;
}

// Drops the visit counts so that the visited texels can be compared directly with set_bits().
std::set<Texel> keys(const Visits &v)
{
  std::set<Texel> out;
  for (auto &[texel, n] : v.wrapped)
    out.insert(texel);
  return out;
}

// One triangle with its expected result. The changed rectangle is half open: right and bottom are
// one past the last texel, so {4, 4, 8, 8} means columns and rows 4 to 7.
struct BoundsCase
{
  const char *name;
  Tri tri;
  bool coverage;
  Texel mustPaint;
  PaintRect changed;
};

// 8 x 8 texels. Without the mask the span is exactly the triangle's; with it a one-texel border
// runs past the edge and wraps, so the changed rectangle covers that whole axis.
const BoundsCase BOUNDS_CASES[] = {
  {"last row and column", {{{0.5f, 0.5f}, {0.99f, 0.99f}, {0.5f, 0.99f}}}, false, {7, 7}, {4, 4, 8, 8}},
  {"last column only", {{{0.5f, 0.f}, {0.99f, 0.3f}, {0.5f, 0.3f}}}, false, {7, 2}, {4, 0, 8, 3}},
  {"first row and column", {{{0.f, 0.f}, {0.3f, 0.f}, {0.f, 0.3f}}}, false, {0, 0}, {0, 0, 3, 3}},
  {"border wraps past the last column", {{{0.5f, 0.25f}, {0.99f, 0.5f}, {0.5f, 0.5f}}}, true, {0, 4}, {0, 1, 8, 6}},
  {"border wraps past both edges", {{{0.5f, 0.5f}, {0.99f, 0.99f}, {0.5f, 0.99f}}}, true, {7, 7}, {0, 0, 8, 8}},
};

// With 8 texels a coordinate of 0.99 gives 7.92, hence texel 7 and an exclusive bound of 8. In the
// fourth case the triangle spans rows 2 to 4, and the border widens that to 1 to 5, so top is 1
// and bottom 6; its column 8 wraps to 0, which stretches the rectangle from 0 to 8.
TEST(ProjPaintRaster, BoundsReachTheLastRowAndColumn)
{
  for (const BoundsCase &c : BOUNDS_CASES)
  {
    SCOPED_TRACE(c.name);
    Bitarray coverage(main_allocator);
    TexelRaster raster(8, 8, c.coverage ? &coverage : nullptr, nullptr);
    Visits visits;
    paint(raster, c.tri, nullptr, visits);
    // A map's count() tells only whether the key exists, so this checks that the texel was
    // reached, not how often.
    EXPECT_EQ(visits.wrapped.count(c.mustPaint), 1u);
    PaintRect changed;
    ASSERT_TRUE(raster.finish(&changed));
    EXPECT_EQ(changed.left, c.changed.left);
    EXPECT_EQ(changed.top, c.changed.top);
    EXPECT_EQ(changed.right, c.changed.right);
    EXPECT_EQ(changed.bottom, c.changed.bottom);
    // Every visited texel lies inside the changed rectangle.
    for (auto &[texel, n] : visits.wrapped)
    {
      EXPECT_GE(texel.first, changed.left);
      EXPECT_LT(texel.first, changed.right);
      EXPECT_GE(texel.second, changed.top);
      EXPECT_LT(texel.second, changed.bottom);
    }
  }
}

// Two triangles painted one after the other without finish() between them, chosen so that their
// edges or wrapped borders compete for the same texels.
struct CoverageCase
{
  const char *name;
  Tri first, second;
};

const CoverageCase COVERAGE_CASES[] = {
  {"two halves of a square", {{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}}},
    {{{0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}}},
  {"corner triangles whose border wraps", {{{0.f, 0.f}, {0.3f, 0.f}, {0.f, 0.3f}}},
    {{{0.99f, 0.99f}, {0.7f, 0.99f}, {0.99f, 0.7f}}}},
  {"a strip along the last row", {{{0.f, 0.9f}, {0.99f, 0.9f}, {0.99f, 0.99f}}},
    {{{0.f, 0.9f}, {0.99f, 0.99f}, {0.f, 0.99f}}}},
};

// Checks the life of the mask: while painting, its bits equal the visited texels and block a
// second visit; finish() then removes them all, so the same raster can start another paint.
TEST(ProjPaintRaster, CoverageBitsAreSetOncePerTexelAndClearedExactly)
{
  for (const CoverageCase &c : COVERAGE_CASES)
  {
    SCOPED_TRACE(c.name);
    Bitarray coverage(main_allocator);
    TexelRaster raster(16, 16, &coverage, nullptr);
    Visits visits;
    paint(raster, c.first, nullptr, visits);
    paint(raster, c.second, nullptr, visits);
    for (auto &[texel, n] : visits.wrapped)
      EXPECT_EQ(n, 1) << texel.first << "," << texel.second;
    EXPECT_EQ(set_bits(coverage, 16), keys(visits));
    PaintRect changed;
    ASSERT_TRUE(raster.finish(&changed));
    EXPECT_TRUE(set_bits(coverage, 16).empty());

    // The next paint sees every texel again.
    Visits again;
    paint(raster, c.first, nullptr, again);
    EXPECT_FALSE(again.wrapped.empty());
    // The second paint set bits of its own, so it needs its own finish() before the mask is empty
    // again.
    raster.finish(&changed);
    EXPECT_TRUE(set_bits(coverage, 16).empty());
  }
}

TEST(ProjPaintRaster, CoverageLeavesBitsOutsideThePaintAlone)
{
  Bitarray coverage(main_allocator);
  TexelRaster raster(16, 16, &coverage, nullptr);
  Visits visits;
  paint(raster, {{{0.25f, 0.25f}, {0.5f, 0.25f}, {0.25f, 0.5f}}}, nullptr, visits);
  // Set only after the raster exists, because its constructor clears the mask. The triangle lies
  // around texels 4 to 8, so bit 255, texel {15, 15}, is out of reach of its border too.
  coverage.set(15 + 16 * 15); // held by someone else, far from the triangle
  PaintRect changed;
  raster.finish(&changed);
  EXPECT_EQ(set_bits(coverage, 16), (std::set<Texel>{{15, 15}}));
}

// Notes the visit like record(), but reports the texel as not written, so its coverage bit stays
// clear.
bool write_nothing(void *context, int x, int y, int wx, int wy)
{
  record(context, x, y, wx, wy);
  return false;
}

TEST(ProjPaintRaster, ATexelLeftUnwrittenStaysOpenToTheNextTriangle)
{
  // The border of a corner triangle wraps onto the far column and row; writing nothing there must
  // not keep the triangle that really covers them from painting.
  Bitarray coverage(main_allocator);
  TexelRaster raster(8, 8, &coverage, nullptr);
  const Tri corner = {{{0.f, 0.f}, {0.3f, 0.f}, {0.f, 0.3f}}};
  // The steps of paint() are repeated here because that helper is tied to the record callback.
  int order[3];
  sort_paint_vertices_by_v(corner.uv, order);
  float sorted[3][2];
  for (int i = 0; i < 3; i++)
    sorted[i][0] = corner.uv[order[i]][0], sorted[i][1] = corner.uv[order[i]][1];
  Visits skipped;
  raster.rasterize(sorted, nullptr, write_nothing, &skipped);
  // The border texel at column -1 wraps to column 7, so the callback does see it even though the
  // triangle ends near column 2.
  EXPECT_EQ(skipped.wrapped.count({7, 0}), 1u);
  EXPECT_TRUE(set_bits(coverage, 8).empty());
  Visits visits;
  paint(raster, {{{0.8f, 0.f}, {0.99f, 0.f}, {0.99f, 0.3f}}}, nullptr, visits);
  EXPECT_EQ(visits.wrapped.count({7, 0}), 1u);
}

// The halves meet on the diagonal from (0.75, 0.25) to (0.25, 0.75). With no mask to remember the
// first triangle, texels along it are visited by both, which is the overlap that the coverage mask
// removes.
TEST(ProjPaintRaster, WithoutCoverageASharedEdgeIsVisitedTwice)
{
  TexelRaster raster(16, 16, nullptr, nullptr);
  Visits visits;
  paint(raster, {{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}}}, nullptr, visits);
  paint(raster, {{{0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}}, nullptr, visits);
  int twice = 0;
  for (auto &[texel, n] : visits.wrapped)
    twice += n == 2;
  EXPECT_GT(twice, 0);
}

TEST(ProjPaintRaster, PaintMaskLimitsTheVisit)
{
  const Tri tri = {{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}}};
  Bitarray coverage(main_allocator), mask(main_allocator);
  // One bit for each of the 16 x 16 texels. None is set yet, so the first raster may not visit
  // anything.
  mask.resize(256);
  {
    TexelRaster raster(16, 16, &coverage, &mask);
    Visits visits;
    paint(raster, tri, nullptr, visits);
    EXPECT_TRUE(visits.wrapped.empty());
    PaintRect changed;
    raster.finish(&changed);
  }
  // Opens the single texel {5, 5}, which lies well inside the triangle, so it must be the only one
  // visited.
  mask.set(5 + 16 * 5);
  TexelRaster raster(16, 16, &coverage, &mask);
  Visits visits;
  paint(raster, tri, nullptr, visits);
  EXPECT_EQ(keys(visits), (std::set<Texel>{{5, 5}}));
  PaintRect changed;
  raster.finish(&changed);
  EXPECT_TRUE(set_bits(coverage, 16).empty());
}

TEST(ProjPaintRaster, ClipNarrowsRowsAndSpans)
{
  TexelRaster raster(16, 16, nullptr, nullptr);
  Visits visits;
  // Minimum u and v, then maximum u and v. On 16 texels 0.25 to 0.5 is 4 to 8; the checks below
  // stop columns at 7 but allow row 8.
  const float clip[4] = {0.25f, 0.25f, 0.5f, 0.5f};
  paint(raster, {{{0.f, 0.f}, {0.99f, 0.f}, {0.f, 0.99f}}}, clip, visits);
  ASSERT_FALSE(visits.wrapped.empty());
  for (auto &[texel, n] : visits.wrapped)
  {
    EXPECT_GE(texel.first, 4);
    EXPECT_LT(texel.first, 8);
    EXPECT_GE(texel.second, 4);
    EXPECT_LE(texel.second, 8);
  }
}

TEST(ProjPaintRaster, NothingVisitedChangesNothing)
{
  TexelRaster raster(8, 8, nullptr, nullptr);
  PaintRect changed;
  EXPECT_FALSE(raster.finish(&changed));
}

// A mask left over from a smaller texture, with a bit still set, must be usable at once: the
// constructor alone grows it from 10 to 4096 bits and drops the old bit, before any triangle is
// painted.
TEST(ProjPaintRaster, CoverageGrowsAndClearsForALargerTexture)
{
  Bitarray coverage(main_allocator);
  coverage.resize(10);
  coverage.set(3);
  TexelRaster raster(64, 64, &coverage, nullptr);
  EXPECT_EQ(coverage.count, 64 * 64);
  EXPECT_TRUE(set_bits(coverage, 64).empty());
}

TEST(ProjPaintRaster, CoordinatesWrapIntoTheUnitRange)
{
  // Exactly 1 stays 1 instead of wrapping to 0, so a coordinate on the far edge keeps its side;
  // -0.25 goes up by one to 0.75.
  const std::pair<float, float> cases[] = {{1.25f, 0.25f}, {1.f, 1.f}, {0.f, 0.f}, {-0.25f, 0.75f}, {0.5f, 0.5f}};
  for (auto [in, out] : cases)
    EXPECT_FLOAT_EQ(wrap_paint_coord(in), out) << in;
}

TEST(ProjPaintRaster, DecodesPaintedChannels)
{
  const float floats[3] = {1.5f, -2.f, 3.f};
  const int16_t shorts[2] = {2048, -1024};
  float out[3];
  // The mode selects the scale of the shorts: 2048 stays 2048 in mode 0, becomes 2 in mode 3
  // (divided by 1024) and 0.125 in mode 7 (divided by 16384). Rows with ok false are combinations
  // the decoder must refuse, such as a float channel with mode 1 or 8.
  struct Case
  {
    int type, mode, count;
    const void *src;
    bool ok;
    float expect[3];
  } cases[] = {
    {CHANNEL_FLOAT3, 0, 3, floats, true, {1.5f, -2.f, 3.f}},
    {CHANNEL_FLOAT2, 0, 2, floats, true, {1.5f, -2.f, 0}},
    {CHANNEL_SHORT2, 0, 2, shorts, true, {2048.f, -1024.f, 0}},
    {CHANNEL_SHORT2, 3, 2, shorts, true, {2.f, -1.f, 0}},
    {CHANNEL_SHORT4, 7, 2, shorts, true, {0.125f, -0.0625f, 0}},
    {CHANNEL_FLOAT1, 0, 1, floats, false, {}},
    {CHANNEL_D3DCOLOR, 0, 1, floats, false, {}},
    {CHANNEL_FLOAT3, 1, 3, floats, false, {}},
    {CHANNEL_FLOAT3, 8, 3, floats, false, {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.type << " mode " << c.mode);
    ASSERT_EQ(decode_vertex_channel(out, static_cast<const uint8_t *>(c.src), c.type, c.mode, c.count), c.ok);
    // A refused channel has no expected output, so the loop is skipped for it; otherwise only the
    // first count components are compared.
    for (int i = 0; c.ok && i < c.count; i++)
      EXPECT_FLOAT_EQ(out[i], c.expect[i]);
  }
}
} // namespace
