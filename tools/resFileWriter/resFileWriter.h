// Writes legacy resource files (an int32 class id, then the object's own data) for tests, fuzz
// corpora and the demo data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> resource_file_bytes(uint32_t classId, const std::vector<uint8_t> &objectData);
bool save_resource_file(const char *path, uint32_t classId, const std::vector<uint8_t> &objectData);

// The four characters, first character lowest, as a class id.
constexpr uint32_t make_class_id(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Sample resource files for the fuzz_resFile starting corpus; returns the number written.
int write_res_file_corpus(const char *folder);
