/*
 * Runs test snippets in a Lua state that knows Color and Vector3, and saves each one as a seed for
 * fuzzing on the way. The table-driven suites arrive through check(), other tests call run_snippet
 * directly.
 */
#include "luaSnippet.h"
#include "luaRun.h"
#include <gmock/gmock.h>
#include <bindLua/mvu_luaColorVector3.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

lua_State *new_state_with_classes()
{
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  register_lua_color_class(L);
  register_lua_vector3_class(L);
  return L;
}

void add_to_fuzz_corpus(const std::string &code)
{
  // The counter runs on through the whole process, so several snippets of one test get separate
  // files.
  static int count = 0;
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "snippet";
  for (char &c : name)
    if (c == '/')
      c = '_';
  std::filesystem::path corpus = MVU_FUZZ_CORPUS "/fuzz_luaBindings";
  std::filesystem::create_directories(corpus);
  std::ofstream(corpus / (name + "_" + std::to_string(count++)), std::ios::binary) << code;
}

std::string run_snippet(lua_State *L, const std::string &code)
{
  add_to_fuzz_corpus(code);
  return run_lua_code(L, code);
}

void SnippetCases::check()
{
  std::string got = run_snippet(L, GetParam().code);
  std::string expected = GetParam().expected;
  // Lua may put the script position in front of a message, so the prefix and the text after its 7
  // characters are matched separately.
  if (expected.rfind("error: ", 0) == 0)
    EXPECT_THAT(got, ::testing::AllOf(::testing::StartsWith("error: "), ::testing::HasSubstr(expected.substr(7))))
      << GetParam().code;
  else
    EXPECT_EQ(got, expected) << GetParam().code;
}
