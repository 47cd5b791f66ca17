// The static scene's shadow receiver: trees of both versions written by the shadow-tree writer load
// and register, damaged trees end in the fatal error, casters get the faces of the leaves they meet
// (lit faces only with a light), and the cache reuses, expires and caps its entries.
#include "sceneShadowsFixture.h"

#include <math/mvu_random.h>

#include <gmock/gmock.h>

#include <algorithm>

using namespace shadowtest;
using ::testing::HasSubstr;

namespace
{
const BBox3 FLOOR_BOX = box({0, -1, 0}, {8, 1, 8});

class SceneShadows : public SceneShadowsTest
{
protected:
  void SetUp() override
  {
    SceneShadowsTest::SetUp();
    floor = floor_data(8);
    map.data = {floor.get()};
  }
  std::unique_ptr<SceneShadowReceiver> floorReceiver(int depth = 2, int32_t version = SHADOW_TREE_VERSION,
    std::vector<ShadowFaceDesc> faces = floor_faces(8))
  {
    const std::unique_ptr<ShadowNodeDesc> tree = shadow_quadtree(depth, FLOOR_BOX, faces);
    return load(shadow_tree_bytes(version, depth, tree.get()));
  }
  // Faces of all pieces of the result, sorted.
  static std::vector<int> faces_of(const ShadowGeomEntry *e, const GlobalVertexData &data)
  {
    std::vector<int> out;
    if (!e)
      return out;
    uint16_t *src = nullptr;
    EXPECT_TRUE(data.getIB()->lock(0, 0, &src, VBLOCK_READONLY));
    const int count = data.getIB()->ressize() / 6;
    for (const ShadowGeomPiece &p : e->pieces)
    {
      const std::vector<uint16_t> idx = piece_indices(p);
      for (size_t i = 0; i < idx.size(); i += 3)
        for (int f = 0; f < count; f++)
          if (std::equal(idx.begin() + long(i), idx.begin() + long(i) + 3, src + 3 * f))
          {
            out.push_back(f);
            break;
          }
    }
    data.getIB()->unlock();
    std::sort(out.begin(), out.end());
    return out;
  }

  VertexDataPtr floor;
};

// Faces of the quads x0 <= x < x1, z0 <= z < z1 of the 8 x 8 floor.
std::vector<int> quad_faces(int x0, int x1, int z0, int z1)
{
  std::vector<int> out;
  for (int z = z0; z < z1; z++)
    for (int x = x0; x < x1; x++)
      out.insert(out.end(), {2 * (8 * z + x), 2 * (8 * z + x) + 1});
  std::sort(out.begin(), out.end());
  return out;
}
} // namespace

TEST_F(SceneShadows, ATreeLoadsRegistersAndLeavesTheRegistryWithItsReceiver)
{
  StandInObjectShadows shadows;
  int end = 0;
  const std::unique_ptr<ShadowNodeDesc> tree = shadow_quadtree(2, FLOOR_BOX, floor_faces(8));
  const std::vector<uint8_t> bytes = shadow_tree_bytes(SHADOW_TREE_VERSION, 2, tree.get());
  std::unique_ptr<SceneShadowReceiver> r = load(bytes, &end);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(end, int(bytes.size()));
  EXPECT_EQ(r->getDepth(), 2);
  ASSERT_EQ(shadow_receivers_count(), 1);
  EXPECT_EQ(shadow_receiver_get(0), r.get());
  EXPECT_EQ(shadow_receiver_get_data(0), &shadows.holder);
  EXPECT_EQ(shadows.classes, std::vector<std::string>({"shadow"}));
  ASSERT_EQ(shadows.material.checked.size(), 1u);
  EXPECT_EQ(shadows.material.checked[0].type, 0x20000);
  EXPECT_EQ(shadows.material.checked[0].usage, 0);
  EXPECT_EQ(shadows.material.elemsMade, 1);
  EXPECT_EQ(shadows.refs, 2); // the receiver's and its registry entry's
  EXPECT_EQ(r->registerReceiver(), 0); // already registered
  EXPECT_EQ(shadow_receivers_count(), 1);
  r.reset();
  EXPECT_EQ(shadow_receivers_count(), 0);
  EXPECT_EQ(shadows.refs, 0);
}

TEST_F(SceneShadows, AMaterialThatRefusesTheVerticesIsFatal)
{
  StandInObjectShadows shadows;
  shadows.material.accept = false;
  EXPECT_THAT(mvu::fatal_text_of([&] { floorReceiver(); }), HasSubstr("invalid channels for: shadow"));
  EXPECT_EQ(shadow_receivers_count(), 0);
  EXPECT_EQ(shadows.refs, 0);
}

TEST_F(SceneShadows, AnotherVersionLeavesNoReceiverAndTheStreamWhereItWas)
{
  const std::unique_ptr<ShadowNodeDesc> tree = shadow_quadtree(1, FLOOR_BOX, floor_faces(8));
  for (int32_t version : {0x20061206, 0, 0x20051100})
  {
    int end = -1;
    EXPECT_EQ(load(shadow_tree_bytes(version, 1, tree.get()), &end), nullptr) << std::hex << version;
    EXPECT_EQ(end, 0);
  }
  EXPECT_EQ(shadow_receivers_count(), 0);
}

// A face whose centre lies in the first quarter but which reaches across the floor (a street's long
// triangle) is found for a caster over the far corner once the tree knows its bounds; without them
// only its own quarter holds it.
TEST_F(SceneShadows, AFaceReachingBeyondItsQuarterIsFoundWhereItReaches)
{
  const BBox3 farCorner = box({6.5f, 0, 6.5f}, {7.5f, 1, 7.5f});
  for (bool bounded : {true, false})
  {
    std::vector<ShadowFaceDesc> faces = floor_faces(8);
    faces.resize(1);
    if (bounded)
      faces[0].bounds = FLOOR_BOX;
    std::unique_ptr<SceneShadowReceiver> r = floorReceiver(2, SHADOW_TREE_VERSION, faces);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(faces_of(r->prepareForCaster(farCorner, nullptr), *floor), bounded ? std::vector<int>{0} : std::vector<int>{})
      << bounded;
  }
}

TEST_F(SceneShadows, ATreeOfDepthZeroRegistersWithoutGeometry)
{
  std::unique_ptr<SceneShadowReceiver> r = load(shadow_tree_bytes(SHADOW_TREE_VERSION, 0, nullptr));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(shadow_receivers_count(), 1);
  EXPECT_FALSE(r->wantsShadow({{1, 0, 1}, 5, 25}));
  EXPECT_EQ(r->prepareForCaster(box({0, 0, 0}, {1, 1, 1}), nullptr), nullptr);
}

TEST_F(SceneShadows, DamagedTreesAreTheFatalError)
{
  const struct
  {
    const char *what;
    int32_t depth;
    std::vector<ShadowFaceDesc> faces;
    const char *text;
  } cases[] = {
    {"a negative depth", -1, {}, "invalid shadow tree: depth -1"},
    {"a depth too deep", SHADOW_TREE_MAX_DEPTH + 1, {}, "invalid shadow tree: depth 25"},
    {"an unknown vertex data", 1, {{{1, 0, 1}, 3, 0, 0}}, "vertex data 3"},
    {"a face past the vertex data", 1, {{{1, 0, 1}, 0, 128, 0}}, "face 128 of 128"},
    {"a negative face", 1, {{{1, 0, 1}, 0, -1, 0}}, "face -1"},
    {"a face beyond 16 bits", 1, {{{1, 0, 1}, 0, 65536 + 3, 0}}, "face 65539"},
  };
  for (const auto &c : cases)
  {
    const std::unique_ptr<ShadowNodeDesc> tree = shadow_quadtree(c.depth > 0 ? c.depth : 1, FLOOR_BOX, c.faces);
    const std::vector<uint8_t> bytes = shadow_tree_bytes(SHADOW_TREE_VERSION, c.depth, c.depth > 0 ? tree.get() : nullptr);
    EXPECT_THAT(mvu::fatal_text_of([&] { load(bytes); }), HasSubstr(c.text)) << c.what;
    EXPECT_EQ(shadow_receivers_count(), 0) << c.what;
  }
  // A tree cut short is the stream's fatal error.
  const std::unique_ptr<ShadowNodeDesc> tree = shadow_quadtree(2, FLOOR_BOX, floor_faces(8));
  std::vector<uint8_t> cut = shadow_tree_bytes(SHADOW_TREE_VERSION, 2, tree.get());
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(mvu::fatal_text_of([&] { load(cut); }).empty());
}

TEST_F(SceneShadows, ACasterGetsTheFacesOfTheLeavesItsGrownBoxMeets)
{
  const struct
  {
    BBox3 caster;
    std::vector<int> faces;
  } cases[] = {
    {box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f}), quad_faces(0, 2, 0, 2)},     // grown to 1.8: one leaf
    {box({1.2f, 0, 0.2f}, {1.8f, 1, 0.8f}), quad_faces(0, 4, 0, 2)},     // grown to 2.8: two leaves
    {box({4.5f, 0, 4.5f}, {5.5f, 1, 5.5f}), quad_faces(2, 8, 2, 8)},     // nine leaves
  };
  // A receiver each: the later casters lie inside the earlier ones' cached boxes.
  for (size_t i = 0; i < std::size(cases); i++)
  {
    std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
    ShadowGeomEntry *e = r->prepareForCaster(cases[i].caster, nullptr);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(faces_of(e, *floor), cases[i].faces) << i;
    ASSERT_EQ(e->pieces.size(), 1u);
    EXPECT_EQ(e->pieces[0].vb, floor->getVB());
    EXPECT_EQ(e->pieces[0].stride, 12);
    EXPECT_EQ(e->pieces[0].vdecl, floor->getVDecl());
  }
  // Boxes that touch count: a caster grown to end exactly at 2 meets the leaves beyond.
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  ShadowGeomEntry *touching = r->prepareForCaster(box({0.5f, 0, 0.5f}, {1, 1, 1}), nullptr);
  EXPECT_EQ(faces_of(touching, *floor), quad_faces(0, 4, 0, 4));
}

TEST_F(SceneShadows, WithALightOnlyFacesTurnedToItAreCut)
{
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  const Point3 down(0, -3, 0), up(0, 1, 0), grazing(1, -0.05f, 0);
  EXPECT_EQ(faces_of(r->prepareForCaster(box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f}), &down), *floor), quad_faces(0, 2, 0, 2));
  // Lit from below or along the floor: nothing is cut, and the caster gets no geometry.
  EXPECT_EQ(r->prepareForCaster(box({4.2f, 0, 4.2f}, {4.8f, 1, 4.8f}), &up), nullptr);
  EXPECT_EQ(r->prepareForCaster(box({2.2f, 0, 6.2f}, {2.8f, 1, 6.8f}), &grazing), nullptr);
  EXPECT_EQ(r->entryCount(), 3);
}

// The object shadows leave out shadows whose receiving faces lie off the view: with a light the entry
// holds the box of the faces it cut; without one it reads no vertex and cannot tell.
TEST_F(SceneShadows, AnEntryCutForALightIsBoundedByItsFaces)
{
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  const Point3 down(0, -1, 0);
  const ShadowGeomEntry *lit = r->prepareForCaster(box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f}), &down);
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->bounds.lim[0], Point3(0, 0, 0));
  EXPECT_EQ(lit->bounds.lim[1], Point3(2, 0, 2));
  const ShadowGeomEntry *unlit = r->prepareForCaster(box({4.2f, 0, 4.2f}, {4.8f, 1, 4.8f}), nullptr);
  ASSERT_NE(unlit, nullptr);
  EXPECT_EQ(unlit->bounds.lim[0].x, -FLT_MAX);
  EXPECT_EQ(unlit->bounds.lim[1].y, FLT_MAX);
}

TEST_F(SceneShadows, ElementsThatTakeNoShadowsAreLeftOutExceptInTheOldVersion)
{
  std::vector<ShadowFaceDesc> faces = floor_faces(8);
  for (ShadowFaceDesc &f : faces)
    f.flags = f.face % 2;
  const BBox3 caster = box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f});
  std::vector<int> even;
  for (int f : quad_faces(0, 2, 0, 2))
    if (f % 2 == 0)
      even.push_back(f);
  std::unique_ptr<SceneShadowReceiver> current = floorReceiver(2, SHADOW_TREE_VERSION, faces);
  EXPECT_EQ(faces_of(current->prepareForCaster(caster, nullptr), *floor), even);
  current.reset();
  // The old version stores no flags: every element takes shadows.
  std::unique_ptr<SceneShadowReceiver> old = floorReceiver(2, SHADOW_TREE_VERSION_NO_FLAGS, faces);
  EXPECT_EQ(faces_of(old->prepareForCaster(caster, nullptr), *floor), quad_faces(0, 2, 0, 2));
}

TEST_F(SceneShadows, EachVertexBufferGetsAPieceOfItsOwn)
{
  VertexDataPtr second = floor_data(8);
  map.data.push_back(second.get());
  std::vector<ShadowFaceDesc> faces = floor_faces(8);
  for (ShadowFaceDesc f : floor_faces(8, 1))
    if (f.face % 4 == 0)
      faces.push_back(f);
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver(1, SHADOW_TREE_VERSION, faces);
  ShadowGeomEntry *e = r->prepareForCaster(box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f}), nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->pieces.size(), 2u);
  int firstFaces = 0, secondFaces = 0;
  for (const ShadowGeomPiece &p : e->pieces)
    (p.vb == floor->getVB() ? firstFaces : secondFaces) += p.faceCount;
  EXPECT_EQ(firstFaces, 32);  // the 16 quads of the leaf
  EXPECT_EQ(secondFaces, 8);
}

TEST_F(SceneShadows, RunsOfMoreThan65536IndicesOrOf32BitIndicesAreNeverCut)
{
  for (int extra : {21845 - 128, 21846 - 128})
  {
    SCOPED_TRACE(extra);
    VertexDataPtr big = floor_data(8, extra);
    map.data = {big.get()};
    std::vector<ShadowFaceDesc> faces;
    for (int f = 0; f < 128 + extra; f++)
      faces.push_back({{0.5f, 0, 0.5f}, 0, f, 0});
    std::unique_ptr<SceneShadowReceiver> r = floorReceiver(1, SHADOW_TREE_VERSION, faces);
    ShadowGeomEntry *e = r->prepareForCaster(box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f}), nullptr);
    if (3 * (128 + extra) <= 65536)
    {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->pieces[0].faceCount, 128 + extra);
    }
    else
      EXPECT_EQ(e, nullptr);
  }
  VertexDataPtr wide = floor_data(8, 0, 65536);
  ASSERT_NE(wide->getIB()->getFlags() & VBCF_INDEX32, 0);
  map.data = {wide.get()};
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  EXPECT_EQ(r->prepareForCaster(box({0.2f, 0, 0.2f}, {0.8f, 1, 0.8f}), nullptr), nullptr);
}

TEST_F(SceneShadows, ACachedEntryServesCastersInsideItsBoxThatAreNotMuchSmaller)
{
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  ShadowGeomEntry *first = r->prepareForCaster(box({3, 0, 3}, {5, 2, 5}), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->box.lim[0], Point3(2, -1, 2));
  EXPECT_EQ(first->box.lim[1], Point3(6, 3, 6));
  const int32_t expiry = first->expiry;
  EXPECT_GE(expiry, clock_now + 1500);
  EXPECT_LE(expiry, clock_now + 2500);
  clock_now += 1000;
  // Moved by less than 1 m: reused and renewed.
  EXPECT_EQ(r->prepareForCaster(box({3.9f, 0.9f, 2.1f}, {5.9f, 2.9f, 4.1f}), nullptr), first);
  EXPECT_GE(first->expiry, clock_now + 1500);
  EXPECT_EQ(r->entryCount(), 1);
  // Another caster of the same diagonal, and one half as long: still reused.
  EXPECT_EQ(r->prepareForCaster(box({2.5f, 0, 2.5f}, {4.5f, 2, 4.5f}), nullptr), first);
  EXPECT_EQ(r->prepareForCaster(box({3.5f, 0.5f, 3.5f}, {4.5f, 1.5f, 4.5f}), nullptr), first);
  // Shrunk to less than half, or moved out: new entries.
  EXPECT_NE(r->prepareForCaster(box({3.55f, 0.55f, 3.55f}, {4.45f, 1.45f, 4.45f}), nullptr), first);
  EXPECT_NE(r->prepareForCaster(box({4.5f, 0, 3}, {6.5f, 2, 5}), nullptr), first);
  EXPECT_EQ(r->entryCount(), 3);
}

TEST_F(SceneShadows, EntriesExpireAndAnEmptyOneStaysUntilThen)
{
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  // Far from every leaf: no geometry, but an entry all the same, reused while it lives.
  EXPECT_EQ(r->prepareForCaster(box({50, 0, 50}, {54, 4, 54}), nullptr), nullptr);
  ASSERT_EQ(r->entryCount(), 1);
  EXPECT_TRUE(r->entry(0).pieces.empty());
  EXPECT_EQ(r->prepareForCaster(box({50, 0, 50}, {54, 4, 54}), nullptr), nullptr);
  EXPECT_EQ(r->entryCount(), 1);
  ShadowGeomEntry *small = r->prepareForCaster(box({1, 0, 1}, {2, 1, 2}), nullptr);
  ASSERT_NE(small, nullptr);
  // A small unchanged caster reuses its entry although its grown box is more than twice as long.
  EXPECT_EQ(r->prepareForCaster(box({1, 0, 1}, {2, 1, 2}), nullptr), small);
  EXPECT_EQ(r->entryCount(), 2);
  clock_now += 1499;
  shadow_receivers_update();
  EXPECT_EQ(r->entryCount(), 2);
  clock_now += 1002;
  shadow_receivers_update();
  EXPECT_EQ(r->entryCount(), 0);
}

TEST_F(SceneShadows, TheCacheKeepsTheTwoHundredLatestExpiries)
{
  std::unique_ptr<SceneShadowReceiver> r = floorReceiver();
  for (int i = 0; i < 230; i++)
    r->prepareForCaster(box({float(i) * 10, 0, 0}, {float(i) * 10 + 1, 1, 1}), nullptr);
  ASSERT_EQ(r->entryCount(), 230);
  std::vector<int32_t> expiries;
  for (int i = 0; i < r->entryCount(); i++)
    expiries.push_back(r->entry(i).expiry);
  std::sort(expiries.begin(), expiries.end());
  expiries.erase(expiries.begin(), expiries.begin() + 30);
  r->update(0);
  ASSERT_EQ(r->entryCount(), 200);
  std::vector<int32_t> kept;
  for (int i = 0; i < r->entryCount(); i++)
    kept.push_back(r->entry(i).expiry);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, expiries);
}

TEST_F(SceneShadows, TheRegistryAsksEveryReceiverInOrder)
{
  std::unique_ptr<SceneShadowReceiver> left = floorReceiver();
  VertexDataPtr other = floor_data(8);
  map.data = {other.get()};
  std::unique_ptr<SceneShadowReceiver> right = floorReceiver();
  ASSERT_EQ(shadow_receivers_count(), 2);
  EXPECT_TRUE(shadow_receivers_any_wants({{9, 0, 4}, 1.5f, 2.25f}));  // 1 m from the root's box
  EXPECT_FALSE(shadow_receivers_any_wants({{9, 3, 4}, 1.5f, 2.25f})); // sqrt(1 + 4) away
  EXPECT_TRUE(shadow_receivers_prepare(box({1, 0, 1}, {2, 1, 2}), nullptr));
  EXPECT_NE(shadow_receiver_get_result(0), nullptr);
  EXPECT_NE(shadow_receiver_get_result(1), nullptr);
  EXPECT_EQ(shadow_receiver_get_result(1)->pieces[0].vb, other->getVB());
  EXPECT_FALSE(shadow_receivers_prepare(box({50, 0, 50}, {51, 1, 51}), nullptr));
  EXPECT_EQ(shadow_receiver_get_result(0), nullptr);
  left.reset();
  ASSERT_EQ(shadow_receivers_count(), 1);
  EXPECT_EQ(shadow_receiver_get(0), right.get());
}

TEST_F(SceneShadows, ExpiriesAreStaggeredOverASecondByTheDrawingGenerator)
{
  // Seeds whose next generator value is 0, 16384 and 32767. The engine's shared state is left alone:
  // the frames drawn between two act steps must not change what the world draws next.
  const struct
  {
    uint32_t seed;
    int32_t ahead;
  } cases[] = {{0, 1500}, {0x3C77A683u, 2000}, {0x9112A683u, 2499}};
  random_seed = 77;
  for (const auto &c : cases)
  {
    draw_random_seed = c.seed;
    int32_t t = 0;
    reset_shadow_expiry(t);
    EXPECT_EQ(t - clock_now, c.ahead) << std::hex << c.seed;
  }
  EXPECT_EQ(random_seed, 77u);
  // Millisecond times wrap as 32-bit words.
  clock_now = 0x7FFFFF00;
  draw_random_seed = 0;
  int32_t t = 0;
  reset_shadow_expiry(t);
  EXPECT_EQ(int32_t(uint32_t(t) - uint32_t(clock_now)), 1500);
}
