// Writes synthetic 32-bit x86 PE images (the form of ".pdl" plug-ins) for tests and fuzz corpora:
// sections of given bytes, imports by name or number (from "MorvuEngine.CORE" or other plug-ins),
// exports and base relocations. The images carry no meaningful code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Header offsets the loader reads, for tests that damage an image on purpose.
enum PeLayout : uint32_t
{
  PE_HEADER_OFFSET = 0x80, // stored at 60
  PE_SECTION_COUNT = PE_HEADER_OFFSET + 6,
  PE_OPTIONAL_SIZE = PE_HEADER_OFFSET + 20,
  PE_ENTRY_POINT = PE_HEADER_OFFSET + 40,
  PE_IMAGE_BASE = PE_HEADER_OFFSET + 52,
  PE_EXPORT_DIR = PE_HEADER_OFFSET + 120,
  PE_IMPORT_DIR = PE_HEADER_OFFSET + 128,
  PE_RELOC_DIR = PE_HEADER_OFFSET + 160,
  PE_RELOC_SIZE = PE_HEADER_OFFSET + 164,
  PE_SECTION_TABLE = PE_HEADER_OFFSET + 24 + 224,
  PE_SECTION_BYTES = 40,
};

class PeImageWriter
{
public:
  explicit PeImageWriter(uint32_t imageBase = 0x10000000) : imageBase(imageBase) {}

  // Sections are placed at 0x1000, 0x2000, ... in the order added; returns the section's address.
  // virtualSize 0 means the byte count; a larger one ends the section in zero bytes.
  uint32_t addSection(const std::vector<uint8_t> &bytes, uint32_t virtualSize = 0);
  void setEntryPoint(uint32_t rva) { entryPoint = rva; }
  // Returns the position of the entry in its module's address table (see importSlot).
  int importByName(const std::string &module, const std::string &name);
  int importByNumber(const std::string &module, uint32_t number);
  void addExport(const std::string &name, uint32_t rva);
  void setOrdinalBase(uint32_t base) { ordinalBase = base; }
  // A relocation entry of the type (3: 32-bit absolute) at the address.
  void addRelocation(uint32_t rva, int type = 3);

  std::vector<uint8_t> build();
  // After build: the address-table slot of an import entry.
  uint32_t importSlot(const std::string &module, int position) const;
  uint32_t getImageBase() const { return imageBase; }

private:
  struct Section
  {
    std::vector<uint8_t> bytes;
    uint32_t rva, virtualSize;
  };
  struct ImportEntry
  {
    std::string name;
    uint32_t number; // used when name is empty
  };
  struct ImportModule
  {
    std::string name;
    std::vector<ImportEntry> entries;
    uint32_t slots = 0;
  };
  ImportModule &importModule(const std::string &name);
  std::vector<uint8_t> importSection(uint32_t rva);
  std::vector<uint8_t> exportSection(uint32_t rva) const;
  std::vector<uint8_t> relocSection() const;
  uint32_t nextRva() const { return 0x1000 * uint32_t(sections.size() + 1); }

  uint32_t imageBase, entryPoint = 0, ordinalBase = 1;
  std::vector<Section> sections;
  std::vector<ImportModule> imports;
  std::vector<std::pair<std::string, uint32_t>> exports;
  std::vector<std::pair<uint32_t, int>> relocations;
};

// A minimal plug-in image exporting "entry", "make_graph" and "set_translator", with an engine
// import and one relocation, as used for corpora and demo data.
std::vector<uint8_t> sample_plugin_image();
// Sample images for the fuzz_pdl starting corpus; returns the number written.
int write_pdl_corpus(const char *folder);
