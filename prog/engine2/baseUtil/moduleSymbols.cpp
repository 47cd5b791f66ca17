#include <debug/mvu_callStack.h>
#include <osApiWrappers/mvu_path.h>
#include <win32/w32_debugHelp.h>

// Symbols come from the loaded modules themselves; loading one means finding it.
bool load_module_symbols(const char *image_path, uintptr_t base, unsigned)
{
  if (!image_path)
    return false;
  if (base != 0)
    return true;
  uintptr_t found_base = 0;
  size_t found_size = 0;
  return w32_find_module(image_path, path_equal, found_base, found_size);
}
