// The "fph0" reader: points, then the init and update action lists.
#include "fastPhys_local.h"
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <cmath>

namespace
{
[[noreturn]] void load_fail(const char *what)
{
  set_fatal_location("phys/fastPhys", 60);
  fatal_error("exception: IGenLoad::LoadException(\"%s\",cb.tell())", what);
}

const int MAX_SEGMENT_STEPS = 4096;

struct Reader
{
  IGenLoad &cb;
  int pointCount;

  int32_t count()
  {
    const int32_t n = cb.readInt();
    if (n < 0)
      load_fail("invalid count");
    return n;
  }
  int32_t point()
  {
    const int32_t i = cb.readInt();
    if (i < 0 || i >= pointCount)
      load_fail("invalid point index");
    return i;
  }
  float real() { return cb.readReal(); }
  Point3 point3()
  {
    const float x = real(), y = real();
    return Point3(x, y, real());
  }
  std::string name()
  {
    std::string s(cb.readUInt16(), '\0');
    cb.read(s.data(), int(s.size()));
    return s;
  }
  void shape(FastPhysShape &s)
  {
    s.radius = real();
    s.setAngle(real());
    // Appended one by one, so a damaged count ends at the stream's end.
    for (int n = count(), i = 0; i < n; i++)
      s.points.push_back(point());
    for (int m = count(), i = 0; i < m; i++)
    {
      FastPhysSegment seg;
      seg.a = point();
      seg.b = point();
      seg.steps = cb.readInt();
      // Every update samples each segment steps + 1 times.
      if (seg.steps > MAX_SEGMENT_STEPS)
        load_fail("invalid segment steps");
      seg.stepT = seg.steps > 0 ? 1.0f / float(seg.steps) : 0.0f;
      s.segments.push_back(seg);
    }
  }

  std::unique_ptr<FastPhysAction> action();
};

std::unique_ptr<FastPhysAction> Reader::action()
{
  const int32_t kind = cb.readInt();
  switch (kind)
  {
    case FPH_INTEGRATE:
    {
      auto a = std::make_unique<FastPhysIntegrate>();
      a->first = cb.readInt();
      a->end = cb.readInt();
      if (a->first < 0 || a->end > pointCount || a->first > a->end)
        load_fail("invalid point index");
      return a;
    }
    case FPH_PIN_TO_NODE:
    {
      auto a = std::make_unique<FastPhysPinToNode>();
      a->point = point();
      a->local = point3();
      a->node.name = name();
      return a;
    }
    case FPH_FOLLOW_NODE:
    {
      auto a = std::make_unique<FastPhysFollowNode>();
      a->point = point();
      a->local = point3();
      a->node.name = name();
      return a;
    }
    case FPH_STICK:
    {
      auto a = std::make_unique<FastPhysStick>();
      a->a = point();
      a->b = point();
      a->damping = real();
      return a;
    }
    case FPH_ELASTIC_LINK:
    {
      auto a = std::make_unique<FastPhysElasticLink>();
      a->a = point();
      a->b = point();
      a->minFactor = real();
      a->maxFactor = real();
      return a;
    }
    case FPH_AIM_NODE:
    {
      auto a = std::make_unique<FastPhysAimNode>();
      a->a = point();
      a->b = point();
      a->aim = point3();
      a->node.name = name();
      return a;
    }
    case FPH_CONE_COLLISION:
    {
      auto a = std::make_unique<FastPhysConeCollision>();
      a->node.name = name();
      a->centre = point3();
      a->axis1 = point3();
      shape(a->shape);
      return a;
    }
    case FPH_WEDGE_COLLISION:
    {
      auto a = std::make_unique<FastPhysWedgeCollision>();
      a->node.name = name();
      a->centre = point3();
      a->axis1 = point3();
      a->axis2 = point3();
      shape(a->shape);
      return a;
    }
    case FPH_ANGULAR_SPRING:
    {
      auto a = std::make_unique<FastPhysAngularSpring>();
      a->a = point();
      a->b = point();
      a->axis = point3();
      a->node.name = name();
      a->stiffness = real();
      return a;
    }
    default: load_fail("invalid action");
  }
}
} // namespace

bool FastPhysSystem::load(IGenLoad &cb)
{
  if (uint32_t(cb.readInt()) != 0x30687066) // "fph0"
    load_fail("bad file ID");
  Reader r{cb, 0};
  const int32_t n = r.count();
  for (int i = 0; i < n; i++)
  {
    FastPhysPoint p{};
    p.gravity = r.real();
    p.damping = r.real();
    points.push_back(p);
  }
  r.pointCount = n;
  for (auto *list : {&initActions, &updateActions})
    for (int k = r.count(), i = 0; i < k; i++)
      list->push_back(r.action());
  return true;
}
