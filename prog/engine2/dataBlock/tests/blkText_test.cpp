/*
 * Feeds small texts to DataBlock's loaders and compares the tree, written back as text, or the
 * text of the fatal error with a literal expectation. The two tables run each row through both
 * loadTextCopy and loadText, so the path that parses in place and the path that copies must agree.
 * Because a tree is judged by its written text, a change in the writer's layout shows up in the
 * lexer and include tests as well. The writer tests go the other way, from a tree built in memory
 * to bytes and back. The include tests write their files under the scratch folder first and then
 * load them by relative name, each with folders of its own.
 */
#include "blkTestUtil.h"
#include <testing/mvu_fileText.h>
#include <testing/mvu_testing.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

using testing::HasSubstr;

// Relative names resolve against the test's scratch folder.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

// One row of the lexer table. The text is a std::string and not a char pointer because some rows
// hold NUL bytes, which must count towards its length.
struct LexCase
{
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores, as gtest demands.
  const char *name;
  std::string text;
  std::string expected; // the tree, written back by the text writer
};
// Found by gtest through argument lookup; without it a failing row would be printed as the raw
// bytes of the struct.
void PrintTo(const LexCase &c, std::ostream *os) { *os << c.name; }

class BlkLexer : public testing::TestWithParam<LexCase>
{};

// A text that ends with a line feed and holds no NUL is parsed where it lies, any other from a copy;
// each case is read both ways where it can be.
TEST_P(BlkLexer, ReadsAsWritten)
{
  // The text is streamed as well, since the row's name alone does not show which input failed.
  EXPECT_EQ(parsed(GetParam().text), GetParam().expected) << GetParam().text;
  DataBlock blk;
  // Built from the iterators, so NULs inside the text are kept and no terminator is added.
  std::vector<char> copy(GetParam().text.begin(), GetParam().text.end());
  blk.loadText(copy, nullptr);
  EXPECT_EQ(written(blk), GetParam().expected) << GetParam().text;
}

// Missing parts keep a default: 0 for points, 255 for colours, the identity's cells for a matrix,
// so "[[2,0,0]" changes the first column alone. A colour part is cut to a byte: 300 - 256 = 44. An
// unquoted value runs to the line's end or a ';', which is why "a:i=1 b:i=2" gives one param and
// "v}" keeps its brace. Rows with a NUL pass their length, as a plain literal would end at the
// first NUL; it must be recounted when the text changes: "a:i=1", NUL, line feed, "b:i=2", line
// feed make 13.
INSTANTIATE_TEST_SUITE_P(Table, BlkLexer,
  testing::Values(LexCase{"empty", "", ""}, LexCase{"blanksOnly", " \t\r\n\x1a", ""},
    LexCase{"unquotedTrimmed", "a:t= hello world \t\n", "a:t=\"hello world\"\n"},
    LexCase{"semicolonSeparates", "a:i=1; b:i=2\n", "a:i=1\nb:i=2\n"},
    LexCase{"noSemicolonTakesLine", "a:i=1 b:i=2\n", "a:i=1\n"},
    LexCase{"braceInsideUnquoted", "x{a:t=v}\n}\n", "x{\n  a:t=\"v}\"\n}\n"},
    LexCase{"braceInsideUnquotedAtTop", "a:t=v}\n", "a:t=\"v}\"\n"},
    LexCase{"slashesInsideUnquoted", "a:t=x//y\n", "a:t=\"x//y\"\n"},
    LexCase{"quotedThenComment", "a:t=\"q\" // note\nb:i=3\n", "a:t=\"q\"\nb:i=3\n"},
    LexCase{"apostropheQuotes", "a:t='say \"hi\"'\n", "a:t=\"say ~\"hi~\"\"\n"},
    LexCase{"tildeEscapes", "a:t=\"1~t2~n3~r4~~5~\"6~'~x\"\n", "a:t=\"1~t2~n3~r4~~5~\"6'x\"\n"},
    LexCase{"lineComment", "// c\na:i=1 \n", "a:i=1\n"},
    LexCase{"nestedComment", "/* a /* b */ c:i=9 */ d:i=4\n", "d:i=4\n"},
    LexCase{"unterminatedCommentRunsToEnd", "a:i=1\n/* open /* ", "a:i=1\n"},
    LexCase{"valueOnNextLine", "a:t=\n  next line\n", "a:t=\"next line\"\n"},
    LexCase{"blanksAroundTokens", "a : i = 5\n", "a:i=5\n"},
    LexCase{"intBases", "a:i=010\nb:i=0x10\nc:i=-7\nd:i=zz\ne:i=12abc\n", "a:i=8\nb:i=16\nc:i=-7\nd:i=0\ne:i=12\n"},
    LexCase{"reals", "a:r=1e3\nb:r=1.2345678\nc:r=-0.5\n", "a:r=1000\nb:r=1.23457\nc:r=-0.5\n"},
    LexCase{"points", "a:p2=1,2\nb:p3= 1 , 2 , 3\nc:p4=1,2\nd:ip2=0x10, 010\ne:ip3=1,2,3\n",
      "a:p2=1, 2\nb:p3=1, 2, 3\nc:p4=1, 2, 0, 0\nd:ip2=16, 8\ne:ip3=1, 2, 3\n"},
    LexCase{"bools", "a:b=On\nb:b=2\nc:b=YES\nd:b=true\ne:b=1\nf:b=no\n",
      "a:b=yes\nb:b=no\nc:b=yes\nd:b=yes\ne:b=yes\nf:b=no\n"},
    LexCase{"colours", "a:c=255, 0, 0\nb:c=300\nc:c=1,2,3,4\n", "a:c=255, 0, 0, 255\nb:c=44, 255, 255, 255\nc:c=1, 2, 3, 4\n"},
    LexCase{"matrix", "m:m=[[1, 2, 3] [4, 5, 6] [7, 8, 9] [10, 11, 12]]\nn:m=[[2,0,0]\n",
      "m:m=[[1, 2, 3] [4, 5, 6] [7, 8, 9] [10, 11, 12]]\nn:m=[[2, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0]]\n"},
    LexCase{"duplicatesKeptInOrder", "a:i=1\na:i=2\nb{}\nb{}\n", "a:i=1\na:i=2\n\nb{\n}\n\nb{\n}\n"},
    LexCase{"missingCloseAtEnd", "x{ y{ a:i=1\n", "x{\n  y{\n    a:i=1\n  }\n}\n"},
    LexCase{"includeAsName", "include:i=1\ninclude{}\n", "include:i=1\n\ninclude{\n}\n"},
    LexCase{"nulIsBlank", std::string("a:i=1\0\nb:i=2\n", 13), "a:i=1\nb:i=2\n"},
    LexCase{"nulInValues", std::string("a:t=\"x\0y\"\nb:t=p\0q\nc:t=\"~\0\"\n", 28), "a:t=\"x y\"\nb:t=\"p q\"\nc:t=\" \"\n"},
    LexCase{"nulInComments", std::string("/* \0 */ a:i=1 // \0\nb:i=2\n", 25), "a:i=1\nb:i=2\n"},
    LexCase{"nulEndsName", std::string("ab\0:i=1\n", 8), "ab:i=1\n"},
    LexCase{"unterminatedLastValue", "a:i=1\nb:t=last", "a:i=1\nb:t=\"last\"\n"},
    LexCase{"quotedNames", "\"my key\":i=1\n'x y'{}\n", "\"my key\":i=1\n\n\"x y\"{\n}\n"},
    LexCase{"lastLineFeedEndsComment", "a:i=1 // c\n", "a:i=1\n"}, LexCase{"lastLineFeedEndsValue", "a:t=v\n", "a:t=\"v\"\n"},
    LexCase{"shortNamesAtTheEnd", "ab:i=1\nx{\n", "ab:i=1\n\nx{\n}\n"},
    // Long names and runs of blanks, and every byte a name may hold.
    LexCase{"longNamesAndBlanks",
      "abcdefghijklmnopqrstuvwxyz-_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:i=1\r\n \t\r\n\x1a                 \t\t"
      "b0123456789abcde:i=2\n0123456789abcdef{}\n" + std::string(40, ' '),
      "abcdefghijklmnopqrstuvwxyz-_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:i=1\nb0123456789abcde:i=2\n\n0123456789abcdef{\n}\n"}),
  [](const testing::TestParamInfo<LexCase> &info) { return std::string(info.param.name); });

// One row of the error table: a text that must not load and the message it must give.
struct ErrorCase
{
  // Serves as the test's name suffix under the same gtest rules as in LexCase.
  const char *name;
  std::string text;
  // Matched as a substring right after the fixed prefix, so it may be the beginning of a longer
  // message.
  const char *message;
};
// Keeps control bytes and broken UTF-8 of the texts out of the parameter shown by gtest.
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

class BlkSyntaxError : public testing::TestWithParam<ErrorCase>
{};

// Parsed where it lies (where the text allows it) and from a copy: the same message.
TEST_P(BlkSyntaxError, IsFatalWithExactText)
{
  // Both loads go into this one block, so the second also has to cope with whatever the failed
  // first one left in it.
  DataBlock blk;
  // The prefix, the line break and the four spaces are part of the match, so the message must
  // follow the location directly and not merely appear somewhere in the fatal text.
  std::string text = GetParam().text, expected = std::string("ioSys/datablk,87:\n    ") + GetParam().message;
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.loadTextCopy(text.data(), int(text.size()), nullptr); }), HasSubstr(expected));
  std::vector<char> copy(text.begin(), text.end());
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.loadText(copy, nullptr); }), HasSubstr(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, BlkSyntaxError,
  testing::Values(ErrorCase{"closeInTop", "a:i=1\n}\n", "unexpected '}' in top block"},
    ErrorCase{"utf8Signature", "\xEF\xBB\xBF" "a:i=1\n", "expected identifier"},
    ErrorCase{"strayCharacter", "=\n", "expected identifier"},
    ErrorCase{"eofAfterName", "abc", "unexpected EOF"}, ErrorCase{"eofAfterColon", "a:", "expected type identifier"},
    ErrorCase{"noType", "a:=1\n", "expected type identifier"}, ErrorCase{"unknownType", "a:q=1\n", "unknown type"},
    ErrorCase{"typeLength", "a:ip4=1\n", "unknown type"}, ErrorCase{"eofAfterType", "a:i", "unexpected EOF"},
    ErrorCase{"noEquals", "a:i 1\n", "expected '='"}, ErrorCase{"eofAfterEquals", "a:i=", "unexpected EOF"},
    ErrorCase{"eofInQuotes", "a:t=\"abc", "unexpected EOF"}, ErrorCase{"lineBreakInQuotes", "a:t=\"ab\nc\"\n", "unclosed string"},
    ErrorCase{"tildeAtEnd", "a:t=\"ab~", "unclosed string"}, ErrorCase{"syntax", "a b\n", "syntax error"},
    // The last line feed of a text is text: a quote it ends is unclosed, an escaped one runs into the end.
    ErrorCase{"quotesToLastLineFeed", "a:t=\"abc\n", "unclosed string"},
    ErrorCase{"tildeBeforeLastLineFeed", "a:t=\"ab~\n", "unexpected EOF"},
    // A NUL reads as a blank, before or after the error.
    ErrorCase{"errorAfterNul", std::string("a:i=1\0\nb:q=1\n", 13), "unknown type"},
    ErrorCase{"errorBeforeNul", std::string("a:q=1\n\0\n", 8), "unknown type"},
    ErrorCase{"rangeBeforeNul", std::string("a:i=99999999999\0\n", 17), "integer value out of range"},
    ErrorCase{"nulInUnclosedQuote", std::string("a:t=\"x\0\n", 8), "unclosed string"},
    ErrorCase{"quotedInclude", "\"include\" x.blk\n", "syntax error"},
    // A '}' that a value took, with its block still open at the end: the rest was never meant to be in it.
    ErrorCase{"braceInValueLeavesBlockOpen", "a{ x:r=1 }\nb:i=2\n", "'}' read as part of a value leaves its block open, line 1"},
    ErrorCase{"braceInValueLineCounted", "z:i=1\r\n\r\nq{}\na{\n  x:t=v }\n", "'}' read as part of a value leaves its block open, line 5"},
    // A long name ends at the first byte no name has.
    ErrorCase{"nameThenAt", "abcdefghijklmnopq@:i=1\n", "syntax error"}, ErrorCase{"nameThenBracket", "abcdefghijklmnopq[:i=1\n", "syntax error"},
    ErrorCase{"nameThenBackquote", "abcdefghijklmnopq`:i=1\n", "syntax error"}, ErrorCase{"nameThenDel", "abcdefghijklmnopq\x7f:i=1\n", "syntax error"},
    ErrorCase{"nameThenHighByte", "abcdefghijklmnopq\xc1:i=1\n", "syntax error"}, ErrorCase{"nameThenSlash", "abcdefghijklmnopq/:i=1\n", "syntax error"},
    ErrorCase{"longNameAtTheEnd", "a:i=1\nabcdefghijklmnopqrstuvwxyz", "unexpected EOF"},
    ErrorCase{"wrongVersion", std::string("blk \0" "2.0\nxx", 11), "syntax error"}),
  [](const testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// Parsing, both kinds of copying and the destruction of three trees at the end of the test must
// all manage without one stack frame per level.
TEST(BlkParser, DeepNestingLoadsAndFrees)
{
  // Bad input may nest blocks far deeper than any call stack would take.
  const int depth = 200000;
  std::string text;
  // No block is ever closed: the end of the text closes all of them, which keeps the input to two
  // bytes per level.
  for (int i = 0; i < depth; i++)
    text += "b{";
  text += "leaf:i=1";
  DataBlock blk;
  blk.loadTextCopy(text.data(), int(text.size()), nullptr);
  const DataBlock *b = &blk;
  int levels = 0;
  // Stops at the block that holds leaf, the first one without a child, so levels counts the blocks
  // below the root and must equal depth.
  while (b->blockCount() == 1)
    b = b->getBlock(0), levels++;
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(b->getInt("leaf", 0), 1);
  // The binary form and copies walk the tree without recursion too.
  MemorySaveStream cwr;
  blk.saveBinary(cwr);
  MemoryLoadStream crd(cwr.bytes().data(), int(cwr.bytes().size()));
  DataBlock back;
  ASSERT_TRUE(back.loadFromStream(crd, nullptr));
  // Copied from the tree read back and not from blk, so the walk below checks the binary form and
  // the copy at once.
  DataBlock copy(back);
  for (b = &copy, levels = 0; b->blockCount() == 1; levels++)
    b = b->getBlock(0);
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(b->getInt("leaf", 0), 1);
}

// Compares the raw bytes, line ends included, where written() would hide a lost CR.
TEST(BlkWriter, ExactBytes)
{
  DataBlock blk;
  blk.addStr("s", "a\tb\"c~d\r\n");
  blk.addInt("i", -3);
  blk.addBool("b", false);
  DataBlock *c = blk.addNewBlock("child");
  c->addReal("r", 0.25f);
  c->addNewBlock("inner")->addIPoint2("ip", {1, -2});
  blk.addNewBlock("second");
  MemorySaveStream cwr;
  blk.saveText(cwr, 0);
  std::string s(cwr.bytes().begin(), cwr.bytes().end());
  // A block that follows something in its parent gets an empty line before it, and that line
  // carries the parent's indentation: hence the two blanks before the CR LF above inner. Params
  // come first, then blocks.
  EXPECT_EQ(s, "s:t=\"a~tb~\"c~~d~r~n\"\r\ni:i=-3\r\nb:b=no\r\n\r\n"
               "child{\r\n  r:r=0.25\r\n  \r\n  inner{\r\n    ip:ip2=1, -2\r\n  }\r\n}\r\n\r\nsecond{\r\n}\r\n");
}

// The writer's numbers are the text of the printf formats of the form, for every kind of float.
TEST(BlkWriter, NumbersAsPrintfWritesThem)
{
  // Picked around the points where %g changes its form: 1e-4 prints as 0.0001 but 1e-5 as 1e-05,
  // 999999 stays plain while 999999.5 rounds up to 1e+06, and 1.2345678 is cut to six digits,
  // 1.23457. Negative zero must keep its sign.
  const float reals[] = {0.0f, -0.0f, 1.0f, -7.0f, 0.5f, 0.1f, 1.2345678f, 999999.0f, 999999.5f, 1e6f, 123456.5f, 1e-4f, 1e-5f,
    1.5e-7f, 3e38f, -1.17549435e-38f, 1e-45f, 65536.0f, 0.3333333f, 2.5e10f};
  for (float r : reals)
  {
    char expected[64];
    // The expectation comes from the C library at run time, so the test follows the platform's own
    // rounding and exponent form.
    snprintf(expected, sizeof(expected), "x:r=%g\n", r);
    DataBlock blk;
    blk.addReal("x", r);
    EXPECT_EQ(written(blk), expected) << r;
  }
  DataBlock blk;
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  blk.addInt("lo", -2147483647 - 1);
  blk.addInt("hi", 2147483647);
  blk.addPoint3("p", {-0.25f, 1e7f, 3.0f});
  blk.addColor("c", E3DCOLOR(0, 128, 255, 7));
  EXPECT_EQ(written(blk), "lo:i=-2147483648\nhi:i=2147483647\np:p3=-0.25, 1e+07, 3\nc:c=0, 128, 255, 7\n");
}

// Output of several 64 KB pieces, and strings longer than one (in text) or as long as the binary
// form holds, come out whole in both forms.
TEST(BlkWriter, LargeTreesRoundTrip)
{
  DataBlock blk;
  // The longest string the binary form holds; it replaces the longer one before saveBinary.
  const std::string longest(65535, 'q');
  blk.addStr("long", std::string(200000, 'q').c_str());
  // Gives 5000 different strings, each used four times, so repeated values are covered too. The
  // last block has i = 19999, and 19999 % 5000 = 4999 is the value checked at the end.
  for (int i = 0; i < 20000; i++)
    blk.addNewBlock("b")->addStr("s", ("value " + std::to_string(i % 5000)).c_str());
  const std::string text = written(blk);
  DataBlock text_back;
  text_back.loadTextCopy(text.data(), int(text.size()), nullptr);
  EXPECT_EQ(written(text_back), text);

  // Overwrites the param in place, as the first "long" is a string already. This has to come
  // before saveBinary, since 200000 characters are more than the binary form takes.
  blk.setStr("long", longest.c_str());
  // Written anew, because the text taken above still has the longer string.
  const std::string once = written(blk);
  MemorySaveStream cwr;
  blk.saveBinary(cwr);
  MemoryLoadStream crd(cwr.bytes().data(), int(cwr.bytes().size()));
  DataBlock binary_back;
  ASSERT_TRUE(binary_back.loadFromStream(crd, nullptr));
  EXPECT_EQ(written(binary_back), once);
  EXPECT_EQ(binary_back.getStr("long", ""), longest);
  EXPECT_STREQ(binary_back.getBlock(19999)->getStr("s", ""), "value 4999");
}

TEST(BlkWriter, TextRoundTrip)
{
  DataBlock blk;
  // Mixes characters that need an escape (line break, tilde, double quote) with ones that mean
  // something only outside quotes, such as ';' and "//".
  blk.addStr("str", "line1\nline2 ~ \"q\" 'a'\t;//x");
  blk.addStr("empty", "");
  blk.addInt("int", -2147483647 - 1);
  blk.addReal("real", 0.1f);
  blk.addPoint2("p2", {1.5f, -2});
  blk.addPoint3("p3", {0, 1e-3f, 3e6f});
  blk.addPoint4("p4", {1, 2, 3, 4});
  blk.addIPoint2("ip2", {-1, 65536});
  blk.addIPoint3("ip3", {7, 8, 9});
  blk.addBool("bool", true);
  blk.addColor("col", E3DCOLOR(10, 20, 30, 40));
  blk.addTm("tm", {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7}}});
  blk.addNewBlock("sub")->addNewBlock("deeper")->addInt("x", 1);
  std::string once = written(blk);
  // Loaded from a second string, so the comparison with once does not depend on the loader leaving
  // its input unchanged.
  std::string text = once;
  DataBlock back;
  back.loadTextCopy(text.data(), int(text.size()), nullptr);
  EXPECT_EQ(written(back), once);
  // Equal texts alone would not show a value that was already wrong when first written, so some
  // values are also compared with what was put in.
  EXPECT_STREQ(back.getStr("str", nullptr), "line1\nline2 ~ \"q\" 'a'\t;//x");
  EXPECT_EQ(back.getReal("real", 0), 0.1f); // 0.1f prints as 0.1 and reads back to the same float
  EXPECT_EQ(back.getTm("tm", TMatrix::IDENT).col[3], Point3(5, 6, 7));
  EXPECT_EQ(back.getBlockByName("sub")->getBlockByName("deeper")->getInt("x", 0), 1);
}

// Relies on no_such_folder not existing: saving must neither create the folder nor end in a fatal
// error, just return false.
TEST(BlkWriter, UnwritableFileIsFalse)
{
  DataBlock blk;
  blk.addInt("a", 1);
  EXPECT_FALSE(blk.saveToTextFile("no_such_folder/x.blk"));
  EXPECT_FALSE(blk.saveToBinaryFile("no_such_folder/x.blk.bin"));
}

// Names with characters that a bare name cannot hold must be written in quotes. Without them "bad
// name:i=1" would fail to load, just as "a b" does in the error table, and the '{' of "x{y}" would
// open a block.
TEST(BlkWriter, UnreadableNamesAreQuotedAndReadBack)
{
  DataBlock blk;
  blk.addInt("bad name", 1);
  blk.addInt("semi;colon=", 2);
  // An unnamed param is written with the name "", as the text form has no other way to say it.
  blk.addInt(nullptr, 3);
  blk.addNewBlock("x{y}")->addStr("k", "v");
  blk.addNewBlock(nullptr);
  std::string text = written(blk);
  DataBlock back;
  back.loadTextCopy(text.data(), int(text.size()), nullptr);
  EXPECT_EQ(back.getInt("bad name", 0), 1);
  EXPECT_EQ(back.getInt("semi;colon=", 0), 2);
  EXPECT_EQ(back.getInt("", 0), 3); // an unnamed param comes back under the empty name
  EXPECT_STREQ(back.getBlockByName("x{y}")->getStr("k", nullptr), "v");
  // Counts the unnamed block too, which must not be dropped on the way.
  EXPECT_EQ(back.blockCount(), 2);
}


TEST(BlkInclude, SplicedInPlaceInsideChildAndRelative)
{
  // Each name is resolved against the folder of the file that includes it: parts/a.blk from inc
  // gives inc/parts/a.blk, and its sub/b.blk gives inc/parts/sub/b.blk.
  mvu::write_file_text("inc/main.blk", "top:i=1\nchild{\n  include \"parts/a.blk\"\n  after:i=2\n}\nlast:i=3\n");
  mvu::write_file_text("inc/parts/a.blk", "fromA:i=10\ninclude sub/b.blk\n");
  mvu::write_file_text("inc/parts/sub/b.blk", "fromB:t=\"b\"");
  DataBlock blk("inc/main.blk");
  // The included params stand before after:i=2, where the include was. last:i=3 moves ahead of
  // child because the writer puts a block's params before its blocks, whatever their order in the
  // text.
  EXPECT_EQ(written(blk), "top:i=1\nlast:i=3\n\nchild{\n  fromA:i=10\n  fromB:t=\"b\"\n  after:i=2\n}\n");
}

TEST(BlkInclude, MayOpenAndCloseBlocksAndEndWithComment)
{
  // Leaves x open and ends inside a line comment. The comment must stop at the end of this file;
  // otherwise it would run on into the text that follows the include.
  mvu::write_file_text("inc2/opener.blk", "x{ a:i=1 ;// no line break at the end");
  // The first x is closed after b:i=2 has been added from here, the second one at once, so braces
  // are matched across files.
  mvu::write_file_text("inc2/main.blk", "include opener.blk\n b:i=2\n}\ninclude opener.blk\n}\n");
  DataBlock blk("inc2/main.blk");
  EXPECT_EQ(written(blk), "x{\n  a:i=1\n  b:i=2\n}\n\nx{\n  a:i=1\n}\n");
}

TEST(BlkInclude, CommentRunningOutOfTheIncludedFile)
{
  mvu::write_file_text("inc4/c.blk", "a:i=1; /* starts here");
  mvu::write_file_text("inc4/main.blk", "include \"c.blk\" ;\n still comment */ b:i=2\ninclude c.blk\n*/\n");
  DataBlock blk("inc4/main.blk");
  EXPECT_EQ(written(blk), "a:i=1\nb:i=2\na:i=1\n");
  // A tilde as the last byte must not take its escaped character from the including file; the
  // quote counts as unclosed where the included file ends.
  mvu::write_file_text("inc4/tilde.blk", "s:t=\"ab~");
  mvu::write_file_text("inc4/bad.blk", "include tilde.blk\n");
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc4/bad.blk"); }), HasSubstr("ioSys/datablk,87:\n    unclosed string"));
}

TEST(BlkInclude, Errors)
{
  mvu::write_file_text("inc3/missing.blk", "include nothere.blk\n");
  DataBlock blk;
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc3/missing.blk"); }), HasSubstr("ioSys/datablk,87:\n    can't open include file"));
  // Opening a folder can succeed on some platforms, so it needs a case apart from the missing
  // file.
  std::filesystem::create_directories("inc3/folder.blk");
  mvu::write_file_text("inc3/dir.blk", "include folder.blk\n");
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc3/dir.blk"); }), HasSubstr("ioSys/datablk,87:\n    can't open include file")); // a folder does not open as a file
  mvu::write_file_text("inc3/self.blk", "a:i=1\ninclude self.blk\n");
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc3/self.blk"); }), HasSubstr("ioSys/datablk,87:\n    include cycle: inc3/self.blk"));
  // A cycle over two files, with p.blk reached again by another spelling. The check must see that
  // inc3/sub/../p.blk is the inc3/p.blk being read, while the message shows the path as it was
  // joined.
  mvu::write_file_text("inc3/p.blk", "include \"q.blk\";\n");
  mvu::write_file_text("inc3/q.blk", "include sub/../p.blk\n");
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc3/p.blk"); }), HasSubstr("include cycle: inc3/sub/../p.blk"));
  // The same file included twice in a row is no cycle.
  mvu::write_file_text("inc3/leaf.blk", "v:i=1");
  mvu::write_file_text("inc3/twice.blk", "include leaf.blk\ninclude leaf.blk\n");
  EXPECT_TRUE(blk.load("inc3/twice.blk"));
  // Exactly two, so nothing read by the failed loads above is left in the block.
  EXPECT_EQ(blk.paramCount(), 2);
}

// Files that include each other twice would nest 2^20 includes: the count is bounded, and so is
// the total included text, each with a fatal error naming the file.
TEST(BlkInclude, CountAndSizeAreBounded)
{
  // Writes f0 to f20; each but the last includes the next one twice, once inside a block and once
  // after it. With the leaf at f(k), loading f0 takes 2 + 4 + ... + 2^k = 2^(k+1) - 2 includes.
  for (int i = 0; i < 21; i++)
  {
    std::string next = "f" + std::to_string(i + 1) + ".blk";
    mvu::write_file_text("inc5/f" + std::to_string(i) + ".blk",
      i == 20 ? "leaf:i=1\n" : "b" + std::to_string(i) + "{\ninclude " + next + "\n}\ninclude " + next + "\n");
  }
  DataBlock blk;
  // The message is matched up to "inc5/f" only, as the number of the file where the count runs out
  // depends on the limit.
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc5/f0.blk"); }), HasSubstr("ioSys/datablk,87:\n    too many include files: inc5/f"));
  // Cuts the chain short: f10 no longer includes anything, so f11 and later files are not reached.
  mvu::write_file_text("inc5/f10.blk", "leaf:i=1\n"); // 2^11 - 2 includes in all: still too many
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc5/f0.blk"); }), HasSubstr("too many include files"));
  mvu::write_file_text("inc5/f8.blk", "leaf:i=1\n"); // 510 includes
  EXPECT_TRUE(blk.load("inc5/f0.blk"));
  // Found at the top level because the second include of every file stands outside its block, down
  // to f8.
  EXPECT_EQ(blk.getInt("leaf", 0), 1);

  // A little over 1 MB, nearly all of it comment, so the size of the text is what counts here and
  // not the size of the tree.
  mvu::write_file_text("inc6/mb.blk", "/*" + std::string(1 << 20, 'x') + "*/ n:i=1\n");
  std::string main;
  // 65 includes are few enough for the count limit, which let 510 pass above, so the size limit is
  // the one that is hit.
  for (int i = 0; i < 65; i++)
    main += "include mb.blk\n";
  mvu::write_file_text("inc6/main.blk", main);
  EXPECT_THAT(mvu::fatal_text_of([&] { blk.load("inc6/main.blk"); }), HasSubstr("ioSys/datablk,87:\n    included text too large: inc6/mb.blk"));
  // Keeps 60 whole lines: main.size() / 65 is the length of one line, and the division has no
  // remainder because all lines are equal.
  mvu::write_file_text("inc6/main.blk", main.substr(0, main.size() / 65 * 60));
  EXPECT_TRUE(blk.load("inc6/main.blk"));
  EXPECT_EQ(blk.paramCount(), 60);
}

// A name at the very end of an included file, and one split from its ':' by the file's end.
TEST(BlkInclude, NamesAndValuesMeetTheIncludesEnd)
{
  // A name with nothing after it. It is reached through inner.blk, so the parser has to leave two
  // files before it finds the ':' or the '{' in main.blk that tells a param from a block.
  mvu::write_file_text("inc7/name.blk", "x");
  mvu::write_file_text("inc7/inner.blk", "include name.blk");
  mvu::write_file_text("inc7/main.blk", "include inner.blk\n:i=5\ninclude name.blk\n{ y:t='q' }\n");
  DataBlock blk("inc7/main.blk");
  EXPECT_EQ(written(blk), "x:i=5\n\nx{\n  y:t=\"q\"\n}\n");
}
