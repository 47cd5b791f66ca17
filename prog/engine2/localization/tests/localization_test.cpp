// Localization table files: fields, quoting, escapes, line ends, duplicates and the listing section.
#include <cfgReader/mvu_cfgReader.h>
#include <localization/mvu_localization.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// The table is global for the whole process, so every test uses keys of its own.
class Localization : public testing::Test
{
protected:
  // Runs once, before the first test loads a file from the working directory.
  static void SetUpTestSuite() { add_base_path("./"); }

  // Writes the same bytes twice: for the test itself, and into the corpus directory as an input
  // for the fuzz target. Binary mode keeps CR and LF exactly as the test spells them.
  static void write(const char *name, const std::string &text)
  {
    std::ofstream(name, std::ios::binary) << text;
    std::filesystem::create_directories(MVU_FUZZ_CORPUS);
    std::ofstream(std::string(MVU_FUZZ_CORPUS) + "/" + name, std::ios::binary) << text;
  }
  // Wraps the numbered listing in an [english] section and selects it, so a test only spells out
  // lines such as "1 = fields.txt". The result is that of load_localization.
  static bool load(const std::string &listing)
  {
    CfgReader cfg;
    EXPECT_TRUE(cfg.parseAndSelect(("[english]\n" + listing).c_str(), "english"));
    return load_localization(cfg);
  }
  // A missing key also gives "", so tests that care about the difference ask
  // find_localization_entry as well.
  static std::string text(const char *key) { return localization_entry_text(find_localization_entry(key)); }
};

TEST_F(Localization, FieldsQuotesAndEscapes)
{
  // A doubled back slash in this source is a single one in the file. The last line ends in a back
  // slash followed by a real CR, not the letter r, so the back slash stays and the CR ends the
  // line.
  write("fields.txt", "title;\"Say \"\"hi\"\"; then go\"\r\n"
                      "lf_text;one\\ntwo\\x\r\n"
                      "cols;second;third\r\n"
                      "alone_key\r\n"
                      "\"quoted;key\"junk;value\r\n"
                      "tabbed;a\\tb\\rc\\\r\n");
  ASSERT_TRUE(load("1 = fields.txt\n"));
  EXPECT_EQ(text("title"), "Say \"hi\"; then go");
  EXPECT_EQ(text("lf_text"), "one\ntwo\\x");
  // The third column is dropped.
  EXPECT_EQ(text("cols"), "second");
  // Shows that a line without ';' still makes an entry; the empty text alone would not prove it.
  ASSERT_NE(find_localization_entry("alone_key"), nullptr);
  EXPECT_EQ(text("alone_key"), "");
  EXPECT_EQ(text("quoted;key"), "value");
  EXPECT_EQ(text("tabbed"), "a\tb\rc\\");
  EXPECT_EQ(find_localization_entry("missing"), nullptr);
  EXPECT_EQ(text("missing"), "");
  EXPECT_STREQ(localization_entry_text(nullptr), "");
}

TEST_F(Localization, LineEndsAndTheLastLine)
{
  // Six entries: three LF, a lone CR and a CR LF make five, and the unfinished last line is the
  // sixth.
  write("ends.txt", "lf_a;1\nlf_b;2\n\ncr_c;3\rcrlf_d;4\r\nlast_e;5");
  ASSERT_TRUE(load("1 = ends.txt\n"));
  EXPECT_EQ(text("lf_a"), "1");
  EXPECT_EQ(text("lf_b"), "2");
  EXPECT_EQ(text("cr_c"), "3");
  EXPECT_EQ(text("crlf_d"), "4");
  EXPECT_EQ(text("last_e"), "5"); // a last line without a line end is still read
  ASSERT_NE(find_localization_entry(""), nullptr); // the empty line: empty key and text
  EXPECT_EQ(text(""), "");
}

TEST_F(Localization, QuotedLineBreakLeavesEntriesWithoutKey)
{
  // Three line ends reserve three slots, but the quoted break joins the first two lines, so only
  // two records are read. The third slot keeps its null key, which every later search in this
  // process must step over.
  write("multi.txt", "multi_a;\"line one\nline two\"\nmulti_b;after\n");
  ASSERT_TRUE(load("1 = multi.txt\n"));
  EXPECT_EQ(text("multi_a"), "line one\nline two");
  EXPECT_EQ(text("multi_b"), "after");
}

TEST_F(Localization, NumberedKeysStopAtTheFirstGap)
{
  write("gap1.txt", "gap_one;1\n");
  // The file exists, so only the missing number 2 can keep its key out of the table.
  write("gap3.txt", "gap_three;3\n");
  // A gap ends the listing normally, hence true.
  EXPECT_TRUE(load("1 = gap1.txt\n3 = gap3.txt\n"));
  EXPECT_EQ(text("gap_one"), "1");
  EXPECT_EQ(find_localization_entry("gap_three"), nullptr);
}

TEST_F(Localization, MissingFileIsSkipped)
{
  write("after_missing.txt", "after_missing;yes\n");
  // Capturing must begin before the load, which is when the report is written.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load("1 = no_such_table.txt\n2 = after_missing.txt\n"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "no_such_table.txt: cannot be read: its texts are missing\n");
  EXPECT_EQ(text("after_missing"), "yes");
}

// The format reads on without a word; standard error names the file and the line where it went wrong.
TEST_F(Localization, DamageIsNamedOnStandardError)
{
  write("unclosed.txt", "open_a;fine\nopen_b;\"never closed\nopen_c;lost\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(load("1 = unclosed.txt\n"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
    "unclosed.txt:2: a quoted text is not closed: the rest of the file is read as its text\n");
  EXPECT_EQ(find_localization_entry("open_c"), nullptr);
  write("dup3.txt", "dup3_key;one\r\nother3;x\r\ndup3_key;two\r\n");
  testing::internal::CaptureStderr();
  // The fatal error is caught here and its text ignored; only the report written before it
  // matters. The repeated entry stays in the table with its key and a null text.
  mvu::fatal_text_of([] { load("1 = dup3.txt\n"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dup3.txt:3: cannot be read: the key \"dup3_key\" is there twice\n");
}

TEST_F(Localization, AtKeysMayRepeatAndTheFirstWins)
{
  write("at.txt", "@repeat;first\n@repeat;second\n");
  ASSERT_TRUE(load("1 = at.txt\n"));
  // Both lines are stored, but the search stops at the first.
  EXPECT_EQ(text("@repeat"), "first");
}

TEST_F(Localization, DuplicateKeyAcrossFilesIsFatal)
{
  write("dup1.txt", "dup_key;one\n");
  // The duplicate is the second line of the second file, so the check has to reach back over slots
  // filled by the first.
  write("dup2.txt", "other;x\ndup_key;two\n");
  std::string message = mvu::fatal_text_of([] { load("1 = dup1.txt\n2 = dup2.txt\n"); });
  EXPECT_THAT(message, testing::HasSubstr("coreUtil/localization,175"));
  EXPECT_THAT(message, testing::EndsWith("Duplicate localization table entry 'dup_key'"));
}
} // namespace
