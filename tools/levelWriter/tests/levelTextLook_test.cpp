// The level text's look: textures from files, texture coordinates per quad corner, the sky dome, and
// the baked lightmap atlas (its lights from the text and from the level's placed lights); and their
// errors.
#include <levelBake.h>
#include <levelText.h>

#include <dataBlock/mvu_dataBlock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
std::string level_error(const std::string &text)
{
  DataBlock blk;
  EXPECT_TRUE(blk.loadTextCopy(text.data(), int(text.size()), "level.blk"));
  try
  {
    EXPECT_FALSE(text_level_bytes(blk, 1, "look").empty());
    return "";
  }
  catch (const std::invalid_argument &e)
  {
    return e.what();
  }
}

const char *const material = "material{ name:t=\"m\"; class:t=\"c\"; }\n";
const char *const baked = "material{ name:t=\"m\"; class:t=\"c\"; bakedLightmap:b=yes; }\n";
const char *const ground = "node{ name:t=\"n\"; material:t=\"m\"; quad{ p:p3=0,0,0; p:p3=0,0,4; p:p3=4,0,4; p:p3=4,0,0; } }\n";

// The red channel of atlas texel (x, y).
int red(const std::vector<uint8_t> &px, int size, int x, int y) { return px[(size_t(y) * size_t(size) + size_t(x)) * 4 + 2]; }
} // namespace

TEST(LevelTextLook, TexturesQuadCoordinatesAndDomesCheckTheirInput)
{
  namespace fs = std::filesystem;
  fs::remove_all("look");
  fs::create_directories("look/tex");
  std::ofstream("look/tex/a.dds") << "DDS bytes";
  const std::string quad = "node{ name:t=\"n\"; material:t=\"m\"; quad{ p:p3=0,0,0; p:p3=1,0,0; p:p3=1,0,1; p:p3=0,0,1; ";
  const std::pair<std::string, const char *> cases[] = {
    {std::string("texture{ name:t=\"t\"; file:t=\"tex/a.dds\"; }\n") + material + ground, ""},
    {std::string("texture{ name:t=\"t\"; file:t=\"tex/b.dds\"; }\n") + material + ground, "can't read texture file 'look/tex/b.dds'"},
    {material + quad + "uv:p2=0,0; uv:p2=1,0; uv:p2=1,2; uv:p2=0,2; } }\n", ""},
    {material + quad + "uv:p2=0,0; uv:p2=1,0; uv:p2=1,2; } }\n", "a quad has four p and four uv or none"},
    {std::string(material) + "environment{ node{ name:t=\"sky\"; material:t=\"m\"; dome{ radius:r=100; segments:i=8; rings:i=4; } } }\n" + ground, ""},
    {std::string(material) + "environment{ node{ name:t=\"sky\"; material:t=\"m\"; dome{ segments:i=2; } } }\n" + ground,
      "a dome has a radius in 0..1e5, 3..256 segments, 1..64 rings and a bottom in -1.5..1.5"},
    {std::string(material) + "node{ name:t=\"n\"; material:t=\"m\"; dome{ radius:r=-1; } }\n",
      "a dome has a radius in 0..1e5, 3..256 segments, 1..64 rings and a bottom in -1.5..1.5"},
    {std::string(baked) + ground, "a material with a baked lightmap in a text without bake{}"},
    {std::string("bake{ size:i=8; }\n") + baked + ground, ""},
    {std::string("bake{ size:i=8; }\n") + baked +
        "node{ name:t=\"n\"; material:t=\"m\"; quad{ p:p3=0,0,0; p:p3=0,0,4; p:p3=4,0,4; p:p3=4,0,0; }\n"
        "  quad{ p:p3=0,1,0; p:p3=0,1,4; p:p3=4,1,4; p:p3=4,1,0; } }\n",
      "the baked quads do not fit in a 8 x 8 lightmap"},
    {std::string("bake{ size:i=8; sun:p3=0, 0, 0; }\n") + baked + ground, "bake sun direction of no length"},
    {std::string("bake{ size:i=8; light{ pos:p3=0, 1, 0; radius:r=0; } }\n") + baked + ground, "bake light radius not above 0"},
    {std::string("bake{ size:i=8; }\n") + baked + "node{ name:t=\"n\"; material:t=\"m\"; tri{ p:p3=0,0,0; p:p3=1,0,0; p:p3=0,0,1; } }\n",
      "node 'n': a baked lightmap needs quads and boxes, not tri{}"}};
  for (const auto &[text, error] : cases)
  {
    const std::string got = level_error(text);
    if (!*error)
      EXPECT_EQ(got, "") << text;
    else
      EXPECT_NE(got.find(error), std::string::npos) << text << ": " << got;
  }
}

TEST(LevelTextLook, CopiesShareTheAtlas)
{
  // One 4 m quad takes 8 x 8 texels of a 9 x 9 atlas; four copies at half the density take 4 x 4 each,
  // two a shelf with a texel between.
  const std::string text = std::string("bake{ size:i=9; texelsPerUnit:r=2; skyRays:i=1; }\n") + baked + ground;
  DataBlock blk;
  ASSERT_TRUE(blk.loadTextCopy(text.data(), int(text.size()), "level.blk"));
  for (int copies : {1, 4})
    EXPECT_NO_THROW(text_level_bytes(blk, copies, "look")) << copies;
}

TEST(LevelTextLook, TheAtlasIsBakedFromTheSunAndThePlacedLights)
{
  // A 4 m ground square, 2 texels a metre, under a sun straight up at 0.4; a roof 1 m over its
  // x < 2 half casts the shadow. A light placed by the level 1 m over (3, 0, 3) adds its light.
  const std::string text =
    "bake{ size:i=32; texelsPerUnit:r=2; skyRays:i=1; sun:p3=0, 1, 0; sunColor:c=255, 255, 255, 255; sunPower:r=0.4\n"
    "  light{ name:t=\"lamp\"; color:c=255, 0, 0, 255; radius:r=1.5; } }\n"
    "blockSection{ tag:t=\"REpr\"; blk{ light{ name:t=\"lamp\"; matrix:m=[[1, 0, 0] [0, 1, 0] [0, 0, 1] [3, 1, 3]]; }\n"
    "  light{ name:t=\"other\"; matrix:m=[[1, 0, 0] [0, 1, 0] [0, 0, 1] [1, 0.5, 1]]; } } }\n";
  DataBlock blk;
  ASSERT_TRUE(blk.loadTextCopy(text.data(), int(text.size()), "level.blk"));
  std::vector<TextNode> nodes(2);
  nodes[0].name = "ground", nodes[0].material = 0;
  nodes[1].name = "roof", nodes[1].material = 1;
  // The quads as the writer lays them: corners 0, 1, 2 and 0, 2, 3 with lightmap corners (0, 0), (1, 0),
  // (1, 1), (0, 1).
  const Point3 g[4] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, r[4] = {{-1, 1, -1}, {-1, 1, 5}, {2, 1, 5}, {2, 1, -1}};
  const Point2 corner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int n = 0; n < 2; n++)
  {
    nodes[size_t(n)].quads = {0};
    for (int k : {0, 1, 2, 0, 2, 3})
      nodes[size_t(n)].tris.push_back({n ? r[k] : g[k], Point2(), corner[k]});
  }
  int size = 0;
  const std::vector<uint8_t> px = bake_text_lightmap(blk, *blk.getBlockByName("bake"), nodes, {true, false}, size);
  ASSERT_EQ(size, 32);
  ASSERT_EQ(px.size(), 32u * 32u * 4u);
  // The ground's corners now point at the centres of its 8 x 8 texels' first and last; the roof's stay.
  const Point2 lo = nodes[0].tris[0].luv, hi = nodes[0].tris[2].luv;
  EXPECT_FLOAT_EQ((hi.x - lo.x) * 32, 7);
  EXPECT_FLOAT_EQ((hi.y - lo.y) * 32, 7);
  EXPECT_EQ(nodes[1].tris[2].luv, Point2(1, 1));
  const int x0 = int(lo.x * 32), y0 = int(lo.y * 32);
  // Texel (i, j) lies at z = 4 i / 7, x = 4 j / 7 (u runs along the first side, 0 to 1: along z).
  EXPECT_EQ(red(px, 32, x0 + 1, y0 + 7), 102); // x = 4, z 0.6: the sun alone, 0.4
  EXPECT_EQ(red(px, 32, x0 + 1, y0 + 1), 0);   // x 0.6: under the roof
  // Under the lamp (x 3.4, z 3.4): 0.4 of the sun and the light, 1 m up less the texel's 2 cm and
  // 0.57 m aside, fading to its 1.5 m radius.
  const float d2 = 0.98f * 0.98f + 2 * 0.4286f * 0.4286f, d = std::sqrt(d2);
  const int lit = int(std::lround(std::min(1.f, 0.4f + 0.98f / d * (1 - d2 / 2.25f)) * 255));
  EXPECT_EQ(red(px, 32, x0 + 6, y0 + 6), lit);
  EXPECT_EQ(px[(size_t(y0 + 6) * 32 + size_t(x0 + 6)) * 4 + 1], 102); // no green in the light
}
