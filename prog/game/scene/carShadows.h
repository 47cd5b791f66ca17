// Car shadows: decals cut from the static collision mesh under each nearby car, lifted a little,
// mapped with a top-down shadow texture and faded by the depth below the car, drawn with a
// darkening blend through one dynamic buffer of 1024 triangles.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class StaticSceneRayTracer;

// One car's shadow: world to car-box coordinates, world to fade coordinate (first output only), and
// the world box whose collision faces receive it.
struct CarShadowRecord
{
  TMatrix projection;
  TMatrix gradient;
  BBox3 box;
};

// Position, shadow coordinates, fade coordinates (v always 0).
struct ShadowVertex
{
  Point3 pos;
  float u, v;
  float gu, gv;
};
static_assert(sizeof(ShadowVertex) == 28);

namespace CarShadows
{
constexpr int BUFFER_FACES = 1024;

// Reads "config/car_common.blk" block "carshadows"; true when shadows are on.
bool init();
void release();
bool enabled();
TMatrix &calcProjectionTm(const TMatrix &objTm, const Point3 &size, TMatrix &result);
void renderObjectShadow(StaticSceneRayTracer *mesh, const Tab<CarShadowRecord> &casters);
void beginRender();
void endRender();

// The three vertices of one receiving face; false for a face that points downwards.
bool make_face_vertices(const StaticSceneRayTracer &mesh, int face, const CarShadowRecord &caster, float ground,
  ShadowVertex out[3]);
} // namespace CarShadows
