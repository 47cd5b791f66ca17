// Entry of every test program: ctest runs the cases of one program as parallel processes, so each
// process works in a fresh folder of its own and removes it when it ends. A re-executed death-test
// child stays in its parent's folder. Video and sound run headless unless the caller chose a driver.
// Leaks are looked for when the tests are done, as the program looks for them before it ends: the
// process-wide tables (driver objects, vertex declarations) still hold their entries then, where the
// destructors of statics at exit would free a table and leave its entries unreachable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <debug/mvu_leakCheck.h>

static bool is_death_test_child(int argc, char **argv)
{
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
      return true;
  return false;
}

int main(int argc, char **argv)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  const bool death_test_child = is_death_test_child(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  // gtest starts its re-executed children in the folder the program started in: send them on.
  if (death_test_child)
  {
    const char *folder = getenv("MVU_TEST_FOLDER");
    if (folder && chdir(folder) != 0)
      return 2;
    const int result = RUN_ALL_TESTS();
#ifdef MVU_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    return result;
  }
  char name[] = "run.XXXXXX";
  if (!mkdtemp(name) || chdir(name) != 0)
    return 2;
  const std::filesystem::path folder = std::filesystem::current_path();
  setenv("MVU_TEST_FOLDER", folder.c_str(), 1);
  const int result = RUN_ALL_TESTS();
  if (chdir("..") == 0)
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
#ifdef MVU_LEAK_CHECK
  __lsan_do_leak_check(); // when the options ask for it; ends the process on a leak
#endif
  return result;
}
