// The Lua class Color: channel arithmetic on the bytes modulo 256, never clamped.
#include <bindLua/mvu_luaColorVector3.h>
#include "luaValueClass.h"
#include <cstdio>

namespace
{
// Holds one colour packed in 32 bits. The functions below work on its single bytes through byte
// and setByte, and LuaValueClass connects the objects with Lua.
class LuaColor final
{
public:
  using Value = E3DCOLOR;
  static constexpr const char *name = "Color";
  static constexpr int channelCount = 4;
  static constexpr char channelNames[] = {'r', 'g', 'b', 'a'};

  explicit LuaColor(const E3DCOLOR &c) : value(c) {}
  virtual void pushToLua(lua_State *L) { LuaValueClass<LuaColor>::push(L, this); }

  // Channels 0..3 are red, green, blue, alpha.
  float channel(int i) const { return byte(i); }
  void setChannel(int i, float v) { setByte(i, float_to_channel(v)); }
  uint8_t byte(int i) const { return uint8_t(value.u >> shift(i)); }
  // Clears the old byte before putting in the new one, so the other channels stay: 0x11223344 with
  // green set to 0xAB becomes 0x1122AB44.
  void setByte(int i, uint8_t b) { value.u = (value.u & ~(0xFFu << shift(i))) | uint32_t(b) << shift(i); }

  E3DCOLOR value;

private:
  // Red sits at bit 16, green at 8, blue at 0 and alpha at 24, so the packed value reads
  // 0xAARRGGBB.
  static int shift(int i) { return i == 3 ? 24 : 16 - 8 * i; }
};

using Cls = LuaValueClass<LuaColor>;

// Builds a colour from op(0) to op(3), alpha included. The cast to uint8_t keeps the low eight
// bits: 200 + 100 gives 44, 10 - 20 gives 246.
template <class Op>
E3DCOLOR per_channel(Op op)
{
  LuaColor c(E3DCOLOR(0u));
  for (int i = 0; i < 4; i++)
    c.setByte(i, uint8_t(op(i)));
  return c.value;
}

int construct(lua_State *L)
{
  E3DCOLOR c(0, 0, 0, 255);
  switch (Cls::constructorArgs(L))
  {
    case 0: break;
    case 1: c = Cls::copyArgument(L, c); break;
    case 3:
    case 4:
      // The channels start at stack index 2, so index 5 is alpha; when it is absent the colour is
      // opaque.
      c = per_channel([&](int i) { return i == 3 && lua_isnone(L, 5) ? 255 : float_to_channel(lua_to_float(L, i + 2)); });
      break;
    default: luaL_error(L, "expected Color(), Color(Color from) or Color(r, g, b [,a])!");
  }
  Cls::pushNew(L, c);
  return 1;
}

int zero(lua_State *L)
{
  // Clears alpha as well, unlike Color(), which starts opaque.
  Cls::check(L, 1).value = E3DCOLOR(0u);
  return 0;
}

int rgbsum(lua_State *L)
{
  const LuaColor &c = Cls::check(L, 1);
  lua_push_float(L, float(c.byte(0) + c.byte(1) + c.byte(2)));
  return 1;
}

int average(lua_State *L)
{
  const LuaColor &c = Cls::check(L, 1);
  // Dividing as float keeps the fraction: 10, 20 and 25 average to about 18.33. Alpha does not
  // count.
  lua_push_float(L, float(c.byte(0) + c.byte(1) + c.byte(2)) / 3.0f);
  return 1;
}

int brightness(lua_State *L)
{
  const LuaColor &c = Cls::check(L, 1);
  lua_push_float(L, float(0.299 * c.byte(0) + 0.587 * c.byte(1) + 0.114 * c.byte(2)));
  return 1;
}

int to_string(lua_State *L)
{
  // Reads the slot itself, because it can hold null and such a value must still print.
  const LuaColor *c = *Cls::checkSlot(L, 1);
  if (!c)
  {
    lua_pushstring(L, "NULL value");
    return 1;
  }
  char text[64];
  std::snprintf(text, sizeof(text), "Color(%d %d %d %d)", c->byte(0), c->byte(1), c->byte(2), c->byte(3));
  lua_pushstring(L, text);
  return 1;
}

int plus(lua_State *L)
{
  LuaColor *a, *b;
  // With no result returned, the script's expression evaluates to nil.
  if (!Cls::pairOperands(L, a, b))
    return 0;
  Cls::pushNew(L, per_channel([&](int i) { return a->byte(i) + b->byte(i); }));
  return 1;
}

int minus(lua_State *L)
{
  LuaColor *a, *b;
  if (!Cls::pairOperands(L, a, b))
    return 0;
  Cls::pushNew(L, per_channel([&](int i) { return a->byte(i) - b->byte(i); }));
  return 1;
}

int negate(lua_State *L)
{
  const LuaColor &a = Cls::check(L, 1);
  // A byte of 1 gives 255, while 0 gives 256, which wraps to 0; alpha is negated too.
  Cls::pushNew(L, per_channel([&](int i) { return 256 - a.byte(i); }));
  return 1;
}

int multiply(lua_State *L)
{
  LuaColor *a, *b;
  float k = 0;
  if (!Cls::scaleOperands(L, a, b, k))
    return 0;
  // A set b means that both operands are colours; otherwise the factor is in k.
  if (b)
    Cls::pushNew(L, per_channel([&](int i) { return a->byte(i) * b->byte(i); }));
  else
    Cls::pushNew(L, per_channel([&](int i) { return float_to_channel(a->byte(i) * k); }));
  return 1;
}

int divide(lua_State *L)
{
  LuaColor *a, *b;
  float k = 0;
  if (!Cls::scaleOperands(L, a, b, k))
    return 0;
  if (b)
  {
    static const char *const zeroTexts[4] = {"Color - divide by zero R!", "Color - divide by zero G!", "Color - divide by zero B!",
      "Color - divide by zero A!"};
    // All four divisors, alpha included, are checked before the integer division, which is
    // undefined for zero; luaL_error does not return.
    for (int i = 0; i < 4; i++)
      if (!b->byte(i))
        luaL_error(L, "%s", zeroTexts[i]);
    Cls::pushNew(L, per_channel([&](int i) { return a->byte(i) / b->byte(i); }));
  }
  else
  {
    if (float_is_nearly_zero(k))
      luaL_error(L, "Color - divide by zero number!");
    Cls::pushNew(L, per_channel([&](int i) { return float_to_channel(a->byte(i) / k); }));
  }
  return 1;
}

const luaL_Reg methods[] = {{"zero", zero}, {"rgbsum", rgbsum}, {"average", average}, {"brightness", brightness},
  {"delete", Cls::remove}, {nullptr, nullptr}};
const luaL_Reg metamethods[] = {{"__tostring", to_string}, {"__add", plus}, {"__sub", minus}, {"__unm", negate}, {"__mul", multiply},
  {"__div", divide}, {nullptr, nullptr}};
} // namespace

void lua_push_color(lua_State *L, const E3DCOLOR &color) { (new LuaColor(color))->pushToLua(L); }

void lua_get_color(E3DCOLOR &color, lua_State *L, int index) { color = Cls::check(L, index).value; }

// Lets a caller test a value before lua_get_color, as store_value does in luaDataBlock.cpp.
bool lua_is_color(lua_State *L, int index) { return Cls::live(L, index) != nullptr; }

void register_lua_color_class(lua_State *L) { Cls::registerClass(L, methods, metamethods, construct); }
