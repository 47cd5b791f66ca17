// The history of typed lines, newest first, and its file "console_cmd.blk".
#include "console_local.h"
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_files.h>
#include <memory/mvu_mem.h>
#include <string.h>

namespace
{
constexpr int max_history = 32;
const char *const history_file = "console_cmd.blk";
Tab<char *> history(data_allocator); // entries may be null: the empty text
int cursor = -1;

const char *text_of(int i) { return history[i] ? history[i] : ""; }

void remove_entry(int i)
{
  string_allocator->free(history[i]);
  history.erase(i);
}

void clear_history()
{
  while (history.size())
    remove_entry(history.size() - 1);
  cursor = -1;
}

} // namespace

void console::reset_history_cursor() { cursor = -1; }
int console::history_count() { return history.size(); }

void console::add_history_command(const char *line)
{
  if (!line || !*line)
    return;
  for (int i = history.size() - 1; i >= 0; i--)
    if (strcmp(text_of(i), line) == 0)
      remove_entry(i);
  char *copy = clone_string(line, string_allocator);
  history.insert(0, &copy, 1);
  while (history.size() > max_history)
    remove_entry(history.size() - 1);
  cursor = -1;
}

const char *console::get_prev_command()
{
  if (cursor + 1 < history.size())
    return text_of(++cursor);
  cursor = -1;
  return "";
}

const char *console::get_next_command()
{
  cursor = cursor == -1 ? history.size() - 1 : cursor - 1;
  return cursor < 0 ? "" : text_of(cursor);
}

void console::save_history()
{
  if (!history.size())
    return;
  DataBlock blk;
  for (int i = 0; i < history.size(); i++)
    blk.addStr("cmd", text_of(i));
  MemorySaveStream text;
  blk.saveText(text);
  // All or nothing: a failed write keeps the previous file; the history itself is simply not kept.
  write_file_replacing(history_file, text.bytes().data(), int(text.bytes().size()));
}

void console::load_history()
{
  clear_history();
  DataBlock blk;
  blk.tryLoad(history_file); // a file cut off by a kill or a full disk gives an empty history
  for (int i = 0; i < blk.paramCount() && history.size() < max_history; i++)
  {
    if (blk.getParamType(i) != DataBlock::TYPE_STRING || strcmp(param_name_text(blk, i), "cmd") != 0)
      continue;
    const char *text = blk.getStr(i);
    char *copy = text && *text ? clone_string(text, string_allocator) : nullptr;
    history.append(copy);
  }
}
