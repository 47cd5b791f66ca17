/*
 * Checks the helpers that work on path text alone: normalising, comparing, taking a path apart and
 * ignoring case. Only the fuzzer's starting inputs touch the disk. Functions that change text do
 * so in the caller's buffer, so inputs are copied into char arrays first.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <string>

TEST(NormalizePath, Cases)
{
  // Outer blanks and quotes go, backslashes become slashes except the first of a leading pair, and
  // "." parts and repeated slashes vanish. A folder followed by ".." is removed, while a ".." with
  // no folder before it stays: "a/../../b" gives "../b". A drive is no such folder, so "C:/.." is
  // kept.
  struct Case
  {
    const char *given, *normalised;
  } cases[] = {
    {"  \" C:\\a\\.\\b\\..\\c//d \"\t\r\n", "C:/a/c/d"},
    {"./a/../b", "b"},
    {"a/../../b", "../b"},
    {"../../x", "../../x"},
    {"a/b/..", "a/"},
    {"/a/..", "/"},
    {"C:/..", "C:/.."},
    {"C:a/..", "C:"},
    {"a/b/../../c", "a/../c"}, // scanning goes on after the removal
    {"\\\\server\\share", "\\/server/share"},
    {"//a///b", "/a/b"},
    {"a/./././b/.", "a/b/"},
    {"C:./x", "C:x"},
    {".\\config\\a.blk", "config/a.blk"},
    {".", ""},
    {"..", ".."},
    {"", ""},
    {"\"\"", ""},
    {" \" \"quoted\" \" ", "quoted"},
    {"a\"b\"c", "abc"},
    {"one\"quote", "one\"quote"},
    {"a/..b/c", "a/..b/c"},
  };
  for (const Case &c : cases)
  {
    // normalize_path edits in place, so the literal needs a writable copy; a new case must fit in
    // 260 bytes with its terminator.
    char buffer[260];
    strcpy(buffer, c.given);
    normalize_path(buffer);
    EXPECT_STREQ(buffer, c.normalised) << "given [" << c.given << "]";
  }

  // The same paths start the path fuzzer.
  std::filesystem::path corpus = MVU_FUZZ_CORPUS "/fuzz_paths";
  std::filesystem::create_directories(corpus);
  int index = 0;
  for (const Case &c : cases)
    std::ofstream(corpus / ("normalize" + std::to_string(index++)), std::ios::binary) << c.given;
}

TEST(PathEqual, ComparesNormalisedPathsWithoutCase)
{
  EXPECT_TRUE(path_equal("C:\\Game\\Config\\..\\a.BLK", "c:/game/a.blk"));
  EXPECT_TRUE(path_equal(nullptr, nullptr));
  EXPECT_FALSE(path_equal("a", nullptr));
  EXPECT_FALSE(path_equal(nullptr, "a"));
  EXPECT_FALSE(path_equal("a/b", "a/c"));
  // Whole paths count, however long the folder they share.
  const std::string folder = "C:/" + std::string(300, 'd') + "/";
  EXPECT_FALSE(path_equal((folder + "a.blk").c_str(), (folder + "b.blk").c_str()));
  EXPECT_TRUE(path_equal((folder + "sub/../a.blk").c_str(), (folder + "A.BLK").c_str()));
  // The two strings agree in their first 259 characters and differ only after that, so a
  // comparison cut at that length would call them equal.
  EXPECT_FALSE(path_equal(std::string(300, 'x').c_str(), (std::string(259, 'x') + "different").c_str()));
}

TEST(PathParts, FolderFileNameExtensionAndSlash)
{
  char out[260];
  // The folder comes back normalised and with its final slash or drive colon; a bare name gives an
  // empty string.
  EXPECT_STREQ(get_folder(out, "a\\b/c.txt"), "a/b/");
  EXPECT_STREQ(get_folder(out, "C:file"), "C:");
  EXPECT_STREQ(get_folder(out, "file"), "");
  EXPECT_STREQ(get_folder(out, " \"x/y/../z\" "), "x/");

  EXPECT_STREQ(get_file_name("a/b\\c.txt"), "c.txt");
  EXPECT_STREQ(get_file_name("a\\b/c"), "c");
  EXPECT_STREQ(get_file_name("name"), "name");
  EXPECT_STREQ(get_file_name("dir/"), "");
  EXPECT_EQ(get_file_name(""), nullptr);
  EXPECT_EQ(get_file_name(nullptr), nullptr);

  EXPECT_EQ(get_extension("dir.x/file"), nullptr);
  const char *tar = "a/b.tar.gz";
  // The last dot counts, and the result points into the given string: in "a/b.tar.gz" that dot is
  // at index 7.
  EXPECT_EQ(get_extension(tar), tar + 7);
  EXPECT_STREQ(get_extension("c:\\x.y\\z.dds"), ".dds");
  EXPECT_EQ(get_extension(""), nullptr);
  EXPECT_EQ(get_extension(nullptr), nullptr);

  // Either kind of slash at the end is enough, and an empty path stays empty, as a lone slash
  // would mean the root.
  struct Case
  {
    const char *given, *slashed;
  } cases[] = {{"a", "a/"}, {"a/", "a/"}, {"a\\", "a\\"}, {"", ""}};
  for (const Case &c : cases)
  {
    strcpy(out, c.given);
    append_slash(out);
    EXPECT_STREQ(out, c.slashed);
  }
}

TEST(StrCase, CompareAndLowerThroughTheTables)
{
  init_case_tables();
  EXPECT_EQ(compare_strings_nocase("GameParams.BLK", "gameparams.blk"), 0);
  // The result is the difference of the upper-case characters at the first mismatch. An ended
  // string counts as 0 there, so "ab" against "abc" gives 0 - 'C'.
  EXPECT_EQ(compare_strings_nocase("abc", "abd"), 'C' - 'D');
  EXPECT_EQ(compare_strings_nocase("ab", "abc"), -'C');
  EXPECT_EQ(compare_strings_nocase("b", "A"), 'B' - 'A');
  EXPECT_EQ(compare_strings_nocase("", ""), 0);
  char text[] = "MiXeD Case 123";
  EXPECT_EQ(lower_string_inplace(text), text);
  EXPECT_STREQ(text, "mixed case 123");
}
