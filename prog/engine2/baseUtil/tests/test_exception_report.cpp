/*
 * Checks crash reporting in two stages. Made-up exception records go straight to
 * format_exception_report, which fixes the exact text for each code; then real faults are raised
 * in death-test children, where the installed filter has to turn them into the same kind of report
 * and end the process with code 2. The children print the report through the display hook to
 * standard error, where the parent matches it. The last test covers the floating-point switch that
 * decides whether such faults trap at all.
 */
#include "fatal_files.h"
#include <debug/mvu_exception.h>
#include <debug/mvu_fatal.h>
#include <win32/w32_except.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <fenv.h>
#include <stdio.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>

using ::testing::ExitedWithCode;
using ::testing::StartsWith;

namespace
{
// The pointers refer to this object's own members, so it is used in place: a copy would still
// point into the original.
struct Synthetic
{
  EXCEPTION_RECORD record = {};
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};

  explicit Synthetic(DWORD code)
  {
    record.ExceptionCode = code;
    record.ExceptionAddress = reinterpret_cast<void *>(0x7FFF12345678ull);
  }
};

std::string report_of(DWORD code, const char *thread = "main")
{
  Synthetic s(code);
  char buffer[2048];
  return format_exception_report(buffer, sizeof(buffer), thread, &s.pointers) ? buffer : "<none>";
}

struct CodeCase
{
  DWORD code;
  const char *text;
};

class ExceptionCodes : public ::testing::TestWithParam<CodeCase>
{
};
} // namespace

TEST_P(ExceptionCodes, FirstLineNamesTheCode)
{
  char expected[256];
  // The report goes on with access and register lines, so just the beginning is compared.
  snprintf(expected, sizeof(expected), "In thread <main>\nException %X at 00007FFF12345678: %s\n", GetParam().code, GetParam().text);
  EXPECT_THAT(report_of(GetParam().code), StartsWith(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ExceptionCodes,
  ::testing::Values(CodeCase{0x80000002, "misaligned data access"}, CodeCase{0xC0000005, "access violation"},
    CodeCase{0xC0000006, "page is inaccessible"}, CodeCase{0xC0000008, "invalid handle"}, CodeCase{0xC000001D, "illegal opcode"},
    CodeCase{0xC0000025, "attempt to continue after noncontinuable exception"}, CodeCase{0xC0000026, "invalid disposition"},
    CodeCase{0xC000008C, "out of bounds access"}, CodeCase{0xC000008D, "*unknown type*"}, CodeCase{0xC000008E, "floating point /0"},
    CodeCase{0xC0000090, "floating point error"}, CodeCase{0xC0000091, "floating point overflow"},
    CodeCase{0xC0000092, "floating point stack over/underflow"}, CodeCase{0xC0000093, "floating point underflow"},
    CodeCase{0xC0000094, "integer /0"}, CodeCase{0xC0000095, "integer overflow"}, CodeCase{0xC0000096, "priv instruction"},
    CodeCase{0xC00000FD, "stack overflow"}));

TEST(ExceptionReport, OtherCodesGetNoReport)
{
  // A refused code differs from 0xC000008D in the table, which does get a report, with "*unknown
  // type*" as its text.
  for (DWORD code : {0xC000008Fu, 0x40000015u, 0u, 0xE06D7363u})
    EXPECT_EQ(report_of(code), "<none>");
  Synthetic s(0xC000008F);
  set_fatal_display_hook([](const char *, const char *, const char *) { FAIL() << "no report expected"; });
  // With no report to make, the filter returns to its caller instead of ending the process, so
  // this can run without a child.
  EXPECT_EQ(top_level_exception_filter(&s.pointers), -1);
  set_fatal_display_hook(nullptr);
}

TEST(ExceptionReport, NullThreadNameIsNa)
{
  EXPECT_THAT(report_of(0xC0000094, nullptr), StartsWith("In thread <n/a>\n"));
}

TEST(ExceptionReport, RegistersInFullWidth)
{
  Synthetic s(0xC0000005);
  // The first value tells a write (1) from a read (0), the second is the address that was touched.
  s.record.ExceptionInformation[0] = 1;
  s.record.ExceptionInformation[1] = 0x123456789ABCull;
  CONTEXT &c = s.context;
  // Nearly every register has a value of its own, so a swapped pair would show in the text; the
  // zeros are DS, ES, FS and GS.
  c = {0x1111222233334444ull, 0xB, 0xC, 0xD, 0xE, 0xF, 0x7FFE00001000ull, 0x7FFE00000F00ull, 0x7FFF12345678ull, 0x10246, 0x33, 0, 0, 0, 0, 0x2B};
  char buffer[2048];
  ASSERT_TRUE(format_exception_report(buffer, sizeof(buffer), "TopLevel", &s.pointers));
  EXPECT_STREQ(buffer, "In thread <TopLevel>\nException C0000005 at 00007FFF12345678: access violation\n"
                       "  attempt to write to memory at 0000123456789ABC\n"
                       "  CS:      33 IP:    7FFF12345678 SS:      2B SP:    7FFE00000F00 flags:00010246\n"
                       "  AX:1111222233334444 BX:               B CX:               C DX:               D SI:               E DI:               F\n"
                       "  BP:    7FFE00001000 DS:       0 ES:       0 FS:       0 GS:       0\n");
  s.record.ExceptionInformation[0] = 0;
  ASSERT_TRUE(format_exception_report(buffer, sizeof(buffer), "TopLevel", &s.pointers));
  EXPECT_THAT(buffer, ::testing::HasSubstr("  attempt to read memory at 0000123456789ABC\n"));
}

TEST(ExceptionReport, OnlyAccessViolationsNameTheAccess)
{
  EXPECT_THAT(report_of(0xC00000FD), ::testing::Not(::testing::HasSubstr("attempt to")));
}

TEST(ExceptionReport, CutToTheBuffer)
{
  Synthetic s(0xC0000005);
  char buffer[40];
  ASSERT_TRUE(format_exception_report(buffer, sizeof(buffer), "TopLevel", &s.pointers));
  // Of 40 bytes one is the terminator. The first line takes 21 characters with its line break, so
  // the remaining 18 end right after "Exception C0000005".
  EXPECT_EQ(std::string(buffer), std::string("In thread <TopLevel>\nException C0000005 at 00007FFF12345678").substr(0, 39));
}

namespace
{
void print_report(const char *caption, const char *message, const char *stack)
{
  // The first 22 characters of the stack text cover "Call stack (" and the frame count, which is
  // what the patterns look for.
  fprintf(stderr, "<%s>\n%s%.22s", caption, message, stack);
}

[[noreturn]] void die_in_filter()
{
  Synthetic s(0xC0000094);
  set_fatal_display_hook(print_report);
  top_level_exception_filter(&s.pointers);
  // Reached only if the filter returns; the child then dies by a signal, and the check for exit
  // code 2 fails.
  abort();
}

// Each fault runs in a death-test child that first installs the filter and the printing hook.
void arm()
{
  set_fatal_display_hook(print_report);
  install_exception_filter();
}

char *inaccessible_page()
{
  // The page is mapped but allows no access, so touching it faults. It starts on a page boundary,
  // which fixes the last digits of the reported address: offset 8 ends in 8, offset 16 in 10.
  return static_cast<char *>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

// In assembly, so the sanitizers' own division check does not come first.
void divide_by_zero()
{
  // The instruction divides the 64-bit pair high:low, here 7, and writes quotient and remainder
  // back into the same two registers, hence the in-out operands.
  int zero = 0, high = 0, low = 7;
  asm volatile("idivl %2" : "+a"(low), "+d"(high) : "r"(zero));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int recurse(int depth)
{
  // The volatile array, read again after the inner call, keeps the compiler from turning the
  // recursion into a loop that would never use up the stack.
  volatile char frame[512];
  frame[0] = char(depth);
  return recurse(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

class ExceptionExit : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string folder = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The result is ignored because the folder may remain from an earlier run; the chdir below
    // fails if it is really not there.
    mkdir(folder.c_str(), 0755);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(".."), 0); }
};
} // namespace

TEST_F(ExceptionExit, ReportGoesToTheHookAndEndsWithCodeTwo)
{
  write_file("running", "1");
  EXPECT_EXIT(die_in_filter(), ExitedWithCode(2), "<Exception>\nIn thread <TopLevel>\nException C0000094 at 00007FFF12345678: integer /0\n.*Call stack \\(");
  // The child shares the parent's working folder, so the files it removed or wrote can be checked
  // here after its end.
  EXPECT_FALSE(file_exists("running"));
  // The crash report is kept in "fatalerr" as fatal reports are.
  std::string kept = read_file("fatalerr");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(kept.rfind("In thread <TopLevel>\nException C0000094 at 00007FFF12345678: integer /0\n", 0), 0u) << kept;
  EXPECT_NE(kept.find("\nCall stack ("), std::string::npos);
}

TEST_F(ExceptionExit, WriteToInaccessibleMemory)
{
  // The report must name the faulting address, not the start of the page: offset 8 appears as the
  // final digit.
  EXPECT_EXIT(
    {
      arm();
      volatile char *page = inaccessible_page();
      page[8] = 1;
    },
    ExitedWithCode(2), "Exception C0000005 at [0-9A-F]{16}: access violation\n  attempt to write to memory at [0-9A-F]{15}8\n");
}

TEST_F(ExceptionExit, ReadOfInaccessibleMemory)
{
  EXPECT_EXIT(
    {
      arm();
      volatile char *page = inaccessible_page();
      if (page[16])
        abort();
    },
    ExitedWithCode(2), "access violation\n  attempt to read memory at [0-9A-F]{14}10\n.*Call stack \\([1-9]");
}

TEST_F(ExceptionExit, StackOverflowIsReported)
{
  EXPECT_EXIT(
    {
      arm();
      recurse(0);
    },
    ExitedWithCode(2), "Exception C00000FD at [0-9A-F]+: stack overflow\n");
}

TEST_F(ExceptionExit, StackOverflowOnAThreadThatInstalledTheFilter)
{
  // The filter is installed on the new thread and not on the one that starts it, so this covers an
  // overflow of a stack other than the main one.
  EXPECT_EXIT(
    {
      set_fatal_display_hook(print_report);
      std::thread([] {
        install_exception_filter();
        recurse(0);
      }).join();
    },
    ExitedWithCode(2), "stack overflow\n");
}

TEST_F(ExceptionExit, IntegerDivideByZero)
{
  EXPECT_EXIT(
    {
      arm();
      divide_by_zero();
    },
    ExitedWithCode(2), "Exception C0000094 at [0-9A-F]+: integer /0\n");
}

TEST_F(ExceptionExit, IllegalInstruction)
{
  EXPECT_EXIT(
    {
      arm();
      asm volatile("ud2");
    },
    ExitedWithCode(2), "Exception C000001D at [0-9A-F]+: illegal opcode\n");
}

TEST_F(ExceptionExit, MappedFileBeyondItsEndIsInaccessible)
{
  // The file is truncated to zero length, so the whole mapped page lies past its end. The mapping
  // succeeds and the read then faults, with a code of its own rather than as an access violation.
  EXPECT_EXIT(
    {
      arm();
      int fd = open("empty.bin", O_RDWR | O_CREAT | O_TRUNC, 0644);
      volatile char *view = static_cast<char *>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
      if (view[0])
        abort();
    },
    ExitedWithCode(2), "Exception C0000006 at [0-9A-F]+: page is inaccessible\n");
}

TEST_F(ExceptionExit, UnmaskedFloatDivideByZero)
{
  // The traps are switched on in the child only, so the parent's floating-point state stays as it
  // was. The volatile operands force the division to happen at run time.
  EXPECT_EXIT(
    {
      arm();
      set_fpu_exceptions(true);
      volatile double zero = 0.0;
      volatile double result = 1.0 / zero;
      (void)result;
    },
    ExitedWithCode(2), "Exception C000008E at [0-9A-F]+: floating point /0\n");
}

TEST(FpuExceptions, SwitchUnmasksOnlyInvalidDivideAndOverflow)
{
  set_fpu_exceptions(true);
  EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  set_fpu_exceptions(false);
  EXPECT_EQ(fegetexcept(), 0);
  volatile double zero = 0.0;
  volatile double result = 1.0 / zero; // masked: no trap
  // The masked division yields infinity and just raises the status flag.
  EXPECT_GT(result, 1e300);
  EXPECT_TRUE(fetestexcept(FE_DIVBYZERO));
  reset_fpu();
  // reset_fpu clears the raised flags and sets the masks again from the last switch, which is
  // still off.
  EXPECT_FALSE(fetestexcept(FE_DIVBYZERO));
}
