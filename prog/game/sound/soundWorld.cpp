#include "soundWorld.h"

namespace
{
class NullSoundWorld final : public SoundWorld
{
public:
  bool traceRay(const Point3 &, const Point3 &, float &, int &) override { return false; }
  IPhysCar *getLocalCar() override { return nullptr; }
  int carCount() override { return 0; }
  IPhysCar *getCar(int) override { return nullptr; }
  ICarController *getLocalCarController() override { return nullptr; }
  TMatrix getCameraItm() override { return TMatrix::IDENT; }
  int materialCount() override { return 0; }
  const char *materialName(int) override { return nullptr; }
};

NullSoundWorld null_world;
SoundWorld *current = &null_world;
} // namespace

void set_sound_world(SoundWorld *world) { current = world ? world : &null_world; }
SoundWorld &sound_world() { return *current; }
