// The module table: modules shared by name, counted, bound to their built-in stand-ins; indexes
// are never reused.
#include "pdlLocal.h"
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>
#include <string.h>

namespace
{
Tab<PdlModule *, 8> &modules()
{
  static Tab<PdlModule *, 8> table(global_allocator);
  return table;
}

Tab<const PdlBuiltinModule *, 8> &builtins()
{
  static Tab<const PdlBuiltinModule *, 8> list(global_allocator);
  return list;
}

const PdlBuiltinModule *find_builtin(const char *name)
{
  for (const PdlBuiltinModule *b : builtins())
    if (compare_strings_nocase(b->name, name) == 0)
      return b;
  return nullptr;
}

// Names of the images being mapped: an image that imports itself, directly or through others,
// would otherwise be mapped again and again.
Tab<const char *, 8> &mapping()
{
  static Tab<const char *, 8> names(global_allocator);
  return names;
}

bool being_mapped(const char *name)
{
  for (const char *n : mapping())
    if (compare_strings_nocase(n, name) == 0)
      return true;
  return false;
}

struct MappingScope
{
  explicit MappingScope(const char *name) { mapping().append(name); }
  ~MappingScope() { mapping().erase(mapping().size() - 1); }
};
} // namespace

void register_pdl_builtin_module(const PdlBuiltinModule *module)
{
  if (module && !find_builtin(module->name))
    builtins().append(module);
}

PdlModule *pdl_module_at(int index) { return index >= 0 && index < modules().size() ? modules()[index] : nullptr; }

int pdl_find_module(const char *name)
{
  for (int i = 0; i < modules().size(); i++)
    if (modules()[i] && compare_strings_nocase(modules()[i]->name.str(), name) == 0)
      return i;
  return -1;
}

void pdl_call_entry(const PdlModule *module, int index, int reason)
{
  if (module->entryPoint && module->builtin->entryPoint)
    module->builtin->entryPoint(index, reason, 0);
}

int pdl_load_image(const char *moduleName, IGenLoad &stream, int size)
{
  int index = pdl_find_module(moduleName);
  if (index >= 0)
  {
    modules()[index]->refCount++;
    return index;
  }
  const PdlBuiltinModule *builtin = find_builtin(moduleName);
  if (!builtin || being_mapped(moduleName))
    return -1;
  if (size == -1)
    size = stream.readInt();
  PdlModule *module;
  {
    MappingScope scope(moduleName);
    module = pdl_map_image(stream, size);
  }
  if (!module)
    return -1;
  module->builtin = builtin;
  index = modules().append(module);
  pdl_call_entry(module, index, 1);
  module->name = moduleName;
  module->refCount = 1;
  pdl_call_entry(module, index, 2);
  return index;
}

bool pdl_release_module(int index)
{
  PdlModule *module = pdl_module_at(index);
  if (!module)
    return false;
  module->refCount--;
  pdl_call_entry(module, index, 3);
  if (module->refCount >= 1)
    return false;
  modules()[index] = nullptr;
  pdl_release_imports(*module);
  pdl_call_entry(module, index, 6);
  pdl_destroy_module(module);
  return true;
}

int pdl_load_stream(const char *name, IGenLoad &stream, int size)
{
  get_pdl_engine_interface();
  DynString moduleName;
  moduleName.printf(0, "%s.pdl", name);
  int index = pdl_load_image(moduleName.str(), stream, size);
  if (index < 0)
    return -1;
  auto entry = reinterpret_cast<bool (*)()>(pdl_get_proc(index, "entry"));
  if (!entry || !entry())
  {
    pdl_release_module(index);
    return -1;
  }
  return index;
}

int pdl_load(const char *name)
{
  DynString fileName;
  fileName.printf(0, "%s.pdl", name);
  FILE *file = file_open(fileName.str(), FILE_OPEN_READ);
  if (!file)
    return -1;
  FileLoadStream stream(file);
  int length = file_length(file); // -1 would mean "size in the stream"
  int index = length < 0 ? -1 : pdl_load_stream(name, stream, length);
  stream.close();
  return index;
}

void *pdl_get_proc(int module, const char *name)
{
  PdlModule *m = pdl_module_at(module);
  if (!m || !pdl_find_export(*m, name))
    return nullptr;
  for (int i = 0; i < m->builtin->exportCount; i++)
    if (strcmp(m->builtin->exports[i].name, name) == 0)
      return m->builtin->exports[i].address;
  return nullptr;
}

bool pdl_unload(int module)
{
  if (module == -1)
    return false;
  pdl_release_module(module);
  return true;
}

void *pdl_image_address(int module, uint32_t rva)
{
  PdlModule *m = pdl_module_at(module);
  return m && m->image.inside(rva, 1) ? m->image.at(rva) : nullptr;
}

void *pdl_find_image_export(int module, const char *name)
{
  PdlModule *m = pdl_module_at(module);
  return m ? reinterpret_cast<void *>(uintptr_t(pdl_find_export(*m, name))) : nullptr;
}

void *pdl_resolved_import(int module, uint32_t slotRva)
{
  PdlModule *m = pdl_module_at(module);
  if (m)
    for (const PdlResolvedImport &r : m->imports)
      if (r.slotRva == slotRva)
        return r.address;
  return nullptr;
}

int pdl_module_ref_count(int module)
{
  PdlModule *m = pdl_module_at(module);
  return m ? m->refCount : 0;
}
