/*
 * Builds clips in memory, loads them through the stream loader and checks what the clip then
 * offers: channel views, velocity tracks, notes and sampled keys. Most tests share one walking
 * clip, and its expectations are reused to show that three stream versions give the same result.
 * Others build small clips of their own to pin down quaternion sampling, the name rule for
 * velocity tracks and scalar storage. The last one covers filtered copies, which borrow the key
 * data of the clip they come from and so keep a reference to it.
 */
#include "animTestUtil.h"
#include <nameMap/mvu_nameMap.h>
#include <testing/mvu_testing.h>
#include <cmath>
#include <cstring>

namespace
{
// A turn of 90 degrees about y: both parts are sin 45 and cos 45, since a quaternion stores half
// the angle.
const Quat QY90(0, 0.70710678f, 0, 0.70710678f);

// One node with position, scale and rotation keys at 0, 10 and 20, and three notes.
AnimWriterClip walk_clip(bool velocities)
{
  AnimWriterClip c;
  // The trailing blank and line break check trimming, and the second walk in capitals, at 99,
  // checks that the first of two equal names wins.
  c.notes = {{"walk \r\n", 10}, {"run", 20}, {"WALK", 99}};
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis")
    .point3(0, {0, 1, 0})
    .point3(10, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})
    .point3(20, {5, 5, 5});
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "Spine").point3(0, {7, 8, 9});
  c.track(ANIM_KIND_POINT3, CHANNEL_SCL, "Pelvis").point3(0, {2, 2, 2});
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, "Pelvis").quat(0, Quat()).quat(10, QY90).quat(20, Quat(0, 1, 0, 0));
  // Version 0x100 has no velocity counts in its header, so the caller leaves these tracks out for
  // it.
  if (velocities)
  {
    c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE).point3(0, {0, 0, 1}).point3(10, {0, 0, 3});
    c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_ANG_VEL, ORIGIN_ANG_VEL_NODE).point3(0, {0, 0.5f, 0});
  }
  return c;
}

void expect_walk(const AnimData &clip)
{
  ASSERT_EQ(clip.posView().nodeCount, 2);
  EXPECT_STREQ(clip.posView().nodeNames[0], "Pelvis");
  EXPECT_STREQ(clip.posView().nodeNames[1], "Spine");
  EXPECT_EQ(clip.posView().channelId, CHANNEL_POS);
  EXPECT_EQ(clip.posView().tracks[0].keyCount, 3);
  // Exact equality is intended here: a time that falls on a key returns the key's value with no
  // arithmetic error.
  EXPECT_EQ(evaluatePoint3Track(clip.posView().tracks[0], 10), Point3(1, 2, 3));
  EXPECT_EQ(evaluatePoint3Track(clip.posView().tracks[1], 15), Point3(7, 8, 9));
  ASSERT_EQ(clip.sclView().nodeCount, 1);
  EXPECT_EQ(evaluatePoint3Track(clip.sclView().tracks[0], 3), Point3(2, 2, 2));
  ASSERT_EQ(clip.rotView().nodeCount, 1);
  EXPECT_EQ(evaluateQuatTrack(clip.rotView().tracks[0], 10), QY90);
  EXPECT_EQ(clip.getLabel("run", false), 20);
}
} // namespace

TEST(AnimData, EveryVersionLoadsTheSameClip)
{
  for (int version : {0x200, 0x150, 0x100})
  {
    SCOPED_TRACE(version);
    DObjectRef<AnimData> clip = load_clip(walk_clip(version != 0x100), version);
    expect_walk(*clip);
    if (version != 0x100)
    {
      EXPECT_EQ(evaluatePoint3Track(clip->originLinVel(), 5), Point3(0, 0, 1)); // no slope coefficients: flat
      EXPECT_EQ(clip->originLinVel().keyCount, 2);
      EXPECT_EQ(evaluatePoint3Track(clip->originAngVel(), 5), Point3(0, 0.5f, 0));
    }
    else
      EXPECT_EQ(clip->originLinVel().keyCount, 0);
  }
}

TEST(AnimData, Version100IsVersion150WithoutVelocities)
{
  std::vector<uint8_t> v100 = anim_clip_bytes(walk_clip(false), 0x100);
  std::vector<uint8_t> v150 = anim_clip_bytes(walk_clip(false), 0x150);
  // The headers are 48 and 56 bytes long, which accounts for the whole difference; the comparisons
  // below skip each header accordingly.
  ASSERT_EQ(v150.size(), v100.size() + 8);
  // Same bytes but for the version, the header size and the two zero velocity counts.
  EXPECT_EQ(std::vector<uint8_t>(v100.begin() + 48, v100.end()), std::vector<uint8_t>(v150.begin() + 56, v150.end()));
  EXPECT_EQ(std::vector<uint8_t>(v150.begin() + 48, v150.begin() + 56), std::vector<uint8_t>(8, 0));
  DObjectRef<AnimData> a = load_clip_bytes(v100), b = load_clip_bytes(v150);
  expect_walk(*a);
  expect_walk(*b);
  EXPECT_EQ(a->channelCount(ANIM_KIND_POINT3), 2);
  EXPECT_EQ(b->channelCount(ANIM_KIND_POINT3), 2);
}

TEST(AnimData, UnknownVersionsHeaderSizesAndMagicFail)
{
  // The accepted pairs are 0x100 with 48, 0x150 with 56 and 0x200 with 36. The rows take an
  // unknown version, or a known one with a wrong size; the last row has a matching pair and fails
  // on the magic alone.
  struct Case
  {
    int version, headerSize;
    const char *magic;
  } cases[] = {{0x151, 56, "ANIM"}, {0x1FF, 56, "ANIM"}, {0x201, 36, "ANIM"}, {0x14F, 56, "ANIM"}, {0xFF, 48, "ANIM"}, {0x100, 56, "ANIM"},
    {0x150, 48, "ANIM"}, {0x200, 40, "ANIM"}, {0x200, 36, "MINA"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.version);
    // The body is a valid 0x200 clip in each case, so the three overwritten header fields alone
    // decide the outcome.
    std::vector<uint8_t> bytes = anim_clip_bytes(walk_clip(false), 0x200);
    memcpy(&bytes[0], c.magic, 4);
    memcpy(&bytes[4], &c.version, 4);
    memcpy(&bytes[ANIM_HEADER_SIZE_FIELD], &c.headerSize, 4);
    bool ok = true;
    DObjectRef<AnimData> clip = load_clip_bytes(bytes, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(clip->channelCount(ANIM_KIND_POINT3), 0);
    EXPECT_EQ(clip->posView().nodeCount, 0);
  }
}

TEST(AnimData, LabelsAreTrimmedCaseInsensitiveFirstWins)
{
  DObjectRef<AnimData> clip = load_clip(walk_clip(false));
  EXPECT_STREQ(clip->note(0).name, "walk");
  EXPECT_EQ(clip->getLabel("walk", true), 10);
  EXPECT_EQ(clip->getLabel("WALK", true), 10);
  // With false, an unknown label gives -1; with true, the same lookup is a fatal error, as the
  // next check shows.
  EXPECT_EQ(clip->getLabel("jump", false), -1);
  EXPECT_NE(mvu::fatal_text_of([&] { clip->getLabel("jump", true); }).find("label <jump> not found"), std::string::npos);
}

TEST(AnimData, Point3TracksSampleKeysExactlyAndCurvesBetween)
{
  DObjectRef<AnimData> clip = load_clip(walk_clip(false));
  const AnimKeyTrack &t = clip->posView().tracks[0];
  // Times outside 0 to 20 hold the nearest end key. At 5 the value is still that of key 0, because
  // that key was written without slope coefficients.
  struct Case
  {
    int t;
    Point3 expected;
  } cases[] = {{-5, {0, 1, 0}}, {0, {0, 1, 0}}, {10, {1, 2, 3}}, {20, {5, 5, 5}}, {30, {5, 5, 5}},
    // Segment from key 10: s = 0.5 gives c0 + c1/2 + c2/4 + c3/8.
    {15, {1.5f, 2.25f, 3.125f}}, {5, {0, 1, 0}}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.t);
    expect_point(evaluatePoint3Track(t, c.t), c.expected);
  }
  // A single key holds for every time.
  EXPECT_EQ(evaluatePoint3Track(clip->posView().tracks[1], -1000), Point3(7, 8, 9));
  EXPECT_EQ(evaluatePoint3Track(clip->posView().tracks[1], 1000), Point3(7, 8, 9));
}

TEST(AnimData, QuaternionTracksTakeTheShortWay)
{
  AnimWriterClip c;
  // Keys q and -q: the curve stays at q; a = b = q keeps the squad term at q too.
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, "a").quat(0, QY90).quat(10, -QY90);
  // The extra quaternions on the first key are its a and b control values; identity for both bends
  // the curve towards no rotation.
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, "b").quat(0, Quat(), Quat(), Quat()).quat(10, QY90);
  DObjectRef<AnimData> clip = load_clip(c);
  const AnimDataChannel &rot = clip->rotView();
  for (int t : {0, 3, 5, 7})
  {
    SCOPED_TRACE(t);
    expect_quat(evaluateQuatTrack(rot.tracks[0], t), QY90);
  }
  EXPECT_EQ(evaluateQuatTrack(rot.tracks[0], 10), -QY90); // a key's own value
  // Halfway from identity to 90 degrees about y, with a = b = identity: 2 s (1 - s) = 0.5 mixes the
  // 45-degree nlerp half back towards identity.
  const Quat half = quat_corrected_nlerp(Quat(), QY90, 0.5f);
  const Quat expected = quat_corrected_nlerp(half, Quat(), 0.5f);
  expect_quat(evaluateQuatTrack(rot.tracks[1], 5), expected);
  // A larger w means a smaller angle. The plain half is 45 degrees, w = cos 22.5 = 0.924; mixed
  // halfway back to identity it is 22.5 degrees, w = cos 11.25 = 0.981.
  EXPECT_GT(evaluateQuatTrack(rot.tracks[1], 5).w, half.w);
}

TEST(AnimData, CorrectedNlerpIsExactAtTheMiddleAndEnds)
{
  // Both have unit length, and their dot product is about 0.664, so no sign flip takes part in the
  // first three checks.
  const Quat p(0.1f, 0.2f, 0.3f, 0.927362f), q(-0.5f, 0.5f, 0.5f, 0.5f);
  const Quat mid = quat_corrected_nlerp(p, q, 0.5f);
  Quat sum(p.x + q.x, p.y + q.y, p.z + q.z, p.w + q.w);
  const float len = std::sqrt(sum.dot(sum));
  expect_quat(mid, Quat(sum.x / len, sum.y / len, sum.z / len, sum.w / len), 1e-6f);
  expect_quat(quat_corrected_nlerp(p, q, 0), p, 1e-6f);
  expect_quat(quat_corrected_nlerp(p, q, 1), q, 1e-6f);
  // With the dot product below zero the second quaternion is negated.
  expect_quat(quat_corrected_nlerp(p, -q, 1), q, 1e-6f);
  // The correction: at u = 0.25 the result lies closer to the spherical answer than plain nlerp.
  const float angle = std::acos(p.dot(q));
  const Quat quarter = quat_corrected_nlerp(p, q, 0.25f);
  // Rounding can lift the dot product just above 1, where acos gives NaN; fmin prevents that.
  EXPECT_NEAR(std::acos(std::fmin(1.0f, p.dot(quarter))), angle * 0.25f, 2e-3f);
  // Opposite signs describe the same rotation. Without the flip the two would cancel to a zero
  // quaternion at the middle, which cannot be normalized.
  expect_quat(quat_corrected_nlerp(Quat(0, 0, 0, 1), Quat(0, 0, 0, -1), 0.5f), Quat(0, 0, 0, 1), 1e-6f);
}

TEST(AnimData, VelocityTrackNeedsItsNodeName)
{
  AnimWriterClip c;
  // The channel id alone is not enough: under a foreign node name the track is not taken as the
  // velocity, and its key count stays 0.
  c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_LIN_VEL, "something_else").point3(0, {1, 0, 0});
  c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_ANG_VEL, "ORIGIN_ANG_VEL_NODE_NAME").point3(0, {0, 2, 0});
  DObjectRef<AnimData> clip = load_clip(c);
  EXPECT_EQ(clip->originLinVel().keyCount, 0);
  EXPECT_EQ(clip->originAngVel().keyCount, 1);
}

TEST(AnimData, ScalarChannelsAndLaterGroupsAreStored)
{
  AnimWriterClip c = walk_clip(false);
  c.track(ANIM_KIND_SCALAR, 0x77, "Pelvis").scalar(0, 1, 2, 3, 4);
  DObjectRef<AnimData> clip = load_clip(c);
  ASSERT_EQ(clip->channelCount(ANIM_KIND_SCALAR), 1);
  // The channel id is kept as written, without being matched to a view.
  EXPECT_EQ(clip->channel(ANIM_KIND_SCALAR, 0).channelId, 0x77u);
  const AnimKeyScalar *k = static_cast<const AnimKeyScalar *>(clip->channel(ANIM_KIND_SCALAR, 0).tracks[0].keys);
  EXPECT_EQ(k->c[3], 4.0f);
}

TEST(AnimData, FilteredCopyKeepsNamedNodesAndSharesKeys)
{
  DObjectRef<AnimData> clip = load_clip(walk_clip(true), 0x150);
  NameMap keep;
  keep.addNameId("Spine");
  DObjectRef<AnimData> copy(new AnimData(clip.get(), keep, data_allocator));
  EXPECT_EQ(copy->sourceClip(), clip.get());
  // One reference is the test's, the other the copy's. The copy points at the source's keys, so
  // the source has to live at least as long.
  EXPECT_EQ(clip->getRefCount(), 2);
  ASSERT_EQ(copy->posView().nodeCount, 1);
  EXPECT_STREQ(copy->posView().nodeNames[0], "Spine");
  EXPECT_EQ(copy->posView().tracks[0].keys, clip->posView().tracks[1].keys);
  EXPECT_EQ(copy->rotView().nodeCount, 0);
  // Filtering drops nodes, not channels: a channel with no node left stays in the count with a
  // node count of 0.
  EXPECT_EQ(copy->channelCount(ANIM_KIND_POINT3), clip->channelCount(ANIM_KIND_POINT3));
  EXPECT_EQ(copy->getLabel("run", true), 20);
  // The velocity node is filtered like the others, and its name is not in the map.
  EXPECT_EQ(copy->originLinVel().keyCount, 0);
  MemoryLoadStream stream;
  EXPECT_FALSE(copy->load(stream)); // a copy never loads
  // An empty name map keeps no nodes; it does not mean "no filter".
  NameMap none;
  DObjectRef<AnimData> empty(new AnimData(clip.get(), none, data_allocator));
  EXPECT_EQ(empty->channelCount(ANIM_KIND_POINT3), clip->channelCount(ANIM_KIND_POINT3));
  EXPECT_EQ(empty->channel(ANIM_KIND_POINT3, 0).nodeCount, 0);
  EXPECT_EQ(empty->posView().nodeCount, 0);
}
