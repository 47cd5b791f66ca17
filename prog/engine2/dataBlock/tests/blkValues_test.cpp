// Value conversions of the text form against the C library calls that define them, for the shapes
// read directly and for those left to the library; and the 32-bit range of integer values.
#include "blkTestUtil.h"
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using testing::HasSubstr;

namespace
{
// Compares floats by representation: == would take -0.0 for 0.0 and would fail for a NaN even when
// both sides hold the same one.
uint32_t bits(float f)
{
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// Loads a single param named v. The value is put in without quotes, so it runs to the line feed
// added here.
DataBlock parse_one(const std::string &type, const std::string &value)
{
  std::string text = "v:" + type + "=" + value + "\n";
  DataBlock blk;
  blk.loadTextCopy(text.data(), int(text.size()), nullptr);
  return blk;
}

// Every shape is read under every type, also where it does not fit, because the point is what a
// conversion leaves behind when it stops midway.
const char *const shapes[] = {"1.5", " -2.25e3 , 4", "1e", "1e+", "1.5e3x", "0x1p3, 2", "inf, -INF", "nan", ".5,5.", "+3, -+3",
  "1,2,3,4,5", "1 ,, 2", "1e-50, 1e-42", "3.5e38, 1e39", "08, 09", "0x, 5", "012, 0X1f", "-0x1F , 0x10", "1.0e+2,-0",
  "12abc", "7 8", "  7 , 8 , 9", "abc", "-", "- 1", "1.,2.", "0.1, 0.2, 0.3, 0.4", "123456789012, 5", "2147483647, -2147483648",
  "[[1,2,3] [4,5,6] [7,8,9] [10,11,12]]", "[[1,2,3]]", "[[ 1e3 , -0 , .5 ] [ 4 , 5", "[1,2,3]", "[[1 2 3]]",
  "[[1,2,3][4,5,6][7,8,9][1,1,1]]", "300, -1, 256, 65535", "0x10, 010", "1.9, 2.9", "1e2, 1E2", "٣",
  // Around the limits of the exact decimal path: 2^24 and 2^53 mantissas, ten and 22 decimals.
  "16777216, 16777217", "1677721.7, 0.16777217", "0.1234567891, 0.12345678901", "9007199254740993, 900719925474099.3",
  "0.0000000000000000000001, 0.00000000000000000000001", "3.14159265358979323846, 2.7182818", "-0.0, -.0", "+.5, +5.",
  "340282346638528859811704183484516925440, 0.3", "1234567890123456789012, 7", "0.5e0, 5e-1"};
} // namespace

TEST(BlkValues, VectorsAndColoursReadAsScanfDoes)
{
  for (const char *s : shapes)
  {
    SCOPED_TRACE(s);
    // sscanf leaves the parts it does not reach untouched, so these zeros are the parser's own
    // defaults: "1 ,, 2" gives 1, 0, 0, 0. The 9s passed to the getter would show up if the param
    // were missing.
    float f[12] = {0, 0, 0, 0};
    sscanf(s, " %f , %f , %f , %f", f, f + 1, f + 2, f + 3);
    Point4 p4 = parse_one("p4", s).getPoint4("v", {9, 9, 9, 9});
    EXPECT_EQ(bits(p4.x), bits(f[0]));
    EXPECT_EQ(bits(p4.y), bits(f[1]));
    EXPECT_EQ(bits(p4.z), bits(f[2]));
    EXPECT_EQ(bits(p4.w), bits(f[3]));
    Point2 p2 = parse_one("p2", s).getPoint2("v", {9, 9});
    float g[2] = {0, 0};
    sscanf(s, " %f , %f", g, g + 1);
    EXPECT_EQ(bits(p2.x), bits(g[0]));
    EXPECT_EQ(bits(p2.y), bits(g[1]));

    // Preset to the identity, column by column, so "[[1,2,3]]" changes the first column and keeps
    // the rest.
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    sscanf(s, "[[ %f , %f , %f ] [ %f , %f , %f ] [ %f , %f , %f ] [ %f , %f , %f ]]", m, m + 1, m + 2, m + 3, m + 4, m + 5, m + 6,
      m + 7, m + 8, m + 9, m + 10, m + 11);
    TMatrix tm = parse_one("m", s).getTm("v", TMatrix::IDENT);
    for (int c = 0; c < 4; c++)
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(bits(tm.col[c][k]), bits(m[c * 3 + k])) << c << k;

    // Colours are read as decimal and integer points by prefix: "0x10, 010" gives 0, 255, 255, 255
    // as a colour, since reading stops at the 'x', but 16, 8, 0 as a point.
    long long w[4] = {255, 255, 255, 255};
    sscanf(s, " %lld , %lld , %lld , %lld", w, w + 1, w + 2, w + 3);
    long long iw[3] = {0, 0, 0};
    sscanf(s, " %lli , %lli , %lli", iw, iw + 1, iw + 2);
    // Read as 64-bit numbers to notice values that the parser refuses with a fatal error. One such
    // value skips both checks below.
    bool inRange = true;
    for (long long v : {w[0], w[1], w[2], w[3], iw[0], iw[1], iw[2]})
      inRange = inRange && v >= INT32_MIN && v <= INT32_MAX;
    if (!inRange)
      continue; // the range table below
    E3DCOLOR c = parse_one("c", s).getColor("v", E3DCOLOR());
    EXPECT_EQ(c.u, E3DCOLOR(uint8_t(w[0]), uint8_t(w[1]), uint8_t(w[2]), uint8_t(w[3])).u);
    IPoint3 ip = parse_one("ip3", s).getIPoint3("v", {9, 9, 9});
    EXPECT_EQ(ip.x, iw[0]);
    EXPECT_EQ(ip.y, iw[1]);
    EXPECT_EQ(ip.z, iw[2]);
  }
}

TEST(BlkValues, ScalarsReadAsStrtolAndStrtodDo)
{
  for (const char *s : shapes)
  {
    SCOPED_TRACE(s);
    // A scalar goes through double and is then narrowed, while %f above rounds straight to float;
    // the two may differ in the last bit.
    EXPECT_EQ(bits(parse_one("r", s).getReal("v", 9)), bits(float(strtod(s, nullptr))));
    long long i = strtoll(s, nullptr, 0);
    if (i >= INT32_MIN && i <= INT32_MAX)
    {
      EXPECT_EQ(parse_one("i", s).getInt("v", 9), i);
    }
  }
  // Quoted values convert as well, blanks and all.
  EXPECT_EQ(parse_one("i", "\" 42\"").getInt("v", 0), 42);
  // The escapes turn into a line feed and a tab, which are skipped as blanks before each number.
  EXPECT_EQ(parse_one("p2", "\"~n1,~t2\"").getPoint2("v", {}).y, 2.0f);
}

struct RangeCase
{
  const char *type;
  const char *value;
  // True if the load must succeed, false if it must end in the range error.
  bool fits;
};

TEST(BlkValues, IntegersOutsideThe32BitRangeAreParseErrors)
{
  // Values must not wrap: 4295067296 would otherwise read as 100000, and 0xFFFFFFFF as -1. The
  // colour "300, -1" fits because the limit is that of 32 bits and not of a byte.
  const RangeCase cases[] = {{"i", "4295067296", false}, {"i", "2147483648", false}, {"i", "-2147483649", false},
    {"i", "99999999999999999999999", false}, {"i", "0x80000000", false}, {"i", "0xFFFFFFFF", false}, {"i", "-2147483648", true},
    {"i", "2147483647", true}, {"i", "0x7FFFFFFF", true}, {"i", "-0x80000000", true}, {"ip2", "1, 4294967296", false},
    {"ip3", "1, 2, -3000000000", false}, {"ip2", "0x100000000", false}, {"c", "1, 2, 3, 4294967296", false},
    {"c", "300, -1", true}, {"ip3", "2147483647, -2147483648, 0", true}};
  for (const RangeCase &c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    std::string text = "v:" + std::string(c.type) + "=" + c.value + "\n";
    DataBlock blk;
    // Shared by both branches, so a row that fits and one that does not go through the same call.
    auto load = [&] { blk.loadTextCopy(text.data(), int(text.size()), nullptr); };
    if (c.fits)
    {
      load();
      EXPECT_EQ(blk.paramCount(), 1);
    }
    else
      EXPECT_THAT(mvu::fatal_text_of(load), HasSubstr("ioSys/datablk,87:\n    integer value out of range"));
  }
  // The magnitude 0x80000000 fits with the minus sign only, so the sign has to be applied before
  // the range is checked.
  EXPECT_EQ(parse_one("i", "-0x80000000").getInt("v", 0), INT32_MIN);
}
