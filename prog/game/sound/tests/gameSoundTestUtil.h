// Shared by the game sound tests: a fake world (walls as ray hits, cars, camera, materials), the
// demo-like event project written with the sound writer, settings and a loopback start.
#pragma once
#include <gameSound.h>
#include <soundWorld.h>
#include <sound/mvu_fmodSound.h>
#include <fmod/fmod_inspect.hpp>
#include <dataBlock/mvu_dataBlock.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace soundtest
{
struct FakeWorld : SoundWorld
{
  // Returns the hit distance along the ray, or a negative value for no hit.
  std::function<float(const Point3 &start, const Point3 &dir)> hit = [](const Point3 &, const Point3 &) { return -1.0f; };
  std::vector<IPhysCar *> cars;
  IPhysCar *localCar = nullptr;
  ICarController *localController = nullptr;
  TMatrix camera = TMatrix::IDENT;
  std::vector<const char *> materials;
  int rays = 0;

  bool traceRay(const Point3 &start, const Point3 &dir, float &distance, int &material) override
  {
    rays++;
    float d = hit(start, dir);
    if (d < 0 || d >= distance)
      return false;
    distance = d;
    material = 0;
    return true;
  }
  IPhysCar *getLocalCar() override { return localCar; }
  int carCount() override { return int(cars.size()); }
  IPhysCar *getCar(int i) override { return cars[i]; }
  ICarController *getLocalCarController() override { return localController; }
  TMatrix getCameraItm() override { return camera; }
  int materialCount() override { return int(materials.size()); }
  const char *materialName(int id) override { return materials[id]; }
};

// Writes "Sounds/sounds.fev" and its sounds, and "config/phys_sounds.blk".
void write_sound_data();
// The settings tree the start-up reads ("sound" block).
DataBlock &test_settings();
// Loopback output, then init_sound with the test settings and the world installed; the test's sound
// data written first unless the caller wrote its own.
void start_sound(FakeWorld &world, bool write_data = true);
void stop_sound();
// Renders ms of output and lets the event system deliver its callbacks.
void advance_ms(int ms);

// Sound started over a world and the master category heard.
struct AudibleSound : ::testing::Test
{
  FakeWorld world;
  void SetUp() override
  {
    start_sound(world);
    set_sound_category_mute("master", false);
  }
  void TearDown() override { stop_sound(); }
};

// A fake clock for the steal window.
extern int64_t fake_now;
} // namespace soundtest
