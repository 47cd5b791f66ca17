/*
 * Answers the sound code's questions about the game by passing each to the system that holds the
 * answer at that moment. The one shared object stores nothing itself, so results follow the
 * current players and camera.
 */
#include "gameSoundWorld.h"

#include <carControl.h>
#include <carPlayer.h>
#include <gameMode.h>
#include <gameScene.h>
#include <scene/mvu_physMat.h>
#include <soundWorld.h>
#include <worldTraces.h>

namespace
{
class GameSoundWorld final : public SoundWorld
{
public:
  bool traceRay(const Point3 &start, const Point3 &dir, float &distance, int &material_id) override
  {
    return trace_ray(start, dir, distance, material_id);
  }
  IPhysCar *getLocalCar() override { return GameMode::getLocalCar(); }
  int carCount() override { return CarPlayerSpace::exists() ? int(CarPlayerSpace::get().players.size()) : 0; }
  // Unlike the count, this does not check that the player space exists: the index must lie below a
  // count taken while the players are unchanged.
  IPhysCar *getCar(int index) override { return CarPlayerSpace::get().players[index]->getCar(); }
  ICarController *getLocalCarController() override { return &car_control(); }
  TMatrix getCameraItm() override { return current_camera_tm; }
  int materialCount() override { return PhysMat::materialCount(); }
  const char *materialName(int id) override { return PhysMat::getMaterial(id).name.c_str(); }
};

GameSoundWorld world;
} // namespace

SoundWorld &game_sound_world() { return world; }
