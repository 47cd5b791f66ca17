/*
 * Builds and takes apart the small physics world that the tests share. start() has to run first,
 * because the other helpers work on the world it makes, and step() then advances that world in
 * slices of 0.01 s. Bodies from box() stay owned by the fixture, which destroys them before the
 * world they live in.
 */
#include "physTestWorld.h"
#include <osApiWrappers/mvu_basePath.h>
#include <fstream>

[[maybe_unused]] static const bool base_path_added = add_base_path("");

TMatrix at(const Point3 &p)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = p;
  return tm;
}

void PhysTest::start(const char *physmat_text)
{
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // PhysMat::init reads it.
  if (physmat_text)
    std::ofstream("physmat.blk") << physmat_text;
  PhysMat::init(physmat_text ? "physmat.blk" : "none.blk");
  physics_init();
  world = std::make_unique<PhysWorld>(0.9f, 0.7f, 0, 1.0f);
  world->createPhysMatMaterials();
}

void PhysTest::TearDown()
{
  bodies.clear();
  world.reset();
  physics_shutdown();
  PhysMat::release();
}

NxActor *PhysTest::ground(float y, int material)
{
  NxBoxShapeDesc box;
  box.dimensions = {50, 1, 50};
  // The box dimensions are half extents, so a centre at y - 1 puts the top face exactly at y.
  box.localPose.t = {0, y - 1, 0};
  box.materialIndex = NxMaterialIndex(PhysMat::getPhysId(material));
  box.group = NxCollisionGroup(PhysMat::getMaterial(material).bfClass);
  box.groupsMask.bits0 = 3;
  NxActorDesc d;
  d.shapes.pushBack(&box);
  return world->getScene()->createActor(d);
}

void PhysTest::step(int steps)
{
  for (int i = 0; i < steps; i++)
    world->simulate(0.01f);
}

PhysBody *PhysTest::box(const Point3 &pos, float mass)
{
  auto b = std::make_unique<PhysBody>(world.get());
  PhysBoxShape shape(1, 1, 1, TMatrix::IDENT);
  PhysShape *list[] = {&shape};
  b->setShapes(list, 1);
  b->setTm(at(pos)); // while dynamic: teleported
  b->setMassAndInertia(mass, mass / 6, mass / 6, mass / 6);
  bodies.push_back(std::move(b));
  return bodies.back().get();
}
