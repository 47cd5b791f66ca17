// What the renderers of dynamic models ask of the image-space light renderer: how many light
// passes an object's box needs, selecting the lights of one pass, and ending the object. Null
// when the game runs without dynamic lighting.
#pragma once
#include <math/mvu_math3d.h>

class IslLightRender
{
public:
  // 0: not drawn now; 1 when the renderer is disabled.
  virtual unsigned beginObject(const BBox3 &box, int kind, int flags) = 0;
  virtual void setObjectPass(const BBox3 &box, int pass, int hasRecord) = 0;
  virtual void endObject() = 0;

protected:
  ~IslLightRender() = default;
};

extern IslLightRender *isl_light_render;
