// Vegetation wind without per-object state: four wind rotations, each driven by a rocking and a
// rustling spring with random targets, handed to the vegetation shaders as twelve global vectors
// "windMatrix1X" .. "windMatrix4Z". Main thread only.
#pragma once
#include <math/mvu_math3d.h>

#include <stdint.h>

class DataBlock;

struct WindSpringParams
{
  float amp = 0, pk = 10, ik = 0, dk = 0.02f;
};

struct WindSpring
{
  float angle = 0, target = 0, vel = 0;
};

class VegetationWind
{
public:
  uint32_t seed = 12345;
  WindSpringParams rocking, rustling;
  WindSpring entries[4][2]; // per entry: the rocking spring, the rustling spring

  // Missing settings fall back to the defaults; a missing shader variable is fatal.
  void load(const DataBlock &blk);
  void update(float dt);
  // The twelve vectors carried into world space by the camera's axes (the columns of cameraTm).
  void setShaderVars(const TMatrix &cameraTm);
  // The vectors of entry i in the camera's frame, before the shader's sign of the Z row.
  void entryAxes(int i, Point3 &m0, Point3 &m1, Point3 &m2) const;

private:
  int varIds[4][3] = {};
  void step(WindSpring &s, const WindSpringParams &p, float dt);
};

extern VegetationWind vegetation_wind;
