// The debug vocabulary: opcode and token names and listing lines of words the compiler does not write.
#include <shaders/mvu_shStcodeOps.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// dump_stcode hands its text back one line at a time through a callback, so the vector travels as
// the untyped context pointer and the lambda captures nothing.
std::vector<std::string> list(const std::vector<uint32_t> &words)
{
  std::vector<std::string> lines;
  dump_stcode(words.data(), int(words.size()),
    [](void *ctx, const char *line) { static_cast<std::vector<std::string> *>(ctx)->push_back(line); }, &lines);
  return lines;
}
} // namespace

TEST(StcodeListing, Names)
{
  EXPECT_STREQ(stcode_opcode_name(0), "GET_GVEC");
  // The checks sit on the edges of each table: 75 and 76 are the last two opcodes, and 77 and -1
  // give "?" instead of reading outside it.
  EXPECT_STREQ(stcode_opcode_name(75), "DIV_VEC");
  EXPECT_STREQ(stcode_opcode_name(76), "NOP");
  EXPECT_STREQ(stcode_opcode_name(77), "?");
  EXPECT_STREQ(stcode_opcode_name(-1), "?");
  EXPECT_STREQ(fsh_token_name(0), "NOP");
  EXPECT_STREQ(fsh_token_name(77), "RSQ");
  EXPECT_STREQ(fsh_token_name(78), "?");
  EXPECT_STREQ(vpr_token_name(38), "OTC");
  EXPECT_STREQ(vpr_token_name(39), "?");
}

TEST(StcodeListing, CallInputsAreListedAndSkippedAndIllegalWordsShowThemselves)
{
  // The call announces three inputs, so words 1 to 3 are printed as in= and the next line is
  // numbered 4. Bit 0x100 lies outside the plain DIFFUSE opcode 0x3b, so the whole word 0x13b is
  // shown. The value 0xFFFF is read as signed and prints as -1.
  const std::vector<uint32_t> words = {stcode_dlr(SHCOD_CALL_FUNCTION, BF_ANIM_FRAME, 8, 3), 1, 2, 3, stcode_vw(SHCOD_CULL, 2),
    uint32_t(SHCOD_DIFFUSE) | 0x100, 0xC8, stcode_vw(SHCOD_FOGCOLOR, 0xFFFF)};
  EXPECT_THAT(list(words), ::testing::ElementsAre("   0: CALL_FUNCTION: func=8 out=8 in=1 in=2 in=3", "   4: CULL: val=2",
                             "   5: DIFFUSE:  opcode=0x13b", "   6: ?:  opcode=0xc8", "   7: FOGCOLOR: val=-1"));
}

TEST(StcodeListing, LinesStayWithinTheirLengthAndWordsPastTheEndReadAsZero)
{
  // The call claims 255 inputs but only one word follows, so the second is already listed as 0 and
  // the line is cut at 127 characters.
  const std::vector<uint32_t> call = {stcode_dlr(SHCOD_CALL_FUNCTION, 0, 0, 255), 123456789};
  const std::vector<std::string> lines = list(call);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 127u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("   0: CALL_FUNCTION: func=0 out=0 in=123456789 in=0"));
  EXPECT_THAT(list({stcode_vw(SHCOD_IMM_VEC, 4)}), ::testing::ElementsAre("   0: IMM_VEC: reg=4 val=0.0000 0.0000 0.0000 0.0000"));
}
