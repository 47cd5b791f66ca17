// Parsing one settings-like tree from memory, about 100 KB and 10 MB of ".blk" text: our text and
// binary forms against RapidJSON's and nlohmann::json's DOM on the same tree written as JSON.
// Every round builds the whole tree and tears it down, as a load does. Also the binary save.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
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

struct Forms
{
  std::string text, json;
  std::vector<uint8_t> binary;
  explicit Forms(int sections)
  {
    DataBlock tree = make_tree(sections);
    MemorySaveStream t, b;
    tree.saveText(t, 0);
    tree.saveBinary(b);
    text.assign(t.bytes().begin(), t.bytes().end());
    binary = b.bytes();
    append_json(json, tree);
  }
};

// 64 sections give about 100 KB of text, 6400 about 10 MB.
const Forms &forms(int sections)
{
  static Forms small(64), large(6400);
  return sections == 64 ? small : large;
}

void BM_BlkText(benchmark::State &state)
{
  const std::string &text = forms(int(state.range(0))).text;
  MemoryLoadStream crd(text.data(), int(text.size()));
  for (auto _ : state)
  {
    crd.seekAbsolute(0);
    DataBlock blk;
    blk.loadFromStream(crd, nullptr);
    benchmark::DoNotOptimize(blk.blockCount());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void BM_BlkBinary(benchmark::State &state)
{
  const std::vector<uint8_t> &bin = forms(int(state.range(0))).binary;
  MemoryLoadStream crd(bin.data(), int(bin.size()));
  for (auto _ : state)
  {
    crd.seekAbsolute(0);
    DataBlock blk;
    blk.loadFromStream(crd, nullptr);
    benchmark::DoNotOptimize(blk.blockCount());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bin.size()));
}

void BM_RapidJson(benchmark::State &state)
{
  const std::string &json = forms(int(state.range(0))).json;
  for (auto _ : state)
  {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(doc.MemberCount());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(json.size()));
}

void BM_NlohmannJson(benchmark::State &state)
{
  const std::string &json = forms(int(state.range(0))).json;
  for (auto _ : state)
  {
    nlohmann::json doc = nlohmann::json::parse(json);
    benchmark::DoNotOptimize(doc.size());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(json.size()));
}

// Writing the binary form of a loaded tree (strings table and all).
void BM_BlkSaveBinary(benchmark::State &state)
{
  const std::vector<uint8_t> &bin = forms(int(state.range(0))).binary;
  MemoryLoadStream crd(bin.data(), int(bin.size()));
  DataBlock blk;
  blk.loadFromStream(crd, nullptr);
  for (auto _ : state)
  {
    MemorySaveStream cwr;
    blk.saveBinary(cwr);
    benchmark::DoNotOptimize(cwr.bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bin.size()));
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
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
} // namespace

BENCHMARK(BM_BlkFlatSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlkText)->Arg(64)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlkBinary)->Arg(64)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJson)->Arg(64)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NlohmannJson)->Arg(64)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlkSaveBinary)->Arg(64)->Arg(6400)->Unit(benchmark::kMicrosecond);
