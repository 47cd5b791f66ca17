// The export directory of a mapped image: functions by name (linear, with regard to case) and by number.
#include "pdlLocal.h"
#include <string.h>

namespace
{
struct ExportDirectory
{
  uint32_t ordinalBase, functionCount, nameCount, functions, names, ordinals;
};

bool read_directory(const PdlModule &module, ExportDirectory &d)
{
  const PdlImage &image = module.image;
  uint32_t rva = module.exportDirectory;
  return rva && image.u32(rva + 16, d.ordinalBase) && image.u32(rva + 20, d.functionCount) &&
         image.u32(rva + 24, d.nameCount) && image.u32(rva + 28, d.functions) && image.u32(rva + 32, d.names) &&
         image.u32(rva + 36, d.ordinals);
}

uint64_t function_address(const PdlModule &module, const ExportDirectory &d, uint32_t index)
{
  uint32_t rva;
  if (index >= d.functionCount || !module.image.u32(d.functions + 4 * index, rva))
    return 0;
  return module.image.address(rva);
}
} // namespace

uint64_t pdl_find_export(const PdlModule &module, const char *name)
{
  ExportDirectory d;
  if (!read_directory(module, d))
    return 0;
  for (uint32_t i = 0; i < d.nameCount; i++)
  {
    uint32_t nameRva;
    uint16_t ordinal;
    if (!module.image.u32(d.names + 4 * i, nameRva) || !module.image.u16(d.ordinals + 2 * i, ordinal))
      return 0;
    const char *exported = module.image.text(nameRva);
    if (exported && strcmp(exported, name) == 0)
      return function_address(module, d, ordinal);
  }
  return 0;
}

uint64_t pdl_image_export_by_number(const PdlModule &module, uint32_t number)
{
  ExportDirectory d;
  if (!read_directory(module, d))
    return 0;
  int64_t index = int64_t(number) - int64_t(d.ordinalBase);
  if (index < 0 || index >= int64_t(d.functionCount))
    return 0;
  return function_address(module, d, uint32_t(index));
}
