// Path search from one corner of a 100 x 100 grid of roads to the other, against Boost.Graph's
// dijkstra_shortest_paths over the same graph (roads as vertices, shared borders as edges weighted by
// the road's length) with the route read back; both find routes of the same cost. Then one act step
// of 8 AI controllers, each tracing its rose of 31 rays of 10 nodes along the roads among 100 cars.
#include <fakeCar.h>
#include <fairRounds.h>
#include <racerAi.h>
#include <roadMap.h>
#include <roadMapWriter.h>

#include <bindSquirrel/mvu_sqBind.h>
#include <ioSys/mvu_memIo.h>
#include <levelEnvironment.h>
#include <osApiWrappers/mvu_basePath.h>

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int SIDE = 100; // roads a side
constexpr float CELL = 10;

// Joint (i, j) at x = 10 i, z = 10 j; road (i, j) the square east and north of it, its ring the
// south, east, north and west borders.
RoadMapDesc grid(int n)
{
  RoadMapDesc m;
  auto joint = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++)
      m.joints.push_back(Point3(CELL * float(i), 0, CELL * float(j)));
  std::vector<int32_t> along(size_t((n + 1) * n)), across(size_t((n + 1) * n)); // borders along x, along z
  for (int j = 0; j <= n; j++)
    for (int i = 0; i < n; i++)
    {
      along[size_t(j * n + i)] = int32_t(m.borders.size());
      m.borders.push_back({joint(i, j), joint(i + 1, j)});
    }
  for (int i = 0; i <= n; i++)
    for (int j = 0; j < n; j++)
    {
      across[size_t(i * n + j)] = int32_t(m.borders.size());
      m.borders.push_back({joint(i, j), joint(i, j + 1)});
    }
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++)
    {
      RoadDesc r;
      r.borders = {along[size_t(j * n + i)], across[size_t((i + 1) * n + j)], along[size_t((j + 1) * n + i)],
        across[size_t(i * n + j)]};
      r.length = CELL;
      r.maxY = 3;
      fit_road_rect(m, r);
      m.roads.push_back(r);
    }
  return m;
}

RoadMap *load_grid(int n)
{
  add_base_path("");
  const std::vector<uint8_t> bytes = road_map_section(grid(n));
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  load_roadmap_block(s, "bench");
  return road_map();
}

const Point3 FROM(5, 0, 5), TO(CELL * SIDE - 5, 0, CELL * SIDE - 5);

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
  boost::property<boost::edge_weight_t, float>>;

struct Grids
{
  RoadMap *map = load_grid(SIDE);
  Graph graph{size_t(SIDE * SIDE)};
  Grids()
  {
    for (size_t r = 0; r < map->roads.size(); r++)
      for (RoadBorder *b : map->roads[r]->borders)
        if (BaseRoad *other = b->getNextRoad(map->roads[r].get()); other && other > map->roads[r].get())
          boost::add_edge(r, size_t(index_of(other)), CELL, graph);
  }
  int index_of(const BaseRoad *road) const
  {
    for (size_t i = 0; i < map->roads.size(); i++)
      if (map->roads[i].get() == road)
        return int(i);
    return -1;
  }
};

std::vector<size_t> boost_route(Graph &g, size_t from, size_t to, std::vector<float> &dist, std::vector<size_t> &pred);

// Both searches pass the same number of equally long roads, or the comparison is void.
Grids &grids()
{
  static Grids g;
  static bool checked = false;
  if (!checked)
  {
    checked = true;
    std::vector<float> dist(boost::num_vertices(g.graph));
    std::vector<size_t> pred(boost::num_vertices(g.graph));
    const size_t peer = boost_route(g.graph, 0, size_t(SIDE * SIDE - 1), dist, pred).size() - 1;
    if (!g.map->findPath(FROM, g.map->roads.front().get(), TO, g.map->roads.back().get()) || g.map->pathBorders.size() != peer)
    {
      fprintf(stderr, "the searches disagree: %zu roads against %zu\n", g.map->pathBorders.size(), peer);
      abort();
    }
  }
  return g;
}

// The route from the start road back from the end road's distances, as road indices.
std::vector<size_t> boost_route(Graph &g, size_t from, size_t to, std::vector<float> &dist, std::vector<size_t> &pred)
{
  boost::dijkstra_shortest_paths(g, to,
    boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), boost::get(boost::vertex_index, g)))
      .distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g))));
  std::vector<size_t> route{from};
  while (route.back() != to && pred[route.back()] != route.back())
    route.push_back(pred[route.back()]);
  return route;
}

void BM_FindPath(benchmark::State &state)
{
  Grids &g = grids();
  BaseRoad *from = g.map->roads.front().get(), *to = g.map->roads.back().get();
  for (auto _ : state)
    benchmark::DoNotOptimize(g.map->findPath(FROM, from, TO, to));
  state.counters["roads passed"] = double(g.map->pathBorders.size());
}

void BM_BoostDijkstra(benchmark::State &state)
{
  Grids &g = grids();
  std::vector<float> dist(boost::num_vertices(g.graph));
  std::vector<size_t> pred(boost::num_vertices(g.graph));
  size_t passed = 0;
  for (auto _ : state)
  {
    std::vector<size_t> route = boost_route(g.graph, 0, size_t(SIDE * SIDE - 1), dist, pred);
    passed = route.size() - 1;
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["roads passed"] = double(passed);
}

// 100 players with cars spread over the grid's south-west corner, every 12 m, facing north at 20 m/s; the
// first 8 are driven by AI controllers.
struct Racers
{
  std::vector<FakeCar> cars = std::vector<FakeCar>(100);
  std::vector<BaseCarPlayer *> players;
  std::vector<AIController *> ais;
  std::vector<BaseRoad *> roads;
  RoseRaysGenerator rose{31, 10};

  Racers()
  {
    grids();
    init_math3d();
    init_squirrel_vm();
    register_math_api();
    register_car_player_classes();
    register_ai_script_api();
    SquirrelVM::RunScript(SquirrelVM::CompileBuffer(
      "class Racer extends BaseCarPlayer {}; ::players <- []; ::ais <- [];"
      "for (local i = 0; i < 100; i++) ::players.append(Racer()); for (local i = 0; i < 8; i++) ::ais.append(AIController());",
      "bench"));
    SquirrelObject list = SquirrelVM::GetRootTable().GetValue("players");
    SquirrelObject aiList = SquirrelVM::GetRootTable().GetValue("ais");
    for (int i = 0; i < 100; i++)
    {
      FakeCar &car = cars[size_t(i)];
      car.tm = TMatrix::IDENT;
      car.tm.col[3] = Point3(6.f + 12.f * float(i % 10), 0, 6.f + 12.f * float(i / 10));
      car.speed = Point3(0, 0, 20);
      BaseCarPlayer *p = static_cast<BaseCarPlayer *>(list.GetValue(i).GetInstanceUP(SqPlus::ClassType<BaseCarPlayer>::tag()));
      p->setCar(&car);
      players.push_back(p);
    }
    for (int i = 0; i < 8; i++)
    {
      ais.push_back(static_cast<AIController *>(aiList.GetValue(i).GetInstanceUP(SqPlus::ClassType<AIController>::tag())));
      roads.push_back(grids().map->findRoad(cars[size_t(i)].getPos()));
    }
  }
};

void BM_AiControllersStep(benchmark::State &state)
{
  static Racers racers;
  for (auto _ : state)
    for (size_t i = 0; i < racers.ais.size(); i++)
      racers.ais[i]->updateObstacleMap(&racers.rose, racers.roads[i], racers.players[i], nullptr);
  state.counters["rays"] = double(racers.ais[0]->obstacleCount());
}

BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostDijkstra)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AiControllersStep)->Unit(benchmark::kMicrosecond);
const bool paired = fair_compare("BM_FindPath", "BM_BoostDijkstra");
} // namespace
