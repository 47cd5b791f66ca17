// Projective painting of a mesh element on the headless device: a two-coloured source projected
// onto a unit square whose texture coordinates equal its positions, read back by texels of the
// destination image (the last row and column included), with the colour, alpha, box, depth and
// format rules.
#include "meshDrawFixture.h"

#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_projPaint.h>

namespace
{
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;
constexpr int SIZE = 16;

struct Options
{
  bool replace = false, invertAlpha = false, single = true, whole = true, nearest = true, noCoverage = false;
  Color4 colour = {1, 1, 1, 1};
  float depth = 0.5f;
  BBox3 box = {{{-1, -1, -1}, {2, 2, 1}}};
};


class ProjPaintTest : public MeshDevice
{
protected:
  void SetUp() override
  {
    MeshDevice::SetUp();
    build_square("uv");
    source = make_source(TEXCF_BITS32 | TEXCF_ALPHA8);
    ASSERT_TRUE(source) << Driver3d::get_last_error();
    image = alloc_image32(SIZE, SIZE, main_allocator);
    uint32_t *px = reinterpret_cast<uint32_t *>(image->pixels());
    std::fill(px, px + SIZE * SIZE, BLUE);
  }
  void TearDown() override
  {
    main_allocator->free(image);
    if (source)
      source->destroy();
    MeshDevice::TearDown();
  }

  // A unit square: texture coordinates of set 0 equal its positions, set 1 mirrors them in x.
  void build_square(const char *className)
  {
    Mesh m;
    for (int v = 0; v < 4; v++)
    {
      m.vert.append(Point3(float(v & 1), float(v >> 1), 0));
      m.tvert[0].append(Point2(float(v & 1), float(v >> 1)));
      m.tvert[1].append(Point2(float(1 - (v & 1)), float(v >> 1)));
    }
    for (const uint32_t *f : {FACE0, FACE1})
    {
      m.face.append(MeshFace{{f[0], f[1], f[2]}, 0, 0, 0});
      m.tface[0].append({{f[0], f[1], f[2]}});
      m.tface[1].append({{f[0], f[1], f[2]}});
    }
    ShaderMaterial *uv = material(className);
    datas.push_back(std::make_unique<ShaderMeshData>());
    datas.back()->buildFromMesh(m, &uv, 1, nullptr, false, true);
    meshes.push_back(std::make_unique<ShaderMesh>());
    meshes.back()->build(*datas.back(), "painted square", nullptr);
    ASSERT_EQ(meshes.back()->elems.size(), 1);
  }

  // Red left half, green right half.
  static BaseTexture *make_source(uint32_t flags)
  {
    TexImage32 *src = alloc_image32(4, 4, main_allocator);
    uint32_t *px = reinterpret_cast<uint32_t *>(src->pixels());
    for (int i = 0; i < 16; i++)
      px[i] = (i % 4) < 2 ? RED : GREEN;
    BaseTexture *tex = Driver3d::create_tex(src, 0, 0, flags, 1, "paint_src");
    main_allocator->free(src);
    return tex;
  }

  uint32_t texel(int x, int y) const { return reinterpret_cast<const uint32_t *>(image->pixels())[y * SIZE + x]; }

  bool paint(const Options &o, BaseTexture *src = nullptr)
  {
    TMatrix projector = TMatrix::IDENT;
    projector.col[3] = Point3(0, 0, o.depth);
    static const float FULL[4] = {0, 0, 1, 1};
    return project_paint_element(o.box, projector, FULL, src ? src : source, nullptr, meshes.back()->elems[0], 3, 0,
      false, o.replace, false, o.colour, o.invertAlpha, o.single, o.whole, o.noCoverage, o.nearest, nullptr, 0, 1,
      image, nullptr);
  }

  static bool near(uint32_t a, uint32_t b)
  {
    for (int s = 0; s < 32; s += 8)
      if (abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 8) // bilinear parts are floored one by one
        return false;
    return true;
  }

  static constexpr uint32_t FACE0[3] = {0, 1, 2}, FACE1[3] = {2, 1, 3};
  BaseTexture *source = nullptr;
  TexImage32 *image = nullptr;
};

struct PaintCase
{
  const char *name;
  void (*setup)(Options &);
  uint32_t left, right; // expected at the centres of the halves and along the last row and column
  bool edges = true;     // supersamples at the edge take part of the source only
};

TEST_F(ProjPaintTest, PaintsTheProjectedSourceUpToTheLastRowAndColumn)
{
  const PaintCase cases[] = {
    {"nearest, single sample, whole triangles", [](Options &) {}, RED, GREEN},
    {"without coverage mask", [](Options &o) { o.noCoverage = true; }, RED, GREEN},
    {"clipped to the footprint", [](Options &o) { o.whole = false; }, RED, GREEN},
    {"supersampled bilinear", [](Options &o) { o.single = false, o.nearest = false; }, RED, GREEN, false},
    {"supersampled nearest", [](Options &o) { o.single = false; }, RED, GREEN, false},
    {"replaced colour", [](Options &o) { o.replace = true, o.colour = {1, 1, 0, 1}; }, YELLOW, YELLOW},
    {"inverted alpha", [](Options &o) { o.invertAlpha = true; }, RED & 0xFFFFFF, GREEN & 0xFFFFFF},
    {"box away from the mesh", [](Options &o) { o.box = {{{5, 5, 5}, {6, 6, 6}}}; }, BLUE, BLUE},
    {"behind the projector", [](Options &o) { o.depth = -0.5f; }, BLUE, BLUE},
    {"past its far end", [](Options &o) { o.depth = 1.5f; }, BLUE, BLUE},
  };
  for (const PaintCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    uint32_t *px = reinterpret_cast<uint32_t *>(image->pixels());
    std::fill(px, px + SIZE * SIZE, BLUE);
    Options o;
    c.setup(o);
    ASSERT_TRUE(paint(o));
    EXPECT_PRED2(near, texel(4, 8), c.left);
    EXPECT_PRED2(near, texel(12, 8), c.right);
    if (!c.edges)
      continue;
    EXPECT_PRED2(near, texel(SIZE - 1, 8), c.right) << "last column";
    EXPECT_PRED2(near, texel(4, SIZE - 1), c.left) << "last row";
    EXPECT_PRED2(near, texel(SIZE - 1, SIZE - 1), c.right) << "last texel";
  }
}

TEST_F(ProjPaintTest, RepeatedPaintsSeeEveryTexelAgain)
{
  // Coverage bits of one paint do not hide texels from the next one.
  Options o;
  ASSERT_TRUE(paint(o));
  uint32_t *px = reinterpret_cast<uint32_t *>(image->pixels());
  std::fill(px, px + SIZE * SIZE, BLUE);
  ASSERT_TRUE(paint(o));
  for (int y = 0; y < SIZE; y++)
    for (int x = 0; x < SIZE; x++)
      EXPECT_PRED2(near, texel(x, y), x < SIZE / 2 ? RED : GREEN) << x << "," << y;
}

TEST_F(ProjPaintTest, ChannelsAreFoundByTheirSourceUsage)
{
  // Source set 0 sits in the vertex's second texture-coordinate slot, after the mirrored set 1.
  build_square("uv_swapped");
  ASSERT_TRUE(paint(Options()));
  EXPECT_PRED2(near, texel(4, 8), RED);
  EXPECT_PRED2(near, texel(12, 8), GREEN);
}

TEST_F(ProjPaintTest, RefusesTexturesNotOfThe32BitFormat)
{
  BaseTexture *plain = make_source(0);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(paint(Options(), plain));
  plain->destroy();
  EXPECT_PRED2(near, texel(4, 8), BLUE);
}
} // namespace
