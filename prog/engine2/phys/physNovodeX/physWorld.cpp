// The physical world: one SDK scene, its filtering, materials, class switches and the contact report.
#include <phys/mvu_physBody.h>
#include <scene/mvu_physMat.h>
#include <memory/mvu_mem.h>
#include <new>

namespace
{
PhysContactReport *contact_report = nullptr; // shared by every world, never freed
}

// physics_init must have run, because physics_sdk() is null before it. The last parameter is
// ignored.
PhysWorld::PhysWorld(float static_friction, float dynamic_friction, float restitution, float)
{
  NxPhysicsSDK *sdk = physics_sdk();
  sdk->setParameter(NX_SKIN_WIDTH, 0.002f);
  NxSceneDesc desc;
  desc.gravity = {0, -9.8f, 0};
  // One simulate call advances at most three fixed substeps of 0.01 s, or 0.03 s. onContactNotify
  // reads this step length back to turn forces into impulses.
  desc.maxTimestep = 0.01f;
  desc.maxIter = 3;
  desc.timeStepMethod = NX_TIMESTEP_FIXED;
  desc.flags = 68;
  scene = sdk->createScene(desc);
  if (!contact_report)
    contact_report = new (main_allocator->alloc(sizeof(PhysContactReport))) PhysContactReport;
  scene->setUserContactReport(contact_report);
  // OR with a zero constant leaves each shape's mask as it is, and AND then compares the two. A
  // pair collides when the masks share a bit: 3 and 1 do, 1 and 2 do not.
  scene->setFilterOps(NX_FILTEROP_OR, NX_FILTEROP_OR, NX_FILTEROP_AND);
  scene->setFilterBool(true);
  scene->setFilterConstant0(NxGroupsMask());
  scene->setFilterConstant1(NxGroupsMask());
  defaultMaterial = scene->getMaterialFromIndex(0);
  defaultMaterial->setRestitution(restitution);
  defaultMaterial->setStaticFriction(static_friction);
  defaultMaterial->setDynamicFriction(dynamic_friction);
  // The values of both touching materials are multiplied: friction 0.9 on 0.8 gives 0.72.
  defaultMaterial->setFrictionCombineMode(NX_CM_MULTIPLY);
  defaultMaterial->setRestitutionCombineMode(NX_CM_MULTIPLY);
}

// The scene goes first because its actors' shapes still use the meshes and heightfields.
PhysWorld::~PhysWorld()
{
  NxPhysicsSDK *sdk = physics_sdk();
  if (scene)
    sdk->releaseScene(*scene);
  for (NxTriangleMesh *mesh : levelMeshes)
    sdk->releaseTriangleMesh(*mesh);
  for (NxHeightField *field : levelFields)
    sdk->releaseHeightField(*field);
}

void PhysWorld::simulate(float dt)
{
  scene->simulate(dt);
  scene->flushStream();
  // Waits for the step to end, so poses can be read as soon as this method returns.
  scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

NxMaterialIndex PhysWorld::createMaterial(float static_friction, float dynamic_friction, float restitution, float)
{
  NxMaterialDesc d;
  d.dynamicFriction = dynamic_friction;
  d.staticFriction = static_friction;
  d.restitution = restitution;
  d.dynamicFrictionV = d.staticFrictionV = 0;
  d.dirOfAnisotropy = {1, 0, 0};
  d.flags = 0;
  d.frictionCombineMode = d.restitutionCombineMode = NX_CM_MULTIPLY;
  NxMaterial *m = scene->createMaterial(d);
  // If the SDK makes no material, index 0 stands in: the default material set up by the
  // constructor.
  return m ? m->getMaterialIndex() : 0;
}

// Takes SDK material indices, but the switch applies to the collision groups of their classes, and
// so to every material of those two classes. The last call for a pair of classes wins.
void PhysWorld::setMaterialsCollide(int a, int b, bool enable)
{
  int ma = PhysMat::findByPhysId(a), mb = PhysMat::findByPhysId(b);
  scene->setGroupCollisionFlag(NxCollisionGroup(PhysMat::getMaterial(ma).bfClass), NxCollisionGroup(PhysMat::getMaterial(mb).bfClass),
    enable);
}

// Needs two passes: setMaterialsCollide finds materials by their SDK index, so all indices must be
// assigned before the first pair is switched. Friction and restitution come from each material's
// pairing with material 0.
void PhysWorld::createPhysMatMaterials()
{
  const int n = PhysMat::materialCount();
  for (int i = 0; i < n; i++)
  {
    const InteractProps &p = PhysMat::getInteractProps(i, 0);
    PhysMat::setPhysId(i, createMaterial(p.fk, p.fk, p.bk, 0));
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      setMaterialsCollide(PhysMat::getPhysId(i), PhysMat::getPhysId(j), PhysMat::getInteractProps(i, j).en);
}

void PhysContactReport::onContactNotify(NxContactPair &pair, NxU32)
{
  NxSceneDesc desc;
  pair.actors[0]->getScene().saveToDesc(desc);
  const float dt = desc.maxTimestep;
  // Force times step length: 1000 N over 0.01 s is an impulse of 10 N s. These are totals of the
  // actor pair, and each contact point is reported with the same totals.
  const Point3 normalImpulse = to_point3(pair.sumNormalForce) * dt, frictionImpulse = to_point3(pair.sumFrictionForce) * dt;
  PhysBody *body[2];
  PhysContactListener *listener[2];
  Point3 velocity[2];
  for (int k = 0; k < 2; k++)
  {
    // Level actors carry no body. They have no listener, and the other side's listener gets a null
    // body for them.
    body[k] = static_cast<PhysBody *>(pair.actors[k]->userData);
    listener[k] = body[k] ? body[k]->getContactListener() : nullptr;
    velocity[k] = pair.actors[k]->isDynamic() ? to_point3(pair.actors[k]->getLinearVelocity()) : Point3();
  }
  NxContactStreamIterator it(pair.stream);
  while (it.goNextPair())
  {
    const int material0 = PhysMat::findByPhysId(it.getShape(0)->getMaterial());
    const int material1 = PhysMat::findByPhysId(it.getShape(1)->getMaterial());
    while (it.goNextPatch())
    {
      const Point3 normal = to_point3(it.getPatchNormal());
      while (it.goNextPoint())
      {
        const Point3 point = to_point3(it.getPoint());
        if (listener[0])
          listener[0]->onContact(body[1], point, normal, material0, material1, normalImpulse, frictionImpulse, velocity[0], velocity[1]);
        // The second listener sees the contact from its own side: materials and velocities swap
        // places, normal and impulses change sign.
        if (listener[1])
          listener[1]->onContact(body[0], point, -normal, material1, material0, -normalImpulse, -frictionImpulse, velocity[1],
            velocity[0]);
      }
    }
  }
}
