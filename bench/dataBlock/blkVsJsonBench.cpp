// One settings-like tree of about 100 KB and 10 MB of ".blk" text: loading it from our text and binary
// forms and saving it in both, each timed per whole tree against RapidJSON parsing and writing the same
// tree as JSON (jsonPeers.cpp). The binary rows too are against JSON text, not a binary peer: the tree
// repeats names within a block, which the binary DOMs at hand (nlohmann's MessagePack, CBOR, BSON) keep
// once, so they would read and write a smaller tree. Every load builds the whole tree and tears it down.
#include "blkTrees.h"
#include <fairRounds.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Sections of 25 typed params and a block of eight nested levels: about 1.6 KB of text each.
DataBlock make_tree(int sections)
{
  DataBlock root;
  for (int s = 0; s < sections; s++)
  {
    DataBlock *sec = root.addNewBlock(("section" + std::to_string(s % 500)).c_str());
    for (int p = 0; p < 5; p++)
    {
      std::string k = "key" + std::to_string(p);
      sec->addInt((k + "_int").c_str(), s * 100 + p);
      sec->addReal((k + "_real").c_str(), float(s) / (p + 3));
      sec->addStr((k + "_str").c_str(), ("value of section " + std::to_string(s) + " key " + std::to_string(p)).c_str());
      sec->addPoint3((k + "_pos").c_str(), {float(s), float(p) * 0.25f, 0.5f});
      sec->addBool((k + "_on").c_str(), (s + p) % 2 == 0);
    }
    DataBlock *sub = sec->addNewBlock("lod");
    for (int l = 0; l < 8; l++)
    {
      DataBlock *lod = sub->addNewBlock("level");
      lod->addReal("range", 10.0f * l + 0.125f);
      lod->addStr("mesh", ("meshes/section" + std::to_string(s) + "_lod" + std::to_string(l) + ".dmf").c_str());
      lod->addColor("tint", E3DCOLOR(uint8_t(s), uint8_t(l * 30), 200, 255));
    }
  }
  return root;
}

void append_json_string(std::string &out, const char *s)
{
  out += '"';
  for (; *s; s++)
  {
    if (*s == '"' || *s == '\\')
      out += '\\';
    out += *s;
  }
  out += '"';
}

void append_numbers(std::string &out, const float *f, int n)
{
  out += '[';
  for (int i = 0; i < n; i++)
  {
    char tmp[32];
    snprintf(tmp, sizeof(tmp), i ? ",%g" : "%g", f[i]);
    out += tmp;
  }
  out += ']';
}

// Params as members, then the children as object members, in order.
void append_json(std::string &out, const DataBlock &blk)
{
  out += '{';
  bool first = true;
  auto key = [&](const char *name) {
    if (!first)
      out += ',';
    first = false;
    append_json_string(out, name ? name : "");
    out += ':';
  };
  for (int i = 0; i < blk.paramCount(); i++)
  {
    key(blk.getParamName(i));
    char tmp[64];
    switch (blk.getParamType(i))
    {
      case DataBlock::TYPE_STRING: append_json_string(out, blk.getStr(i)); break;
      case DataBlock::TYPE_INT: out += std::to_string(blk.getInt(i)); break;
      case DataBlock::TYPE_REAL: snprintf(tmp, sizeof(tmp), "%g", blk.getReal(i)), out += tmp; break;
      case DataBlock::TYPE_POINT3:
      {
        Point3 p = blk.getPoint3(i);
        const float f[3] = {p.x, p.y, p.z};
        append_numbers(out, f, 3);
        break;
      }
      case DataBlock::TYPE_BOOL: out += blk.getBool(i) ? "true" : "false"; break;
      case DataBlock::TYPE_E3DCOLOR:
      {
        E3DCOLOR c = blk.getColor(i);
        snprintf(tmp, sizeof(tmp), "[%d,%d,%d,%d]", c.r(), c.g(), c.b(), c.a());
        out += tmp;
        break;
      }
      default: out += "null";
    }
  }
  for (int i = 0; i < blk.blockCount(); i++)
  {
    key(blk.getBlock(i)->getBlockName());
    append_json(out, *blk.getBlock(i));
  }
  out += '}';
}

BlkForms make_forms(int sections)
{
  BlkForms f;
  DataBlock tree = make_tree(sections);
  MemorySaveStream t, b;
  tree.saveText(t, 0);
  tree.saveBinary(b);
  f.text.assign(t.bytes().begin(), t.bytes().end());
  f.binary = b.bytes();
  append_json(f.json, tree);
  return f;
}
} // namespace

const BlkForms &blk_forms(int sections)
{
  static const BlkForms small = make_forms(SMALL_TREE), large = make_forms(LARGE_TREE);
  return sections == SMALL_TREE ? small : large;
}

namespace
{
void BM_BlkText(benchmark::State &state)
{
  const std::string &text = blk_forms(int(state.range(0))).text;
  MemoryLoadStream crd(text.data(), int(text.size()));
  for (auto _ : state)
  {
    crd.seekAbsolute(0);
    DataBlock blk;
    blk.loadFromStream(crd, nullptr);
    benchmark::DoNotOptimize(blk.blockCount());
  }
}

void BM_BlkBinary(benchmark::State &state)
{
  const std::vector<uint8_t> &bin = blk_forms(int(state.range(0))).binary;
  MemoryLoadStream crd(bin.data(), int(bin.size()));
  for (auto _ : state)
  {
    crd.seekAbsolute(0);
    DataBlock blk;
    blk.loadFromStream(crd, nullptr);
    benchmark::DoNotOptimize(blk.blockCount());
  }
}

// Writing a loaded tree in the binary form (strings table and all) or as text.
template <bool BINARY>
void BM_BlkSave(benchmark::State &state)
{
  const std::vector<uint8_t> &bin = blk_forms(int(state.range(0))).binary;
  MemoryLoadStream crd(bin.data(), int(bin.size()));
  DataBlock blk;
  blk.loadFromStream(crd, nullptr);
  for (auto _ : state)
  {
    MemorySaveStream cwr;
    if (BINARY)
      blk.saveBinary(cwr);
    else
      blk.saveText(cwr, 0);
    benchmark::DoNotOptimize(cwr.bytes().data());
  }
}

// A flat settings file of 800,000 params under 1,000 names (about 8 MB).
void BM_BlkFlatSettings(benchmark::State &state)
{
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 800000; i++)
      t += "k" + std::to_string(i % 1000) + ":i=" + std::to_string(i % 97) + "\r\n";
    return t;
  }();
  MemoryLoadStream crd(text.data(), int(text.size()));
  for (auto _ : state)
  {
    crd.seekAbsolute(0);
    DataBlock blk;
    blk.loadFromStream(crd, nullptr);
    benchmark::DoNotOptimize(blk.paramCount());
  }
}

const bool compared = [] {
  for (int n : {SMALL_TREE, LARGE_TREE})
  {
    const std::string size = "/" + std::to_string(n);
    fair_compare("BM_BlkText" + size, "BM_RapidJson" + size);
    fair_compare("BM_BlkBinary" + size, "BM_RapidJson" + size);
    fair_compare("BM_BlkSaveText" + size, "BM_RapidJsonWriter" + size);
    fair_compare("BM_BlkSaveBinary" + size, "BM_RapidJsonWriter" + size);
  }
  return true;
}();
} // namespace

BENCHMARK(BM_BlkFlatSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlkText)->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlkBinary)->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BlkSave, false)->Name("BM_BlkSaveText")->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BlkSave, true)->Name("BM_BlkSaveBinary")->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
