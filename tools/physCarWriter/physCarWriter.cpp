#include "physCarWriter.h"

#include <byteWriter.h>
#include <gameRes/mvu_gameResFactories.h>
#include <modelWriter.h>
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
    pack.addResource(name + "_paint", DYNMODEL_GAMERES_CLASS, name + "_paint");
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
} // namespace

bool write_demo_car_pack(const char *packPath, const char *bodyDescription, std::string &error)
{
  ModelRecord model;
  std::string modelName; // the plain model's own resource, in the model pack
  if (!model_from_file(bodyDescription, model, modelName, error))
    return false;
  CarBodyDesc body = demo_car_body();
  body.paintModel = paintable_model_file_bytes(model);
  GrpWriter pack;
  PhysCarDesc car = demo_car_desc();
  car.attachments = "demo_car_attachments"; // its own pack, written by tools/attachmentsWriter
  add_car_to_pack(pack, "demo_car", car, body);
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
