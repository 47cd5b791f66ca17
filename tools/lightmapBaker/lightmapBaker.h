// Baking of a level's lightmaps with the engine's own static-scene ray tracer: every lit quad gets a
// rectangle of its own in one lightmap atlas, and each texel adds up a sun (shadowed), the sky over its
// hemisphere (occluded by the scene, the ground bounce below the horizon) and point lights (shadowed,
// with the engine's light attenuation). The level writer bakes with it.
#pragma once
#include <math/mvu_math3d.h>
#include <rtDumpBuilder.h>

#include <cstdint>
#include <vector>

struct BakeLight
{
  Point3 pos;
  Point3 color{1, 1, 1};
  float radius = 10;
  Point3 attenuation{1, 0, 0}; // constant, linear, quadratic
};

struct LightmapBakeSettings
{
  int size = 512;            // the atlas is size x size texels (1..4096)
  float texelsPerUnit = 2;   // along each side of a quad
  Point3 sunDir{0, 1, 0};    // towards the sun, unit
  Point3 sunColor{0, 0, 0};  // 0..1 per channel, at right angles to the sun
  Point3 skyColor{0, 0, 0};  // radiance of the sky over the horizon
  Point3 bounceColor{0, 0, 0}; // of the ground below the horizon and of what occludes the sky
  int skyRays = 32;          // 1..1024 per texel
  float skyDistance = 200;   // what lies farther does not occlude the sky
  std::vector<BakeLight> lights;
};

// A planar quad with corners for the lightmap coordinates (0, 0), (1, 0), (1, 1), (0, 1); normal is
// its lit (front) side, unit. x, y, w and h: its texels in the atlas, set by pack_bake_quads.
struct BakeQuad
{
  Point3 corner[4];
  Point3 normal;
  int x = 0, y = 0, w = 0, h = 0;
};

// Sizes each quad by its sides (2 texels at least) and packs them in shelves with a texel between.
// Throws std::invalid_argument for settings out of range or quads that do not fit.
void pack_bake_quads(std::vector<BakeQuad> &quads, const LightmapBakeSettings &settings);
// The atlas coordinates of a quad's corner coordinate c (0..1 each): the centres of its first and last
// texels, so that filtering never reads a neighbour.
Point2 baked_lightmap_uv(const BakeQuad &q, Point2 c, int size);
// The atlas, B, G, R, A (alpha 255) per texel, texels of no quad black. occluders: every triangle that
// casts shadows, both sides.
std::vector<uint8_t> bake_lightmap(const RtSoup &occluders, const std::vector<BakeQuad> &quads, const LightmapBakeSettings &settings);
