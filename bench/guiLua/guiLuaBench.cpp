// The GUI's dispatch and its Lua binding: a mouse move routed through a tree of 500 nodes (20
// panels of 24 buttons with rectangle hit tests, the pointer over none of them, so every node is
// offered the event), and a method call on a node (and on a renderer, which has no properties to
// look through first) from Lua against a plain Lua function call (the goal: at most 3 times its
// cost) and a plain C function call. Lua calls are counted per loop iteration. Also a keyboard
// event sent to a node whose script handler reads its fields and snapshot (the path of every key
// press that reaches a script).
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <bindLua/mvu_luaColorVector3.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>

namespace
{
struct MouseMove : Event
{
  explicit MouseMove(Point2 p) : Event(GUI_MOUSE_EVENT), pos(p) {}
  bool getMousePosition(Point2 &p) const override { return p = pos, true; }
  Point2 pos;
};

struct Tree
{
  GuiScreenInfo screen{1024, 768, 8, 15};
  GuiNode root;
  Tree()
  {
    root.screen = &screen;
    GuiHittester *box = new GuiHittester;
    box->addRef();
    for (int p = 0; p < 20; p++)
    {
      GuiNode *panel = new GuiNode;
      panel->rect.align = 0;
      panel->rect.xOffset.pixels = float(p % 5) * 200;
      panel->rect.yOffset.pixels = float(p / 5) * 190;
      panel->rect.xSize.pixels = 180;
      panel->rect.ySize.pixels = 170;
      root.addChild(panel);
      for (int b = 0; b < 24; b++)
      {
        GuiNode *button = new GuiNode;
        button->rect.align = 0;
        button->rect.xOffset.pixels = float(b % 4) * 45;
        button->rect.yOffset.pixels = float(b / 4) * 28;
        button->rect.xSize.pixels = 40;
        button->rect.ySize.pixels = 24;
        button->setHittester(box);
        panel->addChild(button);
      }
      panel->setHittester(box);
    }
    box->delRef();
  }
};

void BM_MouseMoveThrough500Nodes(benchmark::State &state)
{
  Tree tree;
  MouseMove move(Point2(1020, 760));
  for (auto _ : state)
    benchmark::DoNotOptimize(tree.root.handleEvent(move, nullptr));
  state.SetItemsProcessed(state.iterations());
}

// The floor of reaching native code: a plain C function given the node's value.
int plain_is_visible(lua_State *L)
{
  lua_pushboolean(L, lua_touserdata(L, 1) != nullptr);
  return 1;
}

lua_State *gui_state()
{
  lua_State *L = luaL_newstate();
  luaopen_base(L);
  register_lua_color_class(L);
  register_lua_vector3_class(L);
  lua_register_gui_core_classes(L);
  lua_register(L, "visible", plain_is_visible);
  return L;
}

void run_lua_loop(benchmark::State &state, const char *setup, const char *body)
{
  lua_State *L = gui_state();
  luaL_dostring(L, setup);
  std::string loop = std::string("return function(n) for i = 1, n do ") + body + " end end";
  luaL_dostring(L, loop.c_str());
  const int calls = 1000;
  for (auto _ : state)
  {
    lua_pushvalue(L, -1);
    lua_pushnumber(L, calls);
    lua_call(L, 1, 0);
  }
  state.SetItemsProcessed(state.iterations() * calls);
  lua_close(L);
}

void BM_LuaPlainFunctionCall(benchmark::State &state)
{
  run_lua_loop(state, "visible = function(self) return true end node = {}", "visible(node)");
}

void BM_LuaPlainCFunctionCall(benchmark::State &state)
{
  run_lua_loop(state, "node = GuiNode()", "visible(node)");
}

struct HeldKey : InputDeviceState
{
  unsigned getButtonWord() const override { return 0; }
  bool isButtonDown(int id) const override { return id == 28; }
};

void BM_ScriptHandlerReadsKeyEvent(benchmark::State &state)
{
  lua_State *L = gui_state();
  GuiNode node;
  node.pushToLua(L);
  lua_setglobal(L, "node");
  luaL_dostring(L, "node:addHandler('STD_PC_INPUT_EVENT', function(e) if e.buttonId == 28 and e:isKeyPressed(28) then return 1 end end)");
  HeldKey keys;
  StdPcInputEvent key(STD_PC_INPUT_EVENT, KEYBOARD_DOWN_EVENT, 28, 0, nullptr, &keys, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(node.handleEvent(key, nullptr));
  state.SetItemsProcessed(state.iterations());
  lua_close(L);
}

void BM_LuaNodeMethodCall(benchmark::State &state) { run_lua_loop(state, "node = GuiNode()", "node:isVisible()"); }
void BM_LuaRendererMethodCall(benchmark::State &state) { run_lua_loop(state, "r = GuiRenderer()", "r:getBackVisual()"); }

const bool compared = fair_compare("BM_LuaNodeMethodCall", "BM_LuaPlainFunctionCall") &&
                      fair_compare("BM_LuaRendererMethodCall", "BM_LuaPlainFunctionCall");
} // namespace

BENCHMARK(BM_MouseMoveThrough500Nodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaPlainFunctionCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaPlainCFunctionCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaNodeMethodCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaRendererMethodCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptHandlerReadsKeyEvent)->Unit(benchmark::kMicrosecond);
