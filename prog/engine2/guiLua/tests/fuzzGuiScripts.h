// What the fuzz targets of the GUI's Lua scripts share: the demo's script folders, the input written
// as a script file, and every Lua state made within a memory and instruction budget (so that a script
// that loops or grows without end stops in a Lua error, which the program's fatal path ends).
//
// Leaks are not looked for: what a script makes and never attaches is its own to delete (a Lua value
// owns nothing), and a fatal error thrown out of an event's dispatch skips the deletes that wait for
// the dispatch's end, where the game itself would have ended.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Before each input: the search folders (the working folder, then the demo's), and the input as a
// file of that name in the working folder.
void fuzz_gui_script_begin(const uint8_t *data, size_t size, const char *file_name);
