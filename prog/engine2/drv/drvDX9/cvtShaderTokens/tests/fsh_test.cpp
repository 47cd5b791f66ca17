// fsh programs and the byte code they become, as exact words and as listings.
#include "convertTestUtil.h"

#include <cstring>

namespace
{
// Gives the bit pattern of a float as a token, because def carries its four values as raw 32-bit
// words: bits(1) is 0x3F800000, which a listing shows as 1.
int32_t bits(float value)
{
  int32_t word;
  // Copying the bytes keeps the representation. A plain conversion to int32_t would turn 0.5 into
  // 0, and reading through a cast pointer would break the aliasing rules.
  std::memcpy(&word, &value, 4);
  return word;
}

TEST(FshConvert, EmptyProgramIsVersionAndEnd)
{
  int count = 0;
  Tokens tokens{VERSION, PS11, END};
  const uint32_t *words = convert_fsh_program(tokens.data(), 3, &count);
  // Three tokens give two words, since VERSION and the version token after it make a single word.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(words[0], 0xFFFF0101u);
  EXPECT_EQ(words[1], 0x0000FFFFu);
  // The low byte of the version word is the minor number and the next byte the major one, so
  // 0xFFFF0103 is ps_1_3.
  EXPECT_EQ(convert_fsh({VERSION, PS13, END})[0], 0xFFFF0103u);
  EXPECT_EQ(convert_fsh({VERSION, PS14, END})[0], 0xFFFF0104u);
  EXPECT_EQ(convert_fsh({VERSION, PS20, END})[0], 0xFFFF0200u);
}

TEST(FshConvert, ExactWords)
{
  // From ps_2_0 on, bits 24 to 27 of an instruction word hold the number of parameter words:
  // 0x02000001 is mov, opcode 1, followed by two.
  EXPECT_EQ(convert_fsh({VERSION, PS20, MOV, REG, 0, CONST, 2, END}),
    (Words{0xFFFF0200, 0x02000001, 0x800F0000, 0xA0E40002, 0x0000FFFF}));
  // In ps_1_1 that length field stays zero, so mul is plain 5 although three parameter words
  // follow it.
  EXPECT_EQ(convert_fsh({VERSION, PS11, MUL, REG, 0, VCOL0, TEX, 0, END}),
    (Words{0xFFFF0101, 0x00000005, 0x800F0000, 0x90E40000, 0xB0E40000, 0x0000FFFF}));
  // Words after the end token are not read.
  EXPECT_EQ(convert_fsh({VERSION, PS11, END, 999, -4}), (Words{0xFFFF0101, 0x0000FFFF}));
}

TEST(FshConvert, CoissueMarksOnlyTheNextInstruction)
{
  // The eight words are the version, two movs of three words each and the end. Index 1 is
  // therefore the first mov and index 4 the second.
  Words words = convert_fsh({VERSION, PS11, COISSUE, MOV, REG, 0, A_, VCOL0, MOV, REG, 1, VCOL1, END});
  ASSERT_EQ(words.size(), 8u);
  // Co-issue is bit 30 of the instruction word. The second mov must lack it, or it would be paired
  // with the one before.
  EXPECT_EQ(words[1], 0x40000001u);
  EXPECT_EQ(words[4], 0x00000001u);
}

TEST(FshConvert, Ps14ShiftsGoIntoTheShiftField)
{
  Words x8 = convert_fsh({VERSION, PS14, MOV, REG, 0, X8, REG, 1, END});
  // The shift is a signed four-bit field in bits 24 to 27 of the destination. Multiplying by 8 is
  // 3, and dividing by 8 is -3, stored as 0xD.
  EXPECT_EQ(x8[2] & 0x0F000000u, 0x03000000u);
  Words d8 = convert_fsh({VERSION, PS14, MOV, REG, 0, D8, REG, 1, END});
  EXPECT_EQ(d8[2] & 0x0F000000u, 0x0D000000u);
}

TEST(FshConvert, SignedScaleInAnyOrderOfItsTokens)
{
  // BIAS and X2 together mean one signed-scale modifier, and NEG selects its negated form, 5 in
  // bits 24 to 27. The three must be gathered before the modifier is chosen, so that their order
  // has no effect.
  for (Tokens mods : {Tokens{X2, BIAS, NEG}, Tokens{NEG, BIAS, X2}, Tokens{BIAS, NEG, X2}})
  {
    Tokens program{VERSION, PS11, MOV, REG, 0, REG, 1};
    program.insert(program.end(), mods.begin(), mods.end());
    program.push_back(END);
    // Index 3 is the source, after the version, the mov and its destination.
    EXPECT_EQ(convert_fsh(program)[3], 0x85E40001u); // -r1_bx2
  }
}

TEST(FshConvert, CommentsLeaveNoTrace)
{
  Words plain = convert_fsh({VERSION, PS11, MOV, REG, 0, VCOL0, END});
  // The number after COMMENT is the count of tokens to pass over. Here it covers MOV and END, so
  // that END does not close the program. Counts of 0 and -1 pass over nothing.
  EXPECT_EQ(convert_fsh({VERSION, PS11, COMMENT, 2, MOV, END, MOV, REG, 0, VCOL0, END}), plain);
  EXPECT_EQ(convert_fsh({VERSION, PS11, MOV, REG, 0, VCOL0, COMMENT, -1, END}), plain);
  EXPECT_EQ(convert_fsh({VERSION, PS11, COMMENT, 0, MOV, REG, 0, VCOL0, END}), plain);
}

TEST(FshConvert, CndOfPs11TakesR0A)
{
  // In ps_1_1 the condition of cnd can only be the alpha of r0, which the listing writes as r0.w.
  EXPECT_EQ(listing_of(convert_fsh({VERSION, PS11, CND, REG, 0, REG, 0, A_, REG, 1, REG, 2, END})),
    "ps_1_1\ncnd r0, r0.w, r1, r2\nend\n");
}

TEST(FshConvert, OutputArrayGrowsAndIsEmptiedByEachConversion)
{
  Tokens longProgram{VERSION, PS20};
  // A nop has no operands and takes one zero word, so 700 of them plus the version and the end
  // make 702 words. Index 700 is the last nop.
  longProgram.insert(longProgram.end(), 700, NOP);
  longProgram.push_back(END);
  Words words = convert_fsh(longProgram);
  ASSERT_EQ(words.size(), 702u);
  EXPECT_EQ(words[700], 0u);
  EXPECT_EQ(words[701], 0x0000FFFFu);
  // Follows the long program on purpose: words left over from it would make this result longer
  // than two.
  EXPECT_EQ(convert_fsh({VERSION, PS11, END}).size(), 2u);
}

// One program with its expected listing. The name becomes part of the test's name, so it must be
// unique within the suite and hold only letters, digits and underscores.
struct ListingCase
{
  const char *name;
  Tokens tokens;
  const char *listing;
};

class FshListing : public testing::TestWithParam<ListingCase>
{};

// Checks both directions. The words must print as the listing, and the listing must assemble to
// the same words, so a bit that the listing fails to show is still caught by the second
// comparison.
TEST_P(FshListing, ConvertsToThisListing)
{
  Words words = convert_fsh(GetParam().tokens);
  EXPECT_EQ(listing_of(words), GetParam().listing);
  EXPECT_EQ(assemble_shader(GetParam().listing), words);
  // False goes with fsh programs, while the vpr test passes true. The prefix keeps the names of
  // the two kinds apart.
  add_to_fuzz_corpus(std::string("fsh_") + GetParam().name, false, GetParam().tokens);
}

// One program for each of four versions. Where a modifier stands decides what it changes: in MUL,
// REG, 0, X8, REG, 0, X2, CONST, 0 the X8 follows the destination and scales the result, while X2
// follows the first source and scales that, giving mul_x8 r0, r0_x2, c0. Of two shifts on one
// destination the later wins, so X2, D2 lists as _d2. A new instruction form needs its tokens and
// its listing line at the same place in the order.
INSTANTIATE_TEST_SUITE_P(EveryForm, FshListing,
  testing::Values(
    ListingCase{"ps_1_1",
      {VERSION, PS11, DEF, CONST, 0, bits(1), bits(0), bits(0.5f), bits(1), TEX, TEX, 0, TEXCOORD, TEX, 1, TEXKILL,
        TEX, 2, TEXBEM, TEX, 1, TEX, 0, TEXBEML, TEX, 1, TEX, 0, TEXREG2AR, TEX, 1, TEX, 0, TEXREG2GB, TEX, 2, TEX, 1,
        TEXM3x2PAD, TEX, 1, TEX, 0, BIAS, X2, TEXM3x2TEX, TEX, 2, TEX, 0, X2, BIAS, TEXM3x3PAD, TEX, 1, TEX, 0,
        TEXM3x3TEX, TEX, 3, TEX, 0, TEXM3x3SPEC, TEX, 3, TEX, 0, CONST, 0, TEXM3x3VSPEC, TEX, 3, TEX, 0, MOV, REG, 0,
        VCOL0, COISSUE, MOV, REG, 0, A_, VCOL1, A_, ADD, REG, 0, SAT, REG, 0, TEX, 0, SUB, REG, 0, R_, G_, B_, X2,
        REG, 0, TEX, 1, NEG, MAD, REG, 0, X4, REG, 0, BIAS, TEX, 0, COMP, CONST, 1, X2, NEG, BIAS, MUL, REG, 1, D2,
        REG, 0, BIAS, X2, REG, 0, NEG, BIAS, DP3, REG, 1, SAT, X2, VCOL0, BIAS, X2, TEX, 0, X2, BIAS, LRP, REG, 0,
        CONST, 0, A_, REG, 0, REG, 1, CND, REG, 0, REG, 0, A_, REG, 1, REG, 2, MOV, REG, 0, RGB_, CONST, 7, B_, NOP,
        COISSUE, NOP, COISSUE, DEF, CONST, 1, 0, 0, 0, 0, END},
      R"(ps_1_1
def c0, 1, 0, 0.5, 1
tex t0
texcoord t1
texkill t2
texbem t1, t0
texbeml t1, t0
texreg2ar t1, t0
texreg2gb t2, t1
texm3x2pad t1, t0_bx2
texm3x2tex t2, t0_bx2
texm3x3pad t1, t0
texm3x3tex t3, t0
texm3x3spec t3, t0, c0
texm3x3vspec t3, t0
mov r0, v0
+mov r0.w, v1.w
add_sat r0, r0, t0
sub_x2 r0.xyz, r0, -t1
mad_x4 r0, r0_bias, 1-t0, -c1_bx2
mul_d2 r1, r0_bx2, -r0_bias
dp3_x2_sat r1, v0_bx2, t0_bx2
lrp r0, c0.w, r0, r1
cnd r0, r0.w, r1, r2
mov r0.xyz, c7.z
nop
+nop
+def c1, 0, 0, 0, 0
end
)"},
    ListingCase{"ps_1_3",
      {VERSION, PS13, TEX, TEX, 0, TEXREG2RGB, TEX, 1, TEX, 0, TEXDP3TEX, TEX, 2, TEX, 0, TEXM3x2DEPTH, TEX, 3, TEX,
        0, TEXDP3, TEX, 1, TEX, 0, TEXM3x3, TEX, 3, TEX, 0, DP4, REG, 0, TEX, 0, CONST, 0, CMP, REG, 0, RGB_, REG, 1,
        NEG, TEX, 0, CONST, 0, B_, CND, REG, 1, REG, 0, A_, VCOL0, VCOL1, END},
      R"(ps_1_3
tex t0
texreg2rgb t1, t0
texdp3tex t2, t0
texm3x2depth t3, t0
texdp3 t1, t0
texm3x3 t3, t0
dp4 r0, t0, c0
cmp r0.xyz, -r1, t0, c0.z
cnd r1, r0.w, v0, v1
end
)"},
    ListingCase{"ps_1_4",
      {VERSION, PS14, DEF, CONST, 0, bits(0.5f), bits(0.5f), bits(0.5f), bits(1), TEX, REG, 0, TEX, 0, TEX, REG, 1,
        TEX, 1, DZ_, TEX, REG, 2, REG, 0, DW_, XYW_, TEX, REG, 3, TEX, 2, XYW_, TEXCOORD, REG, 3, TEX, 2, TEXCOORD,
        REG, 4, TEX, 3, XYW_, DW_, TEXKILL, REG, 0, TEXKILL, TEX, 1, TEXDEPTH, REG, 5, MUL, REG, 0, X8, REG, 0, X2,
        CONST, 0, ADD, REG, 0, D8, REG, 0, REG, 1, X2, NEG, MAD, REG, 0, D4, SAT, REG, 1, REG, 2, REG, 3, PHASE,
        COISSUE, PHASE, CND, REG, 0, REG, 1, REG, 2, REG, 3, CMP, REG, 0, REG, 1, REG, 2, REG, 3, DP4, REG, 0, REG, 0,
        REG, 1, LRP, REG, 0, REG, 1, REG, 2, REG, 3, SUB, REG, 0, RGB_, REG, 1, REG, 2, COISSUE, DP3, REG, 0, A_, REG,
        1, REG, 2, MUL, REG, 0, X2, D2, REG, 1, REG, 2, END},
      R"(ps_1_4
def c0, 0.5, 0.5, 0.5, 1
texld r0, t0
texld r1, t1_dz
texld r2, r0_dw.xyww
texld r3, t2.xyww
texcrd r3.xyz, t2
texcrd r4.xyz, t3_dw.xyww
texkill r0
texkill t1
texdepth r5
mul_x8 r0, r0_x2, c0
add_d8 r0, r0, -r1_x2
mad_d4_sat r0, r1, r2, r3
phase
+phase
cnd r0, r1, r2, r3
cmp r0, r1, r2, r3
dp4 r0, r0, r1
lrp r0, r1, r2, r3
sub r0.xyz, r1, r2
+dp3 r0.w, r1, r2
mul_d2 r0, r1, r2
end
)"},
    ListingCase{"ps_2_0",
      {VERSION, PS20, DCL, TEX, 0, DCL, TEX, 1, R_, G_, DCL, VCOL0, DCL, VCOL1, PP, DCL, T2D, SMP, 0, DCL, TCUBE, SMP,
        1, DCL, TVOL, SMP, 2, DCL, T2D, REG, 3, DCL, OCOL, 0, DCL, ODEPTH, SAT, DEF, CONST, 0, bits(1), bits(2),
        bits(3), bits(4), TEX, REG, 0, TEX, 0, SMP, 0, TEX, PROJ, REG, 1, TEX, 1, SMP, 1, TEX, LODBIAS, REG, 2, PP,
        REG, 0, SMP, 2, TEXKILL, REG, 0, R_, G_, B_, MOV, OCOL, 0, REG, 0, MOV, ODEPTH, REG, 0, R_, MOV, REG, 0, PP,
        CONST, 0, NEG, MOV, REG, 0, SAT, PP, REG, 1, ADD, REG, 0, R_, G_, SAT, REG, 0, VCOL0, MAD, REG, 0, REG, 0,
        REG, 1, VCOL1, MUL, REG, 0, REG, 0, TEX, 0, DP3, REG, 0, REG, 1, REG, 2, DP4, REG, 0, REG, 1, REG, 2, LRP, REG,
        0, REG, 1, REG, 2, REG, 3, CMP, REG, 0, REG, 1, REG, 2, REG, 3, ABS, REG, 0, REG, 1, DP2ADD, REG, 0, R_, REG,
        1, REG, 2, REG, 3, R_, EXP, REG, 0, R_, REG, 1, R_, FRC, REG, 0, REG, 1, LOG, REG, 0, R_, REG, 1, A_, MIN,
        REG, 0, REG, 1, REG, 2, MAX, REG, 0, REG, 1, REG, 2, RCP, REG, 0, R_, REG, 1, B_, RSQ, REG, 0, A_, REG, 1, G_,
        NOP, END},
      R"(ps_2_0
dcl t0
dcl t1.xy
dcl v0
dcl_pp v1
dcl_2d s0
dcl_cube s1
dcl_volume s2
dcl_2d r3
dcl oC0
dcl_sat oDepth
def c0, 1, 2, 3, 4
texld r0, t0, s0
texldp r1, t1, s1
texldb_pp r2, r0, s2
texkill r0.xyz
mov oC0, r0
mov oDepth, r0.x
mov_pp r0, -c0
mov_sat_pp r0, r1
add_sat r0.xy, r0, v0
mad r0, r0, r1, v1
mul r0, r0, t0
dp3 r0, r1, r2
dp4 r0, r1, r2
lrp r0, r1, r2, r3
cmp r0, r1, r2, r3
abs r0, r1
dp2add r0.x, r1, r2, r3.x
exp r0.x, r1.x
frc r0, r1
log r0.x, r1.w
min r0, r1, r2
max r0, r1, r2
rcp r0.x, r1.z
rsq r0.w, r1.y
nop
end
)"}),
  [](const testing::TestParamInfo<ListingCase> &info) { return std::string(info.param.name); });
} // namespace
