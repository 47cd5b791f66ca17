// What the game's sound needs of the game world, an interface the game implements: ray tests
// against the level, the cars (the vehicle's IPhysCar), the local car and its controller, the
// frame's camera and the physical-material names. Until the game installs its world, a null world
// answers: nothing is hit, there are no cars, the camera is the identity, there are no materials.
#pragma once
#include <math/mvu_math3d.h>
#include <vehiclePhys/mvu_carInterfaces.h>

class SoundWorld
{
public:
  // A ray against the level's static scene: true on a hit, distance then shortened to it and the
  // hit's physical-material id written; the distance is unchanged otherwise.
  virtual bool traceRay(const Point3 &start, const Point3 &dir, float &distance, int &material_id) = 0;
  virtual IPhysCar *getLocalCar() = 0;
  virtual int carCount() = 0;
  virtual IPhysCar *getCar(int index) = 0;
  virtual ICarController *getLocalCarController() = 0; // compared by identity with the cars' drivers'
  // The camera-to-world matrix of the frame: right, up, forward, position.
  virtual TMatrix getCameraItm() = 0;
  virtual int materialCount() = 0;
  virtual const char *materialName(int id) = 0; // null for an unnamed material

protected:
  ~SoundWorld() = default;
};

// The world before the game installs its own: nothing is hit, no cars, the identity camera, no
// materials. A world that knows only some of these derives from it.
class NullSoundWorld : public SoundWorld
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

// Null puts the null world back.
void set_sound_world(SoundWorld *world);
SoundWorld &sound_world();
