// One frame of a 16-point hanging chain (pinned head, integration, sticks, an elastic link and a
// cone around the root) without and with wind noise; and the approximate vector length the
// actions use against the exact one. items_per_second counts systems (or lengths).
#include <fastPhysWriter.h>
#include <ioSys/mvu_memIo.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <nodeTreeWriter.h>
#include <phys/mvu_fastPhys.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
const int POINTS = 16;

// The system is initialized with a pointer to the tree, so the two live together. The tree is
// declared first and therefore destroyed last. A Chain is not to be copied, as the copy's system
// could still refer to the first tree.
struct Chain
{
  GeomNodeTree tree;
  FastPhysSystem system;
  Chain()
  {
    const std::vector<uint8_t> treeBytes = node_tree_bytes({{"Root", -1}, {"Head", 0}});
    MemoryLoadStream treeIn(treeBytes.data(), int(treeBytes.size()));
    tree.load(treeIn);
    // The world matrices are worked out before init is given the tree.
    tree.calcWtm();
    FastPhysWriter w;
    std::vector<int32_t> all;
    for (int i = 0; i < POINTS; i++)
    {
      w.point(i == 0 ? 0.0f : 9.8f, 0.5f);
      all.push_back(i);
    }
    // With toInit set, every point is pinned to "Head", 0.1 apart downwards, the last at y = -1.5.
    // With it cleared again, only point 0 is pinned and the others are left to move.
    w.toInit = true;
    for (int i = 0; i < POINTS; i++)
      w.pin(i, {0, -0.1f * float(i), 0}, "Head");
    w.toInit = false;
    w.pin(0, {}, "Head").integrate(1, POINTS);
    // Joins each point to the one before it: 15 sticks for 16 points.
    for (int i = 1; i < POINTS; i++)
      w.stick(i - 1, i, 0.2f);
    w.elastic(0, POINTS - 1, 0.5f, 1.1f);
    w.cone("Root", {0, -0.5f, 0}, {0, 1, 0}, 0.3f, 0.8f, all, {});
    const std::vector<uint8_t> bytes = w.bytes();
    MemoryLoadStream in(bytes.data(), int(bytes.size()));
    system.load(in);
    system.init(&tree);
  }
};

// Turbulence and direction are the same for both callers, so only the strength sets the two
// benchmarks apart. The chain is not reset between iterations: each one carries the motion on by
// 1/60 s.
void run_chain(benchmark::State &state, float wind_strength)
{
  Chain chain;
  chain.system.windStrength = wind_strength;
  chain.system.windTurbulence = 0.5f;
  chain.system.wind = Point3(1, 0, 0.5f);
  for (auto _ : state)
  {
    chain.system.update(1.0f / 60.0f);
    benchmark::DoNotOptimize(chain.system.points.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ChainCalm(benchmark::State &state) { run_chain(state, 0.0f); }
void BM_ChainWindy(benchmark::State &state) { run_chain(state, 1.0f); }

// Both length benchmarks take these 1024 vectors, which run from (0, 1, 0.5) to (10.23, -0.023,
// 0.5).
std::vector<Point3> vectors()
{
  std::vector<Point3> v;
  for (int i = 0; i < 1024; i++)
    v.emplace_back(0.01f * float(i), 1.0f - 0.001f * float(i), 0.5f);
  return v;
}

void BM_LengthApproximate(benchmark::State &state)
{
  const std::vector<Point3> v = vectors();
  for (auto _ : state)
    for (const Point3 &p : v)
      benchmark::DoNotOptimize(fast_phys_length(p));
  // One iteration goes through the whole list, hence 1024 items for each.
  state.SetItemsProcessed(state.iterations() * int64_t(v.size()));
}

void BM_LengthExact(benchmark::State &state)
{
  const std::vector<Point3> v = vectors();
  for (auto _ : state)
    for (const Point3 &p : v)
      benchmark::DoNotOptimize(std::sqrt(p * p));
  state.SetItemsProcessed(state.iterations() * int64_t(v.size()));
}
} // namespace

BENCHMARK(BM_ChainCalm);
BENCHMARK(BM_ChainWindy);
BENCHMARK(BM_LengthApproximate);
BENCHMARK(BM_LengthExact);
BENCHMARK_MAIN();
