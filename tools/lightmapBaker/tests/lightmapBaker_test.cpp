// The lightmap baker: packing quads into the atlas, the atlas coordinates of their corners, and each
// texel's light from the sun, the sky, the ground bounce and point lights, shadowed by the engine's
// ray tracer. Expected texels come from the lighting sums (a channel is 255 x the sum).
#include <lightmapBaker.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{
// A horizontal square of side `side` at height y, lit side up, centred on (cx, cz).
BakeQuad ground(float side, float y = 0, float cx = 0, float cz = 0)
{
  BakeQuad q;
  const float h = side / 2;
  q.corner[0] = {cx - h, y, cz - h}, q.corner[1] = {cx - h, y, cz + h}, q.corner[2] = {cx + h, y, cz + h};
  q.corner[3] = {cx + h, y, cz - h};
  q.normal = {0, 1, 0};
  return q;
}

void add_quad(RtSoup &soup, const BakeQuad &q)
{
  soup.addTriangle(q.corner[0], q.corner[1], q.corner[2]);
  soup.addTriangle(q.corner[0], q.corner[2], q.corner[3]);
}

// The red channel of the quad's texel (i, j): i along its first side (z for ground()), j along x.
int red(const std::vector<uint8_t> &px, const BakeQuad &q, int size, int i, int j)
{
  return px[(size_t(q.y + j) * size_t(size) + size_t(q.x + i)) * 4 + 2];
}

int channel(float v) { return int(std::lround(std::min(v, 1.f) * 255)); }
} // namespace

TEST(LightmapBaker, QuadsGetRectanglesOfTheirOwnSizedByTheirSides)
{
  LightmapBakeSettings s;
  s.size = 48;
  s.texelsPerUnit = 2;
  std::vector<BakeQuad> quads = {ground(10), ground(4), ground(0.1f), ground(10)};
  pack_bake_quads(quads, s);
  const int sides[] = {20, 8, 2, 20}; // side x 2 texels, at least 2
  for (size_t i = 0; i < quads.size(); i++)
  {
    EXPECT_EQ(quads[i].w, sides[i]) << i;
    EXPECT_EQ(quads[i].h, sides[i]) << i;
    EXPECT_LE(quads[i].x + quads[i].w, s.size);
    EXPECT_LE(quads[i].y + quads[i].h, s.size);
    for (size_t k = 0; k < i; k++) // no two overlap, a texel apart at least
      EXPECT_TRUE(quads[i].x >= quads[k].x + quads[k].w + 1 || quads[k].x >= quads[i].x + quads[i].w + 1 ||
                  quads[i].y >= quads[k].y + quads[k].h + 1 || quads[k].y >= quads[i].y + quads[i].h + 1)
        << i << " " << k;
  }
  // Corners at the centres of the rectangle's first and last texels.
  const BakeQuad &q = quads[1];
  const Point2 lo = baked_lightmap_uv(q, Point2(0, 0), 48), hi = baked_lightmap_uv(q, Point2(1, 1), 48);
  EXPECT_FLOAT_EQ(lo.x, (float(q.x) + 0.5f) / 48);
  EXPECT_FLOAT_EQ(lo.y, (float(q.y) + 0.5f) / 48);
  EXPECT_FLOAT_EQ(hi.x, (float(q.x + q.w) - 0.5f) / 48);
  EXPECT_FLOAT_EQ(hi.y, (float(q.y + q.h) - 0.5f) / 48);

  // Five 20-texel squares do not fit in 48 x 48 (two shelves of two); nor do settings out of range pass.
  std::vector<BakeQuad> five(5, ground(10));
  EXPECT_THROW(pack_bake_quads(five, s), std::invalid_argument);
  for (auto change : {+[](LightmapBakeSettings &b) { b.size = 0; }, +[](LightmapBakeSettings &b) { b.size = 8192; },
         +[](LightmapBakeSettings &b) { b.texelsPerUnit = 0; }, +[](LightmapBakeSettings &b) { b.texelsPerUnit = NAN; }})
  {
    LightmapBakeSettings bad = s;
    change(bad);
    std::vector<BakeQuad> one = {ground(1)};
    EXPECT_THROW(pack_bake_quads(one, bad), std::invalid_argument);
  }
}

TEST(LightmapBaker, TheSunLightsByTheCosineAndAnOccluderCastsItsShadow)
{
  LightmapBakeSettings s;
  s.size = 32;
  s.texelsPerUnit = 1;
  s.sunDir = Point3(-std::sin(1.0471976f), std::cos(1.0471976f), 0); // from -x, 60 degrees from straight up
  s.sunColor = {0.8f, 0.8f, 0.8f};
  s.skyRays = 1;
  std::vector<BakeQuad> quads = {ground(20)};
  pack_bake_quads(quads, s);
  // A roof 2 m up over the ground's x < -2, as wide along z.
  RtSoup soup;
  BakeQuad roof;
  roof.corner[0] = {-30, 2, -30}, roof.corner[1] = {-30, 2, 30}, roof.corner[2] = {-2, 2, 30}, roof.corner[3] = {-2, 2, -30};
  add_quad(soup, roof);
  const std::vector<uint8_t> px = bake_lightmap(soup, quads, s);
  const BakeQuad &q = quads[0];
  // Texel j lies at x = -10 + 20 j / 19. The sun comes from -x, so the roof's shadow reaches past its
  // edge by 2 m x tan 60 = 3.46 m: to x = 1.46.
  EXPECT_EQ(red(px, q, 32, 10, 19), channel(0.8f * 0.5f)); // x = 10: cos 60 = 0.5
  EXPECT_EQ(red(px, q, 32, 10, 12), channel(0.4f));         // x = 2.6
  EXPECT_EQ(red(px, q, 32, 10, 10), 0);                     // x = 0.5: under the slant of the shadow
  EXPECT_EQ(red(px, q, 32, 10, 0), 0);                      // x = -10: under the roof
  // Texels of no quad stay black, alpha 255.
  EXPECT_EQ(px[(31 * 32 + 31) * 4 + 2], 0);
  EXPECT_EQ(px[(31 * 32 + 31) * 4 + 3], 255);
}

TEST(LightmapBaker, TheSkyOverTheHorizonAndTheBounceBelowIt)
{
  LightmapBakeSettings s;
  s.size = 32;
  s.texelsPerUnit = 1;
  s.skyColor = {0.6f, 0.6f, 0.6f};
  s.bounceColor = {0.2f, 0.2f, 0.2f};
  s.skyRays = 256;
  // The open ground sees only sky; a wall facing +x sees half sky, half ground below the horizon.
  BakeQuad wall;
  wall.corner[0] = {0, 0, -2}, wall.corner[1] = {0, 0, 2}, wall.corner[2] = {0, 4, 2}, wall.corner[3] = {0, 4, -2};
  wall.normal = {1, 0, 0};
  std::vector<BakeQuad> quads = {ground(4, 0, 20, 0), wall};
  pack_bake_quads(quads, s);
  const std::vector<uint8_t> none = bake_lightmap(RtSoup(), quads, s);
  EXPECT_EQ(red(none, quads[0], 32, 2, 2), channel(0.6f));
  EXPECT_NEAR(red(none, quads[1], 32, 2, 2), channel(0.4f), 3);
  // A ceiling 1 m over the open ground, 40 m wide, stops every ray but the few near the horizon.
  RtSoup ceiling;
  BakeQuad c = ground(40, 1, 20, 0);
  add_quad(ceiling, c);
  const std::vector<uint8_t> covered = bake_lightmap(ceiling, quads, s);
  EXPECT_NEAR(red(covered, quads[0], 32, 2, 2), channel(0.2f), 4);
}

TEST(LightmapBaker, PointLightsFallOffToTheirRadiusAndAreShadowed)
{
  LightmapBakeSettings s;
  s.size = 64;
  s.texelsPerUnit = 1;
  s.skyRays = 1;
  BakeLight lamp;
  lamp.pos = {0, 2, 0};
  lamp.color = {1, 0.5f, 0.25f};
  lamp.radius = 6;
  lamp.attenuation = {1, 0, 0.01f};
  s.lights = {lamp};
  std::vector<BakeQuad> quads = {ground(20)};
  pack_bake_quads(quads, s); // 20 texels a side, texel i at -10 + 20 i / 19
  const std::vector<uint8_t> px = bake_lightmap(RtSoup(), quads, s);
  const BakeQuad &q = quads[0];
  // The light as the engine's image-space lights fall off: colour x cosine x (1 - d^2 / r^2) /
  // (constant + linear d + quadratic d^2), from the texel 2 cm over the ground.
  auto expected = [&](float x, float z) {
    const Point3 to = lamp.pos - Point3(x, 0.02f, z);
    const float d2 = to * to, d = std::sqrt(d2);
    return channel(to.y / d * (1 - d2 / 36) / (1 + 0.01f * d2));
  };
  const float x9 = -10 + 20.f * 9 / 19, x13 = -10 + 20.f * 13 / 19;
  EXPECT_EQ(red(px, q, 64, 9, 9), expected(x9, x9));
  EXPECT_EQ(red(px, q, 64, 9, 13), expected(x13, x9));
  EXPECT_EQ(red(px, q, 64, 9, 19), 0); // 10 m off: beyond the radius
  // The blue channel at a quarter of the red.
  EXPECT_NEAR(px[(size_t(q.y + 9) * 64 + size_t(q.x + 9)) * 4], expected(x9, x9) / 4.f, 1);
  // A small plate between the lamp and the ground shades the texels under it (off its diagonal, which
  // the ray would graze).
  RtSoup plate;
  add_quad(plate, ground(1.5f, 1, x9 + 0.3f, x9 - 0.2f));
  const std::vector<uint8_t> shaded = bake_lightmap(plate, quads, s);
  EXPECT_EQ(red(shaded, q, 64, 9, 9), 0);
  EXPECT_EQ(red(shaded, q, 64, 9, 13), expected(x13, x9));
  s.skyRays = 0;
  EXPECT_THROW(bake_lightmap(plate, quads, s), std::invalid_argument);
}
