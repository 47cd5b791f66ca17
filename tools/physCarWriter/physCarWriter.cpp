#include "physCarWriter.h"

#include <byteWriter.h>
#include <gameRes/mvu_gameResFactories.h>
#include <modelWriter.h>
#include <paintTexWriter.h>
#include <vertexDataWriter.h>
#include <phys/mvu_physResource.h>
#include <physResWriter.h>
#include <resFileWriter.h>
#include <vehiclePhys/mvu_physCar.h>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
void put_axle(std::vector<uint8_t> &out, const PhysCarAxleDesc &a)
{
  put_point3(out, a.attach);
  for (float f : {a.suspMin, a.suspMax, a.suspRest, a.radius, a.mass})
    put_f32(out, f);
  out.push_back(a.driven ? 1 : 0);
  out.insert(out.end(), 3, 0);
}
} // namespace

std::vector<uint8_t> physcar_bytes(const PhysCarDesc &car, int32_t version)
{
  std::vector<uint8_t> out;
  put_i32(out, version);
  for (const Point3 &c : car.modelTm.col)
    put_point3(out, c);
  put_axle(out, car.front);
  put_axle(out, car.rear);
  put_point3(out, car.suspDir);
  put_point3(out, car.box.lim[0]);
  put_point3(out, car.box.lim[1]);
  put_point3(out, car.sphere.c);
  put_f32(out, car.sphere.r);
  put_f32(out, car.sphere.r2);
  return out;
}

void add_body_to_pack(GrpWriter &pack, const std::string &name, const CarBodyDesc &body)
{
  PhysResWriter phys;
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = body.centre;
  const Point3 &s = body.boxSize;
  const float m = body.mass;
  int b = phys.addBody("body", tm, m, Point3(m / 12 * (s.y * s.y + s.z * s.z), m / 12 * (s.x * s.x + s.z * s.z), m / 12 * (s.x * s.x + s.y * s.y)));
  phys.addBox(b, TMatrix::IDENT, s);
  if (!body.material.empty())
    phys.setMaterial(b, body.material);
  pack.addData(PHYS_SYS_GAMERES_CLASS, name + "_phys", resource_file_bytes(PhysicsResource::classId, phys.bytes()));
  std::vector<uint8_t> obj;
  put_i32(obj, 0x306F6870); // "pho0"
  std::vector<std::string> bodyRefs = {name + "_phys", ""};
  if (body.paintModel.empty())
    put_i32(obj, 2); // version 2: no models
  else
  {
    put_i32(obj, 1); // version 1: a model count, the models lead the references
    put_i32(obj, 1);
    bodyRefs.insert(bodyRefs.begin(), name + "_paint");
    pack.addData(DYNMODEL_GAMERES_CLASS, name + "_paint", body.paintModel);
    std::vector<std::string> paintRefs;
    if (!body.paintTexture.empty())
    {
      paintRefs.push_back(name + "_paint_tex");
      pack.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, name + "_paint_tex", body.paintTexture);
      pack.addResource(name + "_paint_tex", PAINTABLE_TEXTURE_GAMERES_CLASS, name + "_paint_tex");
    }
    pack.addResource(name + "_paint", DYNMODEL_GAMERES_CLASS, name + "_paint", paintRefs);
  }
  pack.addData(PHYS_OBJ_GAMERES_CLASS, name + "_body", obj);
  pack.addResource(name + "_phys", PHYS_SYS_GAMERES_CLASS, name + "_phys");
  pack.addResource(name + "_body", PHYS_OBJ_GAMERES_CLASS, name + "_body", bodyRefs);
}

void add_car_to_pack(GrpWriter &pack, const std::string &name, const PhysCarDesc &car, const CarBodyDesc &body)
{
  add_body_to_pack(pack, name, body);
  pack.addData(PHYSCAR_GAMERES_CLASS, name, physcar_bytes(car));
  pack.addResource(name, PHYSCAR_GAMERES_CLASS, name, {name + "_body", car.frontWheels, car.rearWheels, car.attachments});
}

PhysCarDesc demo_car_desc()
{
  PhysCarDesc car;
  car.front.attach = {0.8f, 0.5f, 1.3f};
  car.rear.attach = {0.8f, 0.5f, -1.3f};
  car.rear.driven = true;
  car.box.lim[0] = {-0.9f, 0.2f, -2.1f};
  car.box.lim[1] = {0.9f, 1.2f, 2.1f};
  car.sphere.c = {0, 0.7f, 0};
  car.sphere.r = 2.4f, car.sphere.r2 = 2.4f * 2.4f;
  return car;
}

CarBodyDesc demo_car_body() { return CarBodyDesc(); }

namespace
{
bool save_pack(GrpWriter &pack, const char *packPath, std::string &error)
{
  if (pack.save(packPath))
    return true;
  error = std::string(packPath) + ": cannot be written";
  return false;
}

constexpr int PAINT_SIZE = 64;

// The paint texture's 32-byte description: format 4, clamped in u and v, quality levels 0, 1, 2.
void put_paint_description(uint8_t (&out)[32])
{
  std::vector<uint8_t> d;
  for (int32_t v : {4, 3, 3})
    put_i32(d, v);
  for (int16_t v : {0, 0})
    put_u16(d, uint16_t(v));
  put_i32(d, 0);
  for (int16_t v : {1, 0})
    put_u16(d, uint16_t(v));
  put_i32(d, 0);
  for (int16_t v : {2, 0})
    put_u16(d, uint16_t(v));
  std::memcpy(out, d.data(), sizeof(out));
}

// The resource data: the body's colour as the base everywhere, paintable everywhere.
std::vector<uint8_t> demo_paint_texture(uint32_t base)
{
  PaintableTextureRecord paint;
  put_paint_description(paint.description);
  paint.width = paint.height = PAINT_SIZE;
  paint.texels.assign(PAINT_SIZE * PAINT_SIZE, base);
  paint.mask = encode_paint_mask(std::vector<uint8_t>(PAINT_SIZE * PAINT_SIZE, 255));
  std::vector<uint8_t> out = paintable_texture_bytes(paint);
  for (int i = 0; i < 4; i++)
    out.push_back(uint8_t(PAINTABLE_TEXTURE_GAMERES_CLASS >> (8 * i)));
  return out;
}

// The body's first material becomes "dynamic_paint" over the paint texture "#0" ("car_paint_tex" for a
// car paint, which keeps its clear coat), its colour left to the texture; the vertex blocks it draws
// get texture coordinates seen from above across box.
void make_body_paintable(ModelRecord &model, const BBox3 &box)
{
  MaterialRecord &m = model.block.materials[0];
  if (m.className == "car_paint" && m.values.size() > 1)
  {
    m.className = "car_paint_tex"; // the clear coat stays over the painted texture
    m.values = {{0, 0, 0, 0}, {1, 1, 1, 1}, m.values[1]};
  }
  else
  {
    m.className = "dynamic_paint";
    m.values = {{0, 0, 0, 0}, {1, 1, 1, 1}};
  }
  m.textures[0] = int32_t(model.block.textures.size());
  model.block.textures.push_back("#0");
  std::vector<bool> painted(model.block.vertexData.size(), false);
  for (const ModelLodRecord &lod : model.lods)
    for (const ModelNodeRecord &node : lod.nodes)
      for (const ModelMeshRecord &mesh : node.meshes)
        for (const auto &e : mesh.mesh.elems)
          if (e.material == 0)
            painted[size_t(e.vertexData)] = true;
  const Point3 size = box.lim[1] - box.lim[0];
  for (size_t i = 0; i < painted.size(); i++)
  {
    VertexDataRecord &vd = model.block.vertexData[i];
    if (!painted[i] || vd.stride != 24)
      continue;
    std::vector<uint8_t> bytes;
    for (int v = 0; v < vd.vertexCount; v++)
    {
      const uint8_t *from = vd.vertexBytes.data() + size_t(v) * 24;
      bytes.insert(bytes.end(), from, from + 24);
      float p[3];
      std::memcpy(p, from, sizeof(p));
      append_channel_value(bytes, CHANNEL_FLOAT2, (p[0] - box.lim[0].x) / size.x, (p[2] - box.lim[0].z) / size.z);
    }
    vd.vertexBytes = bytes;
    vd.stride = 32;
    vd.channels.push_back({CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0});
  }
}
} // namespace

bool write_demo_car_pack(const char *packPath, const char *bodyDescription, std::string &error)
{
  ModelRecord model;
  std::string modelName; // the plain model's own resource, in the model pack
  if (!model_from_file(bodyDescription, model, modelName, error))
    return false;
  PhysCarDesc car = demo_car_desc();
  car.attachments = "demo_car_attachments"; // its own pack, written by tools/attachmentsWriter
  GrpWriter pack;
  // The player's car has a black base under its paint, so that the colour the scripts give it (the
  // paint saved in the garage, or the demo's red) shows as it is. The traffic's car is the same car in
  // white paint: each traffic car's tint multiplies its paint, so its listed colour shows as it is,
  // near as far.
  ModelRecord traffic = model;
  CarBodyDesc body = demo_car_body(), trafficBody = demo_car_body();
  make_body_paintable(model, car.box);
  body.paintTexture = demo_paint_texture(0xFF000000u);
  body.paintModel = paintable_model_file_bytes(model);
  make_body_paintable(traffic, car.box);
  trafficBody.paintTexture = demo_paint_texture(0xFFFFFFFFu);
  trafficBody.paintModel = paintable_model_file_bytes(traffic);
  add_car_to_pack(pack, "demo_car", car, body);
  add_car_to_pack(pack, "demo_traffic_car", car, trafficBody);
  // The level parks a body at the kerb as a loose object: with the plain model (of the model pack), since
  // a paintable model draws its paint only in the copies the cars make of it.
  std::vector<uint8_t> parked;
  for (int32_t v : {0x306F6870, 1, 1}) // "pho0", version 1, one model
    put_i32(parked, v);
  pack.addData(PHYS_OBJ_GAMERES_CLASS, "demo_car_parked", parked);
  pack.addResource("demo_car_parked", PHYS_OBJ_GAMERES_CLASS, "demo_car_parked", {modelName, "demo_car_phys", ""});
  return save_pack(pack, packPath, error);
}

CarBodyDesc demo_crate_body()
{
  CarBodyDesc crate;
  crate.mass = 300;
  crate.boxSize = Point3(1, 1, 1);
  crate.centre = Point3(0, 0.5f, 0);
  crate.material = "wood";
  return crate;
}

bool write_demo_crate_pack(const char *packPath, const char *modelDescription, std::string &error)
{
  ModelRecord model;
  std::string modelName;
  if (!model_from_file(modelDescription, model, modelName, error))
    return false;
  CarBodyDesc crate = demo_crate_body();
  crate.paintModel = paintable_model_file_bytes(model);
  GrpWriter pack;
  add_body_to_pack(pack, "demo_crate", crate);
  return save_pack(pack, packPath, error);
}

int write_physcar_corpus(const char *folder)
{
  std::filesystem::create_directories(folder);
  PhysCarDesc zero;
  zero.front.radius = zero.front.mass = 0;
  zero.front.suspMax = zero.front.suspMin;
  const std::vector<std::vector<uint8_t>> samples = {physcar_bytes(demo_car_desc()), physcar_bytes(zero),
    physcar_bytes(demo_car_desc(), 1)};
  int n = 0;
  for (const auto &bytes : samples)
  {
    std::ofstream(std::string(folder) + "/car" + std::to_string(n++) + ".bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }
  return n;
}
