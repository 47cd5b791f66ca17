// Info files: the parser's token and block rules, inheritance and lookups by key path.
#include <infoFile/mvu_infoFile.h>
#include <osApiWrappers/mvu_basePath.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Writes the text to a file of the test's folder, and to the fuzz target's starting corpus.
const char *write_file(const char *name, const std::string &text)
{
  std::ofstream(name, std::ios::binary) << text;
  std::filesystem::create_directories(MVU_FUZZ_CORPUS);
  std::ofstream(std::string(MVU_FUZZ_CORPUS) + "/" + name, std::ios::binary) << text;
  return name;
}

TEST(InfoFile, TorqueCurve)
{
  InfoFile file(write_file("curve.crv", "curve\n{\n  points = 3\n  point0 {\n    x = 0\n    y = 100\n  }\n}\n"));
  EXPECT_EQ(file.getInt("curve.points", -1), 3);
  EXPECT_EQ(file.getFloat("curve.point0.y", -1), 100.0f);
  EXPECT_EQ(file.getInt("curve.point0.x", -1), 0);
  EXPECT_EQ(file.getInt("curve.point1.x", -1), -1);
  EXPECT_EQ(file.getInt("Curve.points", -1), -1); // names are case-sensitive
}

TEST(InfoFile, InheritedEntriesAndOwnOnesWin)
{
  InfoFile file(write_file("inherit.crv", "base {\n a = 1\n b = 2\n}\nderived ~base\n{\n b = 20\n}\n"
                                          "deep ~derived\nnothing ~missing\nplain ~base.a\n"));
  EXPECT_EQ(file.getInt("derived.a", -1), 1);
  EXPECT_EQ(file.getInt("derived.b", -1), 20);
  EXPECT_EQ(file.getInt("derived.c", -1), -1);
  EXPECT_EQ(file.getInt("deep.a", -1), 1);
  EXPECT_EQ(file.getInt("deep.b", -1), 20);
  EXPECT_EQ(file.getInt("nothing.a", -1), -1); // a "~" to nothing leaves a plain name
  EXPECT_EQ(file.getInt("plain.a", -1), -1);   // nor does one to a value
}

TEST(InfoFile, ValueLinesKeepEverythingAfterTheEqualsSign)
{
  InfoFile file(write_file("values.crv", "tab =\t5\nx = 5 ; five\nexpr = 2 * (3 + 4)\nlong = 1+1+1+1+1+1+1+1+1+1+1+1+1+1"
                                         "+1+1+1+1+1+1+1\nf = 2.5\n"));
  EXPECT_EQ(file.getInt("tab", -1), 0);
  EXPECT_EQ(file.getFloat("tab", -1), 5.0f);
  EXPECT_EQ(file.getInt("x", -1), 5);
  EXPECT_EQ(file.getFloat("x", -1), 5.0f);
  EXPECT_EQ(file.getInt("expr", -1), 14);
  EXPECT_EQ(file.getInt("f", -1), 2);
  EXPECT_EQ(file.getFloat("f", -1), 2.5f);
  // 21 numbers and 20 additions do not fit the expression program: the default, not a wrong number
  EXPECT_EQ(file.getInt("long", -1), -1);
  EXPECT_EQ(file.getFloat("long", -1), 1.0f);
}

TEST(InfoFile, PathsAndMisses)
{
  InfoFile file(write_file("paths.crv", "a = 1\nblk = 4\n{\n x = 1\n}\nnovalue {\n y = 2\n}\nbare\n; note = 3\n"));
  EXPECT_EQ(file.getInt("a.b", -1), -1); // through a value
  EXPECT_EQ(file.getInt("blk", -1), 4);  // a block's own value
  EXPECT_EQ(file.getInt("blk.x", -1), 1);
  EXPECT_EQ(file.getInt("novalue", -1), -1);
  EXPECT_EQ(file.getInt("bare", -1), -1);
  EXPECT_EQ(file.getInt("", -1), -1);
  EXPECT_EQ(file.getInt("a.", -1), -1);
  EXPECT_EQ(file.getInt("note", -1), -1); // a comment line holds no entries
}

TEST(InfoFile, NameAgainstItsBraceIsOneName)
{
  InfoFile file(write_file("brace.crv", "curve{\n points = 3\n}\n"));
  EXPECT_EQ(file.getInt("curve.points", -1), -1);
  EXPECT_EQ(file.getInt("points", -1), 3);
  EXPECT_EQ(file.getInt("curve{", -1), -1);
}

TEST(InfoFile, NestingBeyondTenLevelsStaysOnTheTenth)
{
  std::string text, path;
  for (int level = 1; level <= 12; level++)
  {
    text += "l" + std::to_string(level) + " {\n";
    path += "l" + std::to_string(level) + ".";
  }
  text += "v = 1\n}\nw = 2\n";
  InfoFile file(write_file("deep.crv", text));
  EXPECT_EQ(file.getInt((path + "v").c_str(), -1), 1);
  // The root and nine levels fill the stack; l10 to l12 each took over the innermost entry, so the first "}"
  // leaves l8 innermost.
  EXPECT_EQ(file.getInt("l1.l2.l3.l4.l5.l6.l7.l8.w", -1), 2);
}

TEST(InfoFile, LongNamesAndLinesAreCutAt255)
{
  std::string name(300, 'n');
  InfoFile file(write_file("long.crv", name + " = 7\n"));
  EXPECT_EQ(file.getInt(std::string(45, 'n').c_str(), -1), 7);
  EXPECT_EQ(file.getInt(std::string(255, 'n').c_str(), -1), -1);
  EXPECT_EQ(file.getInt(name.c_str(), -1), -1);
}

TEST(InfoFile, StrayTokensAndMissingFile)
{
  // Before the first name "=", "{", "}" and "~" do nothing; "base" after the "~" is then a name of its own.
  InfoFile file(write_file("stray.crv", "=\n}\n{\n~base\n= 5\nx = 1"));
  EXPECT_EQ(file.getInt("base", -1), 5);
  EXPECT_EQ(file.getInt("x", -1), 1); // a last line without a line end still counts
  InfoFile missing("no such file.crv");
  EXPECT_EQ(missing.getInt("x", -3), -3);
  EXPECT_EQ(missing.getFloat("x", 1.5f), 1.5f);
}
} // namespace

TEST(InfoFile, NamesAreFoundUnderTheSearchFolders)
{
  std::filesystem::create_directories("searched/config");
  std::ofstream("searched/config/found.crv", std::ios::binary) << "k = 5\n";
  EXPECT_EQ(InfoFile("config/found.crv").getInt("k", -1), -1); // not beside the program
  ASSERT_TRUE(add_base_path("searched/"));
  EXPECT_EQ(InfoFile("config/found.crv").getInt("k", -1), 5);
  EXPECT_EQ(InfoFile("searched/config/found.crv").getInt("k", -1), 5); // a name outside them as given
}
