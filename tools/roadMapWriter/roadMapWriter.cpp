/*
 * Turns a road-map description, filled in memory or parsed from a data-block text, into the bytes
 * of a level section. The text path parses, optionally builds the mesh and samples lighting, then
 * serializes everything before writing the file. Pedestrian points and traffic joints exist both
 * as structures and as ready payload bytes; the section writer reads only the bytes, so code that
 * changes the structures must rebuild them. The serializers store indices as given; range checks
 * belong to the text parser.
 */
#include "roadMapWriter.h"
#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <levelLightsText.h>
#include <scene/mvu_levelLights.h>
#include <toolInput.h>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <stdexcept>

int32_t road_tag(const char *t)
{
  return int32_t(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
    uint32_t(uint8_t(t[3])) << 24);
}

// The stored length counts the tag but not itself: an 8-byte payload gets length 12 and takes 16
// bytes in the stream.
void put_tagged_block(std::vector<uint8_t> &out, int32_t tag, const std::vector<uint8_t> &payload)
{
  put_i32(out, int32_t(payload.size() + 4));
  put_i32(out, tag);
  out.insert(out.end(), payload.begin(), payload.end());
}

// The stored length leaves out the padding: "first" becomes 5, its bytes and three zeros, a
// four-byte name gets no padding, and an empty one is just the zero length.
void put_name(std::vector<uint8_t> &out, const std::string &name)
{
  put_i32(out, int32_t(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  if (name.size() % 4)
    out.insert(out.end(), 4 - name.size() % 4, 0);
}

std::vector<uint8_t> base_road_record(const RoadDesc &r)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(r.borders.size()));
  for (int32_t b : r.borders)
    put_i32(out, b);
  for (float f : {r.minX, r.minZ, r.maxX, r.maxZ, r.length})
    put_f32(out, f);
  put_i32(out, r.blocked);
  put_f32(out, r.minY);
  put_f32(out, r.maxY);
  put_name(out, r.street);
  return out;
}

namespace
{
// Writes no tag or length, because a phase stores its own rail bare while rail_block wraps the
// same fields in a tagged block.
void put_rail_body(std::vector<uint8_t> &out, const RailDesc &r)
{
  put_i32(out, int32_t(r.samples.size()));
  for (const RailSampleDesc &smp : r.samples)
  {
    put_point3(out, smp.pos);
    put_point3(out, smp.up);
    put_point3(out, smp.slope);
    for (float f : smp.lighting)
      put_f32(out, f);
  }
  put_f32(out, r.length);
  put_f32(out, r.sampleStep);
  put_i32(out, r.entry);
  put_i32(out, r.exit);
  put_name(out, r.name);
}

// Takes segment lengths off d until d falls inside one. The last segment accepts any remaining d,
// so distances past the end continue straight: on one segment from x 0 to x 10, d = 12 gives x 12.
// A zero-length segment yields its start instead of dividing by zero, and an empty list yields the
// origin.
Point3 along_polyline(const std::vector<Point3> &pts, float d)
{
  for (size_t i = 0; i + 1 < pts.size(); i++)
  {
    const float l = (pts[i + 1] - pts[i]).length();
    if (d <= l || i + 2 == pts.size())
      return l > 0 ? pts[i] + (pts[i + 1] - pts[i]) * (d / l) : pts[i];
    d -= l;
  }
  return pts.empty() ? Point3(0, 0, 0) : pts[0];
}
} // namespace

std::vector<uint8_t> rail_block(const RailDesc &r)
{
  std::vector<uint8_t> body, out;
  put_rail_body(body, r);
  if (r.tag == "arrl")
  {
    for (float f : r.arc)
      put_f32(body, f);
    put_f32(body, r.curvatureScale);
  }
  put_tagged_block(out, road_tag(r.tag.c_str()), body);
  return out;
}

std::vector<uint8_t> traffic_road_records(const RoadDesc &road)
{
  std::vector<uint8_t> out, block;
  if (road.tag == "drrd")
  {
    put_i32(out, int32_t(road.rails.size()));
    for (const RailDesc &r : road.rails)
    {
      const std::vector<uint8_t> b = rail_block(r);
      out.insert(out.end(), b.begin(), b.end());
      // Links are gathered in a separate buffer while the rails go straight to out, so the drlk
      // block follows all the rails and holds one pair per rail in the same order.
      put_i32(block, r.link1);
      put_i32(block, r.link2);
    }
    put_tagged_block(out, road_tag("drlk"), block);
  }
  else if (road.tag == "crrd")
  {
    put_i32(out, int32_t(road.phases.size()));
    for (const CrossRoadPhaseDesc &p : road.phases)
    {
      block.clear();
      put_rail_body(block, p.own);
      put_i32(block, int32_t(p.rails.size()));
      for (const RailDesc &r : p.rails)
      {
        const std::vector<uint8_t> b = rail_block(r);
        block.insert(block.end(), b.begin(), b.end());
      }
      put_f32(block, p.duration);
      put_i32(block, int32_t(p.lightStates.size()));
      for (int32_t v : p.lightStates)
        put_i32(block, v);
      put_i32(block, int32_t(p.crossings.size()));
      for (const auto &c : p.crossings)
      {
        put_i32(block, c.first);
        put_i32(block, c.second);
      }
      put_tagged_block(out, road_tag("crph"), block);
    }
    put_i32(out, int32_t(road.lights.size()));
    for (const CrossRoadLightDesc &l : road.lights)
    {
      put_name(out, l.name);
      for (const Point3 &c : l.tm.col)
        put_point3(out, c);
      for (float f : l.lighting)
        put_f32(out, f);
    }
  }
  return out;
}

std::vector<uint8_t> traffic_joints_block(const std::vector<Point3> &joints)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(joints.size()));
  for (const Point3 &p : joints)
    put_point3(out, p);
  return out;
}

std::vector<uint8_t> pedestrian_points_block(const std::vector<PedPointDesc> &points)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(points.size()));
  for (const PedPointDesc &p : points)
  {
    put_point3(out, p.pos);
    put_f32(out, p.radius);
    for (float f : p.lighting)
      put_f32(out, f);
    put_i32(out, int32_t(p.links.size()));
    for (int32_t l : p.links)
      put_i32(out, l);
  }
  return out;
}

namespace
{
void ped_points_from_text(const DataBlock &text, RoadMapDesc &m)
{
  const int id = text.getNameId("pedPoint");
  for (int i = 0; i < text.blockCount(); i++)
    if (text.getBlock(i)->getBlockNameId() == id)
    {
      const DataBlock &b = *text.getBlock(i);
      PedPointDesc p;
      p.pos = b.getPoint3("pos", Point3(0, 0, 0));
      p.radius = b.getReal("radius", 2);
      const Point3 light = b.getPoint3("light", Point3(0.5f, 0.5f, 0.5f));
      p.lighting[0] = light.x, p.lighting[1] = light.y, p.lighting[2] = light.z;
      const int linkId = b.getNameId("link");
      for (int k = 0; k < b.paramCount(); k++)
        if (b.getParamNameId(k) == linkId)
          p.links.push_back(b.getInt(k));
      m.pedPoints.push_back(p);
    }
  // Checked in a second pass because a link may name a point further down the text: with two
  // points, links 0 and 1 pass and 2 throws.
  for (const PedPointDesc &p : m.pedPoints)
    for (int32_t l : p.links)
      if (l < 0 || l >= int32_t(m.pedPoints.size()))
        throw std::invalid_argument("a pedestrian point links point " + std::to_string(l) + ", not given");
  m.pedestrians = pedestrian_points_block(m.pedPoints);
}
} // namespace

// Needs a step above zero, since it divides by it. A length of 10 with step 4 gives int(2.5) + 2 =
// 4 samples at 0, 4, 8 and 12, the last one on the extension of the final segment. Samples from an
// earlier call are dropped.
void sample_rail(RailDesc &r, const std::vector<Point3> &pts, float step)
{
  r.length = 0;
  for (size_t i = 0; i + 1 < pts.size(); i++)
    r.length += (pts[i + 1] - pts[i]).length();
  r.sampleStep = step;
  r.samples.clear();
  const int n = int(r.length / step) + 2; // the last sample lies at or past the end
  for (int i = 0; i < n; i++)
  {
    RailSampleDesc smp;
    smp.pos = along_polyline(pts, float(i) * step);
    // A forward difference to the next sample's position, per unit of distance: its length is 1 on
    // a straight stretch and less where the step cuts a corner.
    smp.slope = (along_polyline(pts, float(i + 1) * step) - smp.pos) * (1.f / step);
    r.samples.push_back(smp);
  }
}

// Emits the version and six tagged blocks in a fixed order. The first two payloads are finished
// bytes from the description; the other four are built in one buffer, which must be cleared
// between blocks.
std::vector<uint8_t> road_map_section(const RoadMapDesc &m)
{
  std::vector<uint8_t> out, block;
  put_i32(out, m.version);
  put_tagged_block(out, road_tag("pdpt"), m.pedestrians);
  put_tagged_block(out, road_tag("trjn"), m.trafficJoints);

  put_i32(block, int32_t(m.joints.size()));
  for (const Point3 &p : m.joints)
    put_point3(block, p);
  put_tagged_block(out, road_tag("rmjn"), block);

  block.clear();
  put_i32(block, int32_t(m.borders.size()));
  for (const auto &b : m.borders)
  {
    put_i32(block, b.first);
    put_i32(block, b.second);
  }
  put_tagged_block(out, road_tag("rmbr"), block);

  block.clear();
  put_i32(block, int32_t(m.roads.size()));
  for (const RoadDesc &r : m.roads)
  {
    std::vector<uint8_t> payload = base_road_record(r);
    const std::vector<uint8_t> traffic = traffic_road_records(r);
    payload.insert(payload.end(), traffic.begin(), traffic.end());
    payload.insert(payload.end(), r.tail.begin(), r.tail.end());
    put_tagged_block(block, road_tag(r.tag.c_str()), payload);
  }
  put_tagged_block(out, road_tag("rmrd"), block);

  block.clear();
  put_i32(block, int32_t(m.meshVertices.size()));
  for (const RoadMeshVertexDesc &v : m.meshVertices)
  {
    put_point3(block, v.pos);
    put_i32(block, int32_t(v.color));
    put_f32(block, v.tc.x);
    put_f32(block, v.tc.y);
  }
  put_i32(block, int32_t(m.meshIndices.size()));
  for (int32_t i : m.meshIndices)
    put_i32(block, i);
  put_tagged_block(out, road_tag("rmms"), block);
  return out;
}

namespace
{
// The ring's joints in driving order: each border's end that the next border does not share first.
std::vector<int32_t> ring_joints(const RoadMapDesc &m, const RoadDesc &r)
{
  std::vector<int32_t> out;
  for (size_t i = 0; i < r.borders.size(); i++)
  {
    const auto &b = m.borders.at(size_t(r.borders[i]));
    const auto &next = m.borders.at(size_t(r.borders[(i + 1) % r.borders.size()]));
    // The end shared with the next border is left for that border's turn: {2, 3} followed by {2,
    // 4} shares 2 and adds 3, then {2, 4} followed by {4, 5} adds 2. A border may name its joints
    // either way round, but neighbours in the ring must share one.
    out.push_back(b.first == next.first || b.first == next.second ? b.second : b.first);
  }
  return out;
}
} // namespace

// The first joint replaces whatever bounds the road held, so defaults of 0 do not widen the
// rectangle. A road without borders keeps its rectangle, and the heights are not touched.
void fit_road_rect(const RoadMapDesc &m, RoadDesc &r)
{
  bool first = true;
  for (int32_t bi : r.borders)
  {
    const auto &b = m.borders.at(size_t(bi));
    for (int32_t j : {b.first, b.second})
    {
      const Point3 &p = m.joints.at(size_t(j));
      r.minX = first || p.x < r.minX ? p.x : r.minX;
      r.maxX = first || p.x > r.maxX ? p.x : r.maxX;
      r.minZ = first || p.z < r.minZ ? p.z : r.minZ;
      r.maxZ = first || p.z > r.maxZ ? p.z : r.maxZ;
      first = false;
    }
  }
}

void add_road_mesh(RoadMapDesc &m)
{
  for (const RoadDesc &r : m.roads)
  {
    if (r.borders.size() < 3)
      continue;
    // Taken before this road's vertices are added, so indices count over the whole mesh: after one
    // four-joint road the base is 4, and another such ring gives triangles 4, 5, 6 and 4, 6, 7.
    const int32_t base = int32_t(m.meshVertices.size());
    const std::vector<int32_t> ring = ring_joints(m, r);
    for (int32_t j : ring)
    {
      const Point3 &p = m.joints.at(size_t(j));
      // Roads do not share vertices, but texture coordinates come from the world position, so two
      // roads agree on them at a common joint.
      m.meshVertices.push_back({p, 0xFFFFFFFF, Point2(p.x / 12.f, p.z / 12.f)});
    }
    for (int32_t k = 1; k + 1 < int32_t(ring.size()); k++)
      m.meshIndices.insert(m.meshIndices.end(), {base, base + k, base + k + 1});
  }
}

namespace
{
RailDesc rail_from_text(const DataBlock &b, const RoadMapDesc &m, bool links)
{
  RailDesc r;
  r.tag = b.getStr("kind", "drrl");
  if (r.tag != "drrl" && r.tag != "prrl" && r.tag != "sprl" && r.tag != "arrl")
    throw std::invalid_argument("unknown rail kind '" + r.tag + "'");
  r.entry = b.getInt("from", -1);
  r.exit = b.getInt("to", -1);
  const int joints = int(m.trafficJointPoints.size());
  // A missing from or to stays -1 and passes here. With three traffic joints, 2 is accepted and 3
  // throws.
  if (r.entry >= joints || r.exit >= joints)
    throw std::invalid_argument("a rail names a traffic joint not given");
  r.name = b.getStr("name", "");
  if (links)
  {
    r.link1 = b.getInt("link1", -1);
    r.link2 = b.getInt("link2", -1);
  }
  std::vector<Point3> pts;
  const int pointId = b.getNameId("point");
  for (int k = 0; k < b.paramCount(); k++)
    if (b.getParamNameId(k) == pointId)
      pts.push_back(b.getPoint3(k));
  const float step = b.getReal("step", 5);
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(step > 0))
    throw std::invalid_argument("a rail's step must be positive");
  // A single point makes no polyline and is ignored. Without sampling the rail has no samples,
  // only a length: the straight distance between its joints, or 0 when either is missing.
  if (pts.size() >= 2)
    sample_rail(r, pts, step);
  else if (r.entry >= 0 && r.exit >= 0)
    r.length = (m.trafficJointPoints[size_t(r.exit)] - m.trafficJointPoints[size_t(r.entry)]).length();
  return r;
}

// The road's kind decides which child blocks are accepted: rail under drrd, phase and lightObject
// under crrd. Any other child throws, as does every child of a road with another tag.
void traffic_from_text(const DataBlock &b, RoadMapDesc &m, RoadDesc &r)
{
  for (int k = 0; k < b.blockCount(); k++)
  {
    const DataBlock &c = *b.getBlock(k);
    if (r.tag == "drrd" && strcmp(block_name_text(c), "rail") == 0)
      r.rails.push_back(rail_from_text(c, m, true));
    else if (r.tag == "crrd" && strcmp(block_name_text(c), "phase") == 0)
    {
      CrossRoadPhaseDesc p;
      p.duration = c.getReal("duration", 10);
      const int lightId = c.getNameId("light"), crossingId = c.getNameId("crossing");
      for (int i = 0; i < c.paramCount(); i++)
        if (c.getParamNameId(i) == lightId)
          p.lightStates.push_back(c.getInt(i));
        else if (c.getParamNameId(i) == crossingId)
        {
          const IPoint2 x = c.getIPoint2(i);
          if (x.x < 0 || x.y < 0 || x.x >= int(m.pedPoints.size()) || x.y >= int(m.pedPoints.size()))
            throw std::invalid_argument("a crossing names a pedestrian point not given");
          p.crossings.emplace_back(x.x, x.y);
        }
      for (int i = 0; i < c.blockCount(); i++)
        p.rails.push_back(rail_from_text(*c.getBlock(i), m, false));
      r.phases.push_back(p);
    }
    else if (r.tag == "crrd" && strcmp(block_name_text(c), "lightObject") == 0)
    {
      CrossRoadLightDesc l;
      l.name = c.getStr("name", "");
      l.tm.col[3] = c.getPoint3("pos", Point3(0, 0, 0));
      const Point3 light = c.getPoint3("light", Point3(0.5f, 0.5f, 0.5f));
      l.lighting[0] = light.x, l.lighting[1] = light.y, l.lighting[2] = light.z;
      r.lights.push_back(l);
    }
    else
      throw std::invalid_argument(std::string("unknown block '") + block_name_text(c) + "' in a road of kind " + r.tag);
  }
}
} // namespace

// The order of passes matters. Traffic joints and pedestrian points are complete before the road
// blocks, because rails and crossings are checked against them, so their place in the text is
// free. Joints and borders share one pass, so a border may name only joints above it.
RoadMapDesc road_map_from_text(const DataBlock &text)
{
  RoadMapDesc m;
  const int jointId = text.getNameId("joint"), borderId = text.getNameId("border");
  const int trafficJointId = text.getNameId("trafficJoint");
  for (int i = 0; i < text.paramCount(); i++)
    if (text.getParamNameId(i) == trafficJointId)
      m.trafficJointPoints.push_back(text.getPoint3(i));
  m.trafficJoints = traffic_joints_block(m.trafficJointPoints);
  for (int i = 0; i < text.paramCount(); i++)
    if (text.getParamNameId(i) == jointId)
      m.joints.push_back(text.getPoint3(i));
    else if (text.getParamNameId(i) == borderId)
    {
      const IPoint2 b = text.getIPoint2(i);
      if (b.x < 0 || b.y < 0 || b.x >= int(m.joints.size()) || b.y >= int(m.joints.size()))
        throw std::invalid_argument("border " + std::to_string(m.borders.size()) + " names a joint not given before it");
      m.borders.push_back({b.x, b.y});
    }
  ped_points_from_text(text, m);
  for (int i = 0; i < text.blockCount(); i++)
  {
    const DataBlock &b = *text.getBlock(i);
    if (strcmp(block_name_text(b), "pedPoint") == 0)
      continue;
    if (strcmp(block_name_text(b), "road") != 0)
      throw std::invalid_argument(std::string("unknown block '") + block_name_text(b) + "'");
    RoadDesc r;
    r.tag = b.getStr("tag", "basr");
    // road_tag reads exactly four characters, so a longer tag would be cut and a shorter one read
    // beyond its last character.
    if (r.tag.size() != 4)
      throw std::invalid_argument("road tag '" + r.tag + "' is not four characters");
    const int ringId = b.getNameId("border");
    for (int k = 0; k < b.paramCount(); k++)
      if (b.getParamNameId(k) == ringId)
      {
        const int bi = b.getInt(k);
        if (bi < 0 || bi >= int(m.borders.size()))
          throw std::invalid_argument("road " + std::to_string(m.roads.size()) + " names border " + std::to_string(bi));
        r.borders.push_back(bi);
      }
    fit_road_rect(m, r);
    // The fitted rectangle supplies the defaults, so fit_road_rect must run first, and min or max
    // can be given alone. The y of these points is a world z.
    const Point2 lo = b.getPoint2("min", Point2(r.minX, r.minZ)), hi = b.getPoint2("max", Point2(r.maxX, r.maxZ));
    r.minX = lo.x, r.minZ = lo.y, r.maxX = hi.x, r.maxZ = hi.y;
    r.length = b.getReal("length", 0);
    r.blocked = b.getBool("blocked", false) ? 1 : 0;
    r.minY = b.getReal("minY", 0);
    r.maxY = b.getReal("maxY", 0);
    r.street = b.getStr("street", "");
    traffic_from_text(b, m, r);
    m.roads.push_back(r);
  }
  if (text.getBool("mesh", false))
    add_road_mesh(m);
  return m;
}

namespace
{
// Where the game's objects carry their lighting: a car's body middle, a walker's chest.
constexpr float RAIL_LIGHT_HEIGHT = 0.7f, PED_LIGHT_HEIGHT = 1.0f;

void light_rail(RailDesc &r, const LevelLights &lights)
{
  for (RailSampleDesc &s : r.samples)
    sample_level_lights(lights, s.pos + s.up * RAIL_LIGHT_HEIGHT, s.lighting);
}
} // namespace

// Overwrites the lighting of rail samples and pedestrian points. Rails without samples are
// unaffected, and light objects keep the lighting they had.
void light_road_map(RoadMapDesc &m, const LevelLights &lights)
{
  for (RoadDesc &r : m.roads)
  {
    for (RailDesc &rail : r.rails)
      light_rail(rail, lights);
    for (CrossRoadPhaseDesc &p : r.phases)
    {
      light_rail(p.own, lights);
      for (RailDesc &rail : p.rails)
        light_rail(rail, lights);
    }
  }
  for (PedPointDesc &p : m.pedPoints)
    sample_level_lights(lights, p.pos + Point3(0, PED_LIGHT_HEIGHT, 0), p.lighting);
  // Only pedPoints has the new lighting so far; without this the section would still carry the
  // earlier values.
  m.pedestrians = pedestrian_points_block(m.pedPoints);
}

namespace
{
std::string beside(const char *textPath, const char *name)
{
  // An absolute name replaces the folder altogether, and a text path without a folder leaves the
  // name relative to the working directory.
  return (std::filesystem::path(textPath).parent_path() / name).string();
}
} // namespace

bool write_text_road_map(const char *textPath, const char *sectionPath)
{
  std::string bytes, error;
  DataBlock text;
  if (!read_tool_input(textPath, bytes, error))
  {
    fprintf(stderr, "roadMapWriter: can't read '%s': %s\n", textPath, error.c_str());
    return false;
  }
  if (!text.loadTextCopy(bytes.data(), int(bytes.size()), textPath))
    return false; // the parser has said what is wrong
  try
  {
    RoadMapDesc m = road_map_from_text(text);
    if (const char *lights = text.getStr("lights", nullptr))
      light_road_map(m, *load_described_lights(read_text_level_lights(beside(textPath, lights).c_str())));
    // The section is complete in memory before write_bytes_file is called, so a text that throws
    // leaves an existing output file as it was.
    return write_bytes_file(sectionPath, road_map_section(m));
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "roadMapWriter: %s: %s\n", textPath, e.what());
    return false;
  }
}
