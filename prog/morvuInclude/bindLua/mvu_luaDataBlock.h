// Data blocks as Lua tables: a block becomes a nested table of its strings, numbers, booleans,
// points (Vector3) and colours (Color), and a table fills a block back. Both report false when
// something could not be converted; nothing is raised for that.
#pragma once

class DataBlock;
struct lua_State;

// Pushes exactly one new table; false when a parameter somewhere in the tree was skipped.
bool lua_push_datablock_table(lua_State *L, const DataBlock &block);

// Merges the table at the index into the block through its setters (false, block untouched, when
// the value is no table); false when an entry was skipped. The stack is left as it was.
bool create_datablock_from_lua_table(DataBlock &block, lua_State *L, int index);
