// Writes ".blk" data in every form the DataBlock loader reads (text, binary "blk ", the
// length-prefixed text container, binary inside a zlib stream) for tests, fuzz corpora and data tools.
#pragma once
#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <cstdint>
#include <string>
#include <vector>

enum class BlkForm
{
  Text,
  Binary,
  TextContainer,
  ZlibBinary,
};

std::vector<uint8_t> blk_bytes(const DataBlock &blk, BlkForm form);
bool write_blk_file(const char *path, const DataBlock &blk, BlkForm form);

// Sample trees that together use every param type, nesting, duplicates and odd strings.
std::vector<DataBlock> blk_sample_trees();
// Writes each sample in each form into the folder (created when missing); the number of files.
int write_blk_corpus(const char *folder);
