#include "roadMapWriter.h"
#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <toolInput.h>
#include <cstdio>
#include <cstring>
#include <stdexcept>

int32_t road_tag(const char *t)
{
  return int32_t(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
    uint32_t(uint8_t(t[3])) << 24);
}

void put_tagged_block(std::vector<uint8_t> &out, int32_t tag, const std::vector<uint8_t> &payload)
{
  put_i32(out, int32_t(payload.size() + 4));
  put_i32(out, tag);
  out.insert(out.end(), payload.begin(), payload.end());
}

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
    out.push_back(b.first == next.first || b.first == next.second ? b.second : b.first);
  }
  return out;
}
} // namespace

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
    const int32_t base = int32_t(m.meshVertices.size());
    const std::vector<int32_t> ring = ring_joints(m, r);
    for (int32_t j : ring)
    {
      const Point3 &p = m.joints.at(size_t(j));
      m.meshVertices.push_back({p, 0xFFFFFFFF, Point2(p.x / 12.f, p.z / 12.f)});
    }
    for (int32_t k = 1; k + 1 < int32_t(ring.size()); k++)
      m.meshIndices.insert(m.meshIndices.end(), {base, base + k, base + k + 1});
  }
}

RoadMapDesc road_map_from_text(const DataBlock &text)
{
  RoadMapDesc m;
  const int jointId = text.getNameId("joint"), borderId = text.getNameId("border");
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
  for (int i = 0; i < text.blockCount(); i++)
  {
    const DataBlock &b = *text.getBlock(i);
    if (strcmp(b.getBlockName(), "road") != 0)
      throw std::invalid_argument(std::string("unknown block '") + b.getBlockName() + "'");
    RoadDesc r;
    r.tag = b.getStr("tag", "basr");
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
    const Point2 lo = b.getPoint2("min", Point2(r.minX, r.minZ)), hi = b.getPoint2("max", Point2(r.maxX, r.maxZ));
    r.minX = lo.x, r.minZ = lo.y, r.maxX = hi.x, r.maxZ = hi.y;
    r.length = b.getReal("length", 0);
    r.blocked = b.getBool("blocked", false) ? 1 : 0;
    r.minY = b.getReal("minY", 0);
    r.maxY = b.getReal("maxY", 0);
    r.street = b.getStr("street", "");
    m.roads.push_back(r);
  }
  if (text.getBool("mesh", false))
    add_road_mesh(m);
  return m;
}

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
    return write_bytes_file(sectionPath, road_map_section(road_map_from_text(text)));
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "roadMapWriter: %s: %s\n", textPath, e.what());
    return false;
  }
}
