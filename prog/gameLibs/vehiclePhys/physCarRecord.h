// The PhysCar data record as read from a pack: every value finite, the sizes that divide later
// above zero.
#pragma once
#include "rayCar.h"

class IGenLoad;

struct PhysCarAxleRecord
{
  RayCarWheelParams wheel;
};

struct PhysCarRecord
{
  TMatrix modelTm = TMatrix::IDENT;
  PhysCarAxleRecord axle[2];
  Point3 suspDir{0, -1, 0};
  BBox3 box;
  BSphere3 sphere;
};

// The int32 version (fatal unless 2), then the record.
void read_physcar_data(IGenLoad &stream, PhysCarRecord &record);
