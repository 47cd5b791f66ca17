// Paint textures on the headless device: the colour fill by mask weight, upload and read-back, the
// running names, and the bake to DXT3 reduced by the texture quality. Each test runs in a process of
// its own, so the name counters start at 0.
#include "dynPaintFixture.h"

using ::testing::HasSubstr;

namespace
{
class DynPaintTextureTest : public DynPaintDevice
{
protected:
  // Reads the first n texels of level 0 as 32-bit words. The pitch is not used, so n should cover
  // only rows that lie back to back.
  static std::vector<uint32_t> level0(BaseTexture *tex, int n)
  {
    void *bits = nullptr;
    int pitch = 0;
    bool changed = false;
    EXPECT_TRUE(static_cast<Tex *>(tex)->lockRectRgba(&bits, &pitch, 0, 0, 0, &changed)) << Driver3d::get_last_error();
    std::vector<uint32_t> out{std::vector<uint32_t>(size_t(n))};
    if (bits)
      memcpy(out.data(), bits, size_t(n) * 4);
    static_cast<Tex *>(tex)->unlockRectRgba();
    return out;
  }
  static TextureInfo info(BaseTexture *tex)
  {
    TextureInfo i = {};
    EXPECT_TRUE(static_cast<Tex *>(tex)->getinfo(&i, 0));
    return i;
  }
};
} // namespace

// Checks the painted image and the uploaded texture against the same expected words, so a fault in
// either the blend or the upload shows.
TEST_F(DynPaintTextureTest, PaintAppliesAboveTheMaskThreshold)
{
  const struct
  {
    // Weight 21 adds 200 * 21 / 255 = 16, 100 * 21 / 255 = 8 and 50 * 21 / 255 = 4 to 0x10, 0x20
    // and 0x30, giving 0x20, 0x28 and 0x34. Weight 20 changes nothing, and the colour's alpha 7
    // never appears.
    const char *name;
    uint32_t base;
    std::vector<uint8_t> weights;
    E3DCOLOR color;
    std::vector<uint32_t> expected;
  } cases[] = {
    {"weights 0, 20, 21, 255", 0xFF102030, {0, 20, 21, 255}, E3DCOLOR(200, 100, 50, 7),
      {0xFF102030, 0xFF102030, 0xFF202834, 0xFFD88462}},
    {"sums clamp, alpha stays", 0x40F0F0F0, {255, 128, 21, 0}, E3DCOLOR(255, 255, 255),
      {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF, 0x40F0F0F0}},
    {"no mask, no paint", 0xFF102030, {}, E3DCOLOR(255, 0, 0), {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    DynPaintTexture tmpl(source(record(2, 2, c.base, c.weights)));
    DynPaintTexture live(tmpl);
    // If fills added up, this first colour would show in the results.
    live.setColor(E3DCOLOR(1, 2, 3)); // replaced by the next fill
    live.setColor(c.color);
    EXPECT_EQ(texels(live.image), c.expected);
    live.updateTexture();
    EXPECT_EQ(level0(live.tex, 4), c.expected);
  }
}

TEST_F(DynPaintTextureTest, ReadBackTakesAlphaOnlyWhenAsked)
{
  DynPaintTexture tmpl(source(record(4, 4, 0xFF000000, {})));
  DynPaintTexture live(tmpl);
  fill(live.image, 0x80112233);
  live.updateTexture();
  // The image is overwritten after the upload, so the colour found below can only have come from
  // the driver texture. Alpha 0x11 differs from the uploaded 0x80 to show which of the two was
  // kept.
  fill(live.image, 0x11000000);
  live.readImage(false);
  EXPECT_EQ(texels(live.image)[5], 0x11112233u);
  live.readImage(true);
  EXPECT_EQ(texels(live.image)[15], 0x80112233u);
}

TEST_F(DynPaintTextureTest, NamesRunPerPatternFromZero)
{
  PaintableTexture *src = source(record(4, 4, 0xFF808080, {}));
  DynPaintTexture a(src), b(src);
  EXPECT_STREQ(texmgr_get_name(a.texId), "dynpaint_srctex00000000");
  EXPECT_STREQ(texmgr_get_name(b.texId), "dynpaint_srctex00000001");
  EXPECT_EQ(a.tex, nullptr); // templates have no driver texture
  DynPaintTexture c(a), d(a);
  EXPECT_STREQ(texmgr_get_name(c.texId), "dynpaint_tex00000000");
  EXPECT_STREQ(texmgr_get_name(d.texId), "dynpaint_tex00000001");
  EXPECT_EQ(texmgr_find("dynpaint_tex00000000"), c.texId);
  // Copies c and d take their own references on the source, not on the templates they were made
  // from.
  EXPECT_EQ(src->getRefCount(), 5); // the test and four paint textures
  // The baked name uses a third counter, so it starts at 0 although two live names exist already.
  d.compress(true);
  EXPECT_STREQ(texmgr_get_name(d.texId), "compressed_dynpaint_tex00000000");
}

// Without DXT the driver texture and its id survive; only the CPU image and the reference to the
// source go.
TEST_F(DynPaintTextureTest, CompressingWithoutDxtUploadsOnceMoreAndDropsTheSource)
{
  PaintableTexture *src = source(record(4, 4, 0xFF808080, std::vector<uint8_t>(16, 255)));
  DynPaintTexture tmpl(src);
  DynPaintTexture live(tmpl);
  // This fill is not uploaded here, so finding it in the texture later proves that compress() sent
  // the image once more.
  fill(live.image, 0xFF0000FF);
  const TextureId id = live.texId;
  live.compress(false);
  EXPECT_EQ(live.image, nullptr);
  EXPECT_EQ(live.src, nullptr);
  EXPECT_EQ(live.texId, id);
  // The test and the template still hold the source; the live texture has dropped its reference.
  EXPECT_EQ(src->getRefCount(), 2);
  EXPECT_EQ(level0(live.tex, 16)[7], 0xFF0000FFu);
  live.compress(true); // no source left: nothing
  EXPECT_EQ(live.texId, id);
}

// Each row sets the global quality and the description's level 1, then compares the baked side
// with the expected reduction. Side 8 at level 1 is divided by 2 and gives 4.
TEST_F(DynPaintTextureTest, DxtBakeIsReducedByTheTextureQuality)
{
  const struct
  {
    int quality, side;
    int16_t level1;
    int expectedSide;
  } cases[] = {
    {0, 8, 1, 8},   // level 0 keeps the size
    {1, 8, 1, 4},   // level 1 halves
    {3, 8, 1, 1},   // the lowest setting: level 100, an eighth
    {3, 4, 1, 1},   // never below one texel
    {1, 8, -2, 8},  // a negative level from data reduces nothing
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << " side " << c.side);
    texture_quality = c.quality;
    PaintableTextureRecord r = record(c.side, c.side, 0x80336699, {});
    TextureFileInfo i;
    i.qualityLevel1 = c.level1;
    i.addrU = i.addrV = 3;
    i.toBytes(r.description);
    DynPaintTexture tmpl(source(r));
    DynPaintTexture live(tmpl);
    BaseTexture *old = live.tex;
    const TextureId oldId = live.texId;
    live.compress(true);
    ASSERT_TRUE(live.tex);
    // Comparing the pointers is sound because the new texture is created before the old one is
    // destroyed, so they cannot share an address.
    EXPECT_NE(live.tex, old);
    EXPECT_EQ(texmgr_get_name(oldId), nullptr); // evicted
    EXPECT_EQ(info(live.tex).width, c.expectedSide);
    EXPECT_EQ(info(live.tex).height, c.expectedSide);
    EXPECT_EQ(live.image, nullptr);
    EXPECT_EQ(live.src, nullptr);
    // DXT3 keeps explicit 4-bit alpha: 0x80 is the nibble 8 in every texel of the first block.
    void *bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(static_cast<Tex *>(live.tex)->lockimg(&bits, &pitch, 0)) << Driver3d::get_last_error();
    const uint8_t *block = static_cast<const uint8_t *>(bits);
    // A DXT3 block begins with 8 alpha bytes, two texels to a byte. A 1 x 1 texture fills just the
    // first nibble, so only the low half of one byte is compared.
    const int alphaBytes = c.expectedSide >= 4 ? 8 : 1;
    for (int b = 0; b < alphaBytes; b++)
      EXPECT_EQ(block[b] & (c.expectedSide >= 2 ? 0xFF : 0x0F), c.expectedSide >= 2 ? 0x88 : 0x08) << b;
    static_cast<Tex *>(live.tex)->unlockimg();
  }
  // The quality is a global, so the value left by the last row is put back.
  texture_quality = 0;
}

// Builds by hand a state that compress() does not leave behind, since it clears image and src
// together: the source is held but the image is gone.
TEST_F(DynPaintTextureTest, ASourceWithoutImageIsAlreadyCompressed)
{
  DynPaintTexture tmpl(source(record(4, 4, 0xFF808080, {})));
  data_allocator->free(tmpl.image);
  // The null keeps the destructor from freeing the same image twice.
  tmpl.image = nullptr;
  EXPECT_THAT(mvu::fatal_text_of([&] { tmpl.compress(false); }), HasSubstr("paintable already compressed!"));
}

// The fixture's quality 0 means no reduction, so the side of 6 reaches the bake as it is. Making
// the template and the live texture is outside the fatal check, so only the bake may stop.
TEST_F(DynPaintTextureTest, NonPowerOfTwoSidesStopTheBake)
{
  DynPaintTexture tmpl(source(record(6, 4, 0xFF808080, {})));
  DynPaintTexture live(tmpl);
  EXPECT_FALSE(mvu::fatal_text_of([&] { live.compress(true); }).empty());
}

TEST_F(DynPaintTextureTest, BakesTakeTexturesFromAPoolOfTheirSize)
{
  // The pool holds a single 8 x 8 DXT3 texture, so the second bake of a round must do without it.
  // Quality 0 keeps the bakes at 8 x 8, the size the pool serves.
  ASSERT_TRUE(Driver3d::add_texture_pool(8, 8, 0, "DXT3", 1));
  PaintableTexture *src = source(record(8, 8, 0x80336699, {}));
  DynPaintTexture tmpl(src);
  // Each round: the pool's one texture and one of its own; freeing them hands the pool's back.
  for (int round = 0; round < 3; round++)
  {
    // Both textures die at the end of the round, which lets the next round begin with the pool
    // full again.
    auto pooled = std::make_unique<DynPaintTexture>(tmpl);
    auto own = std::make_unique<DynPaintTexture>(tmpl);
    for (DynPaintTexture *t : {pooled.get(), own.get()})
    {
      t->compress(true);
      ASSERT_TRUE(t->tex) << round;
      EXPECT_EQ(info(t->tex).width, 8);
      void *bits = nullptr;
      int pitch = 0;
      ASSERT_TRUE(static_cast<Tex *>(t->tex)->lockimg(&bits, &pitch, 0)) << Driver3d::get_last_error();
      // Source alpha 0x80 becomes nibble 8 for the first two texels, so the first byte shows that
      // the baked data arrived, whichever texture was used.
      EXPECT_EQ(static_cast<const uint8_t *>(bits)[0], 0x88) << round;
      static_cast<Tex *>(t->tex)->unlockimg();
    }
  }
}
