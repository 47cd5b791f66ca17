// The Lua class Vector3: three single-precision components.
#include <bindLua/mvu_luaColorVector3.h>
#include "luaValueClass.h"
#include <cmath>
#include <cstdio>

namespace
{
// Holds the value behind one userdata. The shared template reaches components through channel and
// setChannel, while operators leave both operands unchanged and push a new object.
class LuaVector3 final
{
public:
  using Value = Point3;
  static constexpr const char *name = "Vector3";
  static constexpr int channelCount = 3;
  // Lower case is required: channelOf lowers the key before comparing, so v.X and v.x both find
  // component 0.
  static constexpr char channelNames[] = {'x', 'y', 'z'};

  explicit LuaVector3(const Point3 &p) : value(p) {}
  // Passes ownership of this object to Lua, whose remove deletes it, so it must have come from
  // new.
  virtual void pushToLua(lua_State *L) { LuaValueClass<LuaVector3>::push(L, this); }

  float channel(int i) const { return value.*components[i]; }
  void setChannel(int i, float v) { value.*components[i] = v; }

  Point3 value;

private:
  // Maps 0, 1, 2 to x, y, z without relying on how Point3 is laid out. The index is not checked
  // here; channelOf has already limited it to 1..3.
  static constexpr float Point3::*components[3] = {&Point3::x, &Point3::y, &Point3::z};
};

using Cls = LuaValueClass<LuaVector3>;

// C++ leaves the order of the three calls open, so op must not depend on it.
template <class Op>
Point3 per_component(Op op)
{
  return Point3(op(0), op(1), op(2));
}

int construct(lua_State *L)
{
  Point3 p(0, 0, 0);
  switch (Cls::constructorArgs(L))
  {
    case 0: break;
    case 1: p = Cls::copyArgument(L, p); break;
    // Slot 1 is the class table, so Vector3(1, 2, 3) has four slots, counts as 3 arguments and
    // reads slots 2, 3 and 4.
    case 3: p = per_component([&](int i) { return lua_to_float(L, i + 2); }); break;
    default: luaL_error(L, "expected Vector3(), Vector3(Vector3 from) or Vector3(x, y, z)!");
  }
  Cls::pushNew(L, p);
  return 1;
}

float length_of(const Point3 &p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

int zero(lua_State *L)
{
  Cls::check(L, 1).value = Point3(0, 0, 0);
  return 0;
}

int identity(lua_State *L)
{
  Cls::check(L, 1).value = Point3(1, 1, 1);
  return 0;
}

int length(lua_State *L)
{
  lua_push_float(L, length_of(Cls::check(L, 1).value));
  return 1;
}

int normalize(lua_State *L)
{
  Point3 &p = Cls::check(L, 1).value;
  float len = length_of(p);
  // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8); a zero length would otherwise divide 0 by 0
  // and leave NaN.
  p = len == 0 ? Point3(0, 0, 0) : Point3(p.x / len, p.y / len, p.z / len);
  return 0;
}

int to_string(lua_State *L)
{
  // checkSlot accepts a deleted vector, which check would refuse, so printing one gives a text
  // instead of an error.
  const LuaVector3 *v = *Cls::checkSlot(L, 1);
  if (!v)
  {
    lua_pushstring(L, "NULL value");
    return 1;
  }
  // The longest float takes 45 characters here (sign, 39 digits, point, 4 decimals), so the text
  // needs at most 147 bytes with its terminator.
  char text[160];
  std::snprintf(text, sizeof(text), "Vector3(%.4f %.4f %.4f)", v->value.x, v->value.y, v->value.z);
  lua_pushstring(L, text);
  return 1;
}

int plus(lua_State *L)
{
  LuaVector3 *a, *b;
  if (!Cls::pairOperands(L, a, b))
    return 0;
  Cls::pushNew(L, per_component([&](int i) { return a->channel(i) + b->channel(i); }));
  return 1;
}

int minus(lua_State *L)
{
  LuaVector3 *a, *b;
  if (!Cls::pairOperands(L, a, b))
    return 0;
  Cls::pushNew(L, per_component([&](int i) { return a->channel(i) - b->channel(i); }));
  return 1;
}

int negate(lua_State *L)
{
  const LuaVector3 &a = Cls::check(L, 1);
  // Subtracting from 0 keeps a zero component at +0, where a unary minus would give -0.
  Cls::pushNew(L, per_component([&](int i) { return 0 - a.channel(i); }));
  return 1;
}

int multiply(lua_State *L)
{
  LuaVector3 *a, *b;
  float k = 0;
  if (!Cls::scaleOperands(L, a, b, k))
    return 0;
  Cls::pushNew(L, per_component([&](int i) { return a->channel(i) * (b ? b->channel(i) : k); }));
  return 1;
}

int divide(lua_State *L)
{
  LuaVector3 *a, *b;
  float k = 0;
  if (!Cls::scaleOperands(L, a, b, k))
    return 0;
  if (b)
  {
    // All three divisors are tested before the result is allocated; dividing by (1, 0, 0) stops at
    // Y.
    static const char *const zeroTexts[3] = {"Vector3 - divide by zero X!", "Vector3 - divide by zero Y!", "Vector3 - divide by zero Z!"};
    for (int i = 0; i < 3; i++)
      if (float_is_nearly_zero(b->channel(i)))
        luaL_error(L, "%s", zeroTexts[i]);
  }
  else if (float_is_nearly_zero(k))
    luaL_error(L, "Vector3 - divide by zero number!");
  Cls::pushNew(L, per_component([&](int i) { return a->channel(i) / (b ? b->channel(i) : k); }));
  return 1;
}

const luaL_Reg methods[] = {{"zero", zero}, {"identity", identity}, {"length", length}, {"normalize", normalize},
  {"delete", Cls::remove}, {nullptr, nullptr}};
const luaL_Reg metamethods[] = {{"__tostring", to_string}, {"__add", plus}, {"__sub", minus}, {"__unm", negate},
  {"__mul", multiply}, {"__div", divide}, {nullptr, nullptr}};
} // namespace

void lua_push_vector3(lua_State *L, const Point3 &point) { (new LuaVector3(point))->pushToLua(L); }

void lua_get_vector3(Point3 &point, lua_State *L, int index) { point = Cls::check(L, index).value; }

bool lua_is_vector3(lua_State *L, int index) { return Cls::live(L, index) != nullptr; }

// Must run before a vector is pushed: without the registered metatable, slot does not recognise
// the userdata.
void register_lua_vector3_class(lua_State *L) { Cls::registerClass(L, methods, metamethods, construct); }
