// Road maps of the road tests, written by the road-map writer and loaded through the level's
// "RdMp" section handler.
#pragma once
#include <ioSys/mvu_memIo.h>
#include <levelEnvironment.h>
#include <osApiWrappers/mvu_basePath.h>
#include <roadMap.h>
#include <roadMapWriter.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>

// Loads the section (version first) as the level does; the road map made, or null.
inline RoadMap *load_road_section(const std::vector<uint8_t> &payload, const char *level = "test")
{
  MemoryLoadStream s(payload.data(), int(payload.size()));
  load_roadmap_block(s, level);
  return road_map();
}
inline RoadMap *load_road_map(const RoadMapDesc &m) { return load_road_section(road_map_section(m)); }

// A road of the description over the given ring, its rectangle fitted to the ring.
inline RoadDesc ring_road(const RoadMapDesc &m, std::vector<int32_t> ring, float length = 10, float minY = 0, float maxY = 3)
{
  RoadDesc r;
  r.borders = std::move(ring);
  r.length = length;
  r.minY = minY;
  r.maxY = maxY;
  fit_road_rect(m, r);
  return r;
}

// A row of n square roads of side 10 along x, from x = 0: joints 2k (z 0) and 2k + 1 (z 10) at
// x = 10k; border 3k + 0 the cross border at x = 10k, 3k + 1 the south side and 3k + 2 the north side
// of road k; the last cross border is 3n.
inline RoadMapDesc road_row(int n)
{
  RoadMapDesc m;
  for (int k = 0; k <= n; k++)
  {
    m.joints.push_back(Point3(10.f * float(k), 0, 0));
    m.joints.push_back(Point3(10.f * float(k), 0, 10));
  }
  for (int k = 0; k <= n; k++)
  {
    m.borders.push_back({2 * k, 2 * k + 1});
    if (k < n)
    {
      m.borders.push_back({2 * k, 2 * k + 2});
      m.borders.push_back({2 * k + 1, 2 * k + 3});
    }
  }
  for (int k = 0; k < n; k++)
    m.roads.push_back(ring_road(m, {3 * k, 3 * k + 1, 3 * k + 3, 3 * k + 2}));
  return m;
}

// Every road test leaves no road map behind.
class RoadMapTest : public ::testing::Test
{
protected:
  void SetUp() override { add_base_path(""); }
  void TearDown() override { delete_road_map(); }
};
