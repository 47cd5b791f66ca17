// Full-screen convolution filters whose shaders are made at run time: each pixel of the destination
// is the sum over the taps of the source sampled at the pixel's coordinate plus the tap's offset,
// times the tap's weight. The shaders are token programs of the engine's fsh / vpr languages that the
// driver converts; one build serves any kernel with its number of taps. Main thread only.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <stdint.h>
#include <vector>

class BaseTexture;

class GeneralFilterShader
{
public:
  GeneralFilterShader();
  GeneralFilterShader(const GeneralFilterShader &) = delete;
  GeneralFilterShader &operator=(const GeneralFilterShader &) = delete;
  ~GeneralFilterShader();

  // (Re)creates the passes (up to four taps each) and the vertex shader; with scaleTexCoords every
  // tap's coordinate is multiplied by (scaleU, scaleV) after its offset. Driver failures are fatal.
  void build(int numTaps, bool scaleTexCoords, float scaleU, float scaleV);
  // offsets (in texture coordinates) and weights (per component) hold numTaps entries each.
  void render(BaseTexture *src, BaseTexture *dst, const Point2 *offsets, const Color4 *weights);
  void release();

  int numTaps = 0;
  int maxTapsPerPass = 0;
  struct Pass
  {
    int32_t pixelShader, stateBlock;
  };
  Tab<Pass> passes;
  int32_t vertexShader = -1;

private:
  bool holdsQuad = false;
};

// The programs of a build, as the driver gets them.
void make_filter_pixel_program(int taps, std::vector<int32_t> &tokens);
void make_filter_vertex_program(int texCoords, bool scaleTexCoords, float scaleU, float scaleV, std::vector<int32_t> &tokens);
// Built filters holding the shared quad (tests).
int general_filter_quad_users();
