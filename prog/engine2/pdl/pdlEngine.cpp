// The engine side of plug-ins: the "MorvuEngine.CORE" entries and the engine interface object.
#include "pdlLocal.h"
#include <memory/mvu_mem.h>
#include <string.h>
#include <new>

namespace
{
void *dl_malloc(size_t size) { return plugin_allocator->alloc(size); }
void dl_free(void *block) { plugin_allocator->free(block); }
void *dl_realloc(void *block, size_t size) { return plugin_allocator->realloc(block, size); }
size_t dl_msize(void *block) { return plugin_allocator->getSize(block); }
void cdebug() {}

class EngineInterface final : public PdlEngineInterface
{
};

PdlEngineInterface *engine_interface = nullptr;

struct EngineImport
{
  const char *name;
  void *address;
};

// Sorted by byte-wise comparison of the names.
const EngineImport pdl_engine_imports[] = {
  {"@dlfree@4", reinterpret_cast<void *>(&dl_free)},
  {"@dlfree_anywhere@4", reinterpret_cast<void *>(&free_anywhere)},
  {"@dlmalloc@4", reinterpret_cast<void *>(&dl_malloc)},
  {"@dlmsize@4", reinterpret_cast<void *>(&dl_msize)},
  {"@dlrealloc@8", reinterpret_cast<void *>(&dl_realloc)},
  {"cdebug", reinterpret_cast<void *>(&cdebug)},
  {"engine", &engine_interface},
};
} // namespace

// No provider is ever registered on this system, so nothing answers.
int PdlEngineInterface::query(int, int) { return 0; }
void PdlEngineInterface::notify(int, int) {}

PdlEngineInterface *get_pdl_engine_interface()
{
  if (!engine_interface)
    engine_interface = new (global_allocator->alloc(sizeof(EngineInterface))) EngineInterface;
  return engine_interface;
}

void *pdl_engine_import(const char *name)
{
  for (const EngineImport &entry : pdl_engine_imports)
  {
    int order = strcmp(entry.name, name);
    if (order == 0)
      return entry.address;
    if (order > 0)
      break;
  }
  return nullptr;
}
