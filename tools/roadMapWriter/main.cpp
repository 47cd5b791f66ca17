// roadMapWriter text <source.blk> <file>: writes the "RdMp" section payload the text describes
// (roadMapWriter.h).
// roadMapWriter corpus <folder>: writes the fuzz_roadMap starting corpus.
// roadMapWriter trafficCorpus <folder>: writes the fuzz_trafficRoadMap starting corpus.
#include "roadMapWriter.h"
#include <byteWriter.h>
#include <toolInput.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Two roads side by side sharing a border, one of them blocked, with a mesh.
RoadMapDesc corpus_map()
{
  RoadMapDesc m;
  m.joints = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {20, 0, 10}, {20, 0, 0}};
  m.borders = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 3}};
  RoadDesc a, b;
  a.borders = {0, 1, 2, 3};
  a.length = 10;
  a.street = "first";
  b.borders = {2, 4, 5, 6};
  b.length = 10;
  b.blocked = 1;
  b.street = "second street";
  for (RoadDesc *r : {&a, &b})
  {
    r->maxY = 3;
    fit_road_rect(m, *r);
    m.roads.push_back(*r);
  }
  add_road_mesh(m);
  return m;
}

int write_corpus(const std::string &folder)
{
  RoadMapDesc m = corpus_map();
  int written = write_bytes_file((folder + "/two_roads").c_str(), road_map_section(m));
  m.roads.resize(1);
  m.meshVertices.clear();
  m.meshIndices.clear();
  written += write_bytes_file((folder + "/one_road").c_str(), road_map_section(m));
  return written;
}
// The two roads as a road with rails of every kind and a cross road of two phases.
int write_traffic_corpus(const std::string &folder)
{
  RoadMapDesc m = corpus_map();
  m.trafficJointPoints = {{0, 0, 5}, {10, 0, 5}, {20, 0, 5}};
  m.trafficJoints = traffic_joints_block(m.trafficJointPoints);
  RailDesc lane;
  lane.entry = 0, lane.exit = 1, lane.link1 = 1;
  sample_rail(lane, {{0, 0, 5}, {10, 0, 5}}, 4);
  RailDesc park = lane, side = lane, arc = lane;
  park.tag = "prrl", park.name = "bus", park.link1 = 0;
  side.tag = "sprl", side.link1 = -1;
  arc.tag = "arrl", arc.arc[8] = 10, arc.curvatureScale = 1;
  m.roads[0].tag = "drrd";
  m.roads[0].rails = {lane, park, side, arc};
  m.roads[1].tag = "crrd";
  for (int k = 0; k < 2; k++)
  {
    CrossRoadPhaseDesc p;
    RailDesc sub;
    sub.entry = 1, sub.exit = 2, sub.length = 10;
    p.rails = {sub};
    p.lightStates = {k};
    p.crossings = {{0, 1}};
    m.roads[1].phases.push_back(p);
  }
  m.roads[1].lights.push_back({"light", TMatrix::IDENT, {}});
  return write_bytes_file((folder + "/rails_and_cross_road").c_str(), road_map_section(m));
}
} // namespace

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("roadMapWriter");
  if (argc == 4 && strcmp(argv[1], "text") == 0)
    return write_text_road_map(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "trafficCorpus") == 0)
    return write_traffic_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: roadMapWriter text <source.blk> <file> | roadMapWriter corpus <folder> | roadMapWriter trafficCorpus <folder>\n");
  return 2;
}
