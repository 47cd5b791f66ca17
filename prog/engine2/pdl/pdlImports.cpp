// Import resolution: "MorvuEngine.CORE" entries by name from the engine table, other plug-ins by
// module name (loaded on demand), their entries by number or by name from the export table.
#include "pdlLocal.h"
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>
#include <string.h>

const char PDL_ENGINE_MODULE[] = "MorvuEngine.CORE";

namespace
{
const uint32_t BY_NUMBER = 0x80000000u;
const int DESCRIPTOR_BYTES = 20;

struct Descriptor
{
  uint32_t lookup, name, addresses;
};

bool read_descriptor(const PdlImage &image, uint32_t rva, Descriptor &d)
{
  return image.u32(rva, d.lookup) && image.u32(rva + 12, d.name) && image.u32(rva + 16, d.addresses);
}

// Writes the slot (the image is 32-bit: it holds the low half) and records the full address.
bool store(PdlModule &module, uint32_t slot, void *address)
{
  uint8_t *p = module.image.at(slot);
  uint32_t low = uint32_t(uintptr_t(address));
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(low >> (8 * i));
  return module.imports.append({slot, address}) >= 0;
}

void *resolve_entry(PdlModule &module, uint32_t value, int source)
{
  if (source < 0)
  {
    if (value & BY_NUMBER)
      return nullptr;
    const char *name = module.image.text(value + 2);
    return name ? pdl_engine_import(name) : nullptr;
  }
  PdlModule &from = *pdl_module_at(source);
  uint64_t address = 0;
  if (value & BY_NUMBER)
    address = pdl_image_export_by_number(from, value & ~BY_NUMBER);
  else if (const char *name = module.image.text(value + 2))
    address = pdl_find_export(from, name);
  return reinterpret_cast<void *>(uintptr_t(address));
}

// The index of the plug-in an import names, adding one reference or loading it; -1 on failure.
int import_module(const char *name)
{
  int index = pdl_find_module(name);
  if (index >= 0)
  {
    pdl_module_at(index)->refCount++;
    return index;
  }
  FILE *file = file_open(name, FILE_OPEN_READ);
  if (!file)
    return -1;
  FileLoadStream stream(file);
  int length = file_length(file); // -1 would mean "size in the stream"
  index = length < 0 ? -1 : pdl_load_image(name, stream, length);
  stream.close();
  return index;
}
} // namespace

bool pdl_resolve_imports(PdlModule &module)
{
  if (!module.importDirectory)
    return true;
  const PdlImage &image = module.image;
  for (uint32_t rva = module.importDirectory;; rva += DESCRIPTOR_BYTES)
  {
    Descriptor d;
    if (!read_descriptor(image, rva, d))
      return false;
    if (d.lookup == 0)
      return true;
    const char *name = image.text(d.name);
    if (!name)
      return false;
    int source = -1;
    if (compare_strings_nocase(name, PDL_ENGINE_MODULE) != 0 && (source = import_module(name)) < 0)
      return false;
    for (uint32_t i = 0;; i++)
    {
      uint32_t value, slot = d.addresses + 4 * i;
      if (!image.u32(d.lookup + 4 * i, value))
        return false;
      if ((value & ~BY_NUMBER) == 0)
        break;
      void *address = resolve_entry(module, value, source);
      if (!address || !image.inside(slot, 4) || !store(module, slot, address))
        return false;
    }
  }
}

// Releases the plug-ins the image imports (after its own count reached 0).
void pdl_release_imports(const PdlModule &module)
{
  if (!module.importDirectory)
    return;
  for (uint32_t rva = module.importDirectory;; rva += DESCRIPTOR_BYTES)
  {
    Descriptor d;
    if (!read_descriptor(module.image, rva, d) || d.lookup == 0)
      return;
    const char *name = module.image.text(d.name);
    if (!name)
      return;
    if (compare_strings_nocase(name, PDL_ENGINE_MODULE) != 0)
    {
      int index = pdl_find_module(name);
      if (index >= 0)
        pdl_release_module(index);
    }
  }
}
