// The script class BezierSpline.
#include "sqBind_local.h"
#include <bindSquirrel/mvu_bezierSpline.h>
#include <vector>

namespace
{
// (points: array of Point3, closed: bool when exactly these two are given)
SQInteger bezier_ctor(HSQUIRRELVM v)
{
  // Index 1 holds the object being constructed, so the arguments start at index 2.
  SQInteger argc = sq_gettop(v) - 1;
  if (argc < 1 || sq_gettype(v, 2) != OT_ARRAY || (argc == 2 && sq_gettype(v, 3) != OT_BOOL))
    return sq_throwerror(v, "Incorrect function argument");
  bool closed = argc == 2 && SqPlus::Arg<bool>::get(v, 3);
  SQInteger count = sq_getsize(v, 2);
  std::vector<Point3> points(static_cast<size_t>(count));
  for (SQInteger i = 0; i < count; i++)
  {
    sq_pushinteger(v, i);
    // sq_get replaces the pushed index with the element, so a single pop restores the stack for
    // the next round.
    sq_get(v, 2);
    points[size_t(i)] = *SqPlus::GetInstance<Point3, true>(v, -1);
    sq_poptop(v);
  }
  BezierSpline *spline = new BezierSpline;
  // The result isn't checked: an array of fewer than two points still constructs an object, whose
  // getPoint and getDir give Point3() because it has no segments.
  spline->build(points.data(), int(count), closed);
  SqPlus::PostConstruct(v, spline);
  return 0;
}

Point3 get_point(BezierSpline &s, float d) { return s.getPoint(d); }
Point3 get_dir(BezierSpline &s, float d) { return s.getDir(d); }
} // namespace

void register_bezier_spline_class()
{
  SqPlus::SQClassDef<BezierSpline>("BezierSpline")
    .staticFuncVarArgs(&bezier_ctor, "constructor")
    .func(&get_point, "getPoint")
    .func(&get_dir, "getDir")
    .var(&BezierSpline::len, "len");
}
