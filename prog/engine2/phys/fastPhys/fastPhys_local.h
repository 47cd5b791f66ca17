// The action kinds of fast-physics systems.
#pragma once
#include <phys/mvu_fastPhys.h>
#include <string>

struct GeomNode;

// A node of the system's tree found by name (any letter case); null when absent.
struct FastPhysNodeRef
{
  std::string name;
  GeomNode *node = nullptr;
  void bind(FastPhysSystem &system);
  // The node's world matrix applied to p, or p itself without a node.
  Point3 place(const Point3 &p) const;
};

struct FastPhysIntegrate final : FastPhysAction
{
  void perform(FastPhysSystem &system) override;
  void reset(FastPhysSystem &system) override;
  int first = 0, end = 0; // points first <= i < end
};

struct FastPhysPinToNode final : FastPhysAction
{
  void bind(FastPhysSystem &system) override { node.bind(system); }
  void perform(FastPhysSystem &system) override;
  int point = 0;
  Point3 local;
  FastPhysNodeRef node;
};

struct FastPhysFollowNode final : FastPhysAction
{
  void bind(FastPhysSystem &system) override;
  void perform(FastPhysSystem &system) override;
  void reset(FastPhysSystem &system) override;
  int point = 0;
  Point3 local, prev;
  FastPhysNodeRef node;
};

struct FastPhysStick final : FastPhysAction
{
  void bind(FastPhysSystem &system) override;
  void perform(FastPhysSystem &system) override;
  int a = 0, b = 0;
  float damping = 0, rest = 0;
};

struct FastPhysElasticLink final : FastPhysAction
{
  void bind(FastPhysSystem &system) override;
  void perform(FastPhysSystem &system) override;
  int a = 0, b = 0;
  float minFactor = 1, maxFactor = 1, rest = 0, minSq = 0, maxSq = 0;
};

struct FastPhysAimNode final : FastPhysAction
{
  void bind(FastPhysSystem &system) override;
  void perform(FastPhysSystem &system) override;
  int a = 0, b = 0;
  Point3 aim;
  FastPhysNodeRef node;
  TMatrix restRot = TMatrix::IDENT;
};

struct FastPhysSegment
{
  int a, b, steps; // a negative count skips the segment
  float stepT; // 1 / steps; 0 for steps 0, which samples point a only
};

// The shape's points and segments with the half angle's functions computed once.
struct FastPhysShape
{
  void setAngle(float half_angle);
  float radius = 0, radiusSq = 0, cosA = 1, sinA = 0, cosSq = 1;
  std::vector<int> points;
  std::vector<FastPhysSegment> segments;
};

// Pushes points and sampled segments out of a shape fixed to a node; the shape's surface is the
// subclass's.
struct FastPhysCollision : FastPhysAction
{
  void bind(FastPhysSystem &system) override { node.bind(system); }
  void perform(FastPhysSystem &system) override;
  FastPhysNodeRef node;
  Point3 centre, axis1;
  FastPhysShape shape;

protected:
  // The shape's second axis in world space, for shapes that have one.
  virtual Point3 worldAxis2(const GeomNode &) const { return Point3(); }
  // The push-out normal and depth at relative position r (axes u, v in world space); false without
  // contact.
  virtual bool contact(const Point3 &r, const Point3 &u, const Point3 &v, Point3 &n, float &e) const = 0;
};

// A cone around axis1.
struct FastPhysConeCollision final : FastPhysCollision
{
private:
  bool contact(const Point3 &r, const Point3 &u, const Point3 &v, Point3 &n, float &e) const override;
};

// A wedge in the plane of axis1 and axis2.
struct FastPhysWedgeCollision final : FastPhysCollision
{
  Point3 axis2;

private:
  Point3 worldAxis2(const GeomNode &g) const override;
  bool contact(const Point3 &r, const Point3 &u, const Point3 &v, Point3 &n, float &e) const override;
};

struct FastPhysAngularSpring final : FastPhysAction
{
  void bind(FastPhysSystem &system) override;
  void perform(FastPhysSystem &system) override;
  int a = 0, b = 0;
  Point3 axis; // in the node's frame
  Point3 boundAxis; // the axis turned by the node's local rotation at bind
  FastPhysNodeRef node;
  float stiffness = 0;
};

// v / |v| by the approximate reciprocal root; zero for a degenerate vector.
Point3 fast_phys_normalize(const Point3 &v);
