#include "peWriter.h"
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace
{
const uint32_t FILE_ALIGN = 0x200, HEADERS_SIZE = 0x400;

void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
  if (b.size() < at + 4)
    b.resize(at + 4);
  for (int i = 0; i < 4; i++)
    b[at + i] = uint8_t(v >> (8 * i));
}

void put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
  if (b.size() < at + 2)
    b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

size_t put_text(std::vector<uint8_t> &b, const std::string &s)
{
  size_t at = b.size();
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return at;
}

uint32_t align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }
} // namespace

uint32_t PeImageWriter::addSection(const std::vector<uint8_t> &bytes, uint32_t virtualSize)
{
  uint32_t rva = nextRva();
  if (bytes.size() > 0xF000 || virtualSize > 0xF000)
    throw std::length_error("pe writer: sections hold at most 60 KB");
  sections.push_back({bytes, rva, virtualSize ? virtualSize : uint32_t(bytes.size())});
  return rva;
}

PeImageWriter::ImportModule &PeImageWriter::importModule(const std::string &name)
{
  for (ImportModule &m : imports)
    if (m.name == name)
      return m;
  imports.push_back({name, {}});
  return imports.back();
}

int PeImageWriter::importByName(const std::string &module, const std::string &name)
{
  ImportModule &m = importModule(module);
  m.entries.push_back({name, 0});
  return int(m.entries.size()) - 1;
}

int PeImageWriter::importByNumber(const std::string &module, uint32_t number)
{
  ImportModule &m = importModule(module);
  m.entries.push_back({"", number});
  return int(m.entries.size()) - 1;
}

void PeImageWriter::addExport(const std::string &name, uint32_t rva) { exports.push_back({name, rva}); }
void PeImageWriter::addRelocation(uint32_t rva, int type) { relocations.push_back({rva, type}); }

uint32_t PeImageWriter::importSlot(const std::string &module, int position) const
{
  for (const ImportModule &m : imports)
    if (m.name == module)
      return m.slots + 4 * uint32_t(position);
  throw std::invalid_argument("pe writer: no such import module");
}

// Descriptors, then per module its lookup table, its address table, hint/name entries, its name.
std::vector<uint8_t> PeImageWriter::importSection(uint32_t rva)
{
  std::vector<uint8_t> b((imports.size() + 1) * 20, 0);
  for (size_t d = 0; d < imports.size(); d++)
  {
    ImportModule &m = imports[d];
    size_t n = m.entries.size() + 1;
    size_t lookup = b.size(), slots = lookup + 4 * n;
    b.resize(slots + 4 * n, 0);
    for (size_t i = 0; i < m.entries.size(); i++)
    {
      const ImportEntry &e = m.entries[i];
      uint32_t value;
      if (e.name.empty())
        value = 0x80000000u | e.number;
      else
      {
        if (b.size() % 2)
          b.push_back(0);
        value = rva + uint32_t(b.size());
        b.push_back(0); // hint
        b.push_back(0);
        put_text(b, e.name);
      }
      put32(b, lookup + 4 * i, value);
      put32(b, slots + 4 * i, value);
    }
    uint32_t name = rva + uint32_t(put_text(b, m.name));
    put32(b, d * 20 + 0, rva + uint32_t(lookup));
    put32(b, d * 20 + 12, name);
    put32(b, d * 20 + 16, rva + uint32_t(slots));
    m.slots = rva + uint32_t(slots);
  }
  return b;
}

std::vector<uint8_t> PeImageWriter::exportSection(uint32_t rva) const
{
  const uint32_t n = uint32_t(exports.size());
  std::vector<uint8_t> b(40 + 10 * n, 0);
  const uint32_t functions = 40, names = functions + 4 * n, ordinals = names + 4 * n;
  put32(b, 16, ordinalBase);
  put32(b, 20, n);
  put32(b, 24, n);
  put32(b, 28, rva + functions);
  put32(b, 32, rva + names);
  put32(b, 36, rva + ordinals);
  for (uint32_t i = 0; i < n; i++)
  {
    put32(b, functions + 4 * i, exports[i].second);
    put16(b, ordinals + 2 * i, uint16_t(i));
    put32(b, names + 4 * i, rva + uint32_t(put_text(b, exports[i].first)));
  }
  return b;
}

std::vector<uint8_t> PeImageWriter::relocSection() const
{
  std::vector<uint8_t> b;
  std::vector<std::pair<uint32_t, int>> rest = relocations;
  while (!rest.empty())
  {
    uint32_t page = rest.front().first & ~0xFFFu;
    size_t block = b.size();
    b.resize(block + 8);
    std::vector<std::pair<uint32_t, int>> later;
    for (const auto &r : rest)
      if ((r.first & ~0xFFFu) == page)
        put16(b, b.size(), uint16_t(r.second << 12 | (r.first & 0xFFF)));
      else
        later.push_back(r);
    if ((b.size() - block) % 4)
      put16(b, b.size(), 0); // padding entry
    put32(b, block, page);
    put32(b, block + 4, uint32_t(b.size() - block));
    rest = later;
  }
  return b;
}

std::vector<uint8_t> PeImageWriter::build()
{
  std::vector<Section> all = sections;
  uint32_t importRva = 0, exportRva = 0, exportSize = 0, relocRva = 0, relocSize = 0;
  auto add = [&](std::vector<uint8_t> bytes) {
    uint32_t rva = 0x1000 * uint32_t(all.size() + 1);
    all.push_back({bytes, rva, uint32_t(bytes.size())});
    return rva;
  };
  if (!imports.empty())
  {
    importRva = 0x1000 * uint32_t(all.size() + 1);
    add(importSection(importRva));
  }
  if (!exports.empty())
  {
    exportRva = 0x1000 * uint32_t(all.size() + 1);
    std::vector<uint8_t> e = exportSection(exportRva);
    exportSize = uint32_t(e.size());
    add(e);
  }
  if (!relocations.empty())
  {
    std::vector<uint8_t> r = relocSection();
    relocSize = uint32_t(r.size());
    relocRva = add(r);
  }
  if (all.size() > 17)
    throw std::length_error("pe writer: too many sections for the header area");

  std::vector<uint8_t> out(HEADERS_SIZE, 0);
  out[0] = 'M';
  out[1] = 'Z';
  put32(out, 60, PE_HEADER_OFFSET);
  memcpy(&out[PE_HEADER_OFFSET], "PE\0\0", 4);
  put16(out, PE_HEADER_OFFSET + 4, 0x14C); // i386
  put16(out, PE_SECTION_COUNT, uint16_t(all.size()));
  put16(out, PE_OPTIONAL_SIZE, 224);
  put16(out, PE_HEADER_OFFSET + 22, 0x2102); // executable, 32-bit, DLL
  put16(out, PE_HEADER_OFFSET + 24, 0x10B); // PE32
  put32(out, PE_ENTRY_POINT, entryPoint);
  put32(out, PE_IMAGE_BASE, imageBase);
  put32(out, PE_HEADER_OFFSET + 56, 0x1000);
  put32(out, PE_HEADER_OFFSET + 60, FILE_ALIGN);
  put32(out, PE_HEADER_OFFSET + 80, 0x1000 * uint32_t(all.size() + 1));
  put32(out, PE_HEADER_OFFSET + 84, HEADERS_SIZE);
  put32(out, PE_HEADER_OFFSET + 116, 16);
  put32(out, PE_EXPORT_DIR, exportRva);
  put32(out, PE_EXPORT_DIR + 4, exportSize);
  put32(out, PE_IMPORT_DIR, importRva);
  put32(out, PE_RELOC_DIR, relocRva);
  put32(out, PE_RELOC_SIZE, relocSize);
  for (size_t i = 0; i < all.size(); i++)
  {
    const Section &s = all[i];
    size_t at = PE_SECTION_TABLE + i * PE_SECTION_BYTES;
    snprintf(reinterpret_cast<char *>(&out[at]), 8, ".s%zu", i);
    uint32_t raw = uint32_t(out.size());
    put32(out, at + 8, s.virtualSize);
    put32(out, at + 12, s.rva);
    put32(out, at + 16, uint32_t(s.bytes.size()));
    put32(out, at + 20, s.bytes.empty() ? 0 : raw);
    out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    out.resize(align(uint32_t(out.size()), FILE_ALIGN), 0);
  }
  return out;
}

std::vector<uint8_t> sample_plugin_image()
{
  PeImageWriter w;
  std::vector<uint8_t> code(64, 0xCC);
  uint32_t text = w.addSection(code);
  std::vector<uint8_t> data(16, 0);
  put32(data, 0, w.getImageBase() + text + 8); // an absolute address into the code
  uint32_t dataRva = w.addSection(data, 0x100);
  w.setEntryPoint(text);
  w.addExport("entry", text + 4);
  w.addExport("make_graph", text + 8);
  w.addExport("set_translator", text + 12);
  w.importByName("MorvuEngine.CORE", "@dlmalloc@4");
  w.importByName("MorvuEngine.CORE", "engine");
  w.addRelocation(dataRva);
  return w.build();
}

int write_pdl_corpus(const char *folder)
{
  mkdir(folder, 0777);
  std::vector<std::vector<uint8_t>> images = {sample_plugin_image()};
  PeImageWriter plain;
  plain.addSection({1, 2, 3, 4});
  images.push_back(plain.build());
  PeImageWriter importer;
  uint32_t t = importer.addSection(std::vector<uint8_t>(32, 0));
  importer.importByName("other.pdl", "make_graph");
  importer.importByNumber("other.pdl", 2);
  importer.importByName("morvuengine.core", "cdebug");
  importer.addExport("entry", t);
  importer.addRelocation(t, 3);
  importer.addRelocation(t + 4, 0);
  importer.addRelocation(t + 8, 10);
  images.push_back(importer.build());
  int n = 0;
  for (size_t i = 0; i < images.size(); i++)
  {
    std::string path = std::string(folder) + "/image" + std::to_string(i);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
      continue;
    bool ok = fwrite(images[i].data(), 1, images[i].size(), f) == images[i].size();
    n += fclose(f) == 0 && ok ? 1 : 0;
  }
  return n;
}
