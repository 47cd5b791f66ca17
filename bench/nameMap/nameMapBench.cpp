// Name maps against std::unordered_map (case-sensitive, and case-insensitive with a folding hash):
// N distinct names added, then each looked up twice (once in another letter case for the
// case-insensitive maps), N = 1,000 and 100,000. Each round starts from an empty map.
#include <nameMap/mvu_nameMap.h>
#include <benchmark/benchmark.h>
#include <cctype>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace
{
struct Names
{
  std::vector<std::string> plain, upper;
  explicit Names(int n)
  {
    for (int i = 0; i < n; i++)
    {
      plain.push_back("res/level" + std::to_string(i % 37) + "/Object_" + std::to_string(i) + "_lod");
      std::string u = plain.back();
      for (char &c : u)
        c = char(toupper((unsigned char)c));
      upper.push_back(u);
    }
  }
};

const Names &names(int n)
{
  static Names small(1000), large(100000);
  return n == 1000 ? small : large;
}

struct NoCaseHash
{
  size_t operator()(const std::string &s) const
  {
    size_t h = 14695981039346656037ull;
    for (unsigned char c : s)
      h = (h ^ size_t(toupper(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual
{
  bool operator()(const std::string &a, const std::string &b) const { return strcasecmp(a.c_str(), b.c_str()) == 0; }
};

template <class Map>
void add_and_find(benchmark::State &state, bool other_case)
{
  const Names &n = names(int(state.range(0)));
  const std::vector<std::string> &again = other_case ? n.upper : n.plain;
  for (auto _ : state)
  {
    Map m;
    int64_t sum = 0;
    for (const std::string &s : n.plain)
      sum += m.addNameId(s.c_str());
    for (size_t i = 0; i < n.plain.size(); i++)
      sum += m.getNameId(n.plain[i].c_str()) + m.getNameId(again[i].c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The unordered maps wrapped to the name-map calls: ids are the insertion order.
template <class Hash, class Equal>
struct StdMap
{
  std::unordered_map<std::string, int, Hash, Equal> map;
  int addNameId(const char *s) { return map.emplace(s, int(map.size())).first->second; }
  int getNameId(const char *s) const
  {
    auto it = map.find(s);
    return it == map.end() ? -1 : it->second;
  }
};

// GlobalNameMap takes a reference per add; lookups are adds too, each released again.
struct Global
{
  GlobalNameMap map{"BenchGlobalNameMap"};
  int addNameId(const char *s) { return map.addNameId(s); }
  int getNameId(const char *s)
  {
    int id = map.addNameId(s);
    map.delRef(id);
    return id;
  }
};

void BM_NameMap(benchmark::State &state) { add_and_find<NameMap>(state, false); }
void BM_StdUnorderedMap(benchmark::State &state) { add_and_find<StdMap<std::hash<std::string>, std::equal_to<std::string>>>(state, false); }
void BM_NameMapCI(benchmark::State &state) { add_and_find<NameMapCI>(state, true); }
void BM_StdUnorderedMapNoCase(benchmark::State &state) { add_and_find<StdMap<NoCaseHash, NoCaseEqual>>(state, true); }
void BM_GlobalNameMap(benchmark::State &state) { add_and_find<Global>(state, false); }
} // namespace

BENCHMARK(BM_NameMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdUnorderedMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameMapCI)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdUnorderedMapNoCase)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlobalNameMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
