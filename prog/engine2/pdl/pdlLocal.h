// Private to the plug-in loader: the module record, checked access to a mapped image and the
// loader's steps.
#pragma once
#include <pdl/mvu_pdl.h>
#include <generic/mvu_dynArray.h>
#include <util/mvu_string.h>
#include <cstdint>

// A mapped image: relative address a is at mem + (a - lowest); span bytes are mapped.
struct PdlImage
{
  uint8_t *mem = nullptr;
  uint32_t lowest = 0, span = 0;

  bool inside(uint32_t rva, uint32_t n) const { return rva >= lowest && uint64_t(rva - lowest) + n <= span; }
  uint8_t *at(uint32_t rva) const { return mem + (rva - lowest); }
  // False outside the image.
  bool u32(uint32_t rva, uint32_t &out) const;
  bool u16(uint32_t rva, uint16_t &out) const;
  // A NUL-terminated text that ends inside the image; null otherwise.
  const char *text(uint32_t rva) const;
  uint64_t address(uint32_t rva) const { return uint64_t(uintptr_t(mem)) - lowest + rva; }
};

struct PdlResolvedImport
{
  uint32_t slotRva;
  void *address;
};

struct PdlModule
{
  void *raw = nullptr;
  PdlImage image;
  uint32_t exportDirectory = 0, importDirectory = 0;
  uint32_t entryPoint = 0; // relative; 0 when the image has none
  DynString name;
  int refCount = 0;
  const PdlBuiltinModule *builtin = nullptr;
  Tab<PdlResolvedImport> imports;

  PdlModule() : imports(data_allocator) {}
};

extern const char PDL_ENGINE_MODULE[]; // "MorvuEngine.CORE"

// Null for a malformed image or one whose imports do not resolve.
PdlModule *pdl_map_image(IGenLoad &stream, int size);
void pdl_destroy_module(PdlModule *module);
// Applies the HIGHLOW entries of the relocation blocks; false for a malformed block.
bool pdl_apply_relocations(const PdlImage &image, uint32_t directory, uint32_t directorySize, uint32_t delta);
bool pdl_resolve_imports(PdlModule &module);
void pdl_release_imports(const PdlModule &module);
// The address of an engine entry by byte-wise name; null when it has none.
void *pdl_engine_import(const char *name);
// The export's function address in the image's memory; 0 when absent.
uint64_t pdl_find_export(const PdlModule &module, const char *name);
uint64_t pdl_image_export_by_number(const PdlModule &module, uint32_t number);

// The module table.
int pdl_load_image(const char *moduleName, IGenLoad &stream, int size);
int pdl_find_module(const char *name);
PdlModule *pdl_module_at(int index);
bool pdl_release_module(int index);
// Calls the built-in entry point when the image has one.
void pdl_call_entry(const PdlModule *module, int index, int reason);
