// Fuzz target of the car's parsed configuration: a kind byte, then a text. Kind 0: the car
// parameters file (each car block drives a power train with its differentials and tyre presets for
// a few steps); kind 1: the engine's ".crv" torque curve, evaluated across its range; kind 2: the
// shared car settings' body deformer block. Fatal errors of the data-block parser are the expected
// end of a bad text.
#include "driveLine.h"
#include "tyreModel.h"

#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>
#include <vehiclePhys/mvu_modelDeformer.h>

#include <stdio.h>
#include <string>
#include <unistd.h>

namespace
{
void drive(const DataBlock &file, const DataBlock &car)
{
  DriveLine line(4);
  line.load(car);
  const DataBlock *presets = file.getBlockByName("pacejka");
  const DataBlock *preset = presets ? presets->getBlockByName(car.getStr("pacejka", "")) : nullptr;
  for (int i = 0; i < line.wheelCount(); i++)
    if (preset)
      line.wheel(i).pacejka.loadPreset(*preset);
  static const DataBlock empty;
  const DataBlock *front = car.getBlockByName("diffFront"), *rear = car.getBlockByName("diffRear");
  line.addDifferential(0, 1, front ? *front : empty);
  line.addDifferential(2, 3, rear ? *rear : empty);
  line.clutch.centerPowerRatio = car.getReal("centerDiffPowerRatio", 0.5f);
  line.engine.setThrottleInput(1000);
  for (int step = 0; step < 8; step++)
  {
    line.step(0.01f);
    line.autoShift();
  }
  for (int i = 0; i < line.wheelCount(); i++)
  {
    PacejkaParams &p = line.wheel(i).pacejka;
    p.load = 4;
    p.slipAngle = 3;
    p.slipRatio = 5;
    p.evaluate();
  }
}

void torque_curve(const uint8_t *text, size_t size)
{
  static const std::string path = "fuzz_curve_" + std::to_string(getpid()) + ".crv";
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return;
  fwrite(text, 1, size, f);
  fclose(f);
  TorqueCurve curve;
  curve.load(path.c_str());
  for (float rpm = -1000; rpm <= 10000; rpm += 250)
    curve.eval(rpm);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = [] {
    init_case_tables();
    add_base_path("");
    return true;
  }();
  (void)ready;
  if (size < 1)
    return 0;
  const int kind = data[0] % 3;
  if (kind == 1)
  {
    torque_curve(data + 1, size - 1);
    return 0;
  }
  mvu::FatalThrowScope fatalThrows;
  DataBlock file;
  try
  {
    if (!file.loadTextCopy(reinterpret_cast<const char *>(data + 1), int(size - 1), "fuzz.blk"))
      return 0;
    if (kind == 0)
    {
      for (int i = 0; i < file.blockCount(); i++)
        if (file.getBlock(i) != file.getBlockByName("pacejka"))
          drive(file, *file.getBlock(i));
    }
    else
    {
      ModelDeformer deformer(file.getBlockByName("ModelDeformer"));
      deformer.loadParams(file);
    }
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
