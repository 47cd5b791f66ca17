// The state-code interpreter against the recording driver: constant shadows, the instance block,
// render states, arithmetic, variable sources, the vertex-constant array and the fatal paths.
#include "stcodeFixture.h"

#include <testing/mvu_testing.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

TEST_F(StcodeTest, EmptyProgramSendsNothing)
{
  EXPECT_THAT(run(std::vector<std::string>{}), IsEmpty());
}

TEST_F(StcodeTest, LowConstantsGoOutInRunsPixelFirstHighOnesAtOnce)
{
  // Register 40 is sent the moment its instruction runs, ahead of all the others although it comes
  // last in the program. The low registers wait for the end, where pixel constants go before
  // vertex constants and the neighbours 3 and 4 merge into one call of two.
  EXPECT_THAT(run({"IMM_VEC: reg=0 val=1 2 3 4", "IMM_VEC: reg=4 val=5 6 7 8", "VPR_CONST: ind=3 ofs=0",
                "VPR_CONST: ind=4 ofs=4", "FSH_CONST: ind=3 ofs=4", "VPR_CONST: ind=40 ofs=0"}),
    ElementsAre("set_vs_const 40 1: 1 2 3 4", "set_ps_const 3 1: 5 6 7 8", "set_vs_const 3 2: 1 2 3 4 5 6 7 8"));
  // Written twice: sent once with the last value; separate runs are separate calls.
  EXPECT_THAT(run({"IMM_VEC: reg=0 val=1 1 1 1", "IMM_VEC: reg=4 val=2 2 2 2", "VPR_CONST: ind=5 ofs=0",
                "VPR_CONST: ind=5 ofs=4", "VPR_CONST: ind=7 ofs=0", "VPR_CONST: ind=31 ofs=0"}),
    ElementsAre("set_vs_const 5 1: 2 2 2 2", "set_vs_const 7 1: 1 1 1 1", "set_vs_const 31 1: 1 1 1 1"));
  // Register 0 still holds the 1 1 1 1 of the previous program, as run() does not clear registers.
  // Only constant 0 may go out: a mask bit left over from before would send 5, 7 or 31 again.
  EXPECT_THAT(run({"VPR_CONST: ind=0 ofs=0"}), ElementsAre("set_vs_const 0 1: 1 1 1 1")); // the masks were left empty
}

TEST_F(StcodeTest, InstanceBlockTakesItsRangeAndSkipsTheSkipList)
{
  // The block takes constants from 10 up to but not including 14 and stores them shifted by 6, so
  // constant 12 lands in data[12 + 6].
  InstanceConstBlock inst = {10, 14, 6, {}};
  std::vector<uint32_t> words = code({"IMM_VEC: reg=0 val=1 2 3 4", "IMM_REAL: reg=4 val=1", "VPR_CONST: ind=12 ofs=0",
    "VPR_CONST: ind=14 ofs=0", "TEXTURE: ind=0 ofs=8", "FSH_CONST: ind=0 ofs=0", "FOGDENS: reg=4", "FOGCOLOR: val=3",
    "FOGMODE: val=1", "CULL: val=1", "COLORWRITE: val=1", "ZBIAS: reg=4", "SLOPEZBIAS: reg=4", "VPR_CONST: ind=300 ofs=0"});
  run(words, nullptr, &inst);
  // Constant 14 is the first one past the range and still goes to the driver. The texture, the
  // pixel constant, fog, cull, colour write and bias instructions leave no call while an instance
  // block is being filled.
  EXPECT_EQ(inst.data[18], Point4(1, 2, 3, 4));
  // Constant 300 is high and goes at once; 14 is low and waits for the end of the program.
  EXPECT_THAT(drv.calls, ElementsAre("set_vs_const 300 1: 1 2 3 4", "set_vs_const 14 1: 1 2 3 4"));

  // A range reaching past the block's room drops what does not fit.
  InstanceConstBlock wide = {0, 1000, 0, {}};
  words = code({"IMM_VEC: reg=0 val=9 9 9 9", "VPR_CONST: ind=287 ofs=0", "VPR_CONST: ind=288 ofs=0", "GLOBTM: dest vpr_const[286]"});
  drv.calls.clear();
  run(words, nullptr, &wide);
  // Constant 288 is neither stored nor sent: being inside the declared range keeps it from the
  // driver even when the block has no room for it.
  EXPECT_THAT(drv.calls, IsEmpty());
  // The matrix would fill 286 to 289, so only its first two rows fit.
  EXPECT_EQ(wide.data[286], Point4(1, 0, 0, 0)); // the identity, transposed
}

// One program, the driver's second capability word while it runs, and the exact calls expected in
// order.
struct StateCase
{
  std::vector<std::string> program;
  uint32_t caps2;
  std::vector<std::string> calls;
};

TEST_F(StcodeTest, RenderStatesReachTheDriverAsWritten)
{
  // These defaults stand in when a program asks for no particular fog. They differ from the values
  // the programs set, so a default is easy to tell from a written value.
  shader_default_fog_color = E3DCOLOR(0x11223344);
  shader_default_fog_mode = 3;
  shader_default_fog_density = 0.25f;
  // Some values are changed on the way. A fog colour byte is repeated in all four channels, 64
  // becoming 40404040, and a depth bias of 2 is negated and divided by 1000, giving -0.002.
  // FOGCOLOR -1, FOGMODE 65535 and a negative density select the defaults. ZWRITE tests the
  // register's bits, not its number: minus zero has its sign bit set and turns writing on.
  // Separate alpha blending is dropped unless the device reports it.
  const StateCase cases[] = {
    {{"FOGCOLOR: val=64"}, 0, {"set_fog_color 40404040"}},
    {{"FOGCOLOR: val=-1"}, 0, {"set_fog_color 11223344"}},
    {{"FOGMODE: val=65535", "FOGMODE: val=1"}, 0, {"set_fog_mode 3", "set_fog_mode 1"}},
    {{"ATEST_IMM: val=0", "ATEST_IMM: val=128"}, 0, {"set_alpha_test 0", "set_alpha_test_func 7 128"}},
    {{"CULL: val=3", "COLORWRITE: val=1", "COLORWRITE: val=0"}, 0, {"set_cull 3", "set_write_mask 15", "set_write_mask 0"}},
    {{"COLOROP: ind=1 ofs=4", "COLORARG1: ind=1 ofs=2", "COLORARG2: ind=2 ofs=3", "ALPHAOP: ind=0 ofs=5",
       "ALPHAARG1: ind=0 ofs=6", "ALPHAARG2: ind=3 ofs=7", "TCPROJ: ind=2 ofs=1", "TCPROJ: ind=2 ofs=0"},
      0,
      {"set_stage_color_op 1 4", "set_stage_color_arg1 1 2", "set_stage_color_arg2 2 3", "set_stage_alpha_op 0 5",
        "set_stage_alpha_arg1 0 6", "set_stage_alpha_arg2 3 7", "set_stage_transform_flags 2 256",
        "set_stage_transform_flags 2 0"}},
    {{"ZWRITE_IMM: val=1", "ZTEST: val=0", "STENCIL/OFF: "}, 0, {"set_z_write 1", "set_z_enable 0", "set_stencil 0"}},
    {{"STENCIL/ON: func=3 ref=1 fail=1 zfail=2 pass=3", "CULL: val=2"}, 0,
      {"set_stencil_func 3 1", "set_stencil_op 1 2 3", "set_cull 2"}},
    {{"BLEND: s=5 d=6", "NOBLEND: "}, 0, {"set_blend 5 6", "set_alpha_blend 0"}},
    {{"NOABLEND: ", "ABLEND: s=2 d=1"}, 0, {}},
    {{"NOABLEND: ", "ABLEND: s=2 d=1"}, DDCAPS2_SEPARATE_ALPHA, {"set_separate_alpha_blend 0", "set_alpha_blend_func 2 1"}},
    {{"ATESTFUNC: val=65535", "ATESTFUNC: val=5", "TEXTUREFACTOR: val=4660"}, 0, {"set_alpha_func 5", "set_texture_factor 00001234"}},
    {{"IMM_REAL: reg=0 val=2", "ZBIAS: reg=0", "SLOPEZBIAS: reg=0", "FOGDENS: reg=0"}, 0,
      {"set_depth_bias -0.002", "set_slope_depth_bias -2", "set_fog_density 2"}},
    {{"IMM_REAL: reg=0 val=-1", "FOGDENS: reg=0", "IMM_REAL: reg=0 val=0x7fc00000", "FOGDENS: reg=0"}, 0,
      {"set_fog_density 0.25", "set_fog_density 0.25"}},
    {{"IMM_REAL: reg=0 val=-0", "ZWRITE: reg=0", "CLR_REG: reg=0", "ZWRITE: reg=0"}, 0, {"set_z_write 1", "set_z_write 0"}},
    {{"IMM_REAL: reg=0 val=0", "GET_CHANNEL: dest=1 src=0 cc=0", "ATEST: reg=1", "GET_INT: reg=2 var_ofs=0", "ATEST: reg=2"}, 0,
      {"set_alpha_test 0", "set_alpha_test_func 7 200"}},
  };
  memcpy(block, "\xC8\0\0\0", 4); // int 200
  for (const StateCase &c : cases)
  {
    // Set anew for each case, since the interpreter must see the capability of this case and not
    // the last one's.
    drv.description.caps2 = c.caps2;
    EXPECT_EQ(run(c.program), c.calls) << c.program[0];
  }
  // The defaults are globals that outlive the fixture, so later tests would see them.
  shader_default_fog_color = E3DCOLOR();
  shader_default_fog_mode = 0;
  shader_default_fog_density = 0;
}

TEST_F(StcodeTest, ArithmeticOnSlotsAndVectors)
{
  // The scalar steps read single components of the vectors: GET_CHANNEL takes 16 from slot 7,
  // which is then multiplied by 2, divided by 2, and has 1 subtracted and added. MAKE_VEC gathers
  // slots 27 to 24 in reverse order.
  run({"IMM_VEC: reg=0 val=1 2 3 4", "IMM_VEC: reg=4 val=2 4 8 16", "MUL_VEC: dest=8 left=0 right=4",
    "ADD_VEC: dest=12 left=0 right=4", "SUB_VEC: dest=16 left=4 right=0", "DIV_VEC: dest=20 left=4 right=0",
    "INVERSE_VEC: reg=20", "GET_CHANNEL: dest=24 src=4 cc=3", "MUL_REAL: dest=25 left=24 right=1",
    "DIV_REAL: dest=26 left=24 right=4", "SUB_REAL: dest=27 left=24 right=0", "ADD_REAL: dest=28 left=24 right=0",
    "INVERSE_REAL: reg=28", "MAKE_VEC: out=32 r=27 26 25 24", "CLR_REG: reg=33"});
  EXPECT_EQ(reg_vec(8), Point4(2, 8, 24, 64));
  EXPECT_EQ(reg_vec(12), Point4(3, 6, 11, 20));
  EXPECT_EQ(reg_vec(16), Point4(1, 2, 5, 12));
  // The quotients 2, 2, 8/3 and 4 with their signs turned by INVERSE_VEC, which negates and does
  // not take reciprocals.
  EXPECT_EQ(reg_vec(20), Point4(-2, -2, -8.f / 3, -4));
  EXPECT_EQ(reg_vec(24), Point4(16, 32, 8, 15));
  // 16 + 1 = 17, negated.
  EXPECT_EQ(stcode_register_real(28), -17.f);
  // Clearing slot 33 touches the second component only.
  EXPECT_EQ(reg_vec(32), Point4(15, 0, 32, 16));
}

TEST_F(StcodeTest, ExtraWordsAreSkippedAsInstructions)
{
  // Immediate words that are CULL instructions, and call inputs 40 and 41 that are COLOROP and ZWRITE_IMM words.
  std::vector<uint32_t> words = code({"IMM_VEC: reg=0 val=2 3 0 0", "MUL_VEC: dest=4 left=0 right=0", "IMM_REAL: reg=40 val=2",
    "IMM_REAL: reg=41 val=3", "CALL_FUNCTION: func=BF_POW out=8 in=40 in=41", "CULL: val=3"});
  // Words 1 to 4 are the vector's components, so this overwrites z and w with valid instructions.
  // Executed by mistake, they would add set_cull 1 calls.
  words[3] = words[4] = stcode_vw(SHCOD_CULL, 1);
  drv.calls.clear();
  run(words);
  // The single call comes from the real CULL after the function call, which proves that the inputs
  // were stepped over by the right number of words.
  EXPECT_THAT(drv.calls, ElementsAre("set_cull 3"));
  // Inputs 40 and 41 hold 2 and 3, and 2 to the power 3 is 8.
  EXPECT_FLOAT_EQ(stcode_register_real(8), 8.f);
  EXPECT_EQ(reg_vec(4).x, 4.f);
}

TEST_F(StcodeTest, FunctionCallsWriteARealOrAVector)
{
  set_shader_time(3000000);
  // The first two functions write one slot each, so their results can sit side by side in 4 and 5.
  // BF_ANIM_FRAME fills four slots from 8.
  run({"IMM_REAL: reg=0 val=2", "IMM_REAL: reg=1 val=0.5", "IMM_REAL: reg=2 val=4", "IMM_REAL: reg=3 val=16",
    "CALL_FUNCTION: func=BF_TIME_PHASE out=4 in=0 in=1", "CALL_FUNCTION: func=BF_POW out=5 in=0 in=2",
    "CALL_FUNCTION: func=BF_ANIM_FRAME out=8 in=1 in=2 in=2 in=3"});
  EXPECT_FLOAT_EQ(stcode_register_real(4), 0.75f);
  EXPECT_FLOAT_EQ(stcode_register_real(5), 16.f);
  EXPECT_EQ(reg_vec(8), Point4(0.75f, 0.25f, 0, 0));
  // The shader time is global and is put back for the tests that follow.
  set_shader_time(0);
}

TEST_F(StcodeTest, DivisionsByZeroAndIllegalInstructionsStopTheProgram)
{
  // The third component of the divisor is zero, hence color4[2]. The operand number is the
  // position of the word: each IMM_VEC takes five words, so DIV_VEC is word 10.
  std::vector<uint32_t> words = code({"IMM_VEC: reg=0 val=1 2 0 4", "IMM_VEC: reg=4 val=7 7 7 7", "DIV_VEC: dest=4 left=4 right=0"});
  EXPECT_THAT(mvu::fatal_text_of([&] { run(words); }),
    EndsWith("divide by zero [color4[2]] while exec shader code. stopped at operand #10"));
  // The destination is also the dividend. It keeps all its values, so the zero is noticed before
  // any component is written, even though the first two could be divided.
  EXPECT_EQ(reg_vec(4), Point4(7, 7, 7, 7));
  // IMM_REAL takes two words, which puts DIV_REAL at word 2.
  words = code({"IMM_REAL: reg=0 val=0", "DIV_REAL: dest=1 left=1 right=0"});
  EXPECT_THAT(mvu::fatal_text_of([&] { run(words); }), EndsWith("divide by zero [real] while exec shader code. stopped at operand #2"));
  for (uint32_t op : {59u, 62u, 70u, 71u, 76u, 200u})
  {
    // A valid instruction comes first, so the reported index has to be 1 and cannot be a constant
    // 0.
    std::vector<uint32_t> bad = {stcode_vw(SHCOD_CULL, 1), op};
    const std::string expected = "exec_stcode: illegal instruction " + std::to_string(op) + " " + stcode_opcode_name(int(op)) + " (index=1)";
    EXPECT_THAT(mvu::fatal_text_of([&] { run(bad); }), EndsWith(expected));
  }
}

TEST_F(StcodeTest, VertexArrayCompletesItsCountOnceAndIsSentOncePerDraw)
{
  // The element only points at the array, so the data has to stay alive through each run.
  const Point4 data[3] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
  const VprArray array = {data, 3};
  elem.vprArray = &array;
  std::vector<uint32_t> words = code({"VPR_ARRAY: reg=40 count=0"});
  // Only the start and count matter here, so the values are left out of the recorded calls.
  drv.recordConstValues = false;
  run(words);
  // A count of 0 means as many as possible and is replaced in the program itself by what is left
  // of the 256 registers: 256 - 40 = 216. The call still sends 3, the length of the array.
  EXPECT_EQ(stcode_b(words[0]), 216);
  EXPECT_THAT(drv.calls, ElementsAre("set_vs_const 40 3"));
  run(words); // already sent for this draw
  EXPECT_EQ(drv.calls.size(), 1u);

  // Clearing the flags stands for a new draw; without it the array would count as sent and nothing
  // would go out.
  elem.flags = 0;
  words = code({"VPR_ARRAY: reg=4 count=2"});
  drv.calls.clear();
  run(words);
  // The count in the program also limits the array: two of its three vectors are sent.
  EXPECT_THAT(drv.calls, ElementsAre("set_vs_const 4 2"));
  EXPECT_EQ(elem.flags, SHELEM_VPR_ARRAY_SENT);

  // Into an instance block whose room ends first: only what fits is copied.
  const Point4 many[10] = {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}};
  const VprArray big = {many, 10};
  elem.vprArray = &big;
  elem.flags = 0;
  // Start 4 shifted by 280 gives 284, and the block ends after 287, so four of the ten vectors
  // fit.
  InstanceConstBlock inst = {0, 400, 280, {}};
  words = code({"VPR_ARRAY: reg=4 count=0"});
  drv.calls.clear();
  run(words, nullptr, &inst);
  EXPECT_EQ(inst.data[284], Point4(7, 7, 7, 7));
  EXPECT_EQ(inst.data[287], Point4(7, 7, 7, 7));
  EXPECT_THAT(drv.calls, IsEmpty());

  // The flag has to be clear again, or the program could take the array as sent and never reach
  // the check of its start.
  elem.flags = 0;
  words = code({"VPR_ARRAY: reg=300 count=0"});
  EXPECT_THAT(mvu::fatal_text_of([&] { run(words); }),
    EndsWith("shader 'test_class' arrayStartIndex is 300, but hardware support only 256 VPR constants"));
}

TEST_F(StcodeTest, GlobalsAreReadLiveOrFromTheSnapshotThroughTheBindings)
{
  // Without a snapshot the values come from the live globals. The same integer is read twice: once
  // as its bits, once converted to 3.0.
  run({"GET_GVEC: reg=0 var_ofs=fog", "GET_GINT: reg=4 var_ofs=level", "GET_GINT(real): reg=5 var_ofs=level",
    "GET_GREAL: reg=6 var_ofs=fade", "GET_GTEX: reg=7 var_ofs=env"});
  EXPECT_EQ(reg_vec(0), Point4(1, 2, 3, 4));
  EXPECT_EQ(stcode_register(4), 3u);
  EXPECT_EQ(stcode_register_real(5), 3.f);
  EXPECT_EQ(stcode_register_real(6), 0.5f);
  EXPECT_EQ(stcode_register_tex(7), nullptr);

  const int fog = get_shader_global_slot(get_shader_variable_id("fog"));
  const int level = get_shader_global_slot(get_shader_variable_id("level"));
  const int env = get_shader_global_slot(get_shader_variable_id("env"));
  alignas(16) uint8_t snapshot[64] = {};
  const Point4 captured(5, 6, 7, 8);
  // The captured integer is stored as a real already. Reading it through GET_GINT(real) must give
  // 9 unchanged; converting its bits as an integer would give a huge number.
  const float levelAsReal = 9.f;
  // An address used as a recognisable value for comparison; no texture exists behind it.
  BaseTexture *tex = reinterpret_cast<BaseTexture *>(snapshot + 60);
  memcpy(snapshot + 16, &captured, 16);
  memcpy(snapshot + 32, &levelAsReal, 4);
  memcpy(snapshot + 40, &tex, sizeof(tex));
  memcpy(snapshot, "\x01\0\0\0", 4); // what an unbound global reads (offset 0)
  // Each binding pairs a global's slot with a byte offset in the snapshot. The second fog entry
  // points at zeros, so picking it instead of the first would show. The global fade is left out on
  // purpose.
  const GlobalVarBinding bindings[] = {{fog, 16}, {level, 32}, {env, 40}, {fog, 48}};
  const ShaderDynVariant dyn = {{nullptr, nullptr}, nullptr, 0, bindings, 4};
  elem.curVariant = &dyn;
  std::vector<uint32_t> words = code({"GET_GVEC: reg=0 var_ofs=fog", "GET_GINT(real): reg=5 var_ofs=level",
    "GET_GTEX: reg=7 var_ofs=env", "GET_GINT: reg=8 var_ofs=fade"});
  run(words, snapshot);
  EXPECT_EQ(reg_vec(0), captured); // the first binding of a global wins
  EXPECT_EQ(stcode_register_real(5), 9.f);
  EXPECT_EQ(stcode_register_tex(7), tex);
  // An unbound global falls back to offset 0 of the snapshot and not to its live value: fade is
  // 0.5, but the 1 stored there is read.
  EXPECT_EQ(stcode_register(8), 1u);
}

namespace
{
class OneLightmap final : public ILightmapSource
{
public:
  // Answers only for index 2, with its own address, so a wrong index yields null and the test can
  // recognise the pointer.
  BaseTexture *getLightmapTex(int index) override { return index == 2 ? reinterpret_cast<BaseTexture *>(this) : nullptr; }
  bool setLightmapVars(int) override { return false; }
};
} // namespace

TEST_F(StcodeTest, TexturesFromTheBlockAndTheLightmapSource)
{
  // A texture read at this block offset is taken as a lightmap index and resolved through the
  // current source instead of the records.
  variant.lightmapOfs = 16;
  const int16_t lightmap = 2;
  memcpy(block + 16, &lightmap, 2);
  // The block's texture variable names its record (1-based); the record keeps the pointer.
  const StcodeTexRecord records[] = {{40, {6, nullptr}}, {32, {5, reinterpret_cast<BaseTexture *>(block)}}};
  elem.textures = records;
  elem.textureCount = 2;
  // Number 2 counts from 1 and so names records[1], whose offset 32 matches the place of the
  // variable in the block.
  const StcodeTexVar var = {5, 2};
  memcpy(block + 32, &var, sizeof(var));
  blockNames = {{"lightmap", 16}, {"diffuse", 32}};
  const std::vector<std::string> program = {"GET_TEX: reg=0 var_ofs=lightmap", "TEXTURE: ind=1 ofs=0",
    "GET_TEX: reg=1 var_ofs=diffuse", "TEXTURE: ind=0 ofs=1", "CLR_REG: reg=1", "TEXTURE: ind=2 ofs=1"};
  // Without a lightmap source the lightmap is null, while the block's own texture is found. The
  // cleared register then gives null as well.
  EXPECT_THAT(run(program), ElementsAre("settex 1 null", "settex 0 tex", "settex 2 null"));
  // No record, another variable's record, a number past the records: no texture.
  for (uint32_t wrong : {0u, 1u, 3u})
  {
    const StcodeTexVar other = {5, wrong};
    memcpy(block + 32, &other, sizeof(other));
    EXPECT_THAT(run({"GET_TEX: reg=1 var_ofs=diffuse", "TEXTURE: ind=0 ofs=1"}), ElementsAre("settex 0 null")) << wrong;
  }
  // The loop left a bad record number in the block; the good one is needed for the second run.
  memcpy(block + 32, &var, sizeof(var));
  OneLightmap source;
  set_current_lightmap_source(&source);
  EXPECT_THAT(run(program), ElementsAre("settex 1 tex", "settex 0 tex", "settex 2 null"));
  EXPECT_EQ(stcode_register_tex(0), reinterpret_cast<BaseTexture *>(&source));
  // The source is a local object, so the global pointer to it is cleared before the function ends.
  set_current_lightmap_source(nullptr);
}

TEST_F(StcodeTest, BlockValuesAreReadAndWritten)
{
  const int32_t i = -7;
  memcpy(block, &i, 4);
  // The vector is written from registers 4 to 7 into bytes 16 to 31 and read back by both vector
  // forms. Offset 20 is its second component, which is why GET_REAL gives 2.
  run({"GET_INT(real): reg=0 var_ofs=0", "IMM_VEC: reg=4 val=1 2 3 4", "SET_LVEC: reg=4 var_ofs=16",
    "GET_LVEC: reg=8 var_ofs=16", "GET_VEC: reg=12 var_ofs=16", "GET_REAL: reg=16 var_ofs=20"});
  EXPECT_EQ(stcode_register_real(0), -7.f);
  EXPECT_EQ(reg_vec(8), Point4(1, 2, 3, 4));
  EXPECT_EQ(reg_vec(12), Point4(1, 2, 3, 4));
  EXPECT_EQ(stcode_register_real(16), 2.f);
}

TEST_F(StcodeTest, MatricesComeFromTheDriverAndStayCachedUntilCleared)
{
  drv.worldView = TMatrix::IDENT;
  drv.worldView.col[3] = Point3(1, 2, 3);
  drv.world = TMatrix::IDENT;
  drv.world.col[0] = Point3(0, 1, 0);
  drv.world.col[3] = Point3(4, 5, 6);
  // Each element encodes its row and column, as 10 * row + column, so the expected text shows the
  // transposition: the first constant is column 0, that is 0 10 20 30.
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      drv.worldViewProj.m[r][c] = float(10 * r + c);
  const std::vector<std::string> program = {"LVIEW_POS: reg=0", "LVIEW_X: reg=4", "WTM_X: reg=8", "WTM_POS: reg=12",
    "GLOBTM: dest vpr_const[0]", "GLOBTM: dest vpr_const[30]"};
  drv.recordConstValues = true;
  // The matrix at 0 to 3 waits with the low constants until the end. The one at 30 to 33 goes out
  // at once, so it comes first although it is later in the program.
  EXPECT_THAT(run(program), ElementsAre("set_vs_const 30 4: 0 10 20 30 1 11 21 31 2 12 22 32 3 13 23 33",
                              "set_vs_const 0 4: 0 10 20 30 1 11 21 31 2 12 22 32 3 13 23 33"));
  // The viewer's position in object space is the inverse of the world-view move, (1, 2, 3)
  // negated. Positions carry w = 1 and axes w = 0.
  EXPECT_EQ(reg_vec(0), Point4(-1, -2, -3, 1));
  EXPECT_EQ(reg_vec(4), Point4(1, 0, 0, 0));
  EXPECT_EQ(reg_vec(8), Point4(0, 1, 0, 0));
  EXPECT_EQ(reg_vec(12), Point4(4, 5, 6, 1));
  // The driver's matrices change here without the cache flags being cleared, so the next run must
  // still give the old position.
  drv.worldView.col[3] = Point3(0, 0, 0);
  drv.world.col[3] = Point3(0, 0, 0);
  run({"LVIEW_POS: reg=0", "WTM_POS: reg=12"});
  EXPECT_EQ(reg_vec(0), Point4(-1, -2, -3, 1));
  // Whoever changes the matrices has to clear these flags; only then are they fetched again.
  shader_lview_cache_valid = shader_wtm_cache_valid = false;
  run({"LVIEW_POS: reg=0", "WTM_POS: reg=12"});
  EXPECT_EQ(reg_vec(0), Point4(0, 0, 0, 1));
  EXPECT_EQ(reg_vec(12), Point4(0, 0, 0, 1));
}

TEST_F(StcodeTest, TextureSizeConstantsOfNoTexture)
{
  // Slot 20 holds the null texture just past the sixteen slots 4 to 19 that SAMPLE_CONSTS fills,
  // so the input is not overwritten by the result.
  run({"IMM_VEC: reg=0 val=9 9 9 9", "CLR_REG: reg=20", "HALF_INV_SIZE: ind=0 ofs=20", "SAMPLE_CONSTS: ind=4 ofs=20"});
  EXPECT_EQ(reg_vec(0), Point4(9, 9, 9, 9)); // nothing for no texture
  EXPECT_EQ(reg_vec(4), Point4(1, 0, 0, 0));
  EXPECT_EQ(reg_vec(8), Point4(0, 1, 0, 0));
  EXPECT_EQ(reg_vec(12), Point4(1, 1, 0, 0));
  EXPECT_EQ(reg_vec(16), Point4(1, 1, 255, -128));
}
