// Parsing and looking up a ~100 KB ".blk" in text and binary form, against a plain read of the
// same file. Bytes processed are the file's size, so the rates compare directly.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_files.h>
#include <benchmark/benchmark.h>
#include "blkWriter.h"
#include <string>
#include <vector>

namespace
{
// Writes one generated tree to disk as text and as binary, then times reading the raw bytes,
// parsing them, and parsing plus lookups by name. Each benchmark calls setup before its loop, and
// the first call creates both files for the whole process. make_tree and BM_LoadAndLookUp must
// agree on key names and nesting, because the lookups fall back to defaults instead of failing.
const char *const TEXT_FILE = "bench_100k.blk";
const char *const BINARY_FILE = "bench_100k.blk.bin";

// A settings-like tree: 64 sections of 25 typed params plus nested blocks, about 100 KB of text.
DataBlock make_tree()
{
  DataBlock root;
  for (int s = 0; s < 64; s++)
  {
    DataBlock *sec = root.addNewBlock(("section" + std::to_string(s)).c_str());
    for (int p = 0; p < 5; p++)
    {
      std::string k = "key" + std::to_string(p);
      sec->addInt((k + "_int").c_str(), s * 100 + p);
      sec->addReal((k + "_real").c_str(), float(s) / (p + 3));
      sec->addStr((k + "_str").c_str(), ("value of section " + std::to_string(s) + " key " + std::to_string(p)).c_str());
      sec->addPoint3((k + "_pos").c_str(), {float(s), float(p), 0.5f});
      sec->addBool((k + "_on").c_str(), (s + p) % 2 == 0);
    }
    DataBlock *sub = sec->addNewBlock("lod");
    // All eight children share the name "level", so a reader has to walk them by index, as
    // BM_LoadAndLookUp does.
    for (int l = 0; l < 8; l++)
    {
      DataBlock *lod = sub->addNewBlock("level");
      lod->addReal("range", 10.0f * l);
      lod->addStr("mesh", ("meshes/section" + std::to_string(s) + "_lod" + std::to_string(l) + ".dmf").c_str());
      lod->addColor("tint", E3DCOLOR(uint8_t(s), uint8_t(l * 30), 200, 255));
    }
  }
  return root;
}

// Both files come from the same tree, so the text and binary rows parse equal content.
struct Files
{
  Files()
  {
    add_base_path("");
    DataBlock tree = make_tree();
    write_blk_file(TEXT_FILE, tree, BlkForm::Text);
    write_blk_file(BINARY_FILE, tree, BlkForm::Binary);
  }
};

// The file must already exist, so callers run setup first.
int64_t file_size(const char *name)
{
  FILE *f = file_open(name, FILE_OPEN_READ);
  int64_t n = file_length(f);
  file_close(f);
  return n;
}

// The local static is constructed on the first call only, so later benchmarks reuse the files.
void setup()
{
  static Files files;
}

void BM_PlainRead(benchmark::State &state, const char *name)
{
  setup();
  int64_t size = file_size(name);
  std::vector<char> buf(size);
  for (auto _ : state)
  {
    // The file is opened inside the loop because DataBlock(name) also opens it on each iteration.
    NamedFileLoadStream crd(name);
    crd.read(buf.data(), int(size));
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_Load(benchmark::State &state, const char *name)
{
  setup();
  int64_t size = file_size(name);
  for (auto _ : state)
  {
    // The tree is destroyed at the end of each iteration, so its release is part of the measured
    // time.
    DataBlock blk(name);
    benchmark::DoNotOptimize(blk.blockCount());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// Every value of the loaded tree by name, the way settings readers do it.
void BM_LoadAndLookUp(benchmark::State &state, const char *name)
{
  setup();
  int64_t size = file_size(name);
  for (auto _ : state)
  {
    DataBlock blk(name);
    int64_t sum = 0;
    for (int s = 0; s < blk.blockCount(); s++)
    {
      const DataBlock *sec = blk.getBlock(s);
      for (int p = 0; p < 5; p++)
      {
        std::string k = "key" + std::to_string(p);
        // The sum only keeps the lookups from being optimised away. Section 2, key 3 adds 203 for
        // the int, 0 for 2 / 6 cut to an integer, 118 for the 'v' of the string and 0 for false.
        sum += sec->getInt((k + "_int").c_str(), 0);
        sum += int64_t(sec->getReal((k + "_real").c_str(), 0));
        sum += sec->getStr((k + "_str").c_str(), "")[0];
        sum += sec->getBool((k + "_on").c_str(), false);
      }
      const DataBlock *lod = sec->getBlockByNameEx("lod");
      // The name is resolved to an id once, so the loop compares integers rather than strings. The
      // ranges 0 to 70 add 280 per section.
      int levelId = lod->getNameId("level");
      for (int l = 0; l < lod->blockCount(); l++)
        if (lod->getBlock(l)->getBlockNameId() == levelId)
          sum += int64_t(lod->getBlock(l)->getReal("range", 0));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
} // namespace

BENCHMARK_CAPTURE(BM_PlainRead, text, TEXT_FILE);
BENCHMARK_CAPTURE(BM_Load, text, TEXT_FILE);
BENCHMARK_CAPTURE(BM_LoadAndLookUp, text, TEXT_FILE);
BENCHMARK_CAPTURE(BM_PlainRead, binary, BINARY_FILE);
BENCHMARK_CAPTURE(BM_Load, binary, BINARY_FILE);
BENCHMARK_CAPTURE(BM_LoadAndLookUp, binary, BINARY_FILE);
