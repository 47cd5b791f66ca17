// Level light sets: records written by the lights writer load with their fix-ups, records whose
// arrays or lobe ranges leave the record load nothing, and samples count what the rays let through,
// both with a recording callback and with the static-scene ray tracer under a roof.
#include <levelLightsWriter.h>
#include <rtDumpBuilder.h>

#include <byteWriter.h>
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_levelLights.h>
#include <scene/mvu_physMat.h>
#include <scene/mvu_sceneRayTracers.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Loads one record. The stream is gone on return, and callers pass temporary byte vectors too, so
// the returned set has to own its data. `endPos` receives the stream position even when the result
// is null, which shows how much a rejected record consumed.
std::unique_ptr<LevelLights> load(const std::vector<uint8_t> &bytes, int *endPos = nullptr)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  std::unique_ptr<LevelLights> lights(load_level_lights(stream));
  if (endPos)
    *endPos = stream.tell();
  return lights;
}

// The sky values are interleaved by channel: the first three are red, green and blue of
// coefficient 0, and the fourth is red of coefficient 1.
LevelLightsDesc sky_only(float c0)
{
  LevelLightsDesc d;
  d.sky[0] = d.sky[1] = d.sky[2] = c0;
  return d;
}

// Every ray it is asked about, blocked when its direction has a y above `blockAbove`.
struct RecordingRays : LightRayCallback
{
  // A unit direction has y of at most 1, so 2 blocks nothing. With -1 every ray that does not
  // point straight down is blocked.
  float blockAbove = 2;
  struct Ray
  {
    Point3 from, dir;
    float length;
  };
  // Grows over successive samples; a test that counts rays a second time has to clear it first.
  std::vector<Ray> rays;
  bool rayHit(const Point3 &from, const Point3 &dir, float maxDist) override
  {
    // Recorded before the verdict, so blocked rays are counted as well.
    rays.push_back({from, dir, maxDist});
    return dir.y > blockAbove;
  }
};

// Writes, loads and samples in one go. A failed load is reported and gives zero lighting, so the
// calling test goes on. Null `rays` means that nothing is blocked.
SH3Lighting sample(const LevelLightsDesc &d, const Point3 &p, LightRayCallback *rays)
{
  std::unique_ptr<LevelLights> l = load(level_lights_bytes(d));
  EXPECT_NE(l, nullptr);
  SH3Lighting out = sh3_zero_lighting;
  if (l)
    l->getLightingAt(p, out, rays);
  return out;
}

// One directional light from +x and one omni light at (0, 5, 0) with two lobes, the first pointing
// down and the second up. The omni's last four values are its first lobe, its lobe count and its
// squared body radius, after a 400. Tests clear or change parts of this.
LevelLightsDesc lit_room()
{
  LevelLightsDesc d;
  d.dirs = {{{6.2831855f, 0, 0}, 50, {1, 0, 0}, 0.9f}};
  d.lobes = {{{0, -1, 0}, {12.566371f, 12.566371f, 0}, 400}, {{0, 1, 0}, {50, 50, 50}, 400}};
  d.omnis = {{{0, 5, 0}, 400, 0, 2, 1}};
  return d;
}
} // namespace

TEST(LevelLightsLoad, FixUpsTurnStoredValuesIntoTheSet)
{
  LevelLightsDesc d = lit_room();
  d.sky[3] = 0.5f;
  d.toneExp = {1, 2, 3};
  d.toneScale = {4, 5, 6};
  // Stored squared: 2.25 has to load as a radius of 1.5.
  d.omnis[0].bodyRadiusSq = 2.25f;
  std::unique_ptr<LevelLights> l = load(level_lights_bytes(d));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->sky.sh[1].r, 0.5f);
  EXPECT_EQ(l->toneExp, Point3(1, 2, 3));
  EXPECT_EQ(l->toneScale, Point3(4, 5, 6));
  ASSERT_EQ(l->dirLights.size(), 1u);
  // The stored 6.2831855 comes back as 1, and so does the lobes' 12.566371 below: the two kinds of
  // light are scaled differently on load.
  EXPECT_NEAR(l->dirLights[0].color.r, 1, 1e-6f);
  EXPECT_EQ(l->dirLights[0].rayLength, 50);
  EXPECT_EQ(l->dirLights[0].cosAngle, 0.9f);
  ASSERT_EQ(l->lobes.size(), 2u);
  EXPECT_NEAR(l->lobes[0].color.g, 1, 1e-6f);
  EXPECT_EQ(l->lobes[1].dir, Point3(0, 1, 0));
  ASSERT_EQ(l->omniLights.size(), 1u);
  EXPECT_EQ(l->omniLights[0].bodyRadius, 1.5f);
  EXPECT_EQ(l->omniLights[0].lobeCount, 2);
}

TEST(LevelLightsLoad, AnotherTagLoadsNothingAndConsumesOnlyTheTag)
{
  std::vector<uint8_t> bytes = level_lights_bytes(sky_only(1));
  // Byte 2 lies within the four-byte tag, so the mismatch is seen before the length is read and
  // the stream stays at 4.
  bytes[2] = 0x77;
  int end = 0;
  EXPECT_EQ(load(bytes, &end), nullptr);
  EXPECT_EQ(end, 4);
}

TEST(LevelLightsLoad, RecordsWhoseArraysLeaveTheRecordLoadNothing)
{
  const int firstOmni = LIGHTS_ARRAYS_START + 32; // after the one directional light
  const struct
  {
    const char *what;
    int at;
    // Each array field is an offset followed by a count, hence the + 4. The values near the 32-bit
    // limit would overflow an int once multiplied by, or added to, the arrays' sizes. The negative
    // ones would pass a bare check of the range's end: first -1 with count 2 ends at 1, within the
    // two lobes.
    int32_t value;
  } cases[] = {
    {"a directional count past the end", LIGHTS_DIR_FIELD + 4, 5},
    {"a negative directional count", LIGHTS_DIR_FIELD + 4, -1},
    {"a huge omni count", LIGHTS_OMNI_FIELD + 4, 0x7FFFFFFF},
    {"a negative lobe offset", LIGHTS_LOBE_FIELD, -32},
    {"a lobe offset past the end", LIGHTS_LOBE_FIELD, 0x7FFFFFF0},
    {"a lobe range past the lobes", firstOmni + 20, 3},
    {"a negative first lobe", firstOmni + 16, -1},
    {"a negative lobe count", firstOmni + 20, -2},
    {"a first lobe past the lobes", firstOmni + 16, 2},
  };
  for (const auto &c : cases)
  {
    // A new copy for each case, so that one damaged field alone causes the rejection.
    std::vector<uint8_t> bytes = level_lights_bytes(lit_room());
    set_i32(bytes, size_t(c.at), c.value);
    EXPECT_EQ(load(bytes), nullptr) << c.what;
  }
}

TEST(LevelLightsLoad, EmptyArraysNeedNoOffsetAndTheFixedPartIsRequired)
{
  std::vector<uint8_t> bytes = level_lights_bytes(sky_only(1));
  // This record has no lobes. With a count of 0 the offset is not used, so even a senseless one
  // must not reject the record.
  set_i32(bytes, LIGHTS_LOBE_FIELD, -12345);
  EXPECT_NE(load(bytes), nullptr);

  // Four bytes of tag, four of length and 100 of body. The length is lowered to match, so the
  // stream does not run out; the record is refused because the body is too short for the fixed
  // part.
  std::vector<uint8_t> shortRecord(bytes.begin(), bytes.begin() + 8 + 100);
  set_i32(shortRecord, 4, 100);
  int end = 0;
  EXPECT_EQ(load(shortRecord, &end), nullptr);
  EXPECT_EQ(end, 108); // the record is consumed all the same

  std::vector<uint8_t> negative = bytes;
  set_i32(negative, 4, -5);
  EXPECT_EQ(load(negative), nullptr);
}

TEST(LevelLightsLoad, ARecordLongerThanTheStreamIsTheStreamsFatalError)
{
  std::vector<uint8_t> bytes = level_lights_bytes(sky_only(1));
  // The length is positive but far beyond the data, so reading the body runs off the stream. That
  // ends in a fatal error, unlike the null result of a malformed record.
  set_i32(bytes, 4, 1 << 30);
  EXPECT_FALSE(mvu::fatal_text_of([&] { load(bytes); }).empty());
}

TEST(LevelLightsSample, TheSkyScalesWithTheOpenRays)
{
  RecordingRays rays;
  const SH3Lighting open = sample(sky_only(1), {0, 0, 0}, &rays);
  // The sky is sampled with five rays; the counts in the tests below build on this.
  ASSERT_EQ(rays.rays.size(), 5u);
  for (const RecordingRays::Ray &r : rays.rays)
  {
    EXPECT_EQ(r.length, 20.0f);
    EXPECT_NEAR(r.dir.length(), 1, 1e-6f);
    EXPECT_GT(r.dir.y, 0.7f);
  }
  // One of the five rays is lost and each counts the same, so 4 / 5 = 0.8 of the open sky remains.
  rays.blockAbove = 0.9f; // only the ray straight up
  const SH3Lighting fourFifths = sample(sky_only(1), {0, 0, 0}, &rays);
  rays.blockAbove = -1;
  const SH3Lighting closed = sample(sky_only(1), {0, 0, 0}, &rays);
  EXPECT_GT(open.sh[0].r, 0.1f);
  EXPECT_NEAR(fourFifths.sh[0].r, 0.8f * open.sh[0].r, 1e-5f);
  EXPECT_EQ(closed.sh[0].r, 0);
  // Without a callback nothing is blocked.
  EXPECT_EQ(sample(sky_only(1), {0, 0, 0}, nullptr).sh[0].r, open.sh[0].r);
}

TEST(LevelLightsSample, WithTheSkyClosedOnlyUnblockedLightsContribute)
{
  LevelLightsDesc d = lit_room();
  // The lobes stay in the record, but no omni light refers to them, so only the sky and the
  // directional light are left.
  d.omnis.clear();
  d.sky[0] = d.sky[1] = d.sky[2] = 1;
  LevelLightsDesc noSky = d;
  noSky.sky[0] = noSky.sky[1] = noSky.sky[2] = 0;
  RecordingRays rays;
  rays.blockAbove = 0.5f; // every sky ray, not the level light from the side
  const SH3Lighting closed = sample(d, {0, 0, 0}, &rays);
  // Five sky rays, then one for the directional light. Index 5 below relies on that order, and the
  // length is the 50 stored with the light.
  ASSERT_EQ(rays.rays.size(), 6u);
  EXPECT_EQ(rays.rays[5].length, 50);
  EXPECT_EQ(rays.rays[5].dir, Point3(1, 0, 0));
  // A fully blocked sky must give the same result as a sky of zero, leaving the directional light
  // alone in both samples.
  const SH3Lighting lightOnly = sample(noSky, {0, 0, 0}, nullptr);
  EXPECT_GT(closed.sh[3].r, 0); // from +x
  for (int k = 0; k < 9; k++)
    EXPECT_NEAR(closed.sh[k].r, lightOnly.sh[k].r, 1e-6f) << k;
  rays.blockAbove = -1;
  for (const Color3 &c : sample(d, {0, 0, 0}, &rays).sh)
    EXPECT_EQ(c.r, 0);
}

TEST(LevelLightsSample, AnOmniLightCastsItsRayToItsBodyButNotFromInsideIt)
{
  LevelLightsDesc d = lit_room();
  d.dirs.clear();
  RecordingRays rays;
  rays.blockAbove = 2;
  const SH3Lighting below = sample(d, {0, 0, 0}, &rays);
  ASSERT_EQ(rays.rays.size(), 6u);
  EXPECT_EQ(rays.rays[5].dir, Point3(0, 1, 0));
  // The light is 5 away and its body radius is 1, so the ray stops at the body's surface after 4.
  EXPECT_NEAR(rays.rays[5].length, 5 - 1, 1e-6f);
  EXPECT_GT(below.sh[0].g, 0); // the lobe pointing down lights the point below

  rays.rays.clear();
  // The point is 0.5 from the centre, inside the body of radius 1. There is no way left to test,
  // so the sixth ray is not cast and the light still counts.
  const SH3Lighting inside = sample(d, {0, 4.5f, 0}, &rays);
  EXPECT_EQ(rays.rays.size(), 5u);
  EXPECT_GT(inside.sh[0].g, 0);

  // Blocked: the light adds nothing.
  rays.blockAbove = 0.9f;
  d.sky[0] = 0;
  const SH3Lighting blocked = sample(d, {0, 0, 0}, &rays);
  EXPECT_EQ(blocked.sh[0].g, 0);
}

TEST(LevelLightsSample, LobesPointingAwayOrOutOfRangeAddNothing)
{
  LevelLightsDesc d = lit_room();
  d.dirs.clear();
  const Point3 above(0, 9, 0); // only the upward lobe faces it, and it points towards it, not away
  // With the second lobe turned down as well, neither lobe faces a point above the light.
  LevelLightsDesc away = d;
  away.lobes[1].dir = {0, -1, 0};
  const SH3Lighting none = sample(away, above, nullptr);
  for (const Color3 &c : none.sh)
    EXPECT_EQ(c.r, 0);
  LevelLightsDesc far = d;
  // Only the upward lobe reaches this point, so shortening its range alone must darken it: 16
  // exceeds 15, while the original 400 covers it, as the last check shows.
  far.lobes[1].rangeSq = 15; // the point lies 4 away: 16
  EXPECT_EQ(sample(far, above, nullptr).sh[0].r, 0);
  EXPECT_GT(sample(d, above, nullptr).sh[0].r, 0);
}

// The results fit scale * (x / scale) ^ exponent. With exponent 2, scale 1 gives x * x and scale 2
// gives half of that; doubling the sky then gives 2 * 2 = 4 times as much.
TEST(LevelLightsSample, TheToneCurveRaisesToTheExponentAroundTheScale)
{
  LevelLightsDesc d = sky_only(1);
  d.sky[1] = 0;
  d.toneExp = {2, 2, 2};
  const SH3Lighting s1 = sample(d, {0, 0, 0}, nullptr);
  d.toneScale = {2, 2, 2};
  const SH3Lighting s2 = sample(d, {0, 0, 0}, nullptr);
  d.sky[0] = 2;
  const SH3Lighting brighter = sample(d, {0, 0, 0}, nullptr);
  EXPECT_GT(s1.sh[0].r, 0);
  EXPECT_NEAR(s2.sh[0].r, 0.5f * s1.sh[0].r, 1e-5f);
  EXPECT_NEAR(brighter.sh[0].r, 4 * s2.sh[0].r, 1e-4f);
  EXPECT_NEAR(s1.sh[0].g, 0, 1e-6f); // a channel without light stays dark
}

TEST(LevelLightsList, SetsTakeTheFirstFreeSlotAndTheFirstSetSamples)
{
  LevelLightsList list;
  SH3Lighting out;
  // A leftover value, to show that a sample from an empty list clears the output as well as
  // returning false.
  out.sh[0].r = 5;
  EXPECT_FALSE(list.getLightingAt({0, 0, 0}, out));
  EXPECT_EQ(out.sh[0].r, 0);

  std::vector<uint8_t> bad = level_lights_bytes(sky_only(1));
  bad[0] = 1;
  MemoryLoadStream badStream(bad.data(), int(bad.size()));
  // A refused record returns -1 and must not use up a slot.
  EXPECT_EQ(list.addFromStream(badStream, 3), -1);
  EXPECT_EQ(list.slotCount(), 0);

  for (float c0 : {1.f, 3.f})
  {
    const std::vector<uint8_t> bytes = level_lights_bytes(sky_only(c0));
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    // The first pass puts dump 1 into slot 0 and the second puts dump 3 into slot 1; the
    // comparison yields the expected slot.
    EXPECT_EQ(list.addFromStream(stream, int(c0)), int(c0 > 1));
  }
  EXPECT_EQ(list.getDumpId(1), 3);
  RecordingRays rays;
  rays.blockAbove = -1;
  list.rayTest = &rays;
  EXPECT_TRUE(list.getLightingAt({0, 0, 0}, out));
  // Two sets are loaded, yet there are five rays, not ten: the second set is not sampled. The call
  // returns true although every ray was blocked.
  EXPECT_EQ(rays.rays.size(), 5u);
  list.clear();
  EXPECT_EQ(list.slotCount(), 0);
}

namespace
{
// Lets the lights test their rays against the static scene. It holds a reference, so the tracers
// must outlive it.
struct TracerRays : LightRayCallback
{
  SceneRayTracers &rts;
  explicit TracerRays(SceneRayTracers &r) : rts(r) {}
  bool rayHit(const Point3 &from, const Point3 &dir, float maxDist) override { return rts.rayHitNormalized(from, dir, maxDist); }
};
} // namespace

TEST(LevelLightsSample, ARoofOfTheStaticSceneClosesTheSky)
{
  PhysMat::init(nullptr);
  RtSoup roof;
  // Two triangles make a 60 by 60 square at height 3, solid on both sides so that winding does not
  // matter. The sky rays have y above 0.7, so from the origin they reach the roof within 3 / 0.7,
  // about 4.3, well inside their length of 20 and far from the edges.
  roof.addTriangle({-30, 3, -30}, {30, 3, -30}, {-30, 3, 30}, rtdump::FACE_FRONT_SOLID | rtdump::FACE_BACK_SOLID);
  roof.addTriangle({30, 3, -30}, {30, 3, 30}, {-30, 3, 30}, rtdump::FACE_FRONT_SOLID | rtdump::FACE_BACK_SOLID);
  const std::vector<uint8_t> section = rt_section_payload(roof);
  MemoryLoadStream stream(section.data(), int(section.size()));
  SceneRayTracers rts;
  ASSERT_GE(rts.addFromStream(stream, 1), 0);
  TracerRays rays(rts);
  EXPECT_EQ(sample(sky_only(1), {0, 0, 0}, &rays).sh[0].r, 0);
  EXPECT_GT(sample(sky_only(1), {0, 5, 0}, &rays).sh[0].r, 0); // above the roof
}
