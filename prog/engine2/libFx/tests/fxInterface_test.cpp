// FxInterface on the headless device: the material table, the blend modes and how they mix, the
// texture cache, quads built into the shared buffer in the order of their descending keys with keys
// of 0 or less skipped, batches opened by start_render, and the drawing functions as no-ops without
// a buffer.
#include "fxDrawFixture.h"

#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_rElemCache.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

namespace
{
class FxInterfaceTest : public FxDevice
{
};
} // namespace

TEST_F(FxInterfaceTest, BuiltInMaterialsKeepTheirIdsAndNewClassesAreAppended)
{
  const char *builtIn[] = {"ablend_particles", "additive_trails", "addsmooth_particles", "ablend_2d", "additive_2d",
    "addsmooth_2d"};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(FxInterface::get_material_id(builtIn[i]), i) << builtIn[i];
  EXPECT_EQ(FxInterface::get_material_id("fx_test_own"), 6); // another class over the same vertices
  EXPECT_EQ(FxInterface::get_material_id("fx_test_own"), 6);
  EXPECT_THAT(mvu::fatal_text_of([] { FxInterface::get_material_id("simple_dynamic"); }),
    ::testing::HasSubstr("FxInterface - invalid channels for shader 'simple_dynamic'!"));

  // After term the names stay, and init makes their materials again.
  FxInterface::term();
  EXPECT_EQ(FxInterface::get_buffer(), nullptr);
  FxInterface::init();
  ASSERT_NE(FxInterface::get_buffer(), nullptr);
  EXPECT_EQ(FxInterface::get_material_id("fx_test_own"), 6);
  EXPECT_EQ(FxInterface::get_buffer()->getMaxVerts(), 4000);
  EXPECT_EQ(FxInterface::get_buffer()->getMaxFaces(), 2000);
}

TEST_F(FxInterfaceTest, BlendModesSelectTheirMaterialsAndAChangeClearsTheTextureCache)
{
  const struct
  {
    bool twoD;
    int mode, expected;
  } cases[] = {{false, 1, 1}, {false, 3, 1}, {false, -1, 1}, {false, 2, 2}, {true, 0, 3}, {true, 2, 5}, {true, 3, 5},
    {false, 0, 0}};
  for (const auto &c : cases)
  {
    c.twoD ? FxInterface::set_blend_mode_2d(c.mode) : FxInterface::set_blend_mode(c.mode);
    EXPECT_EQ(FxInterface::get_current_material(), c.expected) << c.twoD << " " << c.mode;
  }

  FxInterface::set_texture(white, 0);
  FxInterface::set_texture(white, 4); // no such slot
  EXPECT_EQ(FxInterface::get_cached_texture(0), white);
  FxInterface::set_blend_mode(0); // the current mode: the cache stays
  EXPECT_EQ(FxInterface::get_cached_texture(0), white);
  FxInterface::set_blend_mode(1);
  EXPECT_EQ(FxInterface::get_cached_texture(0), BAD_TEXTUREID);
}

TEST_F(FxInterfaceTest, AnOrderComesBackSortedByDescendingKey)
{
  const float keys[] = {0.5f, -1, 2, 0, 1, 2, 7, -3, 0.25f, 3};
  std::vector<FxQuad> quads;
  for (float k : keys)
    quads.push_back(quad(0, 0, 0.01f, RED, k));
  std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  FxInterface::render_quads(quads.data(), int(quads.size()), order.data());
  std::vector<float> sorted;
  for (int i : order)
    sorted.push_back(keys[i]);
  EXPECT_EQ(sorted, (std::vector<float>{7, 3, 2, 2, 1, 0.5f, 0.25f, 0, -1, -3}));
  std::vector<int> ids = order;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(FxInterfaceTest, QuadsAreDrawnFarthestFirstAndKeysOfZeroOrLessAreSkipped)
{
  // Red (key 2) and green (key 1) overlap in the middle; blue (key 0) and a key of -1 are skipped.
  FxQuad quads[4] = {quad(-0.2f, 0, 0.4f, RED, 2), quad(0.2f, 0, 0.4f, GREEN, 1), quad(0, 0.7f, 0.2f, BLUE, 0),
    quad(0, -0.7f, 0.2f, BLUE, -1)};
  FxInterface::set_blend_mode(0);
  FxInterface::set_texture(white, 0);
  int order[4] = {1, 0, 2, 3};
  FxFrame f = draw([&] { FxInterface::render_quads(quads, 4, order); });
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0.5f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0x00FF00u); // the nearer one last
  EXPECT_PRED2(near_rgb, f.clip(0, 0.7f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0, -0.7f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0.9f, 0.9f), 0u);

  // Without an order the array order holds: green last again only because it comes last.
  std::swap(quads[0], quads[1]);
  f = draw([&] { FxInterface::render_quads(quads, 4, nullptr); });
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0xFF0000u);
}

TEST_F(FxInterfaceTest, TheVertexColourAndTextureRectangleReachThePixels)
{
  // A texture of four colours; the quad shows only its top right texel.
  TexImage32 *image = alloc_image32(2, 2, main_allocator);
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  memcpy(image->pixels(), texels, sizeof(texels));
  BaseTexture *four = Driver3d::create_tex(image, 0, 0, 0, 1, "fx_four");
  main_allocator->free(image);
  ASSERT_TRUE(four);
  const TextureId id = texmgr_add_texture("fx_four", four);
  FxQuad q = quad(0, 0, 0.5f, 0xFF808080, 1);
  q.tcOrigin = Point2(0.6f, 0.1f);
  q.tcStepA = Point2(0.3f, 0);
  q.tcStepB = Point2(0, 0.3f);
  FxInterface::set_blend_mode(0);
  FxInterface::set_texture(id, 0);
  FxFrame f = draw([&] { FxInterface::render_quads(&q, 1, nullptr); });
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0x008000u); // green texel times grey
  FxInterface::set_texture(white, 0);
  Driver3d::settex(0, nullptr);
  texmgr_evict(id);
  four->destroy();
}

TEST_F(FxInterfaceTest, ABatchKeepsTheQuadsOfManyCallsAndTheirTextures)
{
  TexImage32 *image = alloc_image32(2, 2, main_allocator);
  const uint32_t red[4] = {RED, RED, RED, RED};
  memcpy(image->pixels(), red, sizeof(red));
  BaseTexture *redTex = Driver3d::create_tex(image, 0, 0, 0, 1, "fx_red");
  main_allocator->free(image);
  ASSERT_TRUE(redTex);
  const TextureId redId = texmgr_add_texture("fx_red", redTex);

  const bool cacheWas = RElemCache::setEnabled(true);
  FxQuad left = quad(-0.5f, 0, 0.3f, 0xFFFFFFFF, 1), right = quad(0.5f, 0, 0.3f, 0xFFFFFFFF, 1);
  FxFrame f = draw([&] {
    FxInterface::start_render();
    EXPECT_FALSE(RElemCache::isEnabled());
    FxInterface::set_blend_mode(0);
    FxInterface::set_texture(redId, 0);
    FxInterface::add_quads(&left, 1, nullptr);
    FxInterface::set_texture(white, 0); // the red quad keeps its texture
    FxInterface::add_quads(&right, 1, nullptr);
    FxInterface::render_quads(&right, 1, nullptr); // a batch of its own inside
    FxInterface::end_render();
  });
  EXPECT_TRUE(RElemCache::isEnabled()); // as before start_render
  RElemCache::setEnabled(cacheWas);
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0.5f, 0), 0xFFFFFFu);
  Driver3d::settex(0, nullptr);
  texmgr_evict(redId);
  redTex->destroy();
}

TEST_F(FxInterfaceTest, WithoutABufferNothingIsDrawnAndNoLegacyListMeansNoFlares)
{
  FxInterface::term();
  FxQuad q = quad(0, 0, 0.5f, RED, 1);
  FxInterface::set_blend_mode(2);
  EXPECT_EQ(FxInterface::get_current_material(), 2); // only the index
  FxFrame f = draw([&] {
    FxInterface::start_render();
    FxInterface::render_quads(&q, 1, nullptr);
    FxInterface::add_quads(&q, 1, nullptr);
    FxInterface::end_render();
    render_flares();
  });
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0u);
}

TEST_F(FxInterfaceTest, BlendModesMixWithWhatIsThereAndScreenSpaceMaterialsTakeClipCoordinates)
{
  // Over a red quad: half-transparent blue blended, added, and added smoothly.
  const struct
  {
    bool twoD;
    int mode;
    uint32_t expected;
  } cases[] = {{false, 0, 0x800080}, {false, 1, 0xFF0080}, {false, 2, 0xFF00FF}, {true, 0, 0x800080}, {true, 1, 0xFF0080}};
  for (const auto &c : cases)
  {
    FxQuad base = quad(0, 0, 0.8f, RED, 1), top = quad(0, 0, 0.3f, 0x800000FF, 1);
    if (c.twoD)
      base.pos.z = top.pos.z = 0.2f; // as given: no transform applies
    Matrix44 shifted = Matrix44::IDENT;
    shifted.m[3][0] = 0.5f; // moves the 3-D quads, not the screen-space ones
    Driver3d::settm(Driver3d::TM_VIEW, &shifted);
    FxFrame f = draw([&] {
      FxInterface::set_blend_mode(0);
      FxInterface::set_texture(white, 0);
      FxInterface::render_quads(&base, 1, nullptr);
      c.twoD ? FxInterface::set_blend_mode_2d(c.mode) : FxInterface::set_blend_mode(c.mode);
      FxInterface::set_texture(white, 0);
      FxInterface::render_quads(&top, 1, nullptr);
    });
    const float x = c.twoD ? 0 : 0.5f;
    EXPECT_PRED2(near_rgb, f.clip(x, 0), c.expected) << c.twoD << " mode " << c.mode;
  }
}
