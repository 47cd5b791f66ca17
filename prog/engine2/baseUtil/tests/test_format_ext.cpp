/*
 * Checks how the %~ extensions of printf formats expand into plain conversions. The table compares
 * whole expanded texts; the single tests look at the returned pointer, at buffers that are too
 * small and at extensions inside a fatal message.
 */
#include <util/mvu_formatExt.h>
#include <debug/mvu_fatal.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <string>

struct ExtensionCase
{
  const char *format;
  const char *expanded;
};

class FormatExtension : public ::testing::TestWithParam<ExtensionCase>
{
};

TEST_P(FormatExtension, ExpandsToPlaceholders)
{
  char out[512];
  EXPECT_STREQ(expand_format_extensions(out, sizeof(out), GetParam().format), GetParam().expanded);
}

// An unknown or unfinished extension gets its percent sign doubled, so printf shows it as text.
// After %% the ~p2 is ordinary text and stays as it is.
INSTANTIATE_TEST_SUITE_P(Table, FormatExtension,
  ::testing::Values(ExtensionCase{"p=%~p2", "p=(%f, %f)"}, ExtensionCase{"p=%~p3;", "p=(%f, %f, %f);"},
    ExtensionCase{"%~p4", "(%f, %f, %f, %f)"},
    ExtensionCase{"m:%~tm", "m:\n(%f, %f, %f)\n(%f, %f, %f)\n(%f, %f, %f)\n(%f, %f, %f)\n"},
    ExtensionCase{"%~b2", "(%f, %f)..(%f, %f)"}, ExtensionCase{"box %~b3 end", "box (%f,%f,%f)..(%f,%f,%f) end"},
    ExtensionCase{"%d %~p2 %s", "%d (%f, %f) %s"}, ExtensionCase{"%~zz", "%%~zz"}, ExtensionCase{"end %~", "end %%~"},
    ExtensionCase{"%%~p2 %~p2", "%%~p2 (%f, %f)"}));

TEST(FormatExtensionCopy, WithoutExtensionTheFormatItselfComesBack)
{
  const char *format = "plain %d %s";
  char out[64];
  EXPECT_EQ(expand_format_extensions(out, sizeof(out), format), format);
  EXPECT_EQ(expand_format_extensions(nullptr, 0, format), format);
}

TEST(FormatExtensionCopy, NullBufferUsesStaticOne)
{
  const char *expanded = expand_format_extensions(nullptr, 0, "%~p2");
  EXPECT_STREQ(expanded, "(%f, %f)");
  // This call overwrites the static buffer, so the first text is compared before it.
  EXPECT_EQ(expanded, expand_format_extensions(nullptr, 0, "%~p3"));
}

TEST(FormatExtensionCopy, SmallBufferCutsBeforeAReplacementThatDoesNotFit)
{
  // Four characters are in place and the replacement needs twelve more, so the output ends there
  // and the tail is dropped too.
  char out[12];
  EXPECT_STREQ(expand_format_extensions(out, sizeof(out), "abc %~p3 tail"), "abc ");
  char tiny[4];
  EXPECT_STREQ(expand_format_extensions(tiny, sizeof(tiny), "abcdef%~p2"), "abc");
}

TEST(FormatExtensionCopy, FatalMessagesAcceptExtensions)
{
  std::string text = mvu::fatal_text_of([] {
    set_fatal_location("m.cpp", 2);
    fatal_error("at %~p3 in %~b2", 1.0, 2.0, 3.0, 0.0, 0.0, 4.0, 5.0);
  });
  EXPECT_EQ(text, "m.cpp,2:\n    at (1.000000, 2.000000, 3.000000) in (0.000000, 0.000000)..(4.000000, 5.000000)");
}
