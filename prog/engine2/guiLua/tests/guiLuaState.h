// Test-side Lua states with the GUI core's classes, and snippet runs under the test's own
// protected call so that error texts can be compared. Errors inside native entries (script event
// handlers) are captured instead of ending the test program.
#pragma once
#include <guiLua/mvu_guiVisual.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <functional>
#include <string>
#include <vector>

class GuiNode;

// A node class derived from GuiNode for the pattern's inheritance cases: "GuiTestButton" with the
// method `press`, which sets the pressed flag.
class GuiTestButton;
GuiNode *new_test_button();

class GuiLuaState : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
  // The snippet's results through tostring, joined by " "; or "error: " and the message.
  std::string run(const std::string &code);
  // Pushes a native node as a global of that name.
  void setGlobalNode(const char *name, GuiNode *node);
  lua_State *L = nullptr;
  // What snippets handed over with `own(value)` (a node or visual tree, a renderer, a script
  // event): a Lua value owns nothing, so the fixture deletes these when the test ends.
  std::vector<std::function<void()>> owned;
};

// Counts its deletions, so tests see who deleted a visual and that it went once.
struct CountedVisual : GuiVisual
{
  ~CountedVisual() override { deleted++; }
  static inline int deleted = 0;
};

struct SnippetCase
{
  const char *code;
  const char *expected; // "error: part" matches a message containing the part
};

void expect_snippet(const std::string &got, const SnippetCase &c);
