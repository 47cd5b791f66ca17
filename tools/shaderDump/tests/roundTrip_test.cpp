// Compiled sources load, and the dump's own listing of each program reads back what the source said.
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shStcodeOps.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// ASSERT_TRUE needs a function returning void, hence a helper without a result. When it fails it
// leaves only this helper, and the calling test runs on.
void load(const std::vector<uint8_t> &bytes)
{
  // Callers pass a temporary that dies right after the call and then go on reading shader_dump, so
  // these tests rely on the dump keeping no pointer into the bytes.
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(shader_dump.load(stream, int(bytes.size())));
}

// Collects the lines that dump_stcode reports one by one. The callback is a plain function
// pointer, so its lambda cannot capture and the vector travels through ctx instead. push_back
// copies the text, so a line need not outlive its call.
std::vector<std::string> listing(const ShaderStcode &p)
{
  std::vector<std::string> lines;
  dump_stcode(p.words, p.count, [](void *ctx, const char *line) { static_cast<std::vector<std::string> *>(ctx)->push_back(line); },
    &lines);
  return lines;
}

// The tests share the one global shader_dump.
class ShaderDumpRoundTrip : public ::testing::Test
{
protected:
  // Runs after a failed ASSERT too, so the next test does not find the classes of this one.
  void TearDown() override { shader_dump.clear(); }
};
} // namespace

TEST_F(ShaderDumpRoundTrip, SampleLoadsWithItsClassesVariablesAndShaders)
{
  load(compile_shader_dump(shader_dump_sample_source()));
  EXPECT_EQ(shader_dump.registerCount, 64);
  // The counts are ASSERTs because the lines below index into these tables; a wrong count ends the
  // test before it reads past one.
  ASSERT_EQ(shader_dump.classes.count, 2);
  const ShaderClass *lit = find_shader_class("simple_lit");
  ASSERT_TRUE(lit);
  EXPECT_STREQ(lit->name, "simple_lit");
  ASSERT_EQ(lit->variantCount, 1);
  ASSERT_EQ(lit->staticVarCount, 4);
  const ShaderVariantCode &v = lit->variants[0];
  EXPECT_EQ(v.varBindingCount, 4);
  EXPECT_EQ(v.lightmapOfs, 8);    // two textures of 8 bytes, the colour, the real
  // Two textures fill 0 to 15, the colour 16 to 31 and the real 32 to 35, which makes 36.
  EXPECT_EQ(v.varBlockSize, 36);
  EXPECT_EQ(v.channelCount, 3);
  ASSERT_EQ(v.dynVariantCount, 1);
  const ShaderPassCode *pass = v.dynVariants[0].pass[0];
  ASSERT_TRUE(pass);
  EXPECT_FALSE(v.dynVariants[0].pass[1]);
  EXPECT_EQ(pass->vprog, 0);
  EXPECT_EQ(pass->fsh, 0);
  EXPECT_EQ(shader_dump.vprog.count, 1);
  EXPECT_EQ(shader_dump.fsh.count, 2);
  // Still -1 straight after loading, when nothing has used the program yet.
  EXPECT_EQ(shader_dump.vprogHandles.data[0], -1);
  EXPECT_EQ(find_shader_class("postfx_fade")->classValue, 1);
  EXPECT_FALSE(find_shader_class("missing"));

  Color4 fog;
  ASSERT_TRUE(get_shader_global_color4(get_shader_variable_id("fog_color"), fog));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(fog, (Color4{0.5f, 0.6f, 0.7f, 1.f}));
  // A name can have a variable id without being a global: spec_color has an id of 0 or more, yet
  // its slot is -1.
  EXPECT_EQ(get_shader_global_slot(get_shader_variable_id("spec_color")), -1); // a class variable, not a global
  EXPECT_GE(get_shader_variable_id("spec_color"), 0);
}

TEST_F(ShaderDumpRoundTrip, ListingOfTheLitClassReadsBackTheSourceWithNamesResolved)
{
  load(compile_shader_dump(shader_dump_sample_source()));
  const ShaderPassCode *pass = find_shader_class("simple_lit")->variants[0].dynVariants[0].pass[0];
  // Globals by table position (fog_color 0, light_dir 1); class variables by block offset (two
  // 8-byte textures, then the colour and the real).
  const std::vector<std::string> draw = {"   0: GLOBTM: dest vpr_const[0]", "   1: GET_GVEC: reg=0 var_ofs=1",
    "   2: VPR_CONST: ind=4 ofs=0", "   3: GET_VEC: reg=4 var_ofs=16", "   4: GET_REAL: reg=8 var_ofs=32",
    "   5: MUL_REAL: dest=7 left=7 right=8", "   6: FSH_CONST: ind=0 ofs=4", "   7: GET_GVEC: reg=12 var_ofs=0",
    "   8: FSH_CONST: ind=1 ofs=12", "   9: GET_TEX: reg=16 var_ofs=8", "  10: TEXTURE: ind=1 ofs=16"};
  // A pass holds an index into shader_dump.stcode, not the code itself. Registers show how the
  // program fits together: light_dir goes through 0 to 3 into vertex constant 4, the colour lands
  // in 4 to 7, and the real in 8 multiplies register 7, the colour's last component, before
  // FSH_CONST sends 4 to 7. Moving the multiply behind that send would lose its effect.
  EXPECT_EQ(listing(shader_dump.stcode.data[pass->drawStcode]), draw);
  const std::vector<std::string> block = {"   0: GET_TEX: reg=17 var_ofs=0", "   1: TEXTURE: ind=0 ofs=17",
    "   2: CULL: val=2", "   3: ZWRITE_IMM: val=1", "   4: ZTEST: val=1", "   5: NOBLEND: "};
  // The state program binds the texture at block offset 0, while the draw program binds the one at
  // 8, which is the lightmap.
  EXPECT_EQ(listing(shader_dump.stcode.data[pass->blockStcode]), block);

  // Capture code: global reads get snapshot bindings in capture order.
  const ShaderDynVariant &dyn = find_shader_class("simple_lit")->variants[0].dynVariants[0];
  ASSERT_EQ(dyn.codeCount, 4);
  // The operands are source and target: global 1 goes to target 4, the constant that VPR_CONST
  // ind=4 fills in the draw program. The next word takes the colour at block offset 16 to target
  // 0.
  EXPECT_EQ(dyn.code[0], stcode_ab(SHCOD_GET_GVEC, 1, 4));
  EXPECT_EQ(dyn.code[1], stcode_ab(SHCOD_GET_VEC, 16, 0));
  ASSERT_EQ(dyn.bindingCount, 2);
  // light_dir comes first because it is captured first, although fog_color stands before it in the
  // global table. The offset 32 of fog_color leaves room for two 16-byte vectors ahead of it.
  EXPECT_EQ(dyn.bindings[0].global, 1);
  EXPECT_EQ(dyn.bindings[0].ofs, 0);
  EXPECT_EQ(dyn.bindings[1].global, 0);
  EXPECT_EQ(dyn.bindings[1].ofs, 32);
}

// Every listing form, written as the listing writes it: compiled and listed again, each line is the source.
TEST_F(ShaderDumpRoundTrip, EveryOpcodeFormListsAsWritten)
{
  // Whole lines are compared, so spacing counts, down to the blank after "NOBLEND:" and the four
  // decimals of a real. Operands must also pass the compiler's range checks against the source
  // below. Globals go by position, 0 to 3, and class variables by offset: the colour at 0, the
  // real at 16, and the texture at 24 rather than 20, since its 8 bytes are aligned to 8.
  const std::vector<std::string> statements = {"GET_GVEC: reg=0 var_ofs=0", "VPR_CONST: ind=40 ofs=0",
    "FSH_CONST: ind=3 ofs=0", "CLR_REG: reg=5", "GET_CHANNEL: dest=6 src=0 cc=2", "GET_GREAL: reg=7 var_ofs=1",
    "MUL_REAL: dest=8 left=6 right=7", "MAKE_VEC: out=12 r=6 7 8 9", "GET_VEC: reg=16 var_ofs=0",
    "IMM_REAL: reg=20 val=0.2500", "GET_REAL: reg=21 var_ofs=16", "TEXTURE: ind=2 ofs=22", "LVIEW_X: reg=24",
    "LVIEW_Y: reg=24", "LVIEW_Z: reg=24", "LVIEW_POS: reg=24", "GET_LVEC: reg=28 var_ofs=0", "GET_GTEX: reg=22 var_ofs=2",
    "FOGDENS: reg=20", "COLORWRITE: val=1", "GLOBTM: dest vpr_const[60]", "DIV_REAL: dest=8 left=6 right=20",
    "FOGCOLOR: val=-1", "FOGCOLOR: val=64", "FOGMODE: val=65535", "CULL: val=3",
    "CALL_FUNCTION: func=1 out=32 in=20", "SET_LVEC: reg=28 var_ofs=0", "GET_TEX: reg=22 var_ofs=24",
    "ZBIAS: reg=20", "SLOPEZBIAS: reg=20", "VPR_ARRAY: reg=8 count=0", "WTM_X: reg=36", "WTM_Y: reg=36",
    "WTM_Z: reg=36", "WTM_POS: reg=36", "SUB_REAL: dest=8 left=6 right=7", "ADD_REAL: dest=8 left=6 right=7",
    "SUB_VEC: dest=40 left=12 right=16", "MUL_VEC: dest=40 left=12 right=16",
    "IMM_VEC: reg=44 val=1.0000 -2.5000 0.0000 4.0000", "COLOROP: ind=0 ofs=4", "ZWRITE_IMM: val=0", "ZTEST: val=1",
    "COLORARG1: ind=1 ofs=2", "COLORARG2: ind=1 ofs=3", "ALPHAOP: ind=0 ofs=2", "ALPHAARG1: ind=0 ofs=2",
    "ALPHAARG2: ind=0 ofs=1", "STENCIL/OFF: ", "NOABLEND: ", "GET_INT(real): reg=48 var_ofs=16", "ATEST_IMM: val=128",
    "BLEND: s=5 d=6", "NOBLEND: ", "GET_INT: reg=49 var_ofs=16", "ATEST: reg=49", "TCPROJ: ind=1 ofs=1", "ABLEND: s=2 d=1",
    "STENCIL/ON: func=3 ref=1 fail=1 zfail=2 pass=3", "ZWRITE: reg=49", "INVERSE_REAL: reg=20", "INVERSE_VEC: reg=44",
    "ATESTFUNC: val=5", "TEXTUREFACTOR: val=4660", "GET_GINT: reg=50 var_ofs=3", "GET_GINT(real): reg=51 var_ofs=3",
    "HALF_INV_SIZE: ind=52 ofs=22", "SAMPLE_CONSTS: ind=56 ofs=22", "ADD_VEC: dest=40 left=12 right=16",
    "DIV_VEC: dest=40 left=12 right=44", "CALL_FUNCTION: func=8 out=32 in=6 in=7 in=8 in=20"};
  // Ends inside the open draw block, so that the statements can be appended to it.
  std::string source = R"(registers:i=80
global{ name:t="g_color"; type:t="color4"; }
global{ name:t="g_real"; type:t="real"; }
global{ name:t="g_tex"; type:t="texture"; }
global{ name:t="g_int"; type:t="int"; }
class{ name:t="all_ops"
  var{ name:t="v_color"; type:t="color4"; }
  var{ name:t="v_real"; type:t="real"; }
  var{ name:t="v_tex"; type:t="texture"; }
  variant{ bind:t="v_color"; bind:t="v_real"; bind:t="v_tex"
    dyn{ pass{ draw{
)";
  // One op per statement keeps the order, so line i of the listing belongs to statement i.
  for (const std::string &s : statements)
    source += "      op:t=\"" + s + "\"\n";
  // Closes draw, pass, dyn, variant and class, in that order.
  source += "}}}}}\n";
  load(compile_shader_dump(source));
  const ShaderPassCode *pass = find_shader_class("all_ops")->variants[0].dynVariants[0].pass[0];
  const std::vector<std::string> lines = listing(shader_dump.stcode.data[pass->drawStcode]);
  // Has to stop the test on a mismatch, since the loop indexes both vectors with one counter.
  ASSERT_EQ(lines.size(), statements.size());
  // The first six characters are the position, padded to four columns, and ": ". From "   5:
  // NOBLEND: " the comparison sees "NOBLEND: ".
  for (size_t i = 0; i < lines.size(); i++)
    EXPECT_EQ(lines[i].substr(6), statements[i]) << lines[i];
}

TEST_F(ShaderDumpRoundTrip, CorpusFilesLoadExceptTheCutOne)
{
  // Written relative to the working directory. All five must exist, as the loop opens dump0 to
  // dump4 by number.
  ASSERT_EQ(write_shader_dump_corpus("corpus"), 5);
  for (int i = 0; i < 5; i++)
  {
    std::ifstream in("corpus/dump" + std::to_string(i) + ".bin", std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function instead of a vector.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    // Dump 2 is the cut one and must be refused; the others must load, each over whatever the
    // previous round left in shader_dump.
    EXPECT_EQ(shader_dump.load(stream, int(bytes.size())), i != 2) << i;
    // Asked inside the loop, while dump 3 is the one loaded last; the check behind the loop sees
    // dump 4.
    if (i == 3)
    {
      EXPECT_TRUE(find_shader_class("switched")); // the dynamic sample
    }
  }
  EXPECT_TRUE(find_shader_class("simple_lit")); // the sample with overlapping tables
}
