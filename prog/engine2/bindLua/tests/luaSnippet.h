// Test-side runs of Lua snippets under the test's own protected call, so that the Lua error texts
// of the bindings can be compared (the states' scripts could not catch them).
#pragma once
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

// A state with the standard libraries and the classes Color and Vector3.
lua_State *new_state_with_classes();

// The snippet's results, each through tostring, joined by " "; or "error: " and the message.
// Every snippet also joins the starting corpus of the bindings' fuzz target.
std::string run_snippet(lua_State *L, const std::string &code);

// Writes a script into the starting corpus of fuzz_luaBindings, named after the running test.
void add_to_fuzz_corpus(const std::string &code);

// A fresh state with the classes for each test.
class ClassesState : public ::testing::Test
{
protected:
  void SetUp() override { L = new_state_with_classes(); }
  void TearDown() override { lua_close(L); }
  lua_State *L = nullptr;
};

// A snippet and what it gives: its results, or "error: " and a part of the message.
struct SnippetCase
{
  const char *code;
  const char *expected;
};

// Table-driven snippets; each class file derives a suite of its own and calls check().
class SnippetCases : public ClassesState, public ::testing::WithParamInterface<SnippetCase>
{
protected:
  void check();
};
