// What effects ask of the world they fall into: the ray tracer the game hands to them
// (HUID_RAYTRACER) and the hook a blood effect calls where a splash lands (HUID_DECAL_CALLBACK),
// with the splash record it passes.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>

#include <stdint.h>

class FxRayTracer
{
public:
  // hitId -1, then as traceRay.
  virtual bool traceRayId(const Point3 &origin, const Point3 &dir, float &t, Point3 *normal, int *hitId)
  {
    if (hitId)
      *hitId = -1;
    return traceRay(origin, dir, t, normal);
  }
  // The segment origin + dir * [0, t] against the level: on a hit t becomes the hit fraction and
  // the normal is written; no hit leaves both.
  virtual bool traceRay(const Point3 &origin, const Point3 &dir, float &t, Point3 *normal) = 0;

protected:
  ~FxRayTracer() = default;
};

// A splash on a surface (blood and rain), free while life is 0 or less.
struct BloodSplash
{
  Point3 pos;
  float age = 0, life = -1;
  Point3 axisU, axisV; // half axes at size factor 1
  int32_t frame = 0;   // atlas frame (blood of the second kind)
  uint8_t reported = 0;
};

class BloodDecalCallback
{
public:
  virtual void addDecal(const BloodSplash &splash, const Point3 &halfRight, const Point3 &halfUp, const Point2 &uvOrigin,
    const Point2 &uvCorner, E3DCOLOR color, TextureId texture) = 0;

protected:
  ~BloodDecalCallback() = default;
};

// Told when a thrown shell comes to rest on the ground (HUID_SHELL_REST_CALLBACK).
class ShellRestCallback
{
public:
  virtual ~ShellRestCallback() = default;
  virtual void onShellRest(const Point3 &contact, int hitId) = 0;
};

// The shells' own parameter ids: the rest callback and the ambient light (27 floats of SH3Lighting).
enum : unsigned
{
  HUID_SHELL_REST_CALLBACK = 0x9B7EB41F,
  HUID_SH_LIGHTING = 0x6D95CA7A,
};
