#include "luaSnippet.h"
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
  int base = lua_gettop(L);
  if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0))
  {
    std::string message = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, base);
    return message;
  }
  std::string out;
  for (int i = base + 1; i <= lua_gettop(L); i++)
  {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    out += (out.empty() ? "" : " ") + std::string(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_settop(L, base);
  return out;
}

void SnippetCases::check()
{
  std::string got = run_snippet(L, GetParam().code);
  std::string expected = GetParam().expected;
  if (expected.rfind("error: ", 0) == 0)
    EXPECT_THAT(got, ::testing::AllOf(::testing::StartsWith("error: "), ::testing::HasSubstr(expected.substr(7))))
      << GetParam().code;
  else
    EXPECT_EQ(got, expected) << GetParam().code;
}
