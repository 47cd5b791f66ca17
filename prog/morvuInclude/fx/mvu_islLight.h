// The image-space light resource: what an "ISL2" record describes of one dynamic light (a point
// light or a projector with its projection), read by IslLight::load. The lit light objects and the
// renderer that feeds the lighting shaders are in mvu_islLightRender.h.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class IGenLoad;

class IslLight
{
public:
  IslLight() = default;
  IslLight(const IslLight &other) { *this = other; }
  IslLight &operator=(const IslLight &other);
  // False for another tag (nothing more is read) and for counts the record cannot hold.
  static bool load(IslLight *light, IGenLoad &stream);

  Point3 pos;
  float margin = 0;
  Point3 diffuse, specular;
  float intensity = 1.0f;
  float shininess = 100.0f;
  float radius = 0;
  float attenuation[4] = {};
  Matrix44 projTm = Matrix44::IDENT, invProjTm = Matrix44::IDENT;
  TextureId projTex = BAD_TEXTUREID;
  int shadowMapWidth = 0, shadowMapHeight = 0;
  float shadowDepthOffset = 0;
  bool shadows = false, omni = false;
  Tab<Point3> vertices{data_allocator};
  Tab<uint16_t> indices{data_allocator}; // three per triangle
};

// Process-wide adjustments applied while loading: 0 no shadows, 1 as stored, 2 every projector,
// 3 every light; the size scale multiplies the stored shadow-map sizes.
extern int isl_light_shadow_mode;
extern float isl_shadow_map_size_scale;
