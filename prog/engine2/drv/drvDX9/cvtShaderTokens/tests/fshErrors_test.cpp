// Malformed fsh programs end in the fatal error of the converter.
#include "convertTestUtil.h"

#include <gmock/gmock.h>

using testing::EndsWith;
using testing::HasSubstr;

namespace
{
// Programs that are long enough but break a rule of the format. Kept apart from the out-of-buffer
// suite because the two kinds of failure end in different texts.
class FshExcError : public testing::TestWithParam<BadProgram>
{};

// Runs once for each program in the list below; a program that converts without an error fails
// too, since its text cannot end in the expected one.
TEST_P(FshExcError, EndsInExcError)
{
  std::string text = fsh_fatal(GetParam().tokens);
  // The error must end the text, so a different exception fails the test even if the conversion
  // did stop. The description is printed because the case name shows only an index.
  EXPECT_THAT(text, EndsWith(EXC_ERROR)) << GetParam().what;
  // The text must also name the converter's own source file, although the error is raised through
  // the token reader. This shows that the failure is reported at the place that asked for the
  // token.
  EXPECT_THAT(text, HasSubstr("fshParser.cpp")) << GetParam().what;
}

// Each program is well formed up to its one mistake and closes with END, so that it stops at the
// intended check and not at the end of the input. Some fail one step after the odd token: D4 in
// ps_1_3 is put back by the destination reader and rejected as a source, and BIAS in ps_2_0 is
// rejected as the next instruction. Token 78 is the first value past the last one, RSQ = 77. A new
// case can go anywhere in the list, but it shifts the index names after it.
INSTANTIATE_TEST_SUITE_P(Cases, FshExcError,
  testing::Values(BadProgram{"first token not VERSION", {MOV, PS11, END}},
    BadProgram{"version 0", {VERSION, 0, END}}, BadProgram{"version 5", {VERSION, 5, END}},
    BadProgram{"SUB in ps_2_0", {VERSION, PS20, SUB, REG, 0, REG, 1, REG, 2, END}},
    BadProgram{"DP4 in ps_1_1", {VERSION, PS11, DP4, REG, 0, REG, 1, REG, 2, END}},
    BadProgram{"VERSION after the header", {VERSION, PS11, VERSION, PS11, END}},
    BadProgram{"operand token as instruction", {VERSION, PS11, REG, 0, END}},
    BadProgram{"negative token", {VERSION, PS11, -1, END}}, BadProgram{"token 78", {VERSION, PS20, 78, END}},
    BadProgram{"BEM in ps_1_4", {VERSION, PS14, BEM, REG, 0, REG, 1, REG, 2, END}},
    BadProgram{"TEXREG2RGB in ps_1_1", {VERSION, PS11, TEXREG2RGB, TEX, 1, TEX, 0, END}},
    BadProgram{"TEXBEM in ps_1_4", {VERSION, PS14, TEXBEM, TEX, 1, TEX, 0, END}},
    BadProgram{"TEXDEPTH in ps_1_3", {VERSION, PS13, TEXDEPTH, REG, 5, END}},
    BadProgram{"PHASE in ps_2_0", {VERSION, PS20, PHASE, END}},
    BadProgram{"COISSUE in ps_2_0", {VERSION, PS20, COISSUE, NOP, END}},
    BadProgram{"DCL in ps_1_4", {VERSION, PS14, DCL, TEX, 0, END}},
    BadProgram{"ABS in ps_1_4", {VERSION, PS14, ABS, REG, 0, REG, 1, END}},
    BadProgram{"TEXCOORD in ps_2_0", {VERSION, PS20, TEXCOORD, TEX, 0, END}},
    BadProgram{"CND in ps_2_0", {VERSION, PS20, CND, REG, 0, REG, 1, REG, 2, REG, 3, END}},
    BadProgram{"CONST as 1.x destination", {VERSION, PS11, MOV, CONST, 0, REG, 1, END}},
    BadProgram{"TEX as ps_1_4 destination", {VERSION, PS14, MOV, TEX, 0, REG, 1, END}},
    BadProgram{"X8 after a ps_1_1 destination", {VERSION, PS11, MOV, REG, 0, X8, REG, 1, END}},
    BadProgram{"D4 after a ps_1_3 destination", {VERSION, PS13, MOV, REG, 0, D4, REG, 1, END}},
    BadProgram{"SMP as 1.x source", {VERSION, PS11, MOV, REG, 0, SMP, 0, END}},
    BadProgram{"TEX as ps_1_4 arithmetic source", {VERSION, PS14, MOV, REG, 0, TEX, 0, END}},
    BadProgram{"REG as t-form destination", {VERSION, PS11, TEX, REG, 0, END}},
    BadProgram{"REG as pair destination", {VERSION, PS11, TEXBEM, REG, 1, TEX, 0, END}},
    BadProgram{"REG as pair source", {VERSION, PS11, TEXBEM, TEX, 1, REG, 0, END}},
    BadProgram{"TEX as ps_1_4 texld destination", {VERSION, PS14, TEX, TEX, 0, TEX, 0, END}},
    BadProgram{"CONST as ps_1_4 texld source", {VERSION, PS14, TEX, REG, 0, CONST, 0, END}},
    BadProgram{"REG as texcrd source", {VERSION, PS14, TEXCOORD, REG, 0, REG, 1, END}},
    BadProgram{"CONST as ps_1_4 texkill register", {VERSION, PS14, TEXKILL, CONST, 0, END}},
    BadProgram{"TEX as ps_2_0 destination", {VERSION, PS20, MOV, TEX, 0, REG, 1, END}},
    BadProgram{"TEX as ps_2_0 texkill register", {VERSION, PS20, TEXKILL, TEX, 0, END}},
    BadProgram{"SMP as ps_2_0 source", {VERSION, PS20, MOV, REG, 0, SMP, 0, END}},
    BadProgram{"CONST as ps_2_0 texld coordinate", {VERSION, PS20, TEX, REG, 0, CONST, 0, SMP, 0, END}},
    BadProgram{"CONST declared", {VERSION, PS20, DCL, CONST, 0, END}},
    BadProgram{"COMP with NEG", {VERSION, PS11, MOV, REG, 0, REG, 1, COMP, NEG, END}},
    BadProgram{"COMP with BIAS", {VERSION, PS11, MOV, REG, 0, REG, 1, BIAS, COMP, END}},
    BadProgram{"COMP with X2", {VERSION, PS14, MOV, REG, 0, REG, 1, COMP, X2, END}},
    BadProgram{"X2 alone in ps_1_1", {VERSION, PS11, MOV, REG, 0, REG, 1, X2, END}},
    BadProgram{"X2 alone in ps_1_3", {VERSION, PS13, MOV, REG, 0, REG, 1, NEG, X2, END}},
    BadProgram{"BIAS alone on a pair source", {VERSION, PS11, TEXBEM, TEX, 1, TEX, 0, BIAS, END}},
    BadProgram{"X2 alone on a pair source", {VERSION, PS13, TEXDP3, TEX, 1, TEX, 0, X2, END}},
    BadProgram{"DZ with DW", {VERSION, PS14, TEX, REG, 0, TEX, 0, DZ_, DW_, END}},
    BadProgram{"DZ with XYW", {VERSION, PS14, TEXCOORD, REG, 0, TEX, 0, XYW_, DZ_, END}},
    BadProgram{"ps_2_0 source modifier BIAS", {VERSION, PS20, MOV, REG, 0, REG, 1, BIAS, END}},
    BadProgram{"ps_2_0 destination shift", {VERSION, PS20, MOV, REG, 0, X2, REG, 1, END}},
    BadProgram{"cnd first source r1.a", {VERSION, PS11, CND, REG, 0, REG, 1, A_, REG, 1, REG, 2, END}},
    BadProgram{"cnd first source r0", {VERSION, PS13, CND, REG, 0, REG, 0, REG, 1, REG, 2, END}},
    BadProgram{"cnd first source -r0.a", {VERSION, PS11, CND, REG, 0, REG, 0, A_, NEG, REG, 1, REG, 2, END}},
    BadProgram{"cnd first source c0.a", {VERSION, PS11, CND, REG, 0, CONST, 0, A_, REG, 1, REG, 2, END}},
    BadProgram{"texdepth r4", {VERSION, PS14, TEXDEPTH, REG, 4, END}},
    BadProgram{"texdepth t5", {VERSION, PS14, TEXDEPTH, TEX, 5, END}},
    BadProgram{"texm3x3spec without its constant", {VERSION, PS11, TEXM3x3SPEC, TEX, 3, TEX, 0, REG, 0, END}},
    BadProgram{"ps_2_0 texld into a texture register", {VERSION, PS20, TEX, TEX, 0, TEX, 0, SMP, 0, END}},
    BadProgram{"ps_2_0 texld without a sampler", {VERSION, PS20, TEX, REG, 0, TEX, 0, REG, 0, END}},
    BadProgram{"ps_2_0 texld coordinate modifier", {VERSION, PS20, TEX, REG, 0, TEX, 0, NEG, SMP, 0, END}},
    BadProgram{"def into a temporary", {VERSION, PS11, DEF, REG, 0, 0, 0, 0, 0, END}},
    BadProgram{"ps_2_0 def into a temporary", {VERSION, PS20, DEF, REG, 0, 0, 0, 0, 0, END}}),
  bad_program_name);

// Programs that are right as far as they go but stop too soon.
class FshExcOutOfBuf : public testing::TestWithParam<BadProgram>
{};

TEST_P(FshExcOutOfBuf, EndsInExcOutOfBuf)
{
  std::string text = fsh_fatal(GetParam().tokens);
  // A cut program must not be reported as a malformed one: reading past the last token has its own
  // error, different from the one for a wrong token.
  EXPECT_THAT(text, EndsWith(EXC_OUT_OF_BUF)) << GetParam().what;
  // As above, the reported place is the converter's file, here for the read that found no token.
  EXPECT_THAT(text, HasSubstr("fshParser.cpp")) << GetParam().what;
}

// None of these has an END, because the parser would take it for the missing operand and could
// fail with the other error. The cuts cover the header, instruction position, operands, modifier
// runs, comments and constants. After A_ the modifier loop still needs one more token to see that
// the run is over. The comment promises 5 tokens and has 2, so the third skip fails; DEF has the
// values 1, 2 and 3 and fails on the fourth.
INSTANTIATE_TEST_SUITE_P(Cases, FshExcOutOfBuf,
  testing::Values(BadProgram{"no tokens", {}}, BadProgram{"no version number", {VERSION}},
    BadProgram{"no end", {VERSION, PS11}}, BadProgram{"no end after an instruction", {VERSION, PS11, NOP}},
    BadProgram{"ends in an instruction", {VERSION, PS11, MOV}},
    BadProgram{"ends in an operand", {VERSION, PS11, MOV, REG}},
    BadProgram{"ends in a modifier run", {VERSION, PS11, MOV, REG, 0, A_}},
    BadProgram{"ends in a source modifier run", {VERSION, PS20, MOV, REG, 0, REG, 1, NEG}},
    BadProgram{"comment without its count", {VERSION, PS11, COMMENT}},
    BadProgram{"comment count past the end", {VERSION, PS11, COMMENT, 5, 0, 0}},
    BadProgram{"ends right after DEF and its register", {VERSION, PS11, DEF, CONST, 0}},
    BadProgram{"ends inside the DEF values", {VERSION, PS20, DEF, CONST, 0, 1, 2, 3}},
    BadProgram{"ends after COISSUE", {VERSION, PS14, COISSUE}},
    BadProgram{"ends after texld's control", {VERSION, PS20, TEX, PROJ}}),
  bad_program_name);
} // namespace
