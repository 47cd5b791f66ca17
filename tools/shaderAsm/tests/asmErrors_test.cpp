// Listings that do not assemble, and words that do not form instructions.
#include <shaderAsm.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using testing::HasSubstr;

namespace
{
// Checks what both directions do with input they cannot translate. An ErrorCase pairs a listing
// with a fragment of the message that assemble_shader must report, and one plain test does the
// same for the overload that throws. A RawCase pairs words with the exact listing expected from
// disassemble_shader; OddWords also assembles that listing again when it holds an end line.
struct ErrorCase
{
  const char *text;
  const char *message;
};

class AsmErrors : public testing::TestWithParam<ErrorCase>
{};

TEST_P(AsmErrors, NamesTheLineAndTheFault)
{
  // Starts with two words, so the emptiness check below proves that a failed call clears the
  // vector.
  std::vector<uint32_t> words{1, 2};
  std::string error;
  EXPECT_FALSE(assemble_shader(GetParam().text, words, error));
  EXPECT_TRUE(words.empty());
  EXPECT_THAT(error, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Cases, AsmErrors,
  testing::Values(ErrorCase{"", "no version line"}, ErrorCase{"mov r0, r1", "line 1: expected a version"},
    ErrorCase{"ps_3_0", "expected a version"},
    ErrorCase{"ps_1_1\n\nfoo r0, r1", "line 3: unknown instruction 'foo'"},
    ErrorCase{"ps_1_1\ndp4 r0, r1, r2", "'dp4' is not an instruction of ps_1_1"},
    ErrorCase{"ps_2_0\ntex t0", "'tex' is not an instruction of ps_2_0"},
    ErrorCase{"vs_1_1\nmov oC0, r0", "register oC0 is not one of vs_1_1"},
    ErrorCase{"ps_2_0\nmov oPos, r0", "register oPos is not one of ps_2_0"},
    ErrorCase{"vs_1_1\nmov r0, q0", "unknown register 'q0'"},
    ErrorCase{"vs_1_1\nmov r0", "expected ','"}, ErrorCase{"vs_1_1\nmov r0, r1, r2", "unexpected text"},
    ErrorCase{"vs_1_1\nmov r0.yx, r1", "bad write mask"}, ErrorCase{"vs_1_1\nmov r0.xx, r1", "bad write mask"},
    ErrorCase{"vs_1_1\nmov r0, r1.xyzwx", "bad swizzle"}, ErrorCase{"vs_1_1\nmov r0, r1.q", "bad swizzle"},
    ErrorCase{"ps_1_1\nmov r0, r1_foo", "unknown source modifier '_foo'"},
    ErrorCase{"ps_1_1\nmov r0, 1-r1_bx2", "unknown source modifier '1-_bx2'"},
    ErrorCase{"ps_1_1\nmov_foo r0, r1", "unknown modifier '_foo'"},
    ErrorCase{"ps_1_1\nnop_sat", "has no destination"}, ErrorCase{"ps_2_0\n+mov r0, r1", "co-issue"},
    ErrorCase{"vs_1_1\nmov r0, c[a0.y + 1]", "relative address of vs_1_1 is a0.x"},
    ErrorCase{"vs_2_0\nmov r0, c[r0.x]", "relative address must use a0 or aL"},
    ErrorCase{"vs_1_1\ndef c0, 1, 2, 3", "expected ','"}, ErrorCase{"vs_1_1\ndef c0, 1, 2, 3, x", "bad float 'x'"},
    ErrorCase{"vs_2_0\ndefi i0, 1, 2, 3, 1.5", "bad integer '1.5'"},
    ErrorCase{"vs_2_0\ndcl_texcoord16 v0", "usage index above 15"},
    ErrorCase{"vs_2_0\nif_gt r0.x, r1.x", "'if_gt' is not an instruction of vs_2_0"},
    ErrorCase{"vs_3_0\n(r0) mov r0, r1", "a predicate must be a p register"},
    ErrorCase{"vs_1_1\n.byte 1", "unknown directive"}, ErrorCase{"vs_1_1\n.word zz", "bad number 'zz'"},
    ErrorCase{"vs_1_1\nend r0", "unexpected text after end"}),
  [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(AsmErrors, ThrowingFormCarriesTheMessage)
{
  // EXPECT_THROW checks only the type, so the inner catch reads the message and rethrows; without
  // the rethrow the outer check would see no exception and fail.
  EXPECT_THROW(
    {
      try
      {
        assemble_shader("ps_1_1\nfoo");
      }
      catch (const std::runtime_error &e)
      {
        EXPECT_THAT(e.what(), HasSubstr("line 2: unknown instruction 'foo'"));
        throw;
      }
    },
    std::runtime_error);
}

struct RawCase
{
  // listing is compared whole, comments included, while problem need only occur in the reported
  // text.
  std::vector<uint32_t> words;
  const char *listing;
  const char *problem;
};

class OddWords : public testing::TestWithParam<RawCase>
{};

// What the listing cannot show as an instruction is kept as data, so the words still come back.
TEST_P(OddWords, ListedAsDataAndAssembleBack)
{
  const RawCase &c = GetParam();
  std::string problem;
  std::string listing = disassemble_shader(c.words, &problem);
  EXPECT_EQ(listing, c.listing);
  EXPECT_THAT(problem, HasSubstr(c.problem));
  // Without an end line the assembler appends an end token of its own: 0xFFFE0101, 0x00000000
  // lists as vs_1_1 and nop and would come back as three words. Such cases stop at the listing.
  if (listing.find("\nend\n") != std::string::npos)
  {
    EXPECT_EQ(assemble_shader(listing), c.words);
  }
}

// In the second case 0x01000001 is opcode 1 with a length of 1 in bits 24 to 27, but mov needs two
// operands. The listing therefore takes one operand word as data, and 0xA0E40002 is left to stand
// as a data line of its own. In the comment case 0x0003FFFE announces three words in its upper
// half and only one follows. The empty mask case has 0 in bits 16 to 19, where a full mask has F.
INSTANTIATE_TEST_SUITE_P(Cases, OddWords,
  testing::Values(
    RawCase{{0xFFFF0200, 0x0000005F, 0x0000FFFF},
      "ps_2_0\n.word 0x0000005f ; no instruction 95 in ps_2_0\nend\n", "no instruction 95 in ps_2_0 at word 1"},
    RawCase{{0xFFFF0200, 0x01000001, 0x800F0000, 0xA0E40002, 0x0000FFFF},
      "ps_2_0\n.word 0x01000001, 0x800f0000 ; length field does not match the operands\n"
      ".word 0xa0e40002 ; parameter token where an instruction is expected\nend\n",
      "length field"},
    RawCase{{0xFFFE0101, 0x00000001, 0x800F0000, 0x9FE40000, 0x0000FFFF},
      "vs_1_1\n.word 0x00000001, 0x800f0000, 0x9fe40000 ; unknown source modifier\nend\n", "unknown source modifier"},
    RawCase{{0xFFFE0101, 0x00000001, 0x80000000, 0x90E40000, 0x0000FFFF},
      "vs_1_1\n.word 0x00000001, 0x80000000, 0x90e40000 ; empty write mask\nend\n", "empty write mask"},
    RawCase{{0xFFFE0101, 0x00000001, 0x800F4000, 0x90E40000, 0x0000FFFF},
      "vs_1_1\n.word 0x00000001, 0x800f4000, 0x90e40000 ; words that no statement gives\nend\n", "no statement"},
    RawCase{{0xFFFE0101, 0x00000001, 0x800F0000}, "vs_1_1\n.word 0x00000001, 0x800f0000 ; instruction runs past the end\n",
      "instruction runs past the end"},
    RawCase{{0xFFFE0101, 0x00000000}, "vs_1_1\nnop\n", "no end token"},
    RawCase{{0xFFFE0101, 0x0000FFFF, 1, 2}, "vs_1_1\nend\n.word 0x00000001, 0x00000002\n", ""},
    RawCase{{0xFFFE0101, 0x0003FFFE, 1}, "vs_1_1\n.word 0x0003fffe, 0x00000001 ; comment runs past the end\n",
      "comment runs past the end"},
    RawCase{{0x12345678, 0x0000FFFF}, ".word 0x12345678, 0x0000ffff\n", "unknown version token 0x12345678"},
    RawCase{{}, "", "no words"}),
  [](const auto &info) { return "case" + std::to_string(info.index); });
} // namespace
