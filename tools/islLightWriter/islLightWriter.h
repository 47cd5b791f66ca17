#pragma once
// Writer of "ISL2" image-space light records: the fixture builder of the light tests and the fuzz
// corpus of the light loader.

#include <math/mvu_math3d.h>

#include <cstdint>
#include <vector>

struct Isl2Record
{
  Point3 pos, diffuse{1, 1, 1}, specular{1, 1, 1};
  float gloss = 0; // stored as is; the loader takes its reciprocal
  float margin = 0, radius = 10;
  float attenuation[4] = {1, 0, 0, 0};
  bool omni = true;
  Matrix44 projTm = Matrix44::IDENT, invProjTm = Matrix44::IDENT;
  bool shadows = false;
  int32_t shadowMapWidth = 0, shadowMapHeight = 0;
  float shadowDepthOffset = 0;
  std::vector<Point3> vertices;
  std::vector<uint16_t> indices; // three per triangle
  // Stored counts; -1 takes the arrays' own.
  int32_t vertexCount = -1, triangleCount = -1;
};

std::vector<uint8_t> isl2_bytes(const Isl2Record &r);
// A projector looking along +z with the given half-angle tangent, reaching `range`: the
// perspective (row vectors) and its inverse.
void isl2_projector(Isl2Record &r, float tanHalf, float range);
// The corpus of the loader's fuzz target; answers the number of files written.
int write_isl2_corpus(const char *folder);

// The demo's lights into the demo folder: the street lamp's warm point light "demo_street_lamp_light"
// (the level places it at the lamp's head) and the car's headlight "demo_car_headlight" (a smaller
// point light the car carries ahead of its lamps) in the pack "res/demo_lights.grp", and the light
// renderer's spot texture "fx/white_spot.dds". False when a file can't be written.
Isl2Record demo_street_lamp_light();
Isl2Record demo_car_headlight();
bool write_demo_lights(const char *folder);
