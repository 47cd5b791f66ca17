/*
 * Shapes the rays that an obstacle map traces, either as native arcs or by asking a script. In
 * both, init stores the car's matrix and has to run before getRayNode, which builds its world
 * points from it.
 */
#include "racerAi.h"
#include <cmath>

void RoseRaysGenerator::init(const TMatrix &tm, const Point3 &velocity)
{
  carTm = tm;
  const float v = velocity.length();
  // The floor keeps the division below finite for a standing car. The bend shrinks with speed: the
  // outermost ray's angle, k squared, is about 1.15 at 15 and 0.18 at 30.
  speed = v > 15.f ? v : 15.f;
  k = std::atan(wheelBase * gravity * gripFactor / (speed * speed));
}

void RoseRaysGenerator::getRayNode(Point3 &out, float t, float x)
{
  // A zero angle would make the radius infinite; 0.0001 gives 2.8 / 0.0001 = 28000, which is as
  // good as straight.
  float c = getAngle(x);
  if (c == 0)
    c = 0.0001f;
  const float L = getLength(x);
  const float R = wheelBase / std::tan(c);
  const float phi = L * t / R;
  const float side = (speed > 15.f ? 1.8f : 1.0f) * lateralSpread * x + R - R * std::cos(phi);
  const float forward = R * std::sin(phi);
  out = carTm.col[3] + carTm.col[0] * side + carTm.col[1] * 0.3f + carTm.col[2] * forward;
}

namespace
{
// The instance's integer member, or the default when it is absent or not a number.
int member_int(HSQUIRRELVM v, const char *name, int otherwise)
{
  int result = otherwise;
  sq_pushstring(v, name, -1);
  if (SQ_SUCCEEDED(sq_get(v, -2)))
  {
    SQInteger i;
    if (sq_gettype(v, -1) != OT_NULL && SQ_SUCCEEDED(sq_getinteger(v, -1, &i)))
      result = int(i);
    sq_poptop(v);
  }
  else
    sq_reseterror(v);
  return result;
}
} // namespace

ScriptRaysGenerator::ScriptRaysGenerator(HSQUIRRELVM v) : ScriptLink(v)
{
  pushInstance(v);
  // The counts are read once, here, so a later change in the script does not alter the fan.
  rays = member_int(v, "nRays", 31);
  nodes = member_int(v, "nNodes", 10);
  sq_poptop(v);
  initFn = getMember("init");
  getRayNodeFn = getMember("getRayNode");
  getAngleFn = getMember("getAngle");
  getLengthFn = getMember("getLength");
}

SQInteger ScriptRaysGenerator::construct(HSQUIRRELVM v)
{
  ScriptRaysGenerator *self = new ScriptRaysGenerator(v);
  bind(v, self);
  self->callPostConstruct();
  return 0;
}

void ScriptRaysGenerator::init(const TMatrix &tm, const Point3 &velocity)
{
  carTm = tm;
  if (!initFn.IsNull())
    call(initFn, false, velocity * carTm.col[2]);
}

void ScriptRaysGenerator::getRayNode(Point3 &out, float t, float x)
{
  Point3 local(0, 0, 0);
  if (!getRayNodeFn.IsNull())
  {
    // The script fills a point of its own: one it keeps cannot reach into this frame.
    HSQUIRRELVM v = SquirrelVM::GetVMPtr();
    const SQInteger top = sq_gettop(v);
    SqPlus::Push(v, local); // a copy of its own: a point the script keeps cannot reach into this frame
    sq_pushobject(v, getRayNodeFn.GetObjectHandle());
    pushInstance(v);
    sq_pushfloat(v, t);
    sq_pushfloat(v, x);
    // The same point goes in as the last argument and stays in slot top + 1, where it can be read
    // after the call.
    sq_push(v, top + 1);
    if (SQ_FAILED(sq_call(v, 4, SQFalse, SQTrue)))
    {
      sq_settop(v, top);
      SqPlus::sq_plus_fatal("SquirrelFunction<> call failed");
    }
    if (const Point3 *filled = SqPlus::GetInstance<Point3, false>(v, top + 1))
      local = *filled;
    sq_settop(v, top);
  }
  // Without a script getRayNode, local is zero and each node falls on the car's origin, so the
  // trace skips its obstacle tests.
  out = carTm * local;
}

float ScriptRaysGenerator::number(const SquirrelObject &hook, float x)
{
  if (!!hook.IsNull())
    return 0;
  call(hook, true, x);
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  const float result = SqPlus::GetResult<float>(v, -1);
  sq_poptop(v);
  return result;
}
