// The trees the data-block benchmarks time, in each form: ".blk" text, binary, and JSON for the peers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BlkForms
{
  std::string text, json;
  std::vector<uint8_t> binary;
};

// SMALL_TREE sections give about 100 KB of text, LARGE_TREE about 10 MB.
constexpr int SMALL_TREE = 64, LARGE_TREE = 6400;
const BlkForms &blk_forms(int sections);
