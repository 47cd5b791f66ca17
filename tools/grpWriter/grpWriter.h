// Writes "GRP0" game-resource packs (index and data in one file) for tests, fuzz corpora and the
// demo data. Records are written in the order they were added; data follows the index.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class GrpWriter
{
public:
  // Class data as its factory reads it. A record without bytes is written with offset 0 (the pack
  // names the data but carries none).
  void addData(uint32_t classId, const std::string &name, const std::vector<uint8_t> &bytes);
  // A game resource made from the data dataName; an empty reference name stands for no resource.
  void addResource(const std::string &name, uint32_t classId, const std::string &dataName,
    const std::vector<std::string> &refs = {});

  // Names longer than 255 bytes throw std::length_error.
  std::vector<uint8_t> bytes() const;
  bool save(const char *path) const;

private:
  struct Data
  {
    uint32_t classId;
    std::string name;
    std::vector<uint8_t> bytes;
  };
  struct Resource
  {
    std::string name;
    uint32_t classId;
    std::string dataName;
    std::vector<std::string> refs;
  };
  std::vector<Data> data;
  std::vector<Resource> resources;
};

// Sample packs that together use every record kind; written into the folder (created when missing)
// as the starting corpus of fuzz_grp. The number of files.
int write_grp_corpus(const char *folder);
