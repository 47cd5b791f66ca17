// The machine's own print function: script text reaches standard output whole, however long.
#include <gtest/gtest.h>
#include <sqplus/mvu_sqplus.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdio.h>
#include <string>
#include <unistd.h>

namespace
{
// What the call writes to standard output, through a file in the test's folder.
template <class F>
std::string stdout_of(F &&call)
{
  fflush(stdout);
  int saved = dup(1);
  int file = open("stdout.txt", O_CREAT | O_TRUNC | O_WRONLY, 0644);
  dup2(file, 1);
  close(file);
  call();
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::ostringstream text;
  text << std::ifstream("stdout.txt", std::ios::binary).rdbuf();
  return text.str();
}

TEST(SquirrelPrint, LongTextsArePrintedWhole)
{
  SquirrelVM::Init();
  std::string printed = stdout_of([] {
    SquirrelVM::RunScript(SquirrelVM::CompileBuffer(
      "local s = \"\"; for (local i = 0; i < 5000; i++) s += format(\"%04d\", i); print(s); print(\"|end\");"));
  });
  SquirrelVM::Shutdown();
  ASSERT_EQ(printed.size(), 20000u + 4u);
  EXPECT_EQ(printed.substr(0, 8), "00000001");
  EXPECT_EQ(printed.substr(8188, 8), "20472048"); // across the 8 KB mark
  EXPECT_EQ(printed.substr(19996), "4999|end");
}
} // namespace
