// "ISL2" records: the derived fields, the process-wide shadow adjustments, bad counts, and the
// light object's matrix and bounds.
#include <fx/mvu_islLightRender.h>
#include <ioSys/mvu_memIo.h>
#include <islLightWriter.h>
#include <mathExt/mvu_intersect.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <math.h>

namespace
{
// Checks what loading makes of a stored light and what a light object derives from its matrix.
// Records are written to bytes, sometimes damaged, and loaded again, so the expectations cover
// values that the loader computes, clamps or rejects. The shadow mode and size scale are
// process-wide and act during a load, so tests that change them set them first and put them back.
// The object tests then load a record, build a light with a chosen matrix and query its bounds,
// direction or frustum.
bool load(const Isl2Record &r, IslLight &light)
{
  const std::vector<uint8_t> bytes = isl2_bytes(r);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  return IslLight::load(&light, stream);
}
} // namespace

TEST(Isl2, FieldsAndDerivedValues)
{
  // Shininess is 1 / gloss: 0.25 gives 4 and 0.5 gives 2, while 0 and -1 give 100. A stored size
  // of 0 becomes 256 with shadows and 128 without; 64 and -5 are raised to 128.
  struct Case
  {
    float gloss;
    bool shadows;
    int storedSize;
    float shininess;
    int size;
  } cases[] = {
    {0, true, 0, 100, 256},
    {0.25f, true, 64, 4, 128},
    {-1, false, 0, 100, 128},
    {0.5f, false, 512, 2, 512},
    {0.5f, false, -5, 2, 128},
    {0.5f, false, INT32_MAX, 2, 128}, // beyond an int once scaled: truncated to INT_MIN
  };
  for (const Case &c : cases)
  {
    Isl2Record r;
    r.gloss = c.gloss;
    r.shadows = c.shadows;
    // One stored value for both sides lets a single expected size check width and height.
    r.shadowMapWidth = r.shadowMapHeight = c.storedSize;
    r.pos = Point3(1, 2, 3);
    r.radius = 7;
    r.margin = 0.5f;
    r.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    r.indices = {0, 1, 2};
    IslLight light;
    ASSERT_TRUE(load(r, light));
    EXPECT_FLOAT_EQ(light.shininess, c.shininess);
    EXPECT_EQ(light.shadowMapWidth, c.size);
    EXPECT_EQ(light.shadowMapHeight, c.size);
    EXPECT_EQ(light.pos, Point3(1, 2, 3));
    EXPECT_FLOAT_EQ(light.radius, 7);
    EXPECT_FLOAT_EQ(light.margin, 0.5f);
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
    EXPECT_EQ(light.vertices.size(), 3);
    EXPECT_EQ(light.indices.size(), 3);
    EXPECT_EQ(light.indices[2], 2);
  }
}

TEST(Isl2, ShadowModeAndSizeScale)
{
  Isl2Record omni, proj;
  isl2_projector(proj, 0.5f, 10);
  // Mode 2 gives shadows to the projector alone and mode 3 to both kinds; with 0 and 1 neither of
  // these records has any.
  const struct
  {
    int mode;
    bool omniShadows, projShadows;
  } modes[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, true, true}};
  for (const auto &m : modes)
  {
    isl_light_shadow_mode = m.mode;
    IslLight a, b;
    ASSERT_TRUE(load(omni, a));
    ASSERT_TRUE(load(proj, b));
    EXPECT_EQ(a.shadows, m.omniShadows) << m.mode;
    EXPECT_EQ(b.shadows, m.projShadows) << m.mode;
  }
  isl_light_shadow_mode = 1;
  isl_shadow_map_size_scale = 0.5f;
  proj.shadowMapWidth = 1024;
  proj.shadowMapHeight = 200;
  IslLight b;
  ASSERT_TRUE(load(proj, b));
  // Put back before the checks, since the loaded light already holds its sizes.
  isl_shadow_map_size_scale = 1.0f;
  // 1024 * 0.5 is 512, while 200 * 0.5 = 100 falls below the smallest size and becomes 128.
  EXPECT_EQ(b.shadowMapWidth, 512);
  EXPECT_EQ(b.shadowMapHeight, 128);
}

TEST(Isl2, BadTagAndBadCounts)
{
  IslLight light;
  std::vector<uint8_t> bytes = isl2_bytes(Isl2Record());
  // Turns the tag into "ISL1", which must be refused with a plain false, not a fatal error.
  bytes[3] = '1';
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  EXPECT_FALSE(IslLight::load(&light, stream));
  EXPECT_EQ(stream.tell(), 4); // nothing read after the tag

  Isl2Record tooMany;
  tooMany.vertexCount = 70000;
  EXPECT_FALSE(load(tooMany, light));
  Isl2Record outside;
  outside.vertices = {{0, 0, 0}};
  // Index 5 points past the single vertex, so the whole record is refused.
  outside.indices = {0, 0, 5};
  EXPECT_FALSE(load(outside, light));
  // Negative counts are no failure: the light loads with empty lists, even for the lowest int.
  for (int32_t triangles : {-1, -808464433, INT32_MIN})
  {
    Isl2Record negative;
    negative.vertexCount = -3;
    negative.triangleCount = triangles;
    ASSERT_TRUE(load(negative, light));
    EXPECT_EQ(light.vertices.size(), 0);
    EXPECT_EQ(light.indices.size(), 0);
  }
}

TEST(Isl2, TruncatedRecordIsAFatalReadError)
{
  std::vector<uint8_t> bytes = isl2_bytes(Isl2Record());
  // Cuts the record off behind a valid tag, so the loader runs out of bytes in the middle of its
  // fields.
  bytes.resize(100);
  IslLight light;
  // Turns the fatal error into an exception that the test can catch.
  mvu::FatalThrowScope throws;
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  EXPECT_THROW(IslLight::load(&light, stream), mvu::FatalError);
}

TEST(IslLightObject, OrthonormalMatrixAndBounds)
{
  Isl2Record r;
  r.radius = 3;
  IslLight res;
  ASSERT_TRUE(load(r, res));
  TMatrix tm = TMatrix::IDENT;
  tm.col[1] = Point3(0, 0, 0); // a zero axis stays zero
  IslLightObject degenerate(res, tm);
  EXPECT_EQ(degenerate.tm.col[1], Point3(0, 0, 0));
  EXPECT_EQ(degenerate.worldSphere.r, 0);

  tm.col[0] = Point3(2, 0, 0);
  // The second axis loses its part along the first, (0.5, 3, 0) to (0, 3, 0), and is then scaled
  // to length 1.
  tm.col[1] = Point3(0.5f, 3, 0);
  tm.col[3] = Point3(5, 0, 0);
  IslLightObject light(res, tm);
  EXPECT_EQ(light.tm.col[0], Point3(1, 0, 0));
  EXPECT_EQ(light.tm.col[1], Point3(0, 1, 0));
  EXPECT_EQ(light.tm.col[2], Point3(0, 0, 1));
  BSphere3 s;
  light.getBoundingSphere(s);
  EXPECT_EQ(s.c, Point3(5, 0, 0));
  // The radius stays 3 although the first axis came in with length 2, because the axes are
  // normalised. The box then starts at x = 5 - 3 = 2.
  EXPECT_FLOAT_EQ(s.r, 3);
  BBox3 box;
  light.getBoundingBox(box);
  EXPECT_EQ(box.lim[0], Point3(2, -3, -3));
  EXPECT_EQ(light.getVisibilityRange(), -1.0f);
}

TEST(IslLightObject, ProjectorDirectionAndRecordCover)
{
  Isl2Record r;
  isl2_projector(r, 0.5f, 10);
  r.radius = 10;
  r.margin = 1;
  IslLight res;
  ASSERT_TRUE(load(r, res));
  TMatrix tm = TMatrix::IDENT;
  // A quarter turn about y that keeps the axes at right angles, so the light's clean-up leaves the
  // matrix as it is.
  tm.col[0] = Point3(0, 0, -1); // looking along +x
  tm.col[2] = Point3(1, 0, 0);
  IslLightObject light(res, tm);
  const Point3 d = light.getWorldDir();
  EXPECT_NEAR(d.x, 1, 1e-5f);
  EXPECT_NEAR(d.z, 0, 1e-5f);
  SceneLightRecord rec;
  rec.id = 1;
  // Half a unit away with a margin of 1 and the same direction, so the record is covered. Below, a
  // direction turned by 90 degrees fails, and so does a distance of 3.
  rec.pos = Point3(0.5f, 0, 0);
  rec.margin = 1;
  rec.dir = Point3(1, 0, 0);
  EXPECT_TRUE(light.coversRecord(rec));
  rec.dir = Point3(0, 0, 1);
  EXPECT_FALSE(light.coversRecord(rec));
  rec.dir = Point3(1, 0, 0);
  rec.pos = Point3(3, 0, 0);
  EXPECT_FALSE(light.coversRecord(rec));
  rec.id = -1;
  EXPECT_FALSE(light.coversRecord(rec));
}

// A 45-degree half angle: the near half extent is 0.1 x tan 45 on both axes, so a box 40 degrees off
// the axis is inside and one 50 degrees off is not.
TEST(IslLightObject, ProjectorFrustumFollowsTheTangentOfItsHalfAngle)
{
  Isl2Record r;
  isl2_projector(r, 1.0f, 10);
  r.radius = 10;
  IslLight res;
  ASSERT_TRUE(load(r, res));
  TMatrix tm = TMatrix::IDENT;
  tm.col[0] = Point3(0, 0, -1); // looking along +x
  tm.col[2] = Point3(1, 0, 0);
  // Away from the origin, so a frustum that ignored the light's position would fail the box
  // checks.
  tm.col[3] = Point3(1, 2, 3);
  IslLightObject light(res, tm);
  Frustum f;
  ASSERT_TRUE(light.getFrustum(f));
  EXPECT_NEAR(f.extent1, 0.1f, 1e-5f);
  EXPECT_NEAR(f.extent2, 0.1f, 1e-5f);
  EXPECT_NEAR(f.dir.x, 1, 1e-5f);
  EXPECT_EQ(f.nearDist, 0.1f);
  EXPECT_EQ(f.farDist, 10.0f);
  const float deg = 3.14159265f / 180;
  for (const Point3 side : {Point3(0, 1, 0), Point3(0, -1, 0), Point3(0, 0, 1)})
  {
    auto box_at = [&](float angle) {
      // At distance 5 and 40 degrees the centre is 3.83 ahead and 3.21 aside, inside the 45-degree
      // edge; at 50 degrees the two swap and it is outside. The half size of 0.05 is too small to
      // bridge that gap.
      const Point3 c = tm.col[3] + (Point3(cosf(angle), 0, 0) + side * sinf(angle)) * 5;
      BBox3 b;
      b.lim[0] = c - Point3(0.05f, 0.05f, 0.05f);
      b.lim[1] = c + Point3(0.05f, 0.05f, 0.05f);
      return b;
    };
    EXPECT_TRUE(test_bbox_frustum(box_at(40 * deg), f)) << side.y << side.z;
    EXPECT_FALSE(test_bbox_frustum(box_at(50 * deg), f)) << side.y << side.z;
  }
}
