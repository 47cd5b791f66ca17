// Writes "PhysCar" resources (version 2 and the 176-byte record) and whole car packs: the car, its
// body as a PhysObj over a PhysSys box body (and a paintable body model when given), for tests,
// fuzz corpora, the demo car and the demo's loose crate.
#pragma once
#include <grpWriter.h>
#include <math/mvu_math3d.h>
#include <cstdint>
#include <string>
#include <vector>

struct PhysCarAxleDesc
{
  Point3 attach; // side-0 wheel, model frame
  float suspMin = 0, suspMax = 0.25f, suspRest = 0.1f, radius = 0.33f, mass = 20;
  bool driven = false;
};

struct PhysCarDesc
{
  TMatrix modelTm = TMatrix::IDENT;
  PhysCarAxleDesc front, rear;
  Point3 suspDir{0, -1, 0};
  BBox3 box;
  BSphere3 sphere;
  // References beside the record (empty for none): the wheels' physics resources (1, 2) and the car's
  // attachments resource (3).
  std::string frontWheels, rearWheels, attachments;
};

// The resource's data: int32 version, then the record.
std::vector<uint8_t> physcar_bytes(const PhysCarDesc &car, int32_t version = 2);

struct CarBodyDesc
{
  float mass = 1200;
  Point3 boxSize{1.8f, 1.0f, 4.2f}; // full sizes
  Point3 centre{0, 0.7f, 0}; // model frame; the body's origin and centre of mass
  std::string material;
  // Resource-file bytes of the body's paintable model, stored as "name_paint" and named by the
  // body; none when empty (the car is then not deformable).
  std::vector<uint8_t> paintModel;
  // PaintableTexture resource data "name_paint_tex", the paint model's first reference ("#0" of its
  // textures); none when empty.
  std::vector<uint8_t> paintTexture;
};

// Adds "name_body" (PhysObj), "name_phys" (PhysSys) and, when the body has one, "name_paint"
// (DynModel) to the pack: a loose body of one box.
void add_body_to_pack(GrpWriter &pack, const std::string &name, const CarBodyDesc &body);
// Adds the car "name" (PhysCar), "name_body" (PhysObj), "name_phys" (PhysSys) and, when the body
// has one, "name_paint" (DynModel) to the pack.
void add_car_to_pack(GrpWriter &pack, const std::string &name, const PhysCarDesc &car, const CarBodyDesc &body);

// The demo's car: 1200 kg, rear-wheel drive, wheels of radius 0.33 on 2.6 m of wheel base.
PhysCarDesc demo_car_desc();
CarBodyDesc demo_car_body();
// The demo car's pack, its body drawn with the model of the text description (tools/modelWriter) over
// a black paint base (its colour is the scripts'), and the traffic's "demo_traffic_car", the same in
// white paint; false with a message when the
// description cannot be read or the pack written.
bool write_demo_car_pack(const char *packPath, const char *bodyDescription, std::string &error);

// The demo's crate: a 1 m wooden box of 300 kg standing on its origin.
CarBodyDesc demo_crate_body();
// The demo crate's pack ("demo_crate_body" and its parts), the crate drawn with the model of the text
// description; false with a message when the description cannot be read or the pack written.
bool write_demo_crate_pack(const char *packPath, const char *modelDescription, std::string &error);

// Sample records for the fuzz_physCar starting corpus; returns the number written.
int write_physcar_corpus(const char *folder);
