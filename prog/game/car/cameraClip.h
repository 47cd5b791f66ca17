// Camera clipping: a wanted camera point pulled onto the looked-at side of the first static obstacle
// and pushed out of the static scene and the level's physical objects along the from-to line.
#pragma once
#include <math/mvu_math3d.h>

class IPhysCar;
struct CapsuleQuery;

// The physical world's capsule test (GamePhysWorld::testCapsule of the current world): true at the first
// object other than excluded that the query touches, with the points on the query and on the object.
extern bool (*phys_capsule_test_hook)(const CapsuleQuery &q, Point3 &first, Point3 &second, IPhysCar *excluded);

// from: the wanted camera point, to: the aim point; car's own shape is ignored (null: none).
Point3 moveCamera(const Point3 &from, const Point3 &to, IPhysCar *car);
// Whether a sphere at the point touches the static scene.
bool sphere_touches_static_scene(const Point3 &center, float radius);
