// What the game's sound needs of the game world, as small interfaces the game implements: ray tests
// against the level, the cars (as the physics presents them), the local car and its controller, the
// frame's camera and the physical-material names. Until the game installs its world, a null world
// answers: nothing is hit, there are no cars, the camera is the identity, there are no materials.
#pragma once
#include <math/mvu_math3d.h>

// A car's player.
class ICarDriver
{
public:
  virtual ~ICarDriver() = default;
  virtual const void *getController() const = 0; // compared by identity
};

// The simulated car, as the sound reads it.
class IPhysCar
{
public:
  virtual void getTm(TMatrix &tm) const = 0;
  virtual void getSpeed(Point3 &velocity) const = 0;
  virtual void getBoundBox(BBox3 &box) const = 0;
  virtual ICarDriver *getPlayer() const = 0; // null when none

protected:
  ~IPhysCar() = default;
};

class SoundWorld
{
public:
  // A ray against the level's static scene: true on a hit, distance then shortened to it and the
  // hit's physical-material id written; the distance is unchanged otherwise.
  virtual bool traceRay(const Point3 &start, const Point3 &dir, float &distance, int &material_id) = 0;
  virtual IPhysCar *getLocalCar() = 0;
  virtual int carCount() = 0;
  virtual IPhysCar *getCar(int index) = 0;
  virtual const void *getLocalCarController() = 0;
  // The camera-to-world matrix of the frame: right, up, forward, position.
  virtual TMatrix getCameraItm() = 0;
  virtual int materialCount() = 0;
  virtual const char *materialName(int id) = 0; // null for an unnamed material

protected:
  ~SoundWorld() = default;
};

// Null puts the null world back.
void set_sound_world(SoundWorld *world);
SoundWorld &sound_world();
