// Exact words of hand-checked statements.
#include <shaderAsm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Holds the assembler to literal words, which catches a mistake that the disassembler mirrors and
// a round trip would therefore hide. The parameterized test strips the version and end tokens and
// compares what lies between them. The plain tests cover the stripped tokens themselves, and the
// spellings that must give equal words.
struct WordsCase
{
  const char *text;
  std::vector<uint32_t> words; // between the version token and the end token
};

class TokenWords : public testing::TestWithParam<WordsCase>
{};

TEST_P(TokenWords, AssembleToTheseWords)
{
  const WordsCase &c = GetParam();
  std::vector<uint32_t> words = assemble_shader(c.text);
  // Both tokens must be there before begin() + 1 and end() - 1 form a range, so this check ends
  // the test on failure.
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(words.back(), 0x0000FFFFu);
  std::vector<uint32_t> body(words.begin() + 1, words.end() - 1);
  EXPECT_EQ(body, c.words) << c.text;
}

// In the first case 0x02000001 is opcode 1 with two operand words counted in bits 24 to 27;
// 0x800F0000 is r0 with all four mask bits; in 0xA0E40002 the E4 is the swizzle xyzw at two bits a
// letter. Version 1 opcodes carry no count. In 0x8D170000 the D is the shift d8 (-3 in four bits),
// the 1 is _sat and the 7 is the mask xyz. A relative address sets 0x2000; from vs_2_0 on it also
// adds a word for the address register, which raises the count to 3.
INSTANTIATE_TEST_SUITE_P(HandChecked, TokenWords,
  testing::Values(WordsCase{"ps_2_0\nmov r0, c2", {0x02000001, 0x800F0000, 0xA0E40002}},
    WordsCase{"ps_1_1\nmul r0, v0, t0", {0x00000005, 0x800F0000, 0x90E40000, 0xB0E40000}},
    WordsCase{"vs_1_1\nmov oPos, v0", {0x00000001, 0xC00F0000, 0x90E40000}},
    WordsCase{"vs_1_1\ndp4 oPos.x, v0, c[a0.x + 4]", {0x00000009, 0xC0010000, 0x90E40000, 0xA0E42004}},
    WordsCase{"vs_1_1\nrcp r1.w, -c0.x", {0x00000006, 0x80080001, 0xA1000000}},
    WordsCase{"vs_1_1\ndcl_texcoord1 v3", {0x0000001F, 0x80010005, 0x900F0003}},
    WordsCase{"ps_1_1\n+mov r0.w, v0", {0x40000001, 0x80080000, 0x90E40000}},
    WordsCase{"ps_1_4\nmul_x8 r0, r1, c0\nadd_d8_sat r0.xyz, r1_bx2, 1-c0.y",
      {0x00000005, 0x830F0000, 0x80E40001, 0xA0E40000, 0x00000002, 0x8D170000, 0x84E40001, 0xA6550000}},
    WordsCase{"ps_1_4\ntexld r1, t0_dw.xyww\nphase", {0x00000042, 0x800F0001, 0xBAF40000, 0x0000FFFD}},
    WordsCase{"ps_2_0\ntexldp r0, t0, s0", {0x03010042, 0x800F0000, 0xB0E40000, 0xA0E40800}},
    WordsCase{"ps_2_0\ndcl_2d s0\ndcl t1.xy", {0x0200001F, 0x90000000, 0xA00F0800, 0x0200001F, 0x80000000, 0xB0030001}},
    WordsCase{"ps_2_0\ndef c0, 1, 0, 0.5, -1", {0x05000051, 0xA00F0000, 0x3F800000, 0, 0x3F000000, 0xBF800000}},
    WordsCase{"vs_2_0\nmov r0, c[a0.x + 3]", {0x03000001, 0x800F0000, 0xA0E42003, 0xB0000000}},
    WordsCase{"vs_2_0\ndefi i1, 1, -1, 0, 7", {0x05000030, 0xF00F0001, 1, 0xFFFFFFFF, 0, 7}},
    WordsCase{"vs_3_0\n(p0) add r0, r1, r2", {0x14000002, 0x800F0000, 0xB0E41000, 0x80E40001, 0x80E40002}},
    WordsCase{"vs_3_0\nif_gt r0.x, r1.x\nendif", {0x02010029, 0x80000000, 0x80000001, 0x0000002B}},
    WordsCase{"vs_3_0\nsincos r0.xy, r1.w", {0x02000025, 0x80030000, 0x80FF0001}},
    WordsCase{"vs_3_0\nmov o[aL + 2], r0", {0x03000001, 0xE00F2002, 0xF0000800, 0x80E40000}},
    WordsCase{"vs_1_1\ncomment 0x12345678, 7\nnop", {0x0002FFFE, 0x12345678, 7, 0}}),
  [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(TokenWords, VersionTokensAndClosingEnd)
{
  // The upper half tells pixel (FFFF) from vertex (FFFE) shaders, the lower half holds major and
  // minor version: 0xFFFF0104 is ps_1_4.
  EXPECT_EQ(assemble_shader("ps_1_1"), (std::vector<uint32_t>{0xFFFF0101, 0x0000FFFF}));
  EXPECT_EQ(assemble_shader("ps_1_2")[0], 0xFFFF0102u);
  EXPECT_EQ(assemble_shader("ps_1_3")[0], 0xFFFF0103u);
  EXPECT_EQ(assemble_shader("ps_1_4")[0], 0xFFFF0104u);
  EXPECT_EQ(assemble_shader("ps_2_0")[0], 0xFFFF0200u);
  EXPECT_EQ(assemble_shader("vs_1_1")[0], 0xFFFE0101u);
  EXPECT_EQ(assemble_shader("vs_2_0")[0], 0xFFFE0200u);
  EXPECT_EQ(assemble_shader("vs_3_0")[0], 0xFFFE0300u);
  // An explicit end is not doubled; words after it stay data.
  EXPECT_EQ(assemble_shader("vs_1_1\nend\n.word 5"), (std::vector<uint32_t>{0xFFFE0101, 0x0000FFFF, 5}));
}

TEST(TokenWords, SyntaxVariantsGiveTheSameWords)
{
  // Both sides are assembled, so a pair proves equal words and not correct ones; the literal cases
  // do that. In the last pair 0x3f800000 is the bit pattern of 1.0, so hex and decimal meet in the
  // same word.
  EXPECT_EQ(assemble_shader("ps_1_1\n; note\nmov r0.rgb, v0.a // note"), assemble_shader("ps_1_1\nmov r0.xyz, v0.w"));
  EXPECT_EQ(assemble_shader("vs_1_1\nmov r0, c4[a0.x]"), assemble_shader("vs_1_1\nmov r0, c[a0.x + 4]"));
  EXPECT_EQ(assemble_shader("vs_1_1\nmov r0, c[4 + a0.x]"), assemble_shader("vs_1_1\nmov r0, c[a0.x + 4]"));
  EXPECT_EQ(assemble_shader("ps_1_4\ntexld r0, t0.xyww_dw"), assemble_shader("ps_1_4\ntexld r0, t0_dw.xyww"));
  EXPECT_EQ(assemble_shader("vs_1_1\nmov r0, v0.xy"), assemble_shader("vs_1_1\nmov r0, v0.xyyy"));
  EXPECT_EQ(assemble_shader("vs_1_1\ndcl v0"), assemble_shader("vs_1_1\ndcl_position0 v0"));
  EXPECT_EQ(assemble_shader("ps_1_1\nmul_sat_x2 r0, v0, v1"), assemble_shader("ps_1_1\nmul_x2_sat r0, v0, v1"));
  EXPECT_EQ(assemble_shader("ps_2_0\ndef c0, 0x3f800000, 1.0, 1e0, 1"), assemble_shader("ps_2_0\ndef c0, 1, 1, 1, 1"));
}
} // namespace
