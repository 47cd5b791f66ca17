// Fuzz target of the key-binding file: any bytes as "config/hotkey.blk", read as the game reads it (a
// data block handed to the hotkeys). Whatever events, shortcuts and buttons they give, every loaded
// shortcut names its combinations, and writing the bindings and reading them back writes the same
// file again. Fatal errors (a text that does not parse) are the expected end of a bad input.
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <cstdlib>
#include <vector>
#include <string>

namespace
{
std::string written(const DataBlock &blk)
{
  MemorySaveStream out;
  blk.saveText(out, 0);
  return std::string(out.bytes().begin(), out.bytes().end());
}

// The shortcut ids the file names: event names are their ids in the event name table. Each name is
// held, as the groups of the game hold theirs, so that a reload keeps the ids.
void name_every_combination(const DataBlock &blk, std::vector<int> &held)
{
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const char *name = blk.getBlock(i)->getStr("name", nullptr);
    if (!name)
      continue;
    const int id = event_class_name_map().addNameId(name);
    if (id < 0)
      continue;
    held.push_back(id);
    std::string text;
    get_shortcut_text(id, text);
    for (int c = 0; c < get_shortcut_combo_count(id); c++)
    {
      ShortcutButton buttons[3];
      int count = -1;
      get_shortcut_combo_buttons(id, c, buttons, count);
      if (count < 1 || count > 3)
        abort();
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  std::vector<int> held;
  try
  {
    DataBlock file;
    file.loadTextCopy(reinterpret_cast<const char *>(data), int(size), "config/hotkey.blk");
    load_shortcuts(file);
    name_every_combination(file, held);
    DataBlock once, twice;
    save_shortcuts(once);
    load_shortcuts(once);
    save_shortcuts(twice);
    if (written(once) != written(twice))
      abort();
  }
  catch (const mvu::FatalError &)
  {
  }
  DataBlock none;
  load_shortcuts(none);
  for (int id : held)
    event_class_name_map().delRef(id);
  return 0;
}
