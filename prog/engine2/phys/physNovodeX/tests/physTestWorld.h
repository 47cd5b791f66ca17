// Shared set-up of the physics tests: the engine started, the physical materials of a small file (or
// none), one world with its SDK materials, and a static ground box of groups mask 3.
#pragma once
#include <phys/mvu_physBody.h>
#include <scene/mvu_physMat.h>
#include <gtest/gtest.h>
#include <memory>

class PhysTest : public ::testing::Test
{
protected:
  // Without a file the material table holds its one default material.
  void start(const char *physmat_text = nullptr);
  void TearDown() override;
  NxActor *ground(float y = 0, int material = 0);
  void step(int steps);
  // A dynamic body with one box of full size 1, at pos.
  PhysBody *box(const Point3 &pos, float mass);

  std::unique_ptr<PhysWorld> world;
  std::vector<std::unique_ptr<PhysBody>> bodies;
};

TMatrix at(const Point3 &p);
