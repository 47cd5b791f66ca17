// The road-map writer: the level section "RdMp" version 1 (pedestrian and traffic-joint blocks,
// joints, borders, roads, the road-surface mesh) from a description in memory or in a data-block
// text; the test fixtures and the demo level's road map are made with it.
//
// Text form:
//   joint:p3=x, y, z                        one joint per parameter, numbered in order from 0
//   border:ip2=a, b                         a border between joints a and b, numbered in order
//   road{ border:i=...; length:r; blocked:b; minY:r; maxY:r; street:t; tag:t }
//     the ring's borders in order; the rectangle is the one around the ring's joints (or min:p2 and
//     max:p2, as x, z); tag defaults to "basr"
//   mesh:b=yes                              the road-surface mesh: each ring as a triangle fan, white,
//                                           texture coordinates x / 12, z / 12
//   trafficJoint:p3=x, y, z                 one traffic joint per parameter, numbered from 0
//   road{ tag:t="drrd"; rail{ kind:t="drrl"; from:i; to:i; point:p3=...; step:r; name:t; link1:i; link2:i } }
//     a road with rails; a rail's points (two or more) are sampled every step metres (default 5),
//     without points it runs straight between its traffic joints
//   road{ tag:t="crrd"; phase{ duration:r; light:i=...; crossing:ip2=a, b; rail{ ... } } lightObject{ name:t; pos:p3; light:p3 } }
//     a cross road: its phases in order with their sub-rails, light states (one per light object)
//     and the pedestrian crossings (pairs of pedestrian points) open in the phase; a light object's
//     light is its first lighting coefficient (default 0.5, 0.5, 0.5), the other 24 are 0
//   pedPoint{ pos:p3=x, y, z; radius:r; link:i=...; light:p3=r, g, b }
//     a pedestrian point, numbered in order from 0; its links name other points (later ones too);
//     light is the first lighting coefficient (default 0.5, 0.5, 0.5), the other 24 are 0
//   lights:t="file"                         the level's light set (a levelLightsWriter text, named from
//                                           the folder of this text): every rail sample and pedestrian
//                                           point takes its lighting from it, 0.7 m and 1 m above
#pragma once
#include <math/mvu_math3d.h>
#include <cstdint>
#include <string>
#include <vector>

class DataBlock;

struct RailSampleDesc
{
  Point3 pos, up = Point3(0, 1, 0), slope;
  float lighting[27] = {0.5f, 0.5f, 0.5f};
};

// A rail body: "drrl", "prrl", "sprl" or "arrl" (which adds arc and curvatureScale).
struct RailDesc
{
  std::string tag = "drrl";
  std::vector<RailSampleDesc> samples;
  float length = 0, sampleStep = 0;
  int32_t entry = -1, exit = -1;
  std::string name;
  int32_t link1 = -1, link2 = -1; // roads with rails only
  float arc[17] = {};
  float curvatureScale = 0;
};

struct CrossRoadPhaseDesc
{
  RailDesc own;
  std::vector<RailDesc> rails;
  float duration = 10;
  std::vector<int32_t> lightStates;
  std::vector<std::pair<int32_t, int32_t>> crossings;
};

struct CrossRoadLightDesc
{
  std::string name;
  TMatrix tm = TMatrix::IDENT;
  float lighting[27] = {};
};

struct RoadDesc
{
  std::string tag = "basr";
  std::vector<int32_t> borders;
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  float length = 0;
  int32_t blocked = 0;
  float minY = 0, maxY = 0;
  std::string street;
  std::vector<RailDesc> rails;              // "drrd"
  std::vector<CrossRoadPhaseDesc> phases;   // "crrd"
  std::vector<CrossRoadLightDesc> lights;   // "crrd"
  std::vector<uint8_t> tail; // more payload after the kind's records
};

struct RoadMeshVertexDesc
{
  Point3 pos;
  uint32_t color = 0xFFFFFFFF;
  Point2 tc;
};

struct PedPointDesc
{
  Point3 pos;
  float radius = 2;
  float lighting[27] = {0.5f, 0.5f, 0.5f};
  std::vector<int32_t> links;
};

struct RoadMapDesc
{
  int32_t version = 1;
  std::vector<uint8_t> pedestrians = {0, 0, 0, 0}; // the block's payload: no points
  std::vector<PedPointDesc> pedPoints;              // the text form's, written into pedestrians
  std::vector<uint8_t> trafficJoints = {0, 0, 0, 0}; // the block's payload
  std::vector<Point3> trafficJointPoints;            // the text form's, written into trafficJoints
  std::vector<Point3> joints;
  std::vector<std::pair<int32_t, int32_t>> borders;
  std::vector<RoadDesc> roads;
  std::vector<RoadMeshVertexDesc> meshVertices;
  std::vector<int32_t> meshIndices;
};

// A little-endian four-character tag as stored ("basr": 62 61 73 72).
int32_t road_tag(const char *four);
// int32 length of what follows, the tag, the payload.
void put_tagged_block(std::vector<uint8_t> &out, int32_t tag, const std::vector<uint8_t> &payload);
// int32 n, the bytes, zero padding to a multiple of 4.
void put_name(std::vector<uint8_t> &out, const std::string &name);
// The base road record (the payload of "basr", the head of "drrd" and "crrd").
std::vector<uint8_t> base_road_record(const RoadDesc &road);
// A rail's tagged block; a road's traffic records after its base record ("drrd", "crrd"; else none).
std::vector<uint8_t> rail_block(const RailDesc &rail);
std::vector<uint8_t> traffic_road_records(const RoadDesc &road);
// The pedestrian block's payload.
std::vector<uint8_t> pedestrian_points_block(const std::vector<PedPointDesc> &points);
// The traffic-joint block's payload.
std::vector<uint8_t> traffic_joints_block(const std::vector<Point3> &joints);
// Samples every step metres along a polyline of two or more points, up (0, 1, 0); sets the length.
void sample_rail(RailDesc &rail, const std::vector<Point3> &points, float step);
// The section's payload: the version and the blocks.
std::vector<uint8_t> road_map_section(const RoadMapDesc &map);

// The rectangle of a road around the joints of its ring.
void fit_road_rect(const RoadMapDesc &map, RoadDesc &road);
// The ring of every road as a triangle fan.
void add_road_mesh(RoadMapDesc &map);
struct LevelLights;
// Every rail sample's and pedestrian point's lighting sampled from the set (nothing blocks it).
void light_road_map(RoadMapDesc &map, const LevelLights &lights);
// Throws std::invalid_argument naming what the text gets wrong.
RoadMapDesc road_map_from_text(const DataBlock &text);
bool write_text_road_map(const char *textPath, const char *sectionPath);
