// vpr programs and the vs_1_1 byte code they become, as exact words and as listings.
#include "convertTestUtil.h"

namespace
{
TEST(VprConvert, EmptyProgramIsVersionAndEnd)
{
  int count = 0;
  Tokens tokens{V_MARK, V_11, V_END};
  const uint32_t *words = convert_vpr_program(tokens.data(), 3, &count);
  // The mark and the version number together make one word, so three tokens give two.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(words[0], 0xFFFE0101u);
  EXPECT_EQ(words[1], 0x0000FFFFu);
}

TEST(VprConvert, ExactWords)
{
  // The position output is register 0 of its type, and the F in 0xC00F0000 is the write mask xyzw
  // in bits 16 to 19. Instruction words of vs_1_1 carry no length.
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_MOV, V_OPOS, V_V, 0, V_END}),
    (Words{0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF}));
  // A destination with only x has mask 1. The relative constant is 0xA0E40004 with bit 13 added,
  // hence 0xA0E42004.
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_DP4, V_OPOS, V_X, V_V, 0, V_C, 4, V_REL, V_END}),
    (Words{0xFFFE0101, 0x00000009, 0xC0010000, 0x90E40000, 0xA0E42004, 0x0000FFFF}));
  // Negation is 1 in bits 24 to 27. The single x is repeated over all four places, which makes the
  // swizzle byte 0 in place of the identity 0xE4.
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_RCP, V_R, 1, V_W, V_NEG, V_C, 0, V_X, V_END}),
    (Words{0xFFFE0101, 0x00000006, 0x80080001, 0xA1000000, 0x0000FFFF}));
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_END, 77}), (Words{0xFFFE0101, 0x0000FFFF}));
}

TEST(VprConvert, SourceSwizzles)
{
  // Builds a mov whose source carries the given components and returns the swizzle byte of that
  // source, which is word 3 after the version, the mov and the destination.
  auto swizzle_of = [](Tokens comps) {
    Tokens program{V_MARK, V_11, V_MOV, V_R, 0, V_V, 0};
    program.insert(program.end(), comps.begin(), comps.end());
    program.push_back(V_END);
    return convert_vpr(program)[3] >> 16 & 0xFF;
  };
  EXPECT_EQ(swizzle_of({}), 0xE4u);
  EXPECT_EQ(swizzle_of({V_Y}), 0x55u);
  // Each component takes two bits, the first one lowest: w, z, y, x is 3 + (2 << 2) + (1 << 4) + 0
  // = 0x1B.
  EXPECT_EQ(swizzle_of({V_W, V_Z, V_Y, V_X}), 0x1Bu);
  EXPECT_EQ(swizzle_of({V_X, V_X, V_W, V_W}), 0xF0u);
}

TEST(VprConvert, RegisterNumbersKeepTheirLow11Bits)
{
  // Larger numbers wrap silently and are no error: 2049 and 4097 both leave 1 after masking with
  // 2047.
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_MOV, V_R, 2049, V_C, 2049 + 2048, V_END})[2], 0x800F0001u);
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_MOV, V_R, 2049, V_C, 2049 + 2048, V_END})[3], 0xA0E40001u);
}

TEST(VprConvert, OutputArrayGrowsAndIsEmptiedByEachConversion)
{
  Tokens longProgram{V_MARK, V_11};
  for (int k = 0; k < 150; k++)
    longProgram.insert(longProgram.end(), {V_MOV, V_R, k, V_V, 0});
  longProgram.push_back(V_END);
  Words words = convert_vpr(longProgram);
  ASSERT_EQ(words.size(), 2u + 150 * 3);
  // The last three words are destination, source and end, so this one is the destination of the
  // final mov, r149.
  EXPECT_EQ(words[words.size() - 3], 0x800F0000u + 149);
  EXPECT_EQ(convert_vpr({V_MARK, V_11, V_END}).size(), 2u);
}

TEST(VprConvert, EveryForm)
{
  // Uses each of the twenty instruction tokens at least once. The usage 0x13 and index 0x22 of the
  // third dcl keep only their low four bits, 3 and 2, and list as dcl_normal2. In def, -0x40800000
  // is the word 0xBF800000, which is -1. A mask of all four components lists like no mask, as for
  // oD1.
  Tokens program{V_MARK, V_11, V_DCL, 0, 0, V_V, 0, V_DCL, 5, 1, V_V, 3, V_DCL, 0x13, 0x22, V_V, 4, V_DEF, V_C, 10,
    0x3F800000, 0, 0x3F000000, -0x40800000, V_ADD, V_R, 0, V_V, 0, V_C, 1, V_MOVA, V_R, 0, V_X, V_DP3, V_R, 1, V_X,
    V_Z, V_V, 1, V_C, 2, V_Y, V_DP4, V_OPOS, V_V, 0, V_C, 0, V_REL, V_DST, V_R, 2, V_R, 0, V_R, 1, V_EXPP, V_R, 3,
    V_R, 0, V_W, V_LIT, V_R, 4, V_R, 0, V_LOGP, V_R, 3, V_Y, V_NEG, V_R, 0, V_Z, V_MAD, V_OD0, V_V, 4, V_NEG, V_C, 3,
    V_C, 4, V_MAX, V_R, 5, V_R, 0, V_R, 1, V_MIN, V_R, 5, V_R, 0, V_NEG, V_R, 1, V_W, V_Z, V_Y, V_X, V_MOV, V_OD1,
    V_X, V_Y, V_Z, V_W, V_R, 0, V_MUL, V_OT, 1, V_X, V_Y, V_V, 3, V_C, 5, V_RSQ, V_OFOG, V_R, 0, V_X, V_RCP, V_OPTS,
    V_C, 7, V_REL, V_Y, V_SGE, V_R, 6, V_R, 0, V_R, 1, V_SLT, V_R, 6, V_Y, V_W, V_R, 0, V_R, 1, V_SUB, V_OT, 7, V_R,
    0, V_C, 8, V_END};
  Words words = convert_vpr(program);
  const char *listing = R"(vs_1_1
dcl_position v0
dcl_texcoord1 v3
dcl_normal2 v4
def c10, 1, 0, 0.5, -1
add r0, v0, c1
mov a0.x, r0.x
dp3 r1.xz, v1, c2.y
dp4 oPos, v0, c[a0.x]
dst r2, r0, r1
expp r3, r0.w
lit r4, r0
logp r3.y, -r0.z
mad oD0, v4, -c3, c4
max r5, r0, r1
min r5, r0, -r1.wzyx
mov oD1, r0
mul oT1.xy, v3, c5
rsq oFog, r0.x
rcp oPts, c[a0.x + 7].y
sge r6, r0, r1
slt r6.yw, r0, r1
sub oT7, r0, c8
end
)";
  EXPECT_EQ(listing_of(words), listing);
  EXPECT_EQ(assemble_shader(listing), words);
  add_to_fuzz_corpus("vpr_every_form", true, program);
}
} // namespace
