// Native plug-in modules (".pdl"): 32-bit x86 PE images read through the engine's streams, mapped
// into allocator memory, with their imports resolved and base relocations applied, shared by name
// and reference counted. No code of an image is ever run: each module name resolves to a built-in
// module compiled into the program, whose entry point and exports stand in for the image's.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <cstdint>

// Returns the module index, or -1.
int pdl_load(const char *name);
// The image starts at the stream's position; size -1: an int32 size is read first.
int pdl_load_stream(const char *name, IGenLoad &stream, int size);
// The built-in export of that name when the image exports it; null otherwise.
void *pdl_get_proc(int module, const char *name);
bool pdl_unload(int module);

class PdlEngineInterface
{
public:
  virtual int query(int id, int arg);
  virtual void notify(int id, int arg);
  virtual void reserved2() {}
  virtual void reserved3() {}
  int32_t version = 256;

protected:
  ~PdlEngineInterface() = default;
};
PdlEngineInterface *get_pdl_engine_interface();

// What stands in for an image's code: its module name (as loaded, "x.pdl" or the import name,
// matched without regard to case), its exports and its entry point (index, reason, 0).
struct PdlBuiltinExport
{
  const char *name;
  void *address;
};
struct PdlBuiltinModule
{
  const char *name;
  const PdlBuiltinExport *exports;
  int exportCount;
  void (*entryPoint)(int module, int reason, int reserved); // may be null
};
// The object stays registered (not copied); a second module of the same name is ignored.
void register_pdl_builtin_module(const PdlBuiltinModule *module);

// Inspection of a mapped image, for tools and tests: the memory of a relative address (null outside
// the image or for an empty slot), the mapped address of a named export of the image, and the
// full address an import slot was resolved to (the slot itself holds its low 32 bits).
void *pdl_image_address(int module, uint32_t rva);
void *pdl_find_image_export(int module, const char *name);
void *pdl_resolved_import(int module, uint32_t slotRva);
int pdl_module_ref_count(int module);
