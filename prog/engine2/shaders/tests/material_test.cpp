// Shader materials: the static variant by every map mode and by conditions, material variables and
// scripts, the fatal texts, the stream form and its round trip, and the smaller operations.
#include "shaderTestDump.h"

#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <testing/mvu_testing.h>
#include <util/mvu_string.h>

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <resFile/mvu_resFile.h>

using ::testing::EndsWith;

namespace
{
// Variant i of every class has vertex size 10 + i, so a choice is seen on the variant.
std::string variants(int n)
{
  // The text goes inside a class block, one line per variant, in index order.
  std::string out;
  for (int i = 0; i < n; i++)
    out += "variant{ vertexSize:i=" + std::to_string(10 + i) + "; }\n";
  return out;
}

// The int n gives the code n (0..10); the real r has the intervals below 0.5, [0.5, 2), from 2.
std::string pick_class(const char *name, int mode, const char *map)
{
  // The ten bounds turn n into a code equal to itself, so a test that sets n chooses the code the
  // static map is asked for. Each class has just three variants, whatever its map names.
  return std::string("class{ name:t=\"") + name + "\"; staticMapMode:i=" + std::to_string(mode) + "; staticMap:t=\"" + map +
         "\"\n var{ name:t=\"n\"; type:t=\"int\"; value:i=0; }\n"
         " staticSelect{ kind:t=\"material\"; var:t=\"n\"; bounds:t=\"1 2 3 4 5 6 7 8 9 10\"; mul:i=1; }\n" +
         variants(3) + "}\n";
}

std::string source()
{
  // A class adds up its selects, each times its mul. In real_pick, r gives 0 to 2 and a set
  // texture adds 3, so six variants cover all sums. In conditions the third select can count 2, so
  // the largest sum of the first three is 1 + 2 + 8 = 11 and twelve variants are enough.
  std::string s = R"(registers:i=16
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
class{ name:t="real_pick"
  var{ name:t="r"; type:t="real"; value:r=0; }
  var{ name:t="tint"; type:t="color4"; value:p4=1, 2, 3, 4; }
  var{ name:t="hidden"; type:t="int"; value:i=9; flag:b=yes; }
  var{ name:t="t"; type:t="texture"; }
  staticSelect{ kind:t="material"; var:t="r"; bounds:t="0.5 2"; mul:i=1; }
  staticSelect{ kind:t="material"; var:t="tint"; bounds:t="0.5"; mul:i=1; }
  staticSelect{ kind:t="material"; var:t="t"; bounds:t="0.5"; mul:i=3; }
)" + variants(6) +
                  R"(}
class{ name:t="conditions"; classValue:i=7
  staticSelect{ kind:t="condition"; id:i=0; mul:i=1; }
  staticSelect{ kind:t="condition"; id:i=1; mul:i=2; }
  staticSelect{ kind:t="condition"; id:i=2; mul:i=4; }
  staticSelect{ kind:t="condition"; id:i=5; mul:i=100; }
)" + variants(12) +
                  R"(}
class{ name:t="passes"
  var{ name:t="num_material_passes"; type:t="int"; value:i=2; }
  variant{ channel{ u:i=0; ui:i=0; t:i=2; vbu:i=0; vbui:i=0; } channel{ u:i=4; ui:i=0; t:i=1; vbu:i=5; vbui:i=1; mod:i=3; } }
}
class{ name:t="empty" }
)";
  // Mode 0 takes the code itself as the variant. Mode 1 indexes the list with the code, so code 0
  // gives 2. Mode 2 holds codes and then their variants, so 5 is found second and gives 1. Mode 3
  // has the same layout, but its first half is the borders of ranges, so 7 falls between 4 and 8
  // and gives 1.
  s += pick_class("pick0", 0, "");
  s += pick_class("pick1", 1, "2 0 1 65534 9");
  s += pick_class("pick2", 2, "2 5 9 0 1 2");
  s += pick_class("pick3", 3, "0 4 8 0 1 2");
  return s;
}

// The loaded dump and num_material_passes_vid are globals shared by the whole program, so each
// test loads them afresh and puts them back. Materials are local to the test bodies and are
// therefore gone before TearDown clears the dump.
class MaterialTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    load_dump_source(source());
    // Variable ids belong to the loaded dump, so the lookup has to follow the load.
    num_material_passes_vid = get_shader_variable_id("num_material_passes");
  }
  void TearDown() override
  {
    // An id left over from this dump could name another variable in the next one; -1 stands for
    // none.
    num_material_passes_vid = -1;
    shader_dump.clear();
  }

  // The result is null when the class is not found, so check it before use if the name may be
  // wrong.
  static DObjectRef<ShaderMaterial> make(const char *cls, const char *script = nullptr, int flags = 0)
  {
    MaterialData data;
    data.setClassName(cls);
    data.setScript(script);
    data.flags = flags;
    return DObjectRef<ShaderMaterial>(new_shader_material(data));
  }
  // Undoes the 10 + i of the variant sizes. Use it only where a variant is found, because a class
  // without variants gives a null pointer here.
  static int chosen(ShaderMaterial &m) { return m.findStaticVariant()->vertexSize - 10; }
  // Gives an id for a name known anywhere in the dump, even if the class under test has no such
  // variable.
  static int var(const char *name) { return get_shader_variable_id(name); }
};

// Keeps texture ids the same through save and load, so a round trip can be compared directly.
struct IdentityMapper final : ITextureIdMapper, ITextureIdSaveMapper
{
  TextureId map(int stored) override { return stored; }
  int toStored(TextureId id) override { return id; }
};
} // namespace

TEST_F(MaterialTest, StaticVariantByEveryMapMode)
{
  struct Case
  {
    const char *cls;
    int n, variant; // -1: not found
  };
  // The misses differ in kind. In pick1, code 3 maps to 65534, code 4 to variant 9 of a class with
  // three, and code 5 lies past the end of the list. In pick2, codes 6 and 1 are not listed. In
  // pick0, code 3 is one past the last variant.
  const Case cases[] = {
    {"pick0", 0, 0}, {"pick0", 2, 2}, {"pick0", 3, -1},
    {"pick1", 0, 2}, {"pick1", 2, 1}, {"pick1", 3, -1}, {"pick1", 4, -1}, {"pick1", 5, -1},
    {"pick2", 5, 1}, {"pick2", 2, 0}, {"pick2", 9, 2}, {"pick2", 6, -1}, {"pick2", 1, -1},
    {"pick3", 3, 0}, {"pick3", 4, 1}, {"pick3", 7, 1}, {"pick3", 8, 1}, {"pick3", 9, -1},
  };
  for (const Case &c : cases)
  {
    DObjectRef<ShaderMaterial> m = make(c.cls, ("n=" + std::to_string(c.n)).c_str());
    ASSERT_TRUE(m) << c.cls;
    // A miss is a fatal error that names the class and the code. The number after ret= depends on
    // the kind of miss, so the pattern leaves it open.
    if (c.variant >= 0)
      EXPECT_EQ(chosen(*m), c.variant) << c.cls << " n=" << c.n;
    else
      EXPECT_THAT(mvu::fatal_text_of([&] { m->findStaticVariant(); }),
        ::testing::MatchesRegex(std::string(".*static variant ") + c.cls + ":" + std::to_string(c.n) + " not found \\(ret=.*\\)"))
        << c.cls << " n=" << c.n;
  }
  // 0xFFFE in the static map is no variant either.
  DObjectRef<ShaderMaterial> none = make("pick1", "n=3");
  // makeElem goes through the same lookup and fails with the same text; 0xfffe is the 65534 from
  // the map.
  EXPECT_THAT(mvu::fatal_text_of([&] { none->makeElem(); }), EndsWith("static variant pick1:3 not found (ret=0xfffe)"));
}

TEST_F(MaterialTest, IntervalsOfRealsColoursAndTextures)
{
  DObjectRef<ShaderMaterial> m = make("real_pick");
  // A value equal to a bound belongs to the interval above it: 0.5 gives 1 and 2.0 gives 2.
  const struct
  {
    float r;
    int variant;
  } reals[] = {{0.4f, 0}, {0.5f, 1}, {1.9f, 1}, {2.0f, 2}, {-1e30f, 0}, {NAN, 2}}; // no bound is above NaN
  for (const auto &c : reals)
  {
    ASSERT_TRUE(m->setRealVariable(var("r"), c.r));
    EXPECT_EQ(chosen(*m), c.variant) << c.r;
  }
  // Brings the part from r back to 0, so what the next checks see comes from the colour and the
  // texture alone.
  ASSERT_TRUE(m->setRealVariable(var("r"), 0));
  ASSERT_TRUE(m->setColor4Variable(var("tint"), Color4{9, 9, 9, 9})); // colours add nothing
  EXPECT_EQ(chosen(*m), 0);
  ASSERT_TRUE(m->setTextureVariable(var("t"), 5)); // a texture counts 1 when it has an id
  // The texture's 1 is multiplied by its mul of 3, and r and tint add 0.
  EXPECT_EQ(chosen(*m), 3);
}

TEST_F(MaterialTest, ConditionsFromFlagsScriptAndLighting)
{
  // The variant is the sum of the conditions that hold: flag 0x20 gives 1, real_two_sided gives 2
  // and a light map gives 4. Lighting vltmap counts 2 in the last select, so with flag 0x20 the
  // sum is 1 + 2 * 4 = 9. Letter case in the lighting value does not matter, and an unknown value
  // adds nothing.
  const struct
  {
    const char *script;
    int flags, variant;
  } cases[] = {
    {nullptr, 0, 0}, {"", 0x20, 1}, {"real_two_sided=1", 0, 2}, {"lighting=LightMap", 0, 4}, {"lighting=vltmap", 0x20, 9},
    {"lighting=other\r\nreal_two_sided=yes", 0, 2},
  };
  for (const auto &c : cases)
  {
    DObjectRef<ShaderMaterial> m = make("conditions", c.script, c.flags);
    EXPECT_EQ(chosen(*m), c.variant) << (c.script ? c.script : "null");
  }
  DObjectRef<ShaderMaterial> lit = make("conditions", "lighting=lightmap");
  EXPECT_EQ(lit->params().lighting, 1);
  lit->setFlags(0, 3); // the lighting bits never change
  EXPECT_EQ(lit->getFlags() & 3, 1);
  // The first argument holds the values and the second the mask. The mask 0x10B also covers the
  // two lighting bits, but these stay at 1, so the result is 0x108 + 1.
  lit->setFlags(0x108, 0x10B);
  EXPECT_EQ(lit->getFlags(), 0x109);
  EXPECT_EQ(lit->getClassValue(), 7);
}

TEST_F(MaterialTest, ScriptsGiveStaticValuesAndFlaggedVariablesKeepZero)
{
  // The script mixes both line endings and gives a value to every variable, including the two that
  // must not take it: hidden is flagged in the class and t is a texture.
  DObjectRef<ShaderMaterial> m = make("real_pick", "r=1.5\r\ntint=0.25, 0.5, 0.75, 1\nhidden=3\nt=7\n");
  float r = 0;
  Color4 tint;
  // Both start from values that are not expected back, so a getter that left them untouched would
  // fail the checks.
  int hidden = -1, t = 0;
  EXPECT_TRUE(m->getRealVariable(var("r"), r));
  EXPECT_EQ(r, 1.5f);
  EXPECT_TRUE(m->getColor4Variable(var("tint"), tint));
  EXPECT_EQ(tint, (Color4{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_TRUE(m->getIntVariable(var("hidden"), hidden));
  // Neither the default 9 nor the script's 3 reaches a flagged variable.
  EXPECT_EQ(hidden, 0);
  EXPECT_TRUE(m->getTextureVariable(var("t"), t));
  EXPECT_EQ(t, -1); // textures come from the default only
  DObjectRef<ShaderMaterial> defaults = make("real_pick");
  defaults->getColor4Variable(var("tint"), tint);
  EXPECT_EQ(tint, (Color4{1, 2, 3, 4}));
  DObjectRef<ShaderMaterial> hex = make("pick0", "n=0x2");
  EXPECT_EQ(chosen(*hex), 2);

  // Setters check the type; getters do not.
  EXPECT_FALSE(m->setIntVariable(var("r"), 1));
  // The id -1, which a failed name lookup gives, is refused rather than used as an index.
  EXPECT_FALSE(m->setRealVariable(-1, 1));
  EXPECT_FALSE(m->setRealVariable(var("n"), 1)); // not a variable of this class
  EXPECT_TRUE(m->getIntVariable(var("r"), hidden));
  EXPECT_FALSE(m->hasVariable(var("n")));
}

TEST_F(MaterialTest, PassCountAndSaveKeepsIt)
{
  // This class has its own num_material_passes with the default 2, which takes the place of the
  // global's 1. A script or a setter then changes it for one material only.
  DObjectRef<ShaderMaterial> m = make("passes");
  EXPECT_EQ(m->passCount(), 2);
  EXPECT_EQ(make("passes", "num_material_passes=3")->passCount(), 3);
  ASSERT_TRUE(m->setIntVariable(num_material_passes_vid, 4));
  EXPECT_EQ(m->passCount(), 4);
  MemorySaveStream out;
  IdentityMapper mapper;
  m->save(out, mapper);
  EXPECT_EQ(m->passCount(), 4); // a saved material keeps drawing
  // A class without the variable draws in one pass.
  EXPECT_EQ(make("pick0")->passCount(), 1);
}

TEST_F(MaterialTest, FatalAndNullPaths)
{
  MaterialData data;
  // A missing, empty or unknown class name gives null without a fatal error, so callers have to
  // test the result.
  EXPECT_FALSE(new_shader_material(data));
  data.setClassName("");
  EXPECT_FALSE(new_shader_material(data));
  data.setClassName("Pick0"); // the search is case-sensitive
  EXPECT_FALSE(new_shader_material(data));
  // A class with no variants at all gives null, unlike a code that finds no variant, which is
  // fatal.
  EXPECT_FALSE(make("empty")->findStaticVariant());
  EXPECT_FALSE(make("empty")->makeElem());

  // A class record that carries another name than the one it was found by.
  std::vector<uint8_t> bytes = compile_shader_dump(source());
  // Table references take 8 bytes each and start at byte 16. The 16-bit value at offset 52 of the
  // first class record is its name index; setting it to 1 makes the record disagree with the name
  // at index 0.
  const shdump::Ref classes = peek<shdump::Ref>(bytes, 16 + 8 * shdump::TAB_CLASSES);
  poke<int16_t>(bytes, classes.ofs + 52, 1);
  ASSERT_TRUE(load_dump_bytes(bytes));
  // The name is read from the dump, so the test does not depend on the order in which names are
  // stored.
  data.setClassName(shader_dump.classNames.data[0]);
  EXPECT_THAT(mvu::fatal_text_of([&] { new_shader_material(data); }),
    EndsWith(std::string("Shader '") + shader_dump.classNames.data[0] + "' not found."));
}

TEST_F(MaterialTest, StreamFormRoundTripsAndIsChecked)
{
  MaterialData data;
  data.setClassName("real_pick");
  data.setScript("r=0.75\nlighting=vltmap");
  data.textures[0] = 3;
  data.textures[7] = 12;
  data.extra[2] = -5;
  data.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  // The red and alpha parts are above the limit of 1e10 and the other two below it, so the load
  // must change exactly two numbers.
  data.emissive = {1e20f, 2, 3, 1e11f};
  data.power = 8;
  DObjectRef<ShaderMaterial> m(new_shader_material(data));
  m->setLightmapIndex(-3);
  m->setLightmapChannel(6, 2);
  m->setFlags(0x4000, 0x4000);
  IdentityMapper mapper;
  MemorySaveStream out;
  m->save(out, mapper);
  const std::vector<uint8_t> bytes = out.bytes();
  // The stream starts with one byte and the nine letters of real_pick, and ends with a 4-byte
  // count and four static values of 16 bytes each: 219 bytes in all.
  ASSERT_EQ(bytes.size(), 1 + 9 + 68 + 32 + 32 + 2 + 3 + 4 + 4 + 4 * 16u);

  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  DObjectRef<ShaderMaterial> back(load_shader_material(in, mapper));
  ShaderMaterialParams expected = m->params();
  EXPECT_FALSE(back->params().equals(expected)); // the emissive colour is limited
  expected.colors.emissive.r = expected.colors.emissive.a = 1e10f;
  EXPECT_TRUE(back->params().equals(expected));
  EXPECT_EQ(chosen(*back), 1); // r = 0.75 picks the same variant from the stream
  EXPECT_EQ(back->getLightmapIndex(), -3);
  EXPECT_EQ(back->getTexture(7), 12);
  EXPECT_EQ(back->params().lighting, 2);

  // A texture mapper applies to the slots only.
  struct Shift final : ITextureIdMapper
  {
    TextureId map(int stored) override { return stored + 100; }
  } shift;
  // A fresh stream over the same bytes is needed because the first one has been read to its end.
  MemoryLoadStream again(bytes.data(), int(bytes.size()));
  ShaderMaterialParams shifted;
  shifted.load(again, shift);
  EXPECT_EQ(shifted.textures[0], 103);

  std::vector<uint8_t> unknown = bytes;
  // Byte 0 comes before the name, so byte 1 is its first letter.
  unknown[1] = 'x';
  MemoryLoadStream u(unknown.data(), int(unknown.size()));
  EXPECT_THAT(mvu::fatal_text_of([&] { load_shader_material(u, mapper); }), EndsWith("can't load material: shader xeal_pick not found"));

  std::vector<uint8_t> counted = bytes;
  // The count stands just before the four 16-byte values. With 3 in place of 4 it no longer
  // matches the class, and the load stops with a fatal error.
  poke<int32_t>(counted, bytes.size() - 4 * 16 - 4, 3);
  set_shader_load_file_name("levels/one.bin");
  MemoryLoadStream c(counted.data(), int(counted.size()));
  EXPECT_THAT(mvu::fatal_text_of([&] { load_shader_material(c, mapper); }),
    EndsWith("loading levels/one.bin\nillegal count of static variables: in sclass(real_pick) 4 but loaded 3 (shaders changed?)"));
  // The file name is global and would otherwise head the fatal texts of later loads.
  set_shader_load_file_name(nullptr);
}

TEST_F(MaterialTest, SlotsChannelsCloneAndDescription)
{
  DObjectRef<ShaderMaterial> m = make("passes");
  EXPECT_EQ(m->getTextureSlotCount(), 8);
  // Slots run from 0 to 7. Writes to -1 and 8 are ignored, and reading slot 8 gives -1.
  m->setTexture(-1, 4);
  m->setTexture(8, 4);
  m->setTexture(2, 4);
  EXPECT_EQ(m->getTexture(8), -1);
  EXPECT_EQ(m->getTexture(2), 4);
  EXPECT_TRUE(m->replaceTexture(4, 6));
  EXPECT_EQ(m->getTexture(2), 6);
  // The first call left no slot with id 4, so the second finds nothing to replace.
  EXPECT_FALSE(m->replaceTexture(4, 6));

  // Each entry gives type, buffer usage and buffer usage index. The list must match the class in
  // length as well as in content: one entry is too few, and a different last index is refused.
  const ShaderChannel exact[] = {{2, 0, 0}, {1, 5, 1}};
  EXPECT_TRUE(m->checkChannels(exact, 2));
  EXPECT_FALSE(m->checkChannels(exact, 1));
  const ShaderChannel other[] = {{2, 0, 0}, {1, 5, 0}};
  EXPECT_FALSE(m->checkChannels(other, 2));
  struct Channels final : IShaderChannelsCB
  {
    std::vector<std::vector<int>> seen;
    void enumChannel(int u, int ui, int t, int vbu, int vbui, int mod) override { seen.push_back({u, ui, t, vbu, vbui, mod}); }
  } cb;
  m->setLightmapChannel(7, 1);
  int flags = -1;
  ASSERT_TRUE(m->enumChannels(cb, flags));
  EXPECT_EQ(flags, 0);
  ASSERT_EQ(cb.seen.size(), 2u);
  EXPECT_EQ(cb.seen[1], (std::vector<int>{7, 1, 1, 5, 1, 3})); // usage 4 is the lightmap channel

  const VprArray array = {nullptr, 5};
  m->setVprArray(&array);
  DObjectRef<ShaderMaterial> copy(m->clone());
  EXPECT_TRUE(copy->params().equals(m->params()));
  // The clone also takes over the number of passes and the vpr array set on the original.
  EXPECT_EQ(copy->passCount(), 2);
  EXPECT_EQ(copy->getVprArrayCount(), 5);
  EXPECT_STREQ(copy->getShaderClassName(), "passes");
  EXPECT_STREQ(copy->getClassName(), "ShaderMaterial");

  DynString text;
  // The variables come in class order: r from the script, tint from its default, hidden as 0
  // because of its flag, and the texture as id -1.
  make("real_pick", "r=0.5")->describe(text);
  EXPECT_STREQ(text.str(), "'real_pick' -1='' -1='' -1='' lm=-1 f=0 l=0 lmcu=3 lmcui=0 r=(0.5000) tint=(1.0000 2.0000 3.0000 "
                           "4.0000) hidden=(0) t=(-1) [(0 0 0 0) (0 0 0 0) (0 0 0 0) (0 0 0 0) pow=0]");
}
