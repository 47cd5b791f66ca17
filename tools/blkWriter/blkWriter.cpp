/*
 * Serialises a DataBlock through a memory stream and then wraps the result as the chosen form
 * asks. Binary and text come out as saved, the container puts a 12-byte header before the text,
 * and the zlib form compresses the binary. The file and corpus writers both go through blk_bytes,
 * so a sample on disk has the same bytes a test gets in memory.
 */
#include "blkWriter.h"
#include <ioSys/mvu_memIo.h>
#include <zlib.h>
#include <cstdio>
#include <filesystem>
#include <string>

static std::vector<uint8_t> deflated(const std::vector<uint8_t> &raw)
{
  // compressBound gives the worst-case size, so the buffer is large enough for data that does not
  // shrink. compress2 then replaces len with the real size, which the resize below relies on.
  uLongf len = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(len);
  // A failed compression gives an empty vector, which blk_bytes passes on as it is.
  if (compress2(out.data(), &len, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(len);
  return out;
}

std::vector<uint8_t> blk_bytes(const DataBlock &blk, BlkForm form)
{
  MemorySaveStream cwr;
  if (form == BlkForm::Binary || form == BlkForm::ZlibBinary)
    blk.saveBinary(cwr);
  else
    blk.saveText(cwr, 0);
  std::vector<uint8_t> body = cwr.bytes();
  if (form == BlkForm::ZlibBinary)
    return deflated(body);
  if (form != BlkForm::TextContainer)
    return body;
  uint32_t n = uint32_t(body.size());
  // The length counts the text alone, not these 12 bytes, and is stored low byte first: 300 bytes
  // of text give 2C 01 00 00.
  std::vector<uint8_t> out = {0x00, 0x00, 'S', 'B', uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), 0x00, 'b', 'l', 'k'};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool write_blk_file(const char *path, const DataBlock &blk, BlkForm form) { return write_bytes_file(path, blk_bytes(blk, form)); }

std::vector<DataBlock> blk_sample_trees()
{
  std::vector<DataBlock> trees(3);
  DataBlock &all = trees[0];
  all.addStr("str", "text with ~ tilde, \"quotes\"\tand\nbreaks");
  all.addInt("int", -12345);
  all.addReal("real", 0.125f);
  all.addPoint2("p2", {1, 2});
  all.addPoint3("p3", {1, 2, 3});
  all.addPoint4("p4", {1, 2, 3, 4});
  all.addIPoint2("ip2", {-1, 1});
  all.addIPoint3("ip3", {7, 8, 9});
  all.addBool("bool", true);
  all.addColor("color", E3DCOLOR(255, 128, 0, 64));
  all.addTm("tm", {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {10, 20, 30}}});

  DataBlock &nested = trees[1];
  DataBlock *video = nested.addNewBlock("video");
  video->addIPoint2("resolution", {1024, 768});
  video->addBool("windowed", false);
  DataBlock *deep = video->addNewBlock("deeper")->addNewBlock("deepest");
  deep->addStr("same", "shared text");
  // A second block named "video" beside the first, repeating a string already used deeper in the
  // tree.
  nested.addNewBlock("video")->addStr("same", "shared text");
  nested.addNewBlock("empty");

  DataBlock &odd = trees[2];
  odd.addStr("", "");
  odd.addStr("name with spaces", "//not a comment");
  odd.addInt("dup", 1);
  odd.addInt("dup", 2);
  odd.addNewBlock("include")->addReal("tiny", 1e-30f);
  return trees;
}

int write_blk_corpus(const char *folder)
{
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  static const BlkForm forms[] = {BlkForm::Text, BlkForm::Binary, BlkForm::TextContainer};
  int files = 0;
  std::vector<DataBlock> trees = blk_sample_trees();
  for (size_t t = 0; t < trees.size(); t++)
    for (BlkForm form : forms)
    {
      // The second number is the BlkForm value: sample1_2.blk is tree 1 as a text container. Three
      // trees in three forms give up to nine files.
      std::string path = std::string(folder) + "/sample" + std::to_string(t) + "_" + std::to_string(int(form)) + ".blk";
      files += write_blk_file(path.c_str(), trees[t], form) ? 1 : 0;
    }
  return files;
}
