// Scripts are outside input: any script text run against Color, Vector3 and the data-block
// conversion (a table through a block and back) must end in a result or a Lua error, never in a
// crash. Instructions and memory are bounded per run; errors stay uncatchable as in the game's
// states, so a script cannot loop past the budget.
#include "../luaErrors.h"
#include <bindLua/mvu_luaColorVector3.h>
#include <bindLua/mvu_luaDataBlock.h>
#include <dataBlock/mvu_dataBlock.h>
#include <cstdlib>
#include <string>

namespace
{
struct MemoryBudget
{
  size_t used = 0, limit = 64 << 20;
};

void *allocate_within(void *ud, void *block, size_t oldSize, size_t newSize)
{
  MemoryBudget &budget = *static_cast<MemoryBudget *>(ud);
  if (newSize == 0)
  {
    free(block);
    budget.used -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && budget.used + (newSize - oldSize) > budget.limit)
    return nullptr;
  void *grown = realloc(block, newSize);
  if (grown)
    budget.used = budget.used - oldSize + newSize;
  return grown;
}

void stop_when_spent(lua_State *L, lua_Debug *) { luaL_error(L, "instruction budget spent"); }

// The block outlives the Lua errors that may leave this function.
DataBlock round_trip_block;

int round_trip(lua_State *L)
{
  round_trip_block.reset();
  create_datablock_from_lua_table(round_trip_block, L, 1);
  lua_push_datablock_table(L, round_trip_block);
  return 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  MemoryBudget budget;
  lua_State *L = lua_newstate(allocate_within, &budget);
  if (!L)
    return 0;
  for (lua_CFunction open : {luaopen_base, luaopen_table, luaopen_string, luaopen_math})
  {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  keep_lua_errors_fatal(L);
  for (const char *reachesOutside : {"print", "dofile", "loadfile"})
  {
    lua_pushnil(L);
    lua_setglobal(L, reachesOutside);
  }
  register_lua_color_class(L);
  register_lua_vector3_class(L);
  lua_register(L, "roundTrip", round_trip);
  lua_sethook(L, stop_when_spent, LUA_MASKCOUNT, 200000);
  std::string text(reinterpret_cast<const char *>(data), size);
  if (luaL_loadbuffer(L, text.data(), text.size(), "fuzz") == 0)
    lua_pcall(L, 0, 0, 0);
  lua_close(L);
  return 0;
}
