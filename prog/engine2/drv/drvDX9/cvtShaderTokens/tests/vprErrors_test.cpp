// Malformed vpr programs end in the fatal error of the converter.
#include "convertTestUtil.h"

#include <gmock/gmock.h>

using testing::EndsWith;
using testing::HasSubstr;

namespace
{
// Programs in which a token is present but does not fit its place. They are kept apart from
// programs that stop too early, because the two end in different messages.
class VprExcError : public testing::TestWithParam<BadProgram>
{};

TEST_P(VprExcError, EndsInExcError)
{
  std::string text = vpr_fatal(GetParam().tokens);
  EXPECT_THAT(text, EndsWith(EXC_ERROR)) << GetParam().what;
  // The report names the parser and not tokenStream.cpp, because the file is a default argument of
  // TokenInput::error and is filled in where the parser calls it.
  EXPECT_THAT(text, HasSubstr("vprParser.cpp")) << GetParam().what;
}

// Some faults surface one step later than they occur. With y before x, the mask ends at y, and x
// is put back and refused as a source register. A second negation is refused in the same place.
// After an input register the relative token is no component, so it is put back and then fails as
// an instruction.
INSTANTIATE_TEST_SUITE_P(Cases, VprExcError,
  testing::Values(BadProgram{"first token not 1", {2, V_11, V_END}},
    BadProgram{"version 256", {V_MARK, 256, V_END}},
    BadProgram{"instruction 2", {V_MARK, V_11, 2, V_END}}, BadProgram{"instruction 0", {V_MARK, V_11, 0, V_END}},
    BadProgram{"operand token as instruction", {V_MARK, V_11, V_NEG, V_END}},
    BadProgram{"instruction 39", {V_MARK, V_11, 39, V_END}},
    BadProgram{"negative instruction", {V_MARK, V_11, -5, V_END}},
    BadProgram{"input as destination", {V_MARK, V_11, V_MOV, V_V, 0, V_V, 1, V_END}},
    BadProgram{"constant as destination", {V_MARK, V_11, V_MOV, V_C, 0, V_V, 1, V_END}},
    BadProgram{"output as source", {V_MARK, V_11, V_MOV, V_R, 0, V_OD0, V_END}},
    BadProgram{"y before x in a mask", {V_MARK, V_11, V_MOV, V_R, 0, V_Y, V_X, V_V, 0, V_END}},
    BadProgram{"two components", {V_MARK, V_11, V_MOV, V_R, 0, V_V, 0, V_X, V_Y, V_END}},
    BadProgram{"three components", {V_MARK, V_11, V_ADD, V_R, 0, V_V, 0, V_X, V_Y, V_Z, V_V, 1, V_END}},
    BadProgram{"scalar source without component", {V_MARK, V_11, V_RCP, V_R, 0, V_C, 0, V_END}},
    BadProgram{"address load without component", {V_MARK, V_11, V_MOVA, V_R, 0, V_END}},
    BadProgram{"negate twice", {V_MARK, V_11, V_MOV, V_R, 0, V_NEG, V_NEG, V_V, 0, V_END}},
    BadProgram{"relative input", {V_MARK, V_11, V_MOV, V_R, 0, V_V, 0, V_REL, V_END}},
    BadProgram{"def without a constant register", {V_MARK, V_11, V_DEF, V_R, 0, 0, 0, 0, 0, V_END}},
    BadProgram{"dcl without an input register", {V_MARK, V_11, V_DCL, 0, 0, V_R, 0, V_END}}),
  bad_program_name);

// Programs whose tokens run out before the end token, wherever the parser happens to be reading.
class VprExcOutOfBuf : public testing::TestWithParam<BadProgram>
{};

TEST_P(VprExcOutOfBuf, EndsInExcOutOfBuf)
{
  std::string text = vpr_fatal(GetParam().tokens);
  EXPECT_THAT(text, EndsWith(EXC_OUT_OF_BUF)) << GetParam().what;
  EXPECT_THAT(text, HasSubstr("vprParser.cpp")) << GetParam().what;
}

// Complete operands can fail as well, because the parser looks one token ahead. After the last
// register of lit it still looks for a component, and after a constant number for the relative
// token, and both reads go past the end. An empty program fails on its very first read.
INSTANTIATE_TEST_SUITE_P(Cases, VprExcOutOfBuf,
  testing::Values(BadProgram{"no tokens", {}}, BadProgram{"no version", {V_MARK}},
    BadProgram{"no end", {V_MARK, V_11}}, BadProgram{"no end after an instruction", {V_MARK, V_11, V_LIT, V_R, 0, V_R, 1}},
    BadProgram{"ends in an instruction", {V_MARK, V_11, V_MOV}},
    BadProgram{"ends in a destination", {V_MARK, V_11, V_MOV, V_OT}},
    BadProgram{"ends in a source", {V_MARK, V_11, V_MOV, V_R, 0, V_NEG}},
    BadProgram{"ends after a constant number", {V_MARK, V_11, V_MOV, V_R, 0, V_C, 1}},
    BadProgram{"ends in dcl", {V_MARK, V_11, V_DCL, 0}},
    BadProgram{"ends in def", {V_MARK, V_11, V_DEF, V_C, 0, 1, 2}}),
  bad_program_name);
} // namespace
