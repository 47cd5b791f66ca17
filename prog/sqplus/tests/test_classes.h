// Small native classes bound by the tests.
#pragma once
#include <sqplus/mvu_sqplus.h>

struct Vec
{
  // The zeros let tests see which members a script has written.
  float x = 0, y = 0, z = 0;
  Vec() = default;
  Vec(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  float sum() const { return x + y + z; }
  void scale(float k) { x *= k, y *= k, z *= k; }
};

struct Other
{
  int n = 7;
};

struct Body
{
  // Bound below as a variable of class type, so scripts can reach the nested Vec.
  Vec pos;
  float mass = 1;
  int id = 0;
  bool active = false;
  int getId() const { return id; }
};

struct Car : Body
{
  int gears = 5;
  int getGears() const { return gears; }
};

// Made only by native code: scripts get instances without a native object.
struct Handle
{
  explicit Handle(int k) : key(k) {}
  int key;
  int getKey() const { return key; }
};

// Needs a running machine. Body is bound before Car because Car names it as its base, both as a
// type and by its script name. Other, Body and Car name no constructor and scripts still build
// them with default values; Handle has no default constructor to use.
inline void bind_test_classes()
{
  SqPlus::SQClassDef<Handle>("Handle").func(&Handle::getKey, "getKey");
  SqPlus::SQClassDef<Vec>("Vec").ctor<float, float, float>().func(&Vec::sum, "sum").func(&Vec::scale, "scale")
    .var(&Vec::x, "x").var(&Vec::y, "y").var(&Vec::z, "z");
  SqPlus::SQClassDef<Other>("Other").var(&Other::n, "n");
  SqPlus::SQClassDef<Body>("Body").func(&Body::getId, "getId").var(&Body::pos, "pos").var(&Body::mass, "mass")
    .var(&Body::id, "id").var(&Body::active, "active");
  SqPlus::SQClassDef<Car, Body>("Car", "Body").func(&Car::getGears, "getGears").var(&Car::gears, "gears");
}
