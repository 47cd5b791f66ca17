// Every instruction form of each version: listing -> words -> the same listing -> the same words.
#include <shaderAsm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Runs one listing for each version through the assembler, the disassembler and the assembler
// again. Since the first text is already in the disassembler's own spelling, both the text and the
// words can be compared for equality. The same run writes the words to the corpus folder, so these
// listings also serve as seeds for the fuzz target. A Listing's name becomes both the test name
// and the corpus file name, so it must be unique and hold only letters, digits and underscores.
struct Listing
{
  const char *name;
  const char *text; // canonical: as the disassembler writes it
};

// A new statement must be spelled as it is listed: r0.rgb assembles but comes back as r0.xyz, and
// dcl_texcoord0 comes back as dcl_texcoord, so either would fail the text comparison. The vs_2_0
// constants cover values that are easily lost in decimal text: -0 must keep its sign bit, 1e-40 is
// a denormal, and infinity and a NaN with a payload (0x7f800000, 0x7fc00001) are kept as raw bits.
const Listing LISTINGS[] = {
  {"vs_1_1", R"(vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_texcoord1 v3
dcl_color1 v4
dcl_blendweight v5
dcl_blendindices v6
dcl_tangent2 v7
dcl_psize v8
def c10, 1, 0.5, -2.25, 0
nop
mov r0, v0
mov oPos, r0
add r1.xy, r0, c1
sub r1.w, -r0.x, c2.yzwx
mad r2, r0, c[a0.x + 5], -c3
mad r2, r0, c[a0.x], c3
mul oD0, v4, c4.w
mul oD1.xyz, v4, c4
rcp r3.x, r0.w
rsq r3.y, r0.z
dp3 r4.x, r0, r1
dp4 oPos.x, v0, c0
min r5, r0, r1
max r5, r0, r1
slt r6, r0, r1
sge r6, r0, r1
exp r7, r0.x
log r7, r0.y
lit r8, r0
dst r8, r0, r1
frc r9, r0
m4x4 oPos, v0, c0
m4x3 r9.xyz, v0, c4
m3x4 r9, v1, c8
m3x3 r9.xyz, v1, c8
m3x2 r9.xy, v1, c8
expp r10, r0.w
logp r10, r0.w
mov a0.x, r0.x
mov oT0, v2
mov oT7.xy, v3
mov oFog, r0.x
mov oPts, c95.x
mov r11, c2047
comment
comment 0x00000001, 0xdeadbeef
end
)"},
  {"vs_2_0", R"(vs_2_0
dcl_position v0
dcl_texcoord3 v1
def c0, 0.25, 1e+10, -0, 3.1415927
def c1, 1e-40, -3.4028235e+38, 0x7f800000, 0x7fc00001
defi i0, 4, 0, 1, -7
defb b0, true
defb b1, false
mova a0.x, r0.x
mov r0, c[a0.x + 3]
mov r1, c[a0.y]
mov r2, c[aL + 2]
mov_sat r0, r1
lrp r0, r1, r2, r3
pow r0.x, r1.x, r2.y
crs r0.xyz, r1, r2
sgn r0, r1, r2, r3
abs r0, -r1
nrm r0.xyz, r1
sincos r0.xy, r1.x, c1, c2
rep i0
endrep
loop aL, i1
endloop
if b0
else
endif
if !b1
endif
call l1
callnz l2, b3
ret
label l1
mov oPos, r0
mov oD0, v1
mov oT1.xy, v1
end
)"},
  {"vs_3_0", R"(vs_3_0
dcl_position v0
dcl_texcoord2 v1
dcl_position o0
dcl_color1 o1.xyz
dcl_texcoord o2.xy
dcl_2d s0
dcl_cube s1
dcl_volume s2
texldl r0, r1, s0
sincos r0.xy, r1.w
setp_gt p0, r0, r1
setp_le p0.x, r0.x, c0.y
setp_eq p0, r0, r1
setp_ge p0, r0, r1
setp_lt p0, r0, r1
setp_ne p0, r0, r1
(p0) add r0, r1, r2
(!p0.y) mov r0.x, r1
if_eq r0.x, c0.x
break_ne r0.y, c0.y
break
breakp !p0.x
breakp p0.z
endif
if p0.x
endif
mov o[aL + 1], r0
mov o[aL], v[aL + 2]
mov r0, c[a0.w + 10]
mov r0, c[aL.y + 1]
call l0
callnz l0, p0.x
label l0
ret
end
)"},
  {"ps_1_1", R"(ps_1_1
def c0, 1, 0, 0.5, 1
tex t0
texcoord t1
texkill t2
texbem t1, t0
texbeml t1, t0
texreg2ar t1, t0
texreg2gb t1, t0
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
+add r0.w, r0, c0
nop
end
)"},
  {"ps_1_2", R"(ps_1_2
tex t0
texreg2rgb t1, t0
texdp3tex t2, t0
texdp3 t3, t0
texm3x3pad t1, t0
texm3x3pad t2, t0
texm3x3 t3, t0
dp4 r0, t0, c0
cmp r0, r1, t0, c0
mov r0, t3
end
)"},
  {"ps_1_3", R"(ps_1_3
tex t0
texm3x2pad t1, t0
texm3x2depth t2, t0
texreg2rgb t3, t0
cmp_sat r0.xyz, -r1, t0, c0.z
+mul r0.w, r1, c2
dp4_x4 r1, r0, c1
end
)"},
  {"ps_1_4", R"(ps_1_4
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
bem r1.xy, r0, r2
mul_x8 r0, r0_x2, c0
add_d8 r0, r0, -r1_x2
mad_d4_sat r0, r1, r2, r3
phase
+phase
texld r0, r0
cmp r0, r1, r2, r3
cnd r0, r1, r2, r3
dp4 r0, r0, r1
lrp r0, r1, r2, r3
sub r0.xyz, r1, r2
+dp3 r0.w, r1, r2
end
)"},
  {"ps_2_0", R"(ps_2_0
dcl t0
dcl t1.xy
dcl v0
dcl_centroid t2
dcl_2d s0
dcl_cube s1
dcl_volume s2
dcl_texcoord1 t3
def c0, 1, 2, 3, 4
texld r0, t0, s0
texldp r1, t1, s1
texldb_pp r2, r0, s2
texkill t0
texkill r0.xyz
mov oC0, r0
mov oC1.xy, r0
mov oDepth, r0.x
mov_pp r0, -c0
mov_sat_pp r0, r1
add_sat r0.xy, r0, v0
sub r0, r0, r1
mad r0, r0, r1, r2
mul r0, r0, t0
rcp r0.x, r1.w
rsq r0.x, r1.w
dp3 r0, r1, r2
dp4 r0, r1, r2
min r0, r1, r2
max r0, r1, r2
exp r0.x, r1.x
log r0.x, r1.x
frc r0, r1
m4x4 r0, r1, c0
m4x3 r0.xyz, r1, c0
m3x4 r0, r1, c0
m3x3 r0.xyz, r1, c0
m3x2 r0.xy, r1, c0
pow r0.x, r1.x, r2.x
crs r0.xyz, r1, r2
abs r0, r1
nrm r0.xyz, r1
sincos r0.xy, r1.x, c1, c2
lrp r0, r1, r2, r3
cmp r0, r1, r2, r3
dp2add r0.x, r1, r2, r3.x
nop
end
)"},
};

class RoundTrip : public testing::TestWithParam<Listing>
{};

TEST_P(RoundTrip, ListingWordsListing)
{
  std::vector<uint32_t> words;
  std::string error;
  // Stops the test here on failure, as the words would be empty and nothing below, the corpus file
  // included, would mean anything.
  ASSERT_TRUE(assemble_shader(GetParam().text, words, error)) << error;
  std::string problem;
  std::string listing = disassemble_shader(words, &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(listing, GetParam().text);
  EXPECT_EQ(assemble_shader(listing), words);
  // A statement the disassembler did not recognise would be listed as data and still assemble back
  // to equal words, so the comparison of words alone would not notice it.
  EXPECT_EQ(listing.find(".word"), std::string::npos);

  // The fuzz target starts from these streams.
  std::filesystem::create_directories(MVU_FUZZ_CORPUS);
  // Opening for output truncates, so a rerun replaces the file instead of growing it.
  std::ofstream out(std::string(MVU_FUZZ_CORPUS) + "/" + GetParam().name, std::ios::binary);
  // Low byte first. The fuzz target copies its input straight into 32-bit words, so on a
  // little-endian host it sees exactly this stream.
  for (uint32_t word : words)
    for (int k = 0; k < 4; k++)
      out.put(char(word >> (8 * k) & 0xFF));
}

// Naming tests by version instead of by index keeps the names stable when a listing is inserted.
INSTANTIATE_TEST_SUITE_P(EveryVersion, RoundTrip, testing::ValuesIn(LISTINGS),
  [](const testing::TestParamInfo<Listing> &info) { return std::string(info.param.name); });
} // namespace
