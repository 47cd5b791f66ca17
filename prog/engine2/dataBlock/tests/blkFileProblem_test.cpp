// A damaged file is named on standard error, with its line where the reader knows it; the fatal texts
// themselves stay as the format gives them.
#include <testing/mvu_fileText.h>
#include <testing/mvu_testing.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;
using testing::Not;

[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
struct ProblemCase
{
  const char *name;
  std::vector<std::pair<std::string, std::string>> files; // the first is loaded
  const char *fatal; // the fatal text, or null when the load ends without one
  const char *reported; // the line on standard error
  bool loads = false; // what the may-fail load answers
};
void PrintTo(const ProblemCase &c, std::ostream *os) { *os << c.name; }

class BlkFileProblem : public testing::TestWithParam<ProblemCase>
{};
} // namespace

TEST_P(BlkFileProblem, NamesTheFileOnStandardError)
{
  const ProblemCase &c = GetParam();
  // Each load from a folder of its own: a report is told once.
  auto in = [](std::string text, const char *folder) {
    for (size_t at = 0; (at = text.find("fp/", at)) != std::string::npos; at += 3)
      text.replace(at, 3, folder);
    return text;
  };
  for (const auto &[path, text] : c.files)
    mvu::write_file_text(in(path, "fp/"), text), mvu::write_file_text(in(path, "fq/"), text);
  DataBlock blk;
  testing::internal::CaptureStderr();
  if (c.fatal)
  {
    std::string fatal = mvu::fatal_text_of([&] { blk.load(c.files[0].first.c_str()); });
    EXPECT_THAT(fatal, HasSubstr(std::string("ioSys/datablk,87:\n    ") + c.fatal));
    EXPECT_THAT(fatal, Not(HasSubstr(c.files[0].first))) << "the fatal text stays without the file";
  }
  else
    EXPECT_EQ(blk.load(c.files[0].first.c_str()), c.loads);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.reported));
  // The may-fail load says the same.
  testing::internal::CaptureStderr();
  EXPECT_EQ(blk.tryLoad(in(c.files[0].first, "fq/").c_str()), c.loads);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(in(c.reported, "fq/")));
}

INSTANTIATE_TEST_SUITE_P(Table, BlkFileProblem,
  testing::Values(ProblemCase{"unknownType", {{"fp/a.blk", "a:i=1\nb{\n  c:q=2\n}\n"}}, "unknown type", "fp/a.blk:3: cannot be read: unknown type"},
    ProblemCase{"eofAfterType", {{"fp/b.blk", "a:i=1\r\nb:i"}}, "unexpected EOF", "fp/b.blk:2: cannot be read: unexpected EOF"},
    ProblemCase{"inIncludedFile", {{"fp/c.blk", "x{\n  include part.blk\n}\n"}, {"fp/part.blk", "\n\nq r\n"}}, "syntax error",
      "fp/part.blk:3: cannot be read: syntax error"},
    ProblemCase{"missingInclude", {{"fp/d.blk", "a:i=1\ninclude gone.blk\n"}}, "can't open include file",
      "fp/d.blk:2: cannot be read: can't open include file fp/gone.blk"},
    ProblemCase{"cutShortInABlock", {{"fp/e.blk", "a:i=1\nwheels{\n  front{\n    x:r=1\n"}}, nullptr,
      "fp/e.blk: ends inside block \"wheels\" (2 left open): the file may be cut short", true},
    ProblemCase{"containerCutShort", {{"fp/f.blk", std::string("\0\0SB\377\0\0\0\0blka:i=1\n", 18)}}, nullptr,
      "fp/f.blk: cannot be read (its body is damaged or cut short): read as an empty block"}),
  [](const testing::TestParamInfo<ProblemCase> &info) { return std::string(info.param.name); });

TEST(BlkFileProblem, ASoundFileSaysNothing)
{
  mvu::write_file_text("fp/good.blk", "a:i=1\nb{\n  c:t=\"x\"\n}\n");
  DataBlock blk;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(blk.load("fp/good.blk"));
  EXPECT_FALSE(blk.load("fp/absent.blk")); // a missing file is the caller's to judge
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
