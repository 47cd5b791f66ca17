// The ".cfg" reader: line rules, quoting, sections, INCLUDE keys, typed getters and loading.
#include <cfgReader/mvu_cfgReader.h>
#include <osApiWrappers/mvu_basePath.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Parses the text with clearing and selects the section; the text also goes to the fuzz target's corpus.
void parse_into(CfgReader &reader, const std::string &text, const char *section, const char *corpusName)
{
  // The text is written before it is parsed, so the corpus gets it even if the parse fails. The
  // assertion below leaves only this helper, and the calling test goes on.
  std::filesystem::create_directories(MVU_FUZZ_CORPUS);
  std::ofstream(std::string(MVU_FUZZ_CORPUS) + "/" + corpusName, std::ios::binary) << text;
  ASSERT_TRUE(reader.parseAndSelect(text.c_str(), section));
}

TEST(CfgReader, LineRules)
{
  CfgReader cfg;
  // One text mixes "\n", "\r\n" and a lone "\r", so "cr = 2" and "lf = 3" must come out as two
  // lines.
  parse_into(cfg,
    "before = ignored\n[main]\nkey==value\nspaced value\nalone\nempty =\n# hash = 1\n' apostrophe = 1\n"
    "; semi = 1\n/ slash = 1\n  \t indented = yes\r\ncrlf = 1\r\ncr = 2\rlf = 3\ntrail = text ; not a comment  \n",
    "main", "lines.cfg");
  EXPECT_STREQ(cfg.getStr("before", "-"), "-");
  EXPECT_STREQ(cfg.getStr("key", "-"), "value");
  EXPECT_STREQ(cfg.getStr("spaced", "-"), "value");
  EXPECT_STREQ(cfg.getStr("alone", "-"), "-");
  EXPECT_STREQ(cfg.getStr("empty", "-"), "");
  // Neither the comment mark nor the word after it may become a key.
  for (const char *key : {"#", "hash", "'", "apostrophe", ";", "semi", "/", "slash"})
    EXPECT_STREQ(cfg.getStr(key, "-"), "-") << key;
  EXPECT_STREQ(cfg.getStr("indented", "-"), "yes");
  EXPECT_EQ(cfg.getInt("crlf", 0), 1);
  EXPECT_EQ(cfg.getInt("cr", 0), 2);
  EXPECT_EQ(cfg.getInt("lf", 0), 3);
  EXPECT_STREQ(cfg.getStr("trail", "-"), "text ; not a comment");
  EXPECT_STREQ(cfg.getStr("KEY", "-"), "value"); // keys without regard to case
}

TEST(CfgReader, Quoting)
{
  CfgReader cfg;
  // Covers blanks kept inside quotes, an unclosed quote, quotes in the middle of a value, and an
  // apostrophe inside double quotes.
  parse_into(cfg, "[q]\na = \"  two  words \"  \nb = 'single'\nc = \"never closed   \nd = say \"hi\"\ne = \"it's\"\n", "q",
    "quotes.cfg");
  EXPECT_STREQ(cfg.getStr("a", "-"), "  two  words ");
  EXPECT_STREQ(cfg.getStr("b", "-"), "single");
  EXPECT_STREQ(cfg.getStr("c", "-"), "never closed");
  EXPECT_STREQ(cfg.getStr("d", "-"), "say \"hi\"");
  EXPECT_STREQ(cfg.getStr("e", "-"), "it's");
}

TEST(CfgReader, SectionsMergeAndKeysKeepTheLastValue)
{
  CfgReader cfg;
  // "[ main ] trailing text" is trimmed and joins "Main", so a goes from 1 to 3 while b stays 2.
  parse_into(cfg, "[Main]\na = 1\nb = 2\n[other]\na = 9\n[ main ] trailing text\na = 3\n[]\nc = 4\n[\nd = 5\n", "MAIN",
    "sections.cfg");
  EXPECT_EQ(cfg.getInt("a", 0), 3);
  EXPECT_EQ(cfg.getInt("b", 0), 2);
  EXPECT_EQ(cfg.getInt("d", 0), 0); // "[" alone leaves no section current
  // Main, other and the section with the empty name; the repeated header and the lone "[" add
  // none.
  EXPECT_EQ(cfg.sectionCount(), 3);
  // The spelling of the first header stays.
  EXPECT_STREQ(cfg.section(0).name, "Main");
  EXPECT_TRUE(cfg.selectSection("Other"));
  EXPECT_EQ(cfg.getInt("a", 0), 9);
  EXPECT_TRUE(cfg.selectSection(""));
  EXPECT_EQ(cfg.getInt("c", 0), 4);
  EXPECT_FALSE(cfg.selectSection("missing"));
  // The failed selection also dropped the previous one, so the default comes back although two
  // sections hold a.
  EXPECT_EQ(cfg.getInt("a", -1), -1);
  EXPECT_FALSE(cfg.selectSection(nullptr));
}

TEST(CfgReader, IncludeKeysAreNumbered)
{
  CfgReader cfg;
  // The lower-case key is stored as it stands and uses up no number.
  parse_into(cfg, "[a]\nINCLUDE = one\nINCLUDE = two\ninclude = plain\n[b]\nINCLUDE = three\n", "a", "include.cfg");
  EXPECT_STREQ(cfg.getStr("INCLUDE0", "-"), "one");
  EXPECT_STREQ(cfg.getStr("INCLUDE1", "-"), "two");
  EXPECT_STREQ(cfg.getStr("include", "-"), "plain");
  cfg.selectSection("b");
  // The third INCLUDE gets 2 although it is the first in its section, since the counter belongs to
  // the reader.
  EXPECT_STREQ(cfg.getStr("INCLUDE2", "-"), "three");
}

TEST(CfgReader, TypedGetters)
{
  CfgReader cfg;
  // The values sit at the edges of the getters: hexadecimal and octal, trailing letters, overflow,
  // colors out of range, and lists with too few, empty or surplus pieces.
  parse_into(cfg,
    "[t]\nb1 = On\nb2 = no\nb3 = 2\nb4 = 0x0\nb5 = TRUE\ni1 = 0x1f\ni2 = 017\ni3 = -12abc\ni4 = 99999999999\nr = 2.5e1\n"
    "c1 = 300, -5, 10\nc2 = 1, 2\nc3 = 1,2,3,4\np2 = 1, 2\np3 = 1,,3\np4 = 1, 2, 3, 4\n",
    "t", "types.cfg");
  EXPECT_TRUE(cfg.getBool("b1", false));
  EXPECT_FALSE(cfg.getBool("b2", true));
  EXPECT_TRUE(cfg.getBool("b3", false));
  EXPECT_FALSE(cfg.getBool("b4", true));
  EXPECT_TRUE(cfg.getBool("b5", false));
  EXPECT_TRUE(cfg.getBool("missing", true));
  EXPECT_EQ(cfg.getInt("i1", 0), 31);
  EXPECT_EQ(cfg.getInt("i2", 0), 15);
  EXPECT_EQ(cfg.getInt("i3", 0), -12);
  // 99999999999 does not fit an int and stops at the largest one.
  EXPECT_EQ(cfg.getInt("i4", 0), 2147483647);
  EXPECT_EQ(cfg.getReal("r", 0), 25.0f);
  EXPECT_EQ(cfg.getColor("c1", E3DCOLOR(1)), E3DCOLOR(255, 0, 10, 255));
  EXPECT_EQ(cfg.getColor("c2", E3DCOLOR(1)), E3DCOLOR(1));
  EXPECT_EQ(cfg.getColor("c3", E3DCOLOR(1)), E3DCOLOR(1, 2, 3, 4));
  Point3 def(9, 9, 9);
  // Two pieces are too few for three coordinates, so def comes back whole and not as (1, 2, 9).
  EXPECT_EQ(cfg.getPoint3("p2", def), def);
  EXPECT_EQ(cfg.getPoint3("p3", def), Point3(1, 0, 3));
  EXPECT_EQ(cfg.getPoint3("p4", def), Point3(1, 2, 3));
  EXPECT_EQ(cfg.getPoint4("p4", Point4()), Point4(1, 2, 3, 4));
  EXPECT_EQ(cfg.getPoint4("p3", Point4(7, 7, 7, 7)), Point4(7, 7, 7, 7));
  EXPECT_EQ(cfg.currentSection().getPoint2("p2", Point2()), Point2(1, 2));
}

TEST(CfgReader, LongLinesKeepTheirFirst511Characters)
{
  // "k = " takes 4 characters, so the line is 600 long. Its first 511 are kept, which leaves 507
  // of the value.
  std::string value(600 - 4, 'v');
  CfgReader cfg;
  parse_into(cfg, "[l]\nk = " + value + "\nnext = 1\n", "l", "long.cfg");
  EXPECT_EQ(std::string(cfg.getStr("k", "")), value.substr(0, 511 - 4));
  // Shows that the cut-off part was consumed and the next line is read on its own.
  EXPECT_EQ(cfg.getInt("next", 0), 1);
}

TEST(CfgReader, SectionOnItsOwnAnswersDefaults)
{
  // A section works without a reader: with no entries, each lookup falls back to its default.
  CfgReader::Section section;
  EXPECT_STREQ(section.getStr("a", "d"), "d");
  EXPECT_EQ(section.getInt("a", 4), 4);
  section.clear();
  // Nothing was loaded or selected, so the reader answers from the shared empty section.
  CfgReader none;
  EXPECT_EQ(none.getInt("a", 5), 5);
  EXPECT_EQ(none.currentSection().entries.count, 0);
  EXPECT_FALSE(none.parse(nullptr, false));
}

TEST(CfgReader, LoadingFilesAndTheSameNameAgain)
{
  add_base_path("./"); // files are found through the search folders
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // reader opens the file.
  std::ofstream("game.cfg") << "[english]\ntitle = Kestrovan\n";
  CfgReader cfg("game.cfg", "english");
  EXPECT_STREQ(cfg.getStr("title", "-"), "Kestrovan");
  std::ofstream("game.cfg") << "[english]\ntitle = changed\n";
  EXPECT_TRUE(cfg.loadFile("GAME.cfg", true)); // the same name: not read again, only the selection goes
  EXPECT_STREQ(cfg.getStr("title", "-"), "-");
  EXPECT_TRUE(cfg.selectSection("english"));
  EXPECT_STREQ(cfg.getStr("title", "-"), "Kestrovan");
  // The reader is cleared before the open fails, so the old title is gone, and so is the
  // remembered name.
  EXPECT_FALSE(cfg.openAndSelect("missing.cfg", "english"));
  EXPECT_STREQ(cfg.getStr("title", "-"), "-");
  // With the name forgotten, the file is really read this time and the changed title appears.
  EXPECT_TRUE(cfg.openAndSelect("game.cfg", "english"));
  EXPECT_STREQ(cfg.getStr("title", "-"), "changed");
  // The load itself succeeds, as the name is the same; false comes from the missing section.
  EXPECT_FALSE(cfg.openAndSelect("game.cfg", "german"));
  std::ofstream("more.cfg") << "[english]\nextra = 1\n";
  EXPECT_TRUE(cfg.loadFile("more.cfg", false)); // added to what is there
  // Loading dropped the selection, so the section has to be selected again before its merged keys
  // can be read.
  cfg.selectSection("english");
  EXPECT_STREQ(cfg.getStr("title", "-"), "changed");
  EXPECT_EQ(cfg.getInt("extra", 0), 1);
}
} // namespace
