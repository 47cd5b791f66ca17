// The Lua states' budgets of the GUI fuzz targets: these programs link with --wrap=luaL_newstate, so
// the states the script system makes get this allocator and count hook.
#include "fuzzGuiScripts.h"
#include <osApiWrappers/mvu_basePath.h>
#include <lua.hpp>
#include <cstdio>
#include <cstdlib>

namespace
{
// Shared by the states of one input; blocks of a state are only freed by the allocator that made them.
long long memory_used = 0;
constexpr long long MEMORY_LIMIT = 64 << 20;
constexpr int INSTRUCTION_BUDGET = 2000000;

void *allocate_within(void *, void *block, size_t oldSize, size_t newSize)
{
  if (newSize == 0)
  {
    free(block);
    memory_used -= block ? (long long)oldSize : 0;
    return nullptr;
  }
  const long long grows = (long long)newSize - (long long)(block ? oldSize : 0);
  if (grows > 0 && memory_used + grows > MEMORY_LIMIT)
    return nullptr;
  void *grown = realloc(block, newSize);
  if (grown)
    memory_used += grows;
  return grown;
}

void stop_when_spent(lua_State *L, lua_Debug *) { luaL_error(L, "instruction budget spent"); }
} // namespace

extern "C" lua_State *__wrap_luaL_newstate()
{
  lua_State *L = lua_newstate(allocate_within, nullptr);
  if (L)
    lua_sethook(L, stop_when_spent, LUA_MASKCOUNT, INSTRUCTION_BUDGET);
  return L;
}

void fuzz_gui_script_begin(const uint8_t *data, size_t size, const char *file_name)
{
  static const bool paths = add_base_path("") && add_base_path(DEMO_DATA_FOLDER);
  (void)paths;
  if (FILE *f = fopen(file_name, "wb"))
  {
    fwrite(data, 1, size, f);
    fclose(f);
  }
}
