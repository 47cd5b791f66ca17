// Script-run passes: the depth of main-loop passes run inside Lua calls and the actions held back
// until the outermost returns (a Lua state must not be rebuilt under the call that runs the pass).
#include <guiLua/mvu_luaGuiRegistration.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_files.h>
#include <workCycle/mvu_workCycle.h>
#include <vector>

namespace
{
int depth = 0;
std::vector<DelayedAction *> held;
} // namespace

int gui_script_pass_depth() { return depth; }

void add_gui_delayed_action(DelayedAction *action)
{
  if (depth == 0)
    add_delayed_action(action);
  else if (action)
    held.push_back(action);
}

void run_gui_script_passes(void (*f)(void *), void *context)
{
  depth++;
  f(context);
  if (--depth > 0)
    return;
  std::vector<DelayedAction *> released;
  released.swap(held);
  for (DelayedAction *a : released)
    add_delayed_action(a);
}

bool gui_save_blk_replacing(const DataBlock &blk, const char *file_name)
{
  MemorySaveStream text;
  blk.saveText(text);
  if (write_file_replacing(file_name, text.bytes().data(), int(text.bytes().size())))
    return true;
  console::print("can't save %s", file_name ? file_name : "");
  return false;
}
