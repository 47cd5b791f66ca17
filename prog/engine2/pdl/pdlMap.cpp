// Reading and mapping an image: headers, sections into plugin_allocator memory, then imports and
// base relocations. Every address taken from the image is checked against the mapped span.
#include "pdlLocal.h"
#include <memory/mvu_mem.h>
#include <new>
#include <string.h>

namespace
{
const uint32_t PAGE = 4096;
const int HEADER_BYTES = 200, SECTION_BYTES = 40;
// Plug-ins are small; a span beyond this is a damaged header, refused rather than allocated.
const uint64_t MAX_IMAGE_SPAN = 64u << 20;

uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

struct Section
{
  uint32_t virtualSize, address, rawSize, rawOffset;
};

// Owns the section table (main allocator) for the duration of the mapping.
struct SectionTable
{
  uint8_t *bytes;
  int count;
  ~SectionTable() { main_allocator->free(bytes); }
  Section operator[](int i) const
  {
    const uint8_t *p = bytes + i * SECTION_BYTES;
    return {get32(p + 8), get32(p + 12), get32(p + 16), get32(p + 20)};
  }
};
} // namespace

bool PdlImage::u32(uint32_t rva, uint32_t &out) const
{
  if (!inside(rva, 4))
    return false;
  out = get32(at(rva));
  return true;
}

bool PdlImage::u16(uint32_t rva, uint16_t &out) const
{
  if (!inside(rva, 2))
    return false;
  out = get16(at(rva));
  return true;
}

const char *PdlImage::text(uint32_t rva) const
{
  if (!inside(rva, 1))
    return nullptr;
  const char *p = reinterpret_cast<const char *>(at(rva));
  return memchr(p, 0, span - (rva - lowest)) ? p : nullptr;
}

void pdl_destroy_module(PdlModule *module)
{
  plugin_allocator->free(module->raw);
  module->~PdlModule();
  data_allocator->free(module);
}

bool pdl_apply_relocations(const PdlImage &image, uint32_t directory, uint32_t directorySize, uint32_t delta)
{
  for (uint32_t consumed = 0; consumed < directorySize;)
  {
    uint32_t block = directory + consumed, page, size;
    if (!image.u32(block, page) || !image.u32(block + 4, size) || size < 8 || !image.inside(block, size))
      return false;
    for (uint32_t e = 0; e < (size - 8) / 2; e++)
    {
      uint16_t entry = get16(image.at(block + 8 + 2 * e));
      if (entry >> 12 != 3)
        continue;
      uint32_t target = page + (entry & 0xFFF), value;
      if (!image.u32(target, value))
        return false;
      value += delta;
      uint8_t *p = image.at(target);
      for (int i = 0; i < 4; i++)
        p[i] = uint8_t(value >> (8 * i));
    }
    consumed += size;
  }
  return true;
}

static PdlModule *new_module(const uint8_t *header, uint64_t lowest, uint64_t span)
{
  PdlModule *module = new (data_allocator->alloc(sizeof(PdlModule))) PdlModule;
  module->raw = plugin_allocator->alloc(size_t(span + PAGE));
  uintptr_t base = (uintptr_t(module->raw) + PAGE - 1) & ~uintptr_t(PAGE - 1);
  module->image = {reinterpret_cast<uint8_t *>(base), uint32_t(lowest), uint32_t(span)};
  memset(module->image.mem, 0, size_t(span)); // gaps between sections read as zero too
  module->exportDirectory = get32(header + 120);
  module->importDirectory = get32(header + 128);
  module->entryPoint = get32(header + 40);
  return module;
}

PdlModule *pdl_map_image(IGenLoad &stream, int size)
{
  const int start = stream.tell();
  uint8_t mz[2];
  stream.read(mz, 2);
  if (mz[0] != 0x4D || mz[1] != 0x5A)
    return nullptr;
  stream.seekAbsolute(start + 60);
  uint32_t headerOffset = uint32_t(stream.readInt());
  if (headerOffset == 0 || headerOffset >= uint32_t(size) || headerOffset > uint32_t(INT32_MAX - start - HEADER_BYTES))
    return nullptr;
  uint8_t header[HEADER_BYTES];
  stream.seekAbsolute(start + int(headerOffset));
  stream.read(header, HEADER_BYTES);
  const int count = get16(header + 6);
  if (count == 0)
    return nullptr;
  stream.seekAbsolute(start + int(headerOffset) + 24 + get16(header + 20));
  SectionTable sections{static_cast<uint8_t *>(main_allocator->alloc(size_t(count) * SECTION_BYTES)), count};
  stream.read(sections.bytes, count * SECTION_BYTES);

  uint64_t lowest = UINT32_MAX, end = 0;
  for (int i = 0; i < count; i++)
  {
    Section s = sections[i];
    lowest = s.address < lowest ? s.address : lowest;
    uint64_t sEnd = uint64_t(s.address) + (s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize);
    end = sEnd > end ? sEnd : end;
    if (uint64_t(s.rawOffset) + s.rawSize > uint32_t(size) || int64_t(start) + s.rawOffset > INT32_MAX)
      return nullptr; // raw data outside the image
  }
  if (end - lowest > MAX_IMAGE_SPAN || end > UINT32_MAX)
    return nullptr;

  PdlModule *module = new_module(header, lowest, end - lowest);
  struct Undo
  {
    PdlModule *m;
    ~Undo()
    {
      if (m)
        pdl_destroy_module(m);
    }
  } undo{module};
  for (int i = 0; i < count; i++)
  {
    Section s = sections[i];
    stream.seekAbsolute(start + int(s.rawOffset));
    stream.read(module->image.at(s.address), int(s.rawSize));
  }
  if (!pdl_resolve_imports(*module))
    return nullptr;
  uint32_t delta = uint32_t(uintptr_t(module->image.mem) - uintptr_t(lowest)) - get32(header + 52);
  if (!pdl_apply_relocations(module->image, get32(header + 160), get32(header + 164), delta))
    return nullptr;
  undo.m = nullptr;
  return module;
}
