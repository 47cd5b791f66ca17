// RapidJSON's and nlohmann::json's DOM on the trees as JSON: parsing, and RapidJSON's Writer saving a
// parsed document. Built with NDEBUG, as their users build them.
#include "blkTrees.h"
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
// Each iteration builds and destroys its own Document, so the time holds allocating and freeing
// the tree as well as parsing it.
void BM_RapidJson(benchmark::State &state)
{
  const std::string &json = blk_forms(int(state.range(0))).json;
  for (auto _ : state)
  {
    rapidjson::Document doc;
    // This overload leaves the text unchanged (it does not parse in situ), so every iteration
    // reads the same input.
    doc.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(doc.MemberCount());
  }
}

void BM_RapidJsonWriter(benchmark::State &state)
{
  const std::string &json = blk_forms(int(state.range(0))).json;
  rapidjson::Document doc;
  // Parsed once ahead of the loop, so only the writing is timed.
  doc.Parse(json.c_str(), json.size());
  for (auto _ : state)
  {
    // A new buffer per iteration starts empty, so its growth while the Writer fills it is part of
    // the time.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
}

void BM_NlohmannJson(benchmark::State &state)
{
  const std::string &json = blk_forms(int(state.range(0))).json;
  for (auto _ : state)
  {
    // Takes the whole std::string, and like the RapidJSON loop it frees the tree within the
    // iteration.
    nlohmann::json doc = nlohmann::json::parse(json);
    benchmark::DoNotOptimize(doc.size());
  }
}
} // namespace

BENCHMARK(BM_RapidJson)->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJsonWriter)->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NlohmannJson)->Arg(SMALL_TREE)->Arg(LARGE_TREE)->Unit(benchmark::kMicrosecond);
