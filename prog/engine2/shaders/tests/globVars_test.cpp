// Global shader variables: typed setters and getters, the changed flag, type checks, texture
// references, and groups set from a configuration block.
#include "shaderTestDump.h"

#include <3d/mvu_texMgr.h>
#include <dataBlock/mvu_dataBlock.h>

namespace
{
// Covers the cases the tests need: globals with and without a default, one per type, and a last
// name outside any global block, whose slot lookup must give -1.
const char *const SOURCE = R"(
global{ name:t="fogcolor"; type:t="color4"; value:p4=0.1, 0.2, 0.3, 0.4; }
global{ name:t="density"; type:t="real"; value:r=0.5; }
global{ name:t="count"; type:t="int"; value:i=7; }
global{ name:t="flag"; type:t="int"; }
global{ name:t="envmap"; type:t="texture"; }
global{ name:t="sun"; type:t="color4"; }
name:t="not_global"
)";

// Makes a stand-in texture object per record so that references can be counted without a device.
class CountingFactory final : public TextureFactory
{
public:
  // The address only serves as a recognisable pointer to compare; it must not be used as a real
  // texture.
  BaseTexture *createTexture(TextureId) override { return reinterpret_cast<BaseTexture *>(&dummy); }
  void releaseTexture(BaseTexture *, TextureId) override { released++; }
  int dummy = 0, released = 0;
};

class GlobalVars : public ::testing::Test
{
protected:
  // A fresh dump per test keeps values written by one test out of the next.
  void SetUp() override { load_dump_source(SOURCE); }
  void TearDown() override
  {
    // The texture references are held in the dump's globals, so they are given back before clear
    // drops those globals.
    release_shader_global_textures();
    shader_dump.clear();
  }
  static int id(const char *name) { return get_shader_variable_id(name); }
  static Color4 color(const char *name)
  {
    Color4 c;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // helper returns a colour.
    EXPECT_TRUE(get_shader_global_color4(id(name), c));
    return c;
  }
};
} // namespace

TEST_F(GlobalVars, DefaultsComeFromTheDumpAndSettersWriteThemAndRaiseTheFlag)
{
  EXPECT_EQ(color("fogcolor"), (Color4{0.1f, 0.2f, 0.3f, 0.4f}));
  float real = 0;
  int integer = 0;
  ASSERT_TRUE(get_shader_global_real(id("density"), real));
  EXPECT_EQ(real, 0.5f);
  ASSERT_TRUE(get_shader_global_int(id("count"), integer));
  EXPECT_EQ(integer, 7);
  EXPECT_EQ(get_shader_global_real_by_slot(get_shader_global_slot(id("density"))), 0.5f);

  // The flag stays up once raised, so it is lowered before a setter whose own effect on it is
  // checked.
  shader_globals_changed = false;
  EXPECT_TRUE(set_shader_global_real(id("density"), 2.f));
  EXPECT_TRUE(shader_globals_changed);
  shader_globals_changed = false;
  EXPECT_TRUE(set_shader_global_int(id("count"), -3));
  EXPECT_TRUE(shader_globals_changed);
  EXPECT_TRUE(set_shader_global_color4(id("fogcolor"), Color4{1, 2, 3, 4}));
  EXPECT_EQ(color("fogcolor"), (Color4{1, 2, 3, 4}));
  get_shader_global_int(id("count"), integer);
  EXPECT_EQ(integer, -3);

  shader_globals_changed = false;
  const float bits = 6.5f;
  uint32_t raw;
  // The slot setter takes the raw 32 bits of the value. Copying the bytes keeps 6.5 intact, where
  // a numeric conversion to uint32_t would pass 6.
  memcpy(&raw, &bits, 4);
  set_shader_global_by_slot(get_shader_global_slot(id("density")), raw);
  EXPECT_TRUE(shader_globals_changed);
  EXPECT_EQ(get_shader_global_real_by_slot(get_shader_global_slot(id("density"))), 6.5f);
  // A slot of -1, as the lookup gives for an absent variable, reads as zero.
  EXPECT_EQ(get_shader_global_real_by_slot(-1), 0.f);
}

TEST_F(GlobalVars, AbsentNonGlobalAndMistypedVariablesAreNotSet)
{
  // Lowered once for the whole run of refused writes: the check after them fails if even one
  // raised it.
  shader_globals_changed = false;
  EXPECT_FALSE(set_shader_global_int(-1, 1));
  EXPECT_FALSE(set_shader_global_real(id("not_global"), 1.f));
  EXPECT_EQ(get_shader_global_slot(id("not_global")), -1);
  EXPECT_EQ(get_shader_global_slot(-1), -1);
  // A colour into a real, a real into a colour, an int over a texture id: refused, nothing written.
  EXPECT_FALSE(set_shader_global_color4(id("density"), Color4{9, 9, 9, 9}));
  EXPECT_FALSE(set_shader_global_real(id("fogcolor"), 9.f));
  EXPECT_FALSE(set_shader_global_int(id("envmap"), 5));
  EXPECT_FALSE(set_shader_global_texture(id("count"), 0));
  // This setter's result is not looked at here, so the refusal shows only in the flag and in the
  // texture id still being BAD_TEXTUREID below.
  set_shader_global_by_slot(get_shader_global_slot(id("envmap")), 5);
  EXPECT_FALSE(shader_globals_changed);
  float real = 0;
  EXPECT_TRUE(get_shader_global_real(id("density"), real));
  EXPECT_EQ(real, 0.5f);
  EXPECT_EQ(color("fogcolor"), (Color4{0.1f, 0.2f, 0.3f, 0.4f}));
  TextureId tex = 0;
  EXPECT_TRUE(get_shader_global_texture(id("envmap"), tex));
  EXPECT_EQ(tex, BAD_TEXTUREID);
  int i = 0;
  // Getters check the type as well: a real is not converted to an int.
  EXPECT_FALSE(get_shader_global_int(id("density"), i));
}

TEST_F(GlobalVars, TextureGlobalsHoldOneReferenceOfTheirTexture)
{
  CountingFactory factory;
  const TextureId a = texmgr_add_with_factory("globvars/a", &factory), b = texmgr_add_with_factory("globvars/b", &factory);
  shader_globals_changed = false;
  ASSERT_TRUE(set_shader_global_texture(id("envmap"), a));
  EXPECT_FALSE(shader_globals_changed); // textures do not make prepared states stale
  EXPECT_EQ(texmgr_get_refcount(a), 1);
  ASSERT_TRUE(set_shader_global_texture(id("envmap"), a)); // released and acquired again
  EXPECT_EQ(texmgr_get_refcount(a), 1);
  // One release proves the order: setting the same texture drops the old reference first, taking
  // the count 1, 0, 1. Acquiring first would take it 1, 2, 1 and never reach the factory.
  EXPECT_EQ(factory.released, 1);
  ASSERT_TRUE(set_shader_global_texture(id("envmap"), b));
  EXPECT_EQ(texmgr_get_refcount(a), 0);
  EXPECT_EQ(texmgr_get_refcount(b), 1);
  // Reads the global's storage directly, since the typed getter gives only the id and not the
  // texture pointer kept beside it.
  const ShaderTexVar &held = *static_cast<const ShaderTexVar *>(shader_dump.globals.data[get_shader_global_slot(id("envmap"))].value);
  EXPECT_EQ(held.id, b);
  EXPECT_EQ(held.tex, reinterpret_cast<BaseTexture *>(&factory.dummy));
  // Done here and not left to TearDown, which runs after the local factory is destroyed and would
  // then release a texture whose factory is gone.
  release_shader_global_textures();
  EXPECT_EQ(texmgr_get_refcount(b), 0);
  texmgr_evict(a);
  texmgr_evict(b);
}

TEST_F(GlobalVars, BlocksSetGroupsByParameterType)
{
  DataBlock blk;
  blk.addColor("fogcolor", E3DCOLOR(255, 128, 0, 255));
  // The prefix __mul_ before a variable's name scales the colour set from the same block. Green
  // becomes 128 / 255 * 2 = 1.004 and red 2, so the result is not clamped to 1; alpha is not
  // scaled and stays 1.
  blk.addReal("__mul_fogcolor", 2.f);
  blk.addReal("density", 0.75f);
  // A bool sets an int global, with true stored as 1.
  blk.addBool("flag", true);
  // A Point3 fills the colour's first three components and alpha becomes 1.
  blk.addPoint3("sun", Point3(1, 2, 3));
  blk.addStr("count", "12"); // other types are ignored
  // A name the dump does not have is passed over, and the rest of the block still applies.
  blk.addInt("unknown_name", 3);
  DataBlock *off = blk.addBlock("off");
  off->addBool("__enable_group", false);
  off->addInt("count", 99);
  off->addBlock("inner")->addInt("count", 98);
  blk.addBlock("on")->addInt("count", 42);
  apply_shader_globals_from_blk(&blk);

  const Color4 fog = color("fogcolor");
  EXPECT_FLOAT_EQ(fog.r, 2.f);
  EXPECT_NEAR(fog.g, 1.004f, 1e-3f);
  EXPECT_EQ(fog.b, 0.f);
  EXPECT_EQ(fog.a, 1.f);
  EXPECT_EQ(color("sun"), (Color4{1, 2, 3, 1}));
  float real = 0;
  int flag = 0, count = 0;
  get_shader_global_real(id("density"), real);
  get_shader_global_int(id("flag"), flag);
  get_shader_global_int(id("count"), count);
  EXPECT_EQ(real, 0.75f);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(count, 42); // the switched-off group and its child were skipped, the sibling applied

  // The switch works on the root block too: density keeps 0.75 although the block now says 9.
  blk.addBool("__enable_group", false);
  blk.setReal("density", 9.f);
  apply_shader_globals_from_blk(&blk);
  get_shader_global_real(id("density"), real);
  EXPECT_EQ(real, 0.75f);
  // A null block is accepted; the call has no expectation and passes by returning.
  apply_shader_globals_from_blk(nullptr);
}

TEST_F(GlobalVars, A4ByteSetterCannotReachPastItsValue)
{
  // Point4 into a real global is refused (it would write 16 bytes into a 4-byte value).
  DataBlock blk;
  blk.addPoint4("density", Point4(5, 6, 7, 8));
  apply_shader_globals_from_blk(&blk);
  float real = 0;
  get_shader_global_real(id("density"), real);
  EXPECT_EQ(real, 0.5f);
  // A 16-byte write into the 4-byte real would spill 12 bytes into other storage, so another
  // global is checked along with density itself.
  EXPECT_EQ(color("fogcolor"), (Color4{0.1f, 0.2f, 0.3f, 0.4f}));
}
