// Ray casts against boxes, spheres and capsules of every size, through the shape and the scene.
#include "nxTestWorld.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Box: half extents; sphere: radius in x; capsule: radius in x, height (between the cap centres) in y.
struct Solid
{
  NxShapeType type;
  NxVec3 size;
};

// Turned by degrees about the x (0) or z (2) axis, then placed at pos.
NxMat34 turned(const NxVec3 &pos, int axis, float degrees)
{
  // The columns of M are the images of the local axes. At 90 degrees about z the x axis becomes
  // (0, 1, 0) and the y axis (-1, 0, 0), which lays a capsule, upright along y by default, along
  // x.
  const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  NxMat34 m = at(pos);
  if (axis == 0)
    m.M.col[1] = {0, c, s}, m.M.col[2] = {0, -s, c};
  else
    m.M.col[0] = {c, s, 0}, m.M.col[1] = {-s, c, 0};
  return m;
}

// One actor of one solid at pose: static, or a body whose shape sits at pose in the actor's frame.
NxActor *make(TestScene &t, const Solid &solid, const NxMat34 &pose, bool dynamic, NxMaterialIndex material = 0,
  NxU32 mask = 1, NxU32 flags = 0)
{
  // All three descriptors are filled, but only the chosen one is used. They live at function scope
  // because the actor descriptor keeps a pointer to the shape until createActor has run.
  NxBoxShapeDesc box;
  NxSphereShapeDesc sphere;
  NxCapsuleShapeDesc capsule;
  box.dimensions = solid.size;
  sphere.radius = capsule.radius = solid.size.x;
  capsule.height = solid.size.y;
  NxShapeDesc *shape = solid.type == NX_SHAPE_BOX ? static_cast<NxShapeDesc *>(&box)
    : solid.type == NX_SHAPE_SPHERE                ? static_cast<NxShapeDesc *>(&sphere)
                                                   : &capsule;
  shape->materialIndex = material;
  shape->groupsMask.bits0 = mask;
  // Added to the flags the descriptor starts with, so its defaults stay on.
  shape->shapeFlags |= flags;
  // Declared outside the branch below, since actor.body must still point to a live descriptor when
  // createActor reads it.
  NxBodyDesc body;
  body.mass = 1;
  NxActorDesc actor;
  actor.shapes.pushBack(shape);
  // Either way the shape ends up at the same place in the world, so one set of expected values
  // serves both. The body variant also proves that the local pose is applied to the ray and to the
  // result.
  if (dynamic)
  {
    shape->localPose = pose;
    actor.body = &body;
    actor.globalPose = at({0, 0, 0});
  }
  else
    actor.globalPose = pose;
  return t.scene->createActor(actor);
}

const NxVec3 down{0, -1, 0};
// Doubles, so that the expected distances carry no float rounding of their own, even for shapes
// thousands of metres across.
const double root2 = std::sqrt(2.0), root3 = std::sqrt(3.0);

// One solid, one ray and the exact answer worked out from geometry. Cases that miss stop at hits
// and leave the rest at the defaults, which are then not looked at.
struct Case
{
  const char *name;
  Solid solid;
  NxMat34 pose;
  NxRay ray;
  // Counted from the ray's origin; a surface farther off than this is a miss.
  float maxDist;
  bool hits;
  double distance = 0;
  NxVec3 normal{};
  // Applies to the distance and the impact point; normals have a fixed tolerance in expect_hit.
  // The larger tilted and lying shapes ask for a little more room.
  double tolerance = 1e-4;
};

const Case cases[] = {
  // Boxes with their top face at y = 0.
  {"box 0.5", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, -0.5f, 0}), {{0.2f, 5, -0.3f}, down}, 10, true, 5, {0, 1, 0}},
  {"box 100", {NX_SHAPE_BOX, {100, 100, 100}}, at({0, -100, 0}), {{37, 2, -81}, down}, 10, true, 2, {0, 1, 0}},
  {"tile 100", {NX_SHAPE_BOX, {100, 0.5f, 100}}, at({0, -0.5f, 0}), {{99.5f, 0.7f, 99.5f}, down}, 10, true, 0.7, {0, 1, 0}},
  {"box 2000", {NX_SHAPE_BOX, {2000, 2000, 2000}}, at({0, -2000, 0}), {{123.5f, 1.5f, -777}, down}, 10, true, 1.5, {0, 1, 0}},
  {"box 2000 far corner", {NX_SHAPE_BOX, {2000, 2000, 2000}}, at({0, -2000, 0}), {{1999, 0.6f, 1999}, down}, NX_MAX_REAL, true,
    0.6, {0, 1, 0}},
  {"box 20000", {NX_SHAPE_BOX, {20000, 20000, 20000}}, at({0, -20000, 0}), {{15000, 0.75f, -12000}, down}, 10, true, 0.75,
    {0, 1, 0}},
  {"box 20000 side", {NX_SHAPE_BOX, {20000, 20000, 20000}}, at({0, -20000, 0}), {{-20003, -5, 7}, {1, 0, 0}}, 10, true, 3,
    {-1, 0, 0}},
  // Rotated boxes: an edge up (45 degrees about z), a tilted top face (30 degrees about x).
  {"box 0.5 on edge", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, turned({0, 0, 0}, 2, 45), {{0.2f, 3, 0}, down}, 10, true,
    3 - (0.5 * root2 - 0.2), {float(1 / root2), float(1 / root2), 0}},
  {"box 2000 tilted", {NX_SHAPE_BOX, {2000, 2000, 2000}}, turned({0, -2250, 0}, 0, 30), {{50, 10, 100}, down}, 100, true,
    10 - ((2000 - 100 * 0.5) / (root3 / 2) - 2250), {0, float(root3 / 2), 0.5f}, 2e-3},
  // Spheres and capsules.
  {"sphere 0.3", {NX_SHAPE_SPHERE, {0.3f, 0, 0}}, at({1, 0.3f, 2}), {{1.1f, 4, 2}, down}, 10, true,
    4 - (0.3 + std::sqrt(0.08)), {float(0.1 / 0.3), float(std::sqrt(0.08) / 0.3), 0}},
  {"sphere 5000", {NX_SHAPE_SPHERE, {5000, 0, 0}}, at({0, -5000, 0}), {{30, 2, 40}, down}, 10, true,
    2 + 5000 - std::sqrt(5000.0 * 5000 - 2500), {0.006f, float(std::sqrt(5000.0 * 5000 - 2500) / 5000), 0.008f}},
  {"capsule side", {NX_SHAPE_CAPSULE, {0.2f, 1, 0}}, at({0, 0, 0}), {{-3, 0.1f, 0}, {1, 0, 0}}, 10, true, 2.8, {-1, 0, 0}},
  {"capsule cap", {NX_SHAPE_CAPSULE, {0.2f, 1, 0}}, at({0, 0, 0}), {{0.1f, 3, 0}, down}, 10, true,
    3 - (0.5 + std::sqrt(0.03)), {0.5f, float(std::sqrt(0.03) / 0.2), 0}},
  {"capsule 1000 lying, side", {NX_SHAPE_CAPSULE, {1000, 4000, 0}}, turned({0, -1000, 0}, 2, 90), {{1500, 3, 200}, down}, 100,
    true, 3 + 1000 - std::sqrt(1e6 - 4e4), {0, float(std::sqrt(1e6 - 4e4) / 1000), 0.2f}, 1e-3},
  {"capsule 1000 lying, cap", {NX_SHAPE_CAPSULE, {1000, 4000, 0}}, turned({0, -1000, 0}, 2, 90), {{2500, 3, 0}, down}, 1000,
    true, 3 + 1000 - std::sqrt(1e6 - 25e4), {0.5f, float(root3 / 2), 0}, 1e-3},
  // Starts inside: a hit at once, facing back along the ray.
  {"inside box 0.5", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, 0, 0}), {{0, -0.2f, 0}, down}, 10, true, 0, {0, 1, 0}},
  {"inside box 2000", {NX_SHAPE_BOX, {2000, 2000, 2000}}, at({0, -2000, 0}), {{10, -0.01f, 10}, down}, 10, true, 0, {0, 1, 0}},
  {"inside sphere", {NX_SHAPE_SPHERE, {0.3f, 0, 0}}, at({0, 0, 0}), {{0.1f, 0, 0}, {-1, 0, 0}}, 10, true, 0, {1, 0, 0}},
  {"inside capsule", {NX_SHAPE_CAPSULE, {0.2f, 1, 0}}, at({0, 0, 0}), {{0, 0.6f, 0}, down}, 10, true, 0, {0, 1, 0}},
  // Grazing: a ray in a face's plane touches the box; a hair outside misses, a hair inside hits.
  {"along the top face", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, 0, 0}), {{-3, 0.5f, 0}, {1, 0, 0}}, 10, true, 2.5,
    {-1, 0, 0}},
  {"just under the top face", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, 0, 0}), {{-3, 0.4999f, 0}, {1, 0, 0}}, 10, true, 2.5,
    {-1, 0, 0}},
  {"just over the top face", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, 0, 0}), {{-3, 0.5001f, 0}, {1, 0, 0}}, 10, false},
  {"down a side face", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, 0, 0}), {{0.5f, 3, 0}, down}, 10, true, 2.5, {0, 1, 0}},
  {"down just past a side face", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, 0, 0}), {{0.5001f, 3, 0}, down}, 10, false},
  {"down just inside box 2000", {NX_SHAPE_BOX, {2000, 2000, 2000}}, at({0, -2000, 0}), {{1999.99f, 2, 0}, down}, 10, true, 2,
    {0, 1, 0}},
  {"down just past box 2000", {NX_SHAPE_BOX, {2000, 2000, 2000}}, at({0, -2000, 0}), {{2000.01f, 2, 0}, down}, 10, false},
  // Misses by a little: beside, short of, or away from the shape.
  {"beside sphere", {NX_SHAPE_SPHERE, {0.3f, 0, 0}}, at({0, 0, 0}), {{0.301f, 3, 0}, down}, 10, false},
  {"beside capsule", {NX_SHAPE_CAPSULE, {0.2f, 1, 0}}, at({0, 0, 0}), {{0, 0.1f, 0.201f}, {1, 0, 0}}, 10, false},
  {"beside sphere 5000", {NX_SHAPE_SPHERE, {5000, 0, 0}}, at({0, -5000, 0}), {{5000.5f, 2, 0}, down}, 10000, false},
  {"short of box 0.5", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, -0.5f, 0}), {{0, 5, 0}, down}, 4.99f, false},
  {"reaching box 0.5", {NX_SHAPE_BOX, {0.5f, 0.5f, 0.5f}}, at({0, -0.5f, 0}), {{0, 5, 0}, down}, 5.01f, true, 5, {0, 1, 0}},
  {"short of box 20000", {NX_SHAPE_BOX, {20000, 20000, 20000}}, at({0, -20000, 0}), {{3, 1, 4}, down}, 0.999f, false},
  {"away from box 2000", {NX_SHAPE_BOX, {2000, 2000, 2000}}, at({0, -2000, 0}), {{0, 1, 0}, {0, 1, 0}}, 100, false},
};

// Checks one answer, whichever query gave it; via names that query in the messages. The assertion
// returns from this helper only, so a wrong case does not stop the ones after it.
void expect_hit(const Case &c, bool hit, const NxRaycastHit &h, NxShape *shape, NxMaterialIndex material, const char *via)
{
  ASSERT_EQ(hit, c.hits) << c.name << " via " << via;
  // After an expected miss the contents of h are not part of the contract checked here.
  if (!c.hits)
    return;
  EXPECT_EQ(h.shape, shape) << c.name << " via " << via;
  EXPECT_NEAR(h.distance, c.distance, c.tolerance) << c.name << " via " << via;
  for (int i = 0; i < 3; i++)
  {
    EXPECT_NEAR(h.worldNormal[i], c.normal[i], 1e-4f) << c.name << " via " << via << " axis " << i;
    // The impact must lie on the ray itself. This takes dir to be of unit length, as it is
    // throughout the table.
    EXPECT_NEAR(h.worldImpact[i], c.ray.orig[i] + c.ray.dir[i] * c.distance, c.tolerance) << c.name << " via " << via;
  }
  // Primitives have no triangles to tell apart, so the face is 0.
  EXPECT_EQ(h.faceID, 0u) << c.name << " via " << via;
  EXPECT_EQ(h.materialIndex, material) << c.name << " via " << via;
}
} // namespace

// Runs the whole table twice, on static actors and on bodies, and asks the shape and then the
// scene each time. Both routes must give the same answer.
TEST(NxRaycast, PrimitivesAnswerExactlyAtEverySize)
{
  for (bool dynamic : {false, true})
    for (const Case &c : cases)
    {
      // A fresh scene per case leaves the solid as the only thing the scene query can find.
      TestScene t;
      NxMaterialDesc md;
      // A created material rather than the default 0, so that an index nobody filled in would
      // show.
      const NxMaterialIndex material = t.scene->createMaterial(md)->getMaterialIndex();
      NxShape *shape = make(t, c.solid, c.pose, dynamic, material)->getShapes()[0];
      NxRaycastHit h;
      // The cast runs while the arguments are evaluated and h goes in by reference, so the helper
      // sees what the cast wrote.
      expect_hit(c, shape->raycast(c.ray, c.maxDist, 0, h, true), h, shape, material, dynamic ? "body shape" : "static shape");
      // Cleared, or the shape's answer could pass for the scene's.
      h = NxRaycastHit();
      expect_hit(c, t.scene->raycastClosestShape(c.ray, h, c.maxDist) != nullptr, h, shape, material,
        dynamic ? "body scene" : "static scene");
    }
}

TEST(NxRaycast, SceneTakesTheNearestShapeItsFiltersLetThrough)
{
  TestScene t;
  // Slabs under the ray with their tops at 3, 2, 1 and 0; the one at 1 is the second shape of a body.
  make(t, {NX_SHAPE_BOX, {2000, 0.5f, 2000}}, at({0, 2.5f, 0}), false, 0, 1, NX_SF_DISABLE_RAYCASTING);
  // Keeps the default mask of 1 from make. Its top is at 1.5 + 0.5 = 2, so the ray from y = 10
  // meets it after 8 m.
  NxShape *high = make(t, {NX_SHAPE_BOX, {2000, 0.5f, 2000}}, at({0, 1.5f, 0}), false)->getShapes()[0];
  // The first shape sits 50 m to the side, out of the ray's way; it is there so that the slab
  // added next is not the body's first shape.
  NxActor *body = make(t, {NX_SHAPE_SPHERE, {0.1f, 0, 0}}, at({50, 0, 0}), true);
  NxBoxShapeDesc middle;
  middle.dimensions = {5, 0.5f, 5};
  middle.localPose = at({0, 0.5f, 0});
  middle.groupsMask.bits0 = 2;
  NxShape *mid = body->createShape(middle);
  // A lying capsule of radius 1 with its centre at y = -1, so its highest line is at y = 0 and the
  // ray touches it after 10 m.
  NxShape *low = make(t, {NX_SHAPE_CAPSULE, {1, 10, 0}}, turned({0, -1, 0}, 2, 90), false, 0, 4)->getShapes()[0];
  const NxRay ray{{0, 10, 0}, down};
  NxGroupsMask mask;
  // A mask lets through the shapes that share a bit with it. Mask 6 is 2 | 4 and admits mid and
  // low, of which mid is nearer at 9 m. Mask 8 matches none, and 8.9 m stops 0.1 m short of mid.
  // The slab at the top has raycasting disabled and may not appear even without a mask.
  struct Query
  {
    NxU32 mask; // 0: none
    float maxDist;
    NxShape *shape;
    float distance;
  } queries[] = {{0, NX_MAX_REAL, high, 8}, {1, 100, high, 8}, {2, 100, mid, 9}, {4, 100, low, 10}, {6, 100, mid, 9},
    {2, 8.9f, nullptr, 0}, {8, 100, nullptr, 0}};
  for (const Query &q : queries)
  {
    mask.bits0 = q.mask;
    NxRaycastHit h;
    // A zero mask is passed as a null pointer, which means no filtering, rather than as a mask
    // that matches nothing.
    ASSERT_EQ(t.scene->raycastClosestShape(ray, h, q.maxDist, q.mask ? &mask : nullptr), q.shape) << q.mask;
    if (q.shape)
    {
      EXPECT_NEAR(h.distance, q.distance, 1e-4f) << q.mask;
    }
  }
}
