// Physics systems (a resource built in a world) and physics objects (a system with render instances).
#include <phys/mvu_physResource.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <scene/mvu_physMat.h>
#include <cmath>
#include <memory>

namespace
{
// A body whose absolute mass is below this counts as massless; setTm uses it in place of a test
// for exactly zero.
const float TINY = 5.421011e-20f; // 2^-64

// Shared by every system instance. While it is null, parts are still created but hold no render
// instance.
PhysRenderInstanceMaker render_instance_maker = nullptr;

TMatrix translation(const Point3 &p)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = p;
  return tm;
}

// The capsule frame: x along the axis, y and z any perpendicular pair.
TMatrix capsule_frame(const Point3 &center, const Point3 &d)
{
  // d must have length 1, so that the length of e is the sine of the angle between d and x. Below
  // 0.1, about 6 degrees, the product is too short to give a good direction and y is used instead.
  // For d = (1, 0, 0) the first product is zero, the second gives e = (0, 0, 1), and the last
  // column becomes (0, -1, 0).
  Point3 e = d % Point3(1, 0, 0);
  if (e.length() < 0.1f)
    e = d % Point3(0, 1, 0);
  float len = e.length();
  // Only a d without direction leaves no length here; the zero vector then avoids a division by
  // zero.
  e = len > 0 ? e * (1 / len) : Point3();
  TMatrix tm;
  tm.col[0] = d, tm.col[1] = e, tm.col[2] = d % e, tm.col[3] = center;
  return tm;
}
} // namespace

void set_phys_render_instance_maker(PhysRenderInstanceMaker maker) { render_instance_maker = maker; }

PhysRenderInstance *make_phys_render_instance(DObject *model)
{
  return model && render_instance_maker ? render_instance_maker(model) : nullptr;
}

// Bodies are created in resource order, so bodies[i] belongs to resource->bodies[i]. The joints
// index the same list and therefore come second. The reference taken here keeps the resource
// alive, which setTm, updateFrames and findFrameTm go on reading.
PhysSystem::PhysSystem(PhysicsResource *res, PhysWorld *world, float sleep_energy) : resource(res)
{
  resource->addRef();
  for (const PhysicsResource::Body &record : resource->bodies)
    createBody(record, world);
  for (const PhysicsResource::BallJoint &j : resource->ballJoints)
    joints.push_back(new PhysBallJoint(bodies[j.bodyA].body, bodies[j.bodyB].body, j.tm, j.lowerLimits, j.upperLimits, j.swingDamping,
      j.twistDamping, sleep_energy));
  for (const PhysicsResource::HingeJoint &j : resource->hingeJoints)
    joints.push_back(new PhysHingeJoint(bodies[j.bodyA].body, bodies[j.bodyB].body, j.anchor, j.axis, j.unused1, j.unused2, j.unused3,
      j.damping, sleep_energy));
}

void PhysSystem::createBody(const PhysicsResource::Body &record, PhysWorld *world)
{
  BodyEntry entry;
  entry.body = new PhysBody(world);
  // Set before setShapes, since shapes take over the material their body has.
  entry.body->setMaterial(PhysMat::getPhysId(PhysMat::getMaterialId(record.material.c_str())));
  entry.body->setTm(record.tm);
  entry.body->setMassAndInertia(record.mass, record.inertia.x, record.inertia.y, record.inertia.z);
  // This fixes the number of frames for good. updateFrames later overwrites them in place, which
  // keeps the pointers handed out by findFrameTm valid.
  for (const PhysicsResource::Frame &f : record.frames)
    entry.frames.push_back(record.tm * f.tm);
  std::vector<std::unique_ptr<PhysShape>> shapes;
  for (const PhysicsResource::Sphere &s : record.spheres)
    shapes.push_back(std::make_unique<PhysSphereShape>(s.radius, translation(s.center)));
  for (const PhysicsResource::Box &b : record.boxes)
    shapes.push_back(std::make_unique<PhysBoxShape>(b.size.x, b.size.y, b.size.z, b.tm));
  for (const PhysicsResource::Capsule &c : record.capsules)
  {
    // Half the overall length, caps included: a halfAxis of (0, 0, 0.5) gives length 1 along (0,
    // 0, 1).
    const float half = c.halfAxis.length();
    // No axis to lie along: the capsule is its sphere.
    if (!(half > 0))
      shapes.push_back(std::make_unique<PhysSphereShape>(c.radius, translation(c.center)));
    else
      shapes.push_back(std::make_unique<PhysCapsuleShape>(c.radius, 2 * half, capsule_frame(c.center, c.halfAxis * (1 / half))));
  }
  // The shapes are still owned by the unique_ptrs above and die when this method returns, so the
  // list is good for the setShapes call only.
  std::vector<PhysShape *> list;
  for (auto &s : shapes)
    list.push_back(s.get());
  entry.body->setShapes(list.data(), int(list.size()));
  bodies.push_back(std::move(entry));
}

// Joints go before the bodies they connect, and the resource is released last.
PhysSystem::~PhysSystem()
{
  for (PhysJoint *j : joints)
    delete j;
  for (BodyEntry &b : bodies)
    delete b.body;
  resource->delRef();
}

void PhysSystem::setTm(const TMatrix &tm)
{
  for (size_t i = 0; i < bodies.size(); i++)
  {
    PhysBody *body = bodies[i].body;
    float mass, ix, iy, iz;
    body->getMassAndInertia(mass, ix, iy, iz);
    // A massless body is kinematic, and a pose given to it is only reached in the next step. Mass
    // 1 for the length of the call makes the pose count at once, so that updateFrames below reads
    // the new one; the old values are put back afterwards.
    const bool madeDynamic = std::fabs(mass) < TINY;
    if (madeDynamic)
      body->setMassAndInertia(1, 0, 0, 0);
    body->setTm(tm * resource->bodies[i].tm);
    if (madeDynamic)
      body->setMassAndInertia(mass, ix, iy, iz);
  }
  updateFrames();
}

void PhysSystem::updateFrames()
{
  for (size_t i = 0; i < bodies.size(); i++)
  {
    const TMatrix pose = bodies[i].body->getTm();
    const auto &frames = resource->bodies[i].frames;
    for (size_t f = 0; f < frames.size(); f++)
      bodies[i].frames[f] = pose * frames[f].tm;
  }
}

// Returns the first match in body order, or null. The pointer follows the body through each
// updateFrames and lives as long as the system.
const TMatrix *PhysSystem::findFrameTm(const char *name) const
{
  for (size_t i = 0; i < bodies.size(); i++)
    for (size_t f = 0; f < bodies[i].frames.size(); f++)
      if (resource->bodies[i].frames[f].name == name)
        return &bodies[i].frames[f];
  return nullptr;
}

void PhysSystem::setGroupsMask(uint32_t mask)
{
  for (BodyEntry &b : bodies)
    b.body->setGroupsMask(mask);
}

// The system and the node tree must exist before the parts, because bindNodes looks up names in
// both. Without tm the bodies stay at their resource poses.
PhysSystemInstance *create_phys_system_instance(const PhysObjSource *source, PhysWorld *world, const TMatrix *tm)
{
  if (!source || !world)
    return nullptr;
  PhysSystemInstance *inst = new PhysSystemInstance;
  inst->source = source;
  if (source->physics)
    inst->system = new PhysSystem(source->physics, world, 0.1f);
  // A copy of its own, as writeNode changes the node matrices.
  if (source->nodeTree)
    inst->nodeTree = new GeomNodeTree(*source->nodeTree);
  for (DObject *model : source->models)
  {
    // Skipped models get no part, so the index of setRenderModel counts parts: models {A, null, B}
    // make parts 0 and 1.
    if (!model)
      continue;
    inst->parts.emplace_back();
    PhysSystemInstance::Part &part = inst->parts.back();
    part.instance = render_instance_maker ? render_instance_maker(model) : nullptr;
    inst->bindNodes(part);
  }
  if (tm)
    inst->setTm(*tm);
  return inst;
}

// Matches render nodes by name once, so that updates need no name lookups. A node without a frame
// keeps null, one without a tree node keeps null and -1. The first node with a frame becomes the
// main node, or node 0 if there is none.
void PhysSystemInstance::bindNodes(Part &part)
{
  const int n = part.instance ? part.instance->nodeCount() : 0;
  part.frameTm.assign(n, nullptr);
  part.node.assign(n, nullptr);
  part.nodeIndex.assign(n, -1);
  int mainNode = -1;
  for (int j = 0; j < n; j++)
  {
    const char *name = part.instance->nodeName(j);
    if (system)
    {
      part.frameTm[j] = system->findFrameTm(name);
      if (part.frameTm[j] && mainNode < 0)
        mainNode = j;
    }
    if (nodeTree)
    {
      part.node[j] = nodeTree->findNode(name);
      part.nodeIndex[j] = nodeTree->findNodeIndex(name);
    }
  }
  if (n)
    part.instance->setMainNode(mainNode < 0 ? 0 : mainNode);
}

void PhysSystemInstance::setTm(const TMatrix &tm)
{
  if (system)
    system->setTm(tm);
}

void PhysSystemInstance::writeNode(Part &part, int j, const TMatrix &tm)
{
  part.instance->setNodeTm(j, tm);
  if (nodeTree && part.node[j])
  {
    // The matrix is written straight into the tree, which is then recalculated from this node's
    // index on.
    part.node[j]->world = tm;
    nodeTree->invalidateWtmFrom(part.nodeIndex[j]);
    nodeTree->calcWtm();
  }
}

void PhysSystemInstance::updateRenderInstance()
{
  if (system)
    system->updateFrames();
  // With a single body, nodes without a frame can follow that body. With several there is no one
  // body to follow, and such nodes are left alone.
  const bool rigid = system && system->bodyCount() == 1 && system->getResource()->bodies.size() == 1;
  for (Part &part : parts)
  {
    if (!part.instance)
      continue;
    for (int j = 0; j < int(part.frameTm.size()); j++)
      if (part.frameTm[j])
        writeNode(part, j, *part.frameTm[j]);
      else if (rigid)
        writeNode(part, j, system->getBody(0)->getTm() * system->getResource()->bodies[0].invTm);
    part.instance->finishNodeUpdate();
  }
}

void PhysSystemInstance::beforeRender()
{
  for (Part &p : parts)
    if (p.instance)
      p.instance->beforeRender();
}

void PhysSystemInstance::render()
{
  for (Part &p : parts)
    if (p.instance)
      p.instance->render();
}

void PhysSystemInstance::renderTrans()
{
  for (Part &p : parts)
    if (p.instance)
      p.instance->renderTrans();
}

void PhysSystemInstance::setRenderModel(int index, DObject *model)
{
  if (index < 0 || index >= int(parts.size()))
    return;
  Part &part = parts[index];
  // The bindings go by index, so the new model should list its nodes in the same order as the old
  // one.
  delete part.instance;
  part.instance = model && render_instance_maker ? render_instance_maker(model) : nullptr;
  // Node bindings stay as they were; a model with more nodes has the extra ones unbound.
  const size_t n = part.instance ? size_t(part.instance->nodeCount()) : 0;
  // Keeps updateRenderInstance from writing nodes the new model lacks: 5 bindings and a 3-node
  // model leave 3, an 8-node model leaves 5.
  part.frameTm.resize(std::min(part.frameTm.size(), n));
}

// Parts go first, since their bindings point into the system's frames and the node tree. The
// pointers are nulled, so a second call does nothing.
void PhysSystemInstance::clear()
{
  for (Part &p : parts)
    delete p.instance;
  parts.clear();
  delete system;
  system = nullptr;
  delete nodeTree;
  nodeTree = nullptr;
}
