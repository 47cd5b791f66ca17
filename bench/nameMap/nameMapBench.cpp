// Name maps against std::unordered_map (case-sensitive, and case-insensitive with a folding hash):
// N distinct names added, then each looked up twice (once in another letter case for the
// case-insensitive maps), N = 1,000 and 100,000. Each round starts from an empty map. The peers
// look names up by string_view, with no temporary string, and the case-insensitive one folds ASCII
// letters in its hash and compare, as the name maps do.
#include <nameMap/mvu_nameMap.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <cctype>
#include <string>
#include <string_view>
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

unsigned char ascii_upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

struct Hash
{
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
struct NoCaseHash
{
  using is_transparent = void;
  size_t operator()(std::string_view s) const
  {
    size_t h = 14695981039346656037ull;
    for (unsigned char c : s)
      h = (h ^ size_t(ascii_upper(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual
{
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const
  {
    if (a.size() != b.size())
      return false;
    for (size_t i = 0; i < a.size(); i++)
      if (ascii_upper((unsigned char)a[i]) != ascii_upper((unsigned char)b[i]))
        return false;
    return true;
  }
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
  int addNameId(const char *s)
  {
    const std::string_view name(s);
    auto it = map.find(name);
    return it != map.end() ? it->second : map.emplace(name, int(map.size())).first->second;
  }
  int getNameId(const char *s) const
  {
    auto it = map.find(std::string_view(s));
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
void BM_StdUnorderedMap(benchmark::State &state) { add_and_find<StdMap<Hash, std::equal_to<>>>(state, false); }
void BM_NameMapCI(benchmark::State &state) { add_and_find<NameMapCI>(state, true); }
void BM_StdUnorderedMapNoCase(benchmark::State &state) { add_and_find<StdMap<NoCaseHash, NoCaseEqual>>(state, true); }
void BM_GlobalNameMap(benchmark::State &state) { add_and_find<Global>(state, false); }

const bool compared = [] {
  for (const char *n : {"/1000", "/100000"})
  {
    fair_compare(std::string("BM_NameMap") + n, std::string("BM_StdUnorderedMap") + n);
    fair_compare(std::string("BM_NameMapCI") + n, std::string("BM_StdUnorderedMapNoCase") + n);
    fair_compare(std::string("BM_GlobalNameMap") + n, std::string("BM_StdUnorderedMap") + n);
  }
  return true;
}();
} // namespace

BENCHMARK(BM_NameMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdUnorderedMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameMapCI)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdUnorderedMapNoCase)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlobalNameMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
