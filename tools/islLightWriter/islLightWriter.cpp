/*
 * Serialises image-space light records and builds two outputs from them. Callers fill an
 * Isl2Record, isl2_bytes lays its fields out one after another, and the bytes go either to plain
 * corpus files or into the demo's resource pack. The order of the writes is the format itself, so
 * a reader must take the fields in the same sequence.
 */
#include "islLightWriter.h"

#include <byteWriter.h>
#include <grpWriter.h>
#include <texWriters.h>
#include <gameRes/mvu_gameResFactories.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void put_matrix(std::vector<uint8_t> &out, const Matrix44 &m)
{
  for (const auto &row : m.m)
    for (float v : row)
      put_f32(out, v);
}
} // namespace

std::vector<uint8_t> isl2_bytes(const Isl2Record &r)
{
  std::vector<uint8_t> out = {'I', 'S', 'L', '2'};
  put_point3(out, r.pos);
  put_point3(out, r.diffuse);
  put_point3(out, r.specular);
  put_f32(out, r.gloss);
  put_f32(out, r.margin);
  put_f32(out, r.radius);
  for (float a : r.attenuation)
    put_f32(out, a);
  put_i32(out, 0);
  // Each flag takes one byte with no padding, so the matrices after this one start at byte 73.
  out.push_back(r.omni ? 1 : 0);
  put_matrix(out, r.projTm);
  put_matrix(out, r.invProjTm);
  out.push_back(r.shadows ? 1 : 0);
  put_i32(out, r.shadowMapWidth);
  put_i32(out, r.shadowMapHeight);
  put_f32(out, r.shadowDepthOffset);
  // A negative count takes the array's own size; any other is written as it stands, whatever the
  // arrays hold. Indices must come in threes, since the division drops a remainder while the loop
  // below still writes every index.
  put_i32(out, r.vertexCount >= 0 ? r.vertexCount : int32_t(r.vertices.size()));
  put_i32(out, r.triangleCount >= 0 ? r.triangleCount : int32_t(r.indices.size() / 3));
  for (const Point3 &v : r.vertices)
    put_point3(out, v);
  for (uint16_t i : r.indices)
    put_u16(out, i);
  return out;
}

void isl2_projector(Isl2Record &r, float tanHalf, float range)
{
  // Depth runs from 0 at zn to 1 at range: with range 20, q is 20 / 19.9, so z = 20 gives (20 -
  // 0.1) * q = 20, divided by w = 20. A tanHalf of 0 or a range equal to zn would divide by zero.
  const float k = 1.0f / tanHalf, zn = 0.1f, q = range / (range - zn);
  r.omni = false;
  r.projTm = {{{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, q, 1}, {0, 0, -zn * q, 0}}};
  // Inverse of the perspective above (row vectors).
  r.invProjTm = {{{1 / k, 0, 0, 0}, {0, 1 / k, 0, 0}, {0, 0, 0, -1 / (zn * q)}, {0, 0, 1, 1 / zn}}};
}

int write_isl2_corpus(const char *folder)
{
  std::vector<std::vector<uint8_t>> files;
  Isl2Record omni;
  omni.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  omni.indices = {0, 1, 2};
  files.push_back(isl2_bytes(omni));
  Isl2Record proj;
  isl2_projector(proj, 0.5f, 20);
  proj.shadows = true;
  proj.gloss = 0.05f;
  files.push_back(isl2_bytes(proj));
  Isl2Record bad = omni;
  // Three vertices follow this count, so the record promises more data than it has.
  bad.vertexCount = 70000;
  files.push_back(isl2_bytes(bad));
  int written = 0;
  for (size_t i = 0; i < files.size(); i++)
    written += write_bytes_file((std::string(folder) + "/isl2_" + std::to_string(i)).c_str(), files[i]) ? 1 : 0;
  return written;
}

Isl2Record demo_street_lamp_light()
{
  Isl2Record r;
  r.diffuse = {1.0f, 0.9f, 0.65f};
  r.specular = r.diffuse;
  r.gloss = 0.05f;
  r.radius = 14;
  // Falls off with distance and ends at the radius (the last factor is 1 / radius squared).
  r.attenuation[0] = 1, r.attenuation[1] = 0, r.attenuation[2] = 0.01f, r.attenuation[3] = 1.0f / (14 * 14);
  return r;
}

Isl2Record demo_car_headlight()
{
  Isl2Record r = demo_street_lamp_light();
  r.diffuse = {1.0f, 0.95f, 0.8f};
  r.specular = r.diffuse;
  r.radius = 9;
  // The copied factor is still the lamp's 1 / 196, so it has to change together with the radius.
  r.attenuation[3] = 1.0f / (9 * 9);
  return r;
}

bool write_demo_lights(const char *folder)
{
  const std::string root(folder);
  // An ofstream does not create missing folders, so they are made before anything is written.
  std::filesystem::create_directories(root + "/res");
  std::filesystem::create_directories(root + "/fx");
  GrpWriter pack;
  pack.addData(ISL_LIGHT_GAMERES_CLASS, "street_lamp_light", isl2_bytes(demo_street_lamp_light()));
  pack.addResource("demo_street_lamp_light", ISL_LIGHT_GAMERES_CLASS, "street_lamp_light");
  pack.addData(ISL_LIGHT_GAMERES_CLASS, "car_headlight", isl2_bytes(demo_car_headlight()));
  pack.addResource("demo_car_headlight", ISL_LIGHT_GAMERES_CLASS, "car_headlight");
  const std::vector<uint8_t> white(4 * 4 * 4, 0xFF);
  const std::vector<uint8_t> spot = dds_argb_bytes(white.data(), 4, 4, 1);
  std::ofstream out(root + "/fx/white_spot.dds", std::ios::binary);
  out.write(reinterpret_cast<const char *>(spot.data()), std::streamsize(spot.size()));
  return pack.save((root + "/res/demo_lights.grp").c_str()) && bool(out);
}
