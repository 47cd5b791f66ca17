// Sources the compiler refuses, each with the place and the reason in its message.
#include <shaderDump.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// One row pairs shader source with a fragment of the message that must refuse it. The fields point
// at string literals, so a row owns nothing and can be copied freely as a test parameter.
struct BadSource
{
  // Printed by PrintTo when a row fails, and also turned into the test's suffix. Two names must
  // therefore still differ once everything but letters and digits has become '_': "bad type" and
  // "bad-type" would collide.
  const char *name;
  // Stands at the top level of the source, so a row may hold several blocks, as the two classes of
  // "class twice" do.
  const char *body; // class content after the preamble
  // Matched as a substring. A short one such as "reaches outside" leaves the place unchecked,
  // while "register past the file" spells out class, variant, dyn, pass and word.
  const char *message;
};

// Shared by the rows and valid by itself, so the refusal comes from the body. With 16 registers
// the last is 15, and a vector read into reg=14 would need 14 to 17. The second colour, g2, lets a
// row read a global that its capture of g does not take.
const char *const PREAMBLE = R"(registers:i=16
global{ name:t="g"; type:t="color4"; }
global{ name:t="gt"; type:t="texture"; }
global{ name:t="g2"; type:t="color4"; }
pixelShader{ name:t="ps"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
)";

// Several rows sit right at a limit. "init past the block" puts an 8-byte texture at 12 of a
// 16-byte block and so ends at 20. "init at the largest offset" would overflow a signed 32-bit
// offset plus size, so the check must not wrap. "init texture read past itself" reads bytes 4 to
// 11, which fit the block but do not match the texture placed at 8 to 15.
const BadSource BAD[] = {
  {"unknown opcode", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="JUMP: reg=1"; }}}}})", "unknown opcode 'JUMP'"},
  {"missing field", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="VPR_CONST: ind=1"; }}}}})", "missing 'ofs'"},
  {"unknown field", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="CULL: val=1 mode=2"; }}}}})", "unknown field 'mode'"},
  {"unknown variable", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="GET_GVEC: reg=0 var_ofs=nope"; }}}}})",
    "unknown variable 'nope'"},
  {"init-only opcode", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="DIFFUSE: "; }}}}})", "'DIFFUSE' is not state code"},
  {"register past the file", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="GET_GVEC: reg=14 var_ofs=g"; }}}}})",
    "class 'c' variant 0 dyn 0 pass 0 draw: instruction at word 0 (GET_GVEC) reaches outside"},
  {"block offset past the variant's block",
    R"(class{ name:t="c"; var{ name:t="v"; type:t="real"; } variant{ bind:t="v"; dyn{ pass{ draw{ op:t="GET_VEC: reg=0 var_ofs=v"; }}}}})",
    "reaches outside"},
  {"texture read of another variable",
    R"(class{ name:t="c"; var{ name:t="v"; type:t="color4"; } variant{ bind:t="v"; dyn{ pass{ draw{ op:t="GET_TEX: reg=0 var_ofs=v"; }}}}})",
    "reaches outside"},
  {"texture read of a colour global", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="GET_GTEX: reg=0 var_ofs=g"; }}}}})",
    "reaches outside"},
  {"block store over a texture",
    R"(class{ name:t="c"; var{ name:t="t"; type:t="texture"; } variant{ bind:t="t"; dyn{ pass{ draw{ op:t="SET_LVEC: reg=0 var_ofs=t"; }}}}})",
    "reaches outside"},
  {"wrong input count", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="CALL_FUNCTION: func=BF_POW out=0 in=1"; }}}}})",
    "reaches outside"},
  {"field out of range", R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="VPR_CONST: ind=4096 ofs=0"; }}}}})",
    "'ind' 4096 is out of range"},
  {"unknown shader", R"(class{ name:t="c"; variant{ dyn{ pass{ vs:t="none"; }}}})", "no shader 'none'"},
  {"bind of no class variable", R"(class{ name:t="c"; variant{ bind:t="x"; }})", "bind 'x' is not a class var"},
  {"lightmap not bound", R"(class{ name:t="c"; variant{ lightmap:t="lm"; }})", "lightmap 'lm' is not bound"},
  {"block past 16-bit offsets", R"(class{ name:t="c"; variant{ blockSize:i=70000; }})", "larger than 16-bit offsets reach"},
  {"class twice", R"(class{ name:t="c"; } class{ name:t="c"; })", "class 'c' is defined twice"},
  {"bad type", R"(class{ name:t="c"; var{ name:t="v"; type:t="float"; }})", "type must be int, real, color4 or texture"},
  {"bad capture", R"(class{ name:t="c"; variant{ dyn{ capture{ op:t="CULL src=1"; }}}})", "is not a capture statement"},
  {"capture past the block", R"(class{ name:t="c"; var{ name:t="v"; type:t="real"; } variant{ bind:t="v"; dyn{ capture{ op:t="GET_VEC src=0 target=0"; }}}})",
    "'GET_VEC src=0 target=0' reads past the variable block"},
  {"texture global captured as a vector", R"(class{ name:t="c"; variant{ dyn{ capture{ op:t="GET_GVEC src=gt target=0"; }}}})",
    "texture globals are captured with GET_GTEX, and only they"},
  {"capture behind the array", R"(class{ name:t="c"; variant{ dyn{ capture{ op:t="VPR_ARRAY src=8 target=8"; op:t="GET_GVEC src=g target=0"; }}}})",
    "follows VPR_ARRAY, which comes last"},
  {"texture global the capture misses",
    R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="GET_GTEX: reg=0 var_ofs=gt"; }} capture{ op:t="GET_GVEC src=g target=0"; }}}})",
    "the draw program reads texture global gt, which the capture does not take"},
  {"global the capture misses",
    R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="GET_GVEC: reg=0 var_ofs=g2"; }} capture{ op:t="GET_GVEC src=g target=0"; }}}})",
    "the draw program reads global g2, which the capture does not take"},
  {"array the capture misses",
    R"(class{ name:t="c"; variant{ dyn{ pass{ draw{ op:t="VPR_ARRAY: reg=8 count=0"; }} capture{ op:t="GET_GVEC src=g target=0"; }}}})",
    "the draw program sends the array, which the capture does not take last"},
  {"init past the block", R"(class{ name:t="c"; variant{ blockSize:i=16; init{ ofs:i=12; code:i=11; } }})",
    "init pair at 12 writes past the variable block"}, // a texture takes 8 bytes
  {"init at the largest offset", R"(class{ name:t="c"; variant{ blockSize:i=16; init{ ofs:i=2147483647; code:i=11; } }})",
    "init pair at 2147483647 writes past the variable block"},
  {"init texture read past itself",
    R"(class{ name:t="c"; variant{ blockSize:i=16; init{ ofs:i=8; code:i=11; } dyn{ pass{ draw{ op:t="GET_TEX: reg=0 var_ofs=4"; }}}}})",
    "reaches outside the registers, globals or variable block"},
  {"three passes", R"(class{ name:t="c"; variant{ dyn{ pass{} pass{} pass{} }}})", "at most two passes"},
  {"bad shader listing", R"(class{ name:t="c"; } vertexShader{ name:t="vs"; asm:t="vs_1_1"; asm:t="mov oPos, q0"; })",
    "vertexShader 'vs': line 2"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadSource. Without it a failing row would be printed as raw bytes.
void PrintTo(const BadSource &s, std::ostream *os) { *os << s.name; }

// Empty because it only fixes the parameter type; the test body fetches its row through
// GetParam().
class CompileErrors : public ::testing::TestWithParam<BadSource>
{
};
} // namespace

TEST_P(CompileErrors, AreRefusedWithTheirPlaceAndReason)
{
  // Starts empty, so the last expectation shows that a refused source hands back no partial dump.
  std::vector<uint8_t> bytes;
  std::string error;
  // PREAMBLE is wrapped in a std::string because two char pointers cannot be added. The checks are
  // EXPECT, not ASSERT, so a source that is wrongly accepted still reports its message and its
  // bytes.
  EXPECT_FALSE(compile_shader_dump(std::string(PREAMBLE) + GetParam().body, "", bytes, error));
  EXPECT_THAT(error, ::testing::HasSubstr(GetParam().message));
  EXPECT_TRUE(bytes.empty());
}

// Each row becomes a test of its own, so one failure does not hide the rows behind it.
INSTANTIATE_TEST_SUITE_P(Sources, CompileErrors, ::testing::ValuesIn(BAD), [](const auto &info) {
  std::string n = info.param.name;
  // GoogleTest takes only letters, digits and underscores in a parameter name, so "init-only
  // opcode" becomes "init_only_opcode". The cast to uint8_t matters because isalnum is undefined
  // for a negative char.
  for (char &c : n)
    c = isalnum(uint8_t(c)) ? c : '_';
  return n;
});
