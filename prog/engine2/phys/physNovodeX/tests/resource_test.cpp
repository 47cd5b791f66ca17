// Physics resources: the chunk stream, its checks, systems built in a world and physics objects.
#include "physTestWorld.h"
#include <phys/mvu_physResource.h>
#include <physResWriter.h>
#include <ioSys/mvu_memIo.h>
#include <resFile/mvu_resFile.h>
#include <resFileWriter.h>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
// Hands back the resource with one reference taken for the caller, who must release it. The object
// is returned even when its load fails, so a refused stream is told only by the flag.
PhysicsResource *load(const std::vector<uint8_t> &bytes, bool *ok = nullptr)
{
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  auto *r = new PhysicsResource;
  bool loaded = r->load(s);
  if (ok)
    *ok = loaded;
  r->addRef();
  return r;
}

// Turns the local x axis to -z and the local z axis to x, then moves the origin to pos; points on
// the y axis are moved but not turned.
TMatrix turned_tm(const Point3 &pos)
{
  TMatrix tm; // 90 degrees about y
  tm.col[0] = {0, 0, -1}, tm.col[1] = {0, 1, 0}, tm.col[2] = {1, 0, 0}, tm.col[3] = pos;
  return tm;
}

// A model whose node names are given; it records the matrices set on its nodes.
struct TestInstance final : PhysRenderInstance
{
  explicit TestInstance(std::vector<std::string> names) : names(std::move(names)) {}
  int nodeCount() override { return int(names.size()); }
  const char *nodeName(int j) override { return names[j].c_str(); }
  void setNodeTm(int j, const TMatrix &tm) override { set[j] = tm; }
  void setMainNode(int j) override { mainNode = j; }
  void finishNodeUpdate() override { finished++; }
  std::vector<std::string> names;
  std::map<int, TMatrix> set;
  // No test expects -2, so a main node that was never set cannot pass for a real answer such as 0.
  int mainNode = -2, finished = 0;
};

struct TestModel final : DObject
{
  std::vector<std::string> names;
};
// Each call of make_instance overwrites this, so a test has to copy the pointer before it creates
// its next object.
TestInstance *last_instance = nullptr;
PhysRenderInstance *make_instance(DObject *model)
{
  return last_instance = new TestInstance(static_cast<TestModel *>(model)->names);
}

// Bytes of a resource with two bodies and two joints that several tests share. The torso has index
// 0 and the head index 1, in the order they are added, and the joints refer to them by these
// indices.
std::vector<uint8_t> two_body_doll()
{
  PhysResWriter w;
  int torso = w.addBody("torso", at({0, 1, 0}), 20, {1, 2, 3});
  w.setMaterial(torso, "Rubber");
  w.addCapsule(torso, {0, 0, 0}, {0, 0.4f, 0}, 0.2f);
  w.addBox(torso, TMatrix::IDENT, {0.2f, 0.2f, 0.2f});
  w.addFrame(torso, "spine", at({0, 0.5f, 0}));
  // This chunk and the one added to the whole resource below match none of the records the tests
  // look for. The reader has to get past them, here with a length of 5 that is not a multiple of
  // four, and still find the head and the joints behind them.
  w.addBodyChunk(torso, 0x21212121, {1, 2, 3, 4, 5});
  int head = w.addBody("head", at({0, 2, 0}), 3, {0.1f, 0.1f, 0.1f});
  w.addSphere(head, {0, 0.1f, 0}, 0.15f);
  w.addFrame(head, "skull", TMatrix::IDENT);
  w.addFrame(head, "spine", TMatrix::IDENT); // a second frame of that name: the first wins
  w.addChunk(0x3F3F3F3F, {7, 7, 7, 7});
  w.addBallJoint(torso, head, at({0, 1.8f, 0}), {-0.2f, 0, 0}, {0.2f, 0.3f, 0.4f}, 0.5f, 0.6f, "neck");
  w.addHingeJoint(torso, head, {0, 1.8f, 0}, {1, 0, 0}, 0.7f);
  return w.bytes();
}
} // namespace

// Compares the loaded records with the numbers written by two_body_doll(). The sizes are asserted
// before most of the elements are read, so a missing record stops the test instead of indexing
// past the end.
TEST(PhysResource, EveryRecordKindReadsBack)
{
  bool ok;
  PhysicsResource *r = load(two_body_doll(), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(r->bodies.size(), 2u);
  const PhysicsResource::Body &torso = r->bodies[0];
  EXPECT_EQ(torso.name, "torso");
  EXPECT_EQ(torso.material, "Rubber");
  EXPECT_EQ(torso.mass, 20.0f);
  EXPECT_EQ(torso.inertia, Point3(1, 2, 3));
  EXPECT_EQ(torso.tm.col[3], Point3(0, 1, 0));
  // The body pose only shifts by (0, 1, 0), so its inverse shifts by (0, -1, 0).
  EXPECT_EQ(torso.invTm.col[3], Point3(0, -1, 0));
  ASSERT_EQ(torso.capsules.size(), 1u);
  EXPECT_EQ(torso.capsules[0].halfAxis, Point3(0, 0.4f, 0));
  EXPECT_EQ(torso.capsules[0].radius, 0.2f);
  ASSERT_EQ(torso.boxes.size(), 1u);
  EXPECT_EQ(torso.boxes[0].size, Point3(0.2f, 0.2f, 0.2f));
  ASSERT_EQ(torso.frames.size(), 1u);
  EXPECT_EQ(torso.frames[0].name, "spine");
  EXPECT_EQ(r->bodies[1].spheres.size(), 1u);
  EXPECT_EQ(r->bodies[1].frames[0].name, "skull");
  ASSERT_EQ(r->ballJoints.size(), 1u);
  EXPECT_EQ(r->ballJoints[0].name, "neck");
  EXPECT_EQ(r->ballJoints[0].upperLimits, Point3(0.2f, 0.3f, 0.4f));
  EXPECT_EQ(r->ballJoints[0].twistDamping, 0.6f);
  ASSERT_EQ(r->hingeJoints.size(), 1u);
  EXPECT_EQ(r->hingeJoints[0].name, ""); // the chunk ends after its numbers
  EXPECT_EQ(r->hingeJoints[0].damping, 0.7f);
  r->delRef();
}

// The lengths 5, 8 and 0 cover a name that needs filling up, one that already ends on a multiple
// of four and an empty one. A wrong padding would shift the reader, and the sphere chunk behind
// the name would be lost.
TEST(PhysResource, NamesArePaddedToFourBytes)
{
  for (const char *name : {"abcde", "abcdefgh", ""})
  {
    PhysResWriter w;
    int b = w.addBody(name, TMatrix::IDENT, 1, {1, 1, 1});
    w.addSphere(b, {}, 1);
    bool ok;
    PhysicsResource *r = load(w.bytes(), &ok);
    ASSERT_TRUE(ok) << name;
    EXPECT_EQ(r->bodies[0].name, name);
    EXPECT_EQ(r->bodies[0].spheres.size(), 1u) << name; // found right behind the padding
    r->delRef();
  }
}

// Runs a table of streams through load() and compares only the returned flag. The first case is
// valid, which shows that the joint cases fail by their indices and not by the way the stream is
// built.
TEST(PhysResource, BadDataIsRefused)
{
  // There are two bodies in each of these streams, so only 0 and 1 are valid indices, and the two
  // must differ.
  auto joint_to = [](int a, int b) {
    PhysResWriter w;
    w.addBody("one", TMatrix::IDENT, 1, {1, 1, 1});
    w.addBody("two", TMatrix::IDENT, 1, {1, 1, 1});
    w.addHingeJoint(a, b, {}, {1, 0, 0}, 0);
    return w.bytes();
  };
  std::vector<uint8_t> longName;
  {
    PhysResWriter w;
    w.addBody("x", TMatrix::IDENT, 1, {1, 1, 1});
    longName = w.bytes();
    // Only the lowest byte of the length changes: the name now claims 0x40 = 64 characters, while
    // one was written.
    longName[4 * 3] = 0x40; // the body name's length, now beyond its chunk
  }
  std::vector<uint8_t> hugeName = longName;
  // 0x7FFFFFFE is one below the largest int. Rounding it up to a multiple of four gives
  // 0x80000000, which no longer fits, so a check done after such a sum in int could be passed by a
  // wrapped value.
  const uint32_t huge = 0x7FFFFFFE;
  std::memcpy(&hugeName[4 * 3], &huge, 4);
  std::vector<uint8_t> shortSphere;
  {
    PhysResWriter w;
    int b = w.addBody("x", TMatrix::IDENT, 1, {1, 1, 1});
    w.addBodyChunk(b, 0x68707343, {0, 0, 0, 0}); // "Csph" with 4 of its 16 bytes
    shortSphere = w.bytes();
  }
  struct Case
  {
    const char *name;
    std::vector<uint8_t> bytes;
    bool ok;
  } cases[] = {
    {"joint in range", joint_to(0, 1), true},
    {"joint to body 2 of 2", joint_to(0, 2), false},
    {"joint to body -1", joint_to(-1, 1), false},
    {"joint of a body with itself", joint_to(1, 1), false},
    {"name beyond its chunk", longName, false},
    {"name length near the int limit", hugeName, false},
    {"sphere cut short", shortSphere, false},
  };
  for (const Case &c : cases)
  {
    bool ok;
    // The release works for refused streams too, since load() returns an object in both cases.
    load(c.bytes, &ok)->delRef();
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

TEST(PhysResource, TheResourceFileReaderMakesPhysicsResources)
{
  register_physics_resource_factory();
  register_physics_resource_factory(); // the same object again is ignored
  // The class id is put in front of the resource's own bytes; the reader takes it off to find the
  // factory, and the factory then loads the rest.
  std::vector<uint8_t> file = resource_file_bytes(PhysicsResource::classId, two_body_doll());
  MemoryLoadStream s(file.data(), int(file.size()));
  DObject *o = load_resource_from_stream(s, "doll", int(PhysicsResource::classId), 0, false);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->isSubOf(PhysicsResource::classId));
  EXPECT_TRUE(o->isSubOf(DObject::classId));
  EXPECT_STREQ(o->getClassName(), "PhysicsResource");
  EXPECT_EQ(static_cast<PhysicsResource *>(o)->bodies.size(), 2u);
  // The object arrives with a count of 0, and releasing that is fatal, so a reference is taken
  // before it is dropped.
  o->addRef();
  o->delRef();
}

TEST_F(PhysTest, SystemsBuildBodiesShapesAndJoints)
{
  // Asphalt becomes material 0 and Rubber material 1. The torso names Rubber and the head names
  // nothing, so the two bodies show both the lookup and the fallback to 0.
  start(R"(PhysMats{ __DefaultParams{} Asphalt{} Rubber{ bf_class:t="Soft"; } } InteractPropsList{})");
  PhysicsResource *r = load(two_body_doll());
  {
    // The inner block destroys the system before the reference count is checked again: 2 while the
    // system holds the resource, 1 afterwards.
    PhysSystem sys(r, world.get(), 0.1f);
    EXPECT_EQ(r->getRefCount(), 2);
    ASSERT_EQ(sys.bodyCount(), 2);
    EXPECT_EQ(sys.jointCount(), 2);
    PhysBody *torso = sys.getBody(0);
    EXPECT_EQ(torso->getActor()->getNbShapes(), 2u);
    EXPECT_EQ(torso->getActor()->getShapes()[0]->getType(), NX_SHAPE_BOX); // spheres, boxes, then capsules
    EXPECT_EQ(torso->getActor()->getShapes()[1]->getType(), NX_SHAPE_CAPSULE);
    EXPECT_EQ(torso->getActor()->getShapes()[0]->getMaterial(), PhysMat::getPhysId(1));
    EXPECT_EQ(sys.getBody(1)->getActor()->getShapes()[0]->getMaterial(), PhysMat::getPhysId(0)); // no material: 0
    float m, ix, iy, iz;
    torso->getMassAndInertia(m, ix, iy, iz);
    EXPECT_EQ(m, 20.0f);
    ASSERT_NE(sys.findFrameTm("spine"), nullptr);
    // The torso stands at y = 1 and its frame 0.5 above it, which gives 1.5; the head's frame of
    // the same name would give 2.
    EXPECT_EQ(sys.findFrameTm("spine")->col[3], Point3(0, 1.5f, 0)); // the torso's, not the head's
    // Frame names are compared with their case.
    EXPECT_EQ(sys.findFrameTm("Spine"), nullptr);
    // The head starts at (0, 2, 0), on the axis of the turn, so the quarter turn leaves it there
    // and only the shift shows: its frame ends at (10, 2, 0).
    sys.setTm(turned_tm({10, 0, 0}));
    EXPECT_NEAR(sys.findFrameTm("skull")->col[3].x, 10, 1e-5f);
    EXPECT_NEAR(sys.findFrameTm("skull")->col[3].y, 2, 1e-5f);
    sys.setGroupsMask(15);
    EXPECT_EQ(sys.getBody(1)->getActor()->getShapes()[0]->getGroupsMask().bits0, 15u);
  }
  EXPECT_EQ(r->getRefCount(), 1);
  r->delRef();
}

TEST_F(PhysTest, KinematicBodiesAreTeleportedAndStayKinematic)
{
  start();
  PhysResWriter w;
  // A mass of 0 is what makes the body kinematic.
  int b = w.addBody("post", at({0, 1, 0}), 0, {});
  w.addBox(b, TMatrix::IDENT, {1, 1, 1});
  PhysicsResource *r = load(w.bytes());
  PhysSystem sys(r, world.get(), 0.1f);
  EXPECT_TRUE(sys.getBody(0)->isKinematic());
  sys.setTm(at({5, 0, 0}));
  // The system's pose is applied on top of the body's own pose in the resource, so x = 5 and y = 1
  // add up to (5, 1, 0). No step runs before this check.
  EXPECT_EQ(sys.getBody(0)->getTm().col[3], Point3(5, 1, 0)); // at once, not by the next step
  EXPECT_TRUE(sys.getBody(0)->isKinematic());
  r->delRef();
}

TEST_F(PhysTest, CapsulesWithoutLengthBecomeSpheres)
{
  start();
  PhysResWriter w;
  int b = w.addBody("c", TMatrix::IDENT, 1, {1, 1, 1});
  w.addCapsule(b, {1, 0, 0}, {}, 0.3f); // no axis at all
  // The axis is not zero here, yet the result must be a sphere, because the half axis of 0.3 does
  // not exceed the radius of 0.3.
  w.addCapsule(b, {0, 0, 0}, {0, 0.3f, 0}, 0.3f); // half axis as long as the radius
  w.addCapsule(b, {0, 0, 0}, {0, 0, 1}, 0.3f); // along z
  PhysicsResource *r = load(w.bytes());
  PhysSystem sys(r, world.get(), 0.1f);
  NxActor *a = sys.getBody(0)->getActor();
  ASSERT_EQ(a->getNbShapes(), 3u);
  EXPECT_EQ(a->getShapes()[0]->getType(), NX_SHAPE_SPHERE);
  // A zero axis has no direction, and normalizing it would divide by zero; the finite pose shows
  // that no such value reached the shape.
  EXPECT_TRUE(a->getShapes()[0]->getLocalPose().isFinite());
  EXPECT_EQ(a->getShapes()[0]->getLocalPosition(), NxVec3(1, 0, 0));
  EXPECT_EQ(a->getShapes()[1]->getType(), NX_SHAPE_SPHERE);
  ASSERT_EQ(a->getShapes()[2]->getType(), NX_SHAPE_CAPSULE);
  // The SDK's capsules lie along their local y axis, so column 1 of the rotation is the direction
  // of the shape. Either sign describes the same capsule, hence the absolute value below.
  NxVec3 axis = a->getShapes()[2]->getLocalPose().M.col[1];
  EXPECT_NEAR(std::fabs(axis.z), 1, 1e-5f);
  r->delRef();
}

TEST_F(PhysTest, PhysicsObjectsMoveTheirRenderNodes)
{
  start();
  // The maker is global state, so the test puts it back to null at its end and later tests do not
  // inherit it.
  set_phys_render_instance_maker(make_instance);
  ground();
  // One body without frames: the model follows the body rigidly.
  PhysResWriter w;
  int b = w.addBody("crate", at({0, 2, 0}), 5, {1, 1, 1});
  w.addBox(b, TMatrix::IDENT, {1, 1, 1});
  PhysicsResource *single = load(w.bytes());
  TestModel model;
  model.names = {"root", "lid"};
  PhysObjSource source;
  // The null entry must not count as a part, which is why partCount() is expected to be 1.
  source.models = {&model, nullptr};
  source.physics = single;
  TMatrix place = at({3, 0, 0});
  EXPECT_EQ(create_phys_system_instance(nullptr, world.get()), nullptr);
  EXPECT_EQ(create_phys_system_instance(&source, nullptr), nullptr);
  std::unique_ptr<PhysSystemInstance> obj(create_phys_system_instance(&source, world.get(), &place));
  ASSERT_EQ(obj->partCount(), 1);
  TestInstance *inst = last_instance;
  EXPECT_EQ(inst->mainNode, 0);
  // 200 steps are 2 s. The crate's lower face starts 1.5 above the ground and needs about 0.55 s
  // to fall that far, which leaves time to settle.
  step(200);
  obj->updateRenderInstance();
  ASSERT_EQ(inst->set.size(), 2u);
  // Body pose x inverse resource pose: the model's own origin, now resting on the ground.
  EXPECT_NEAR(inst->set[0].col[3].x, 3, 1e-3f);
  // The crate rests with its centre at 0.5, and its pose in the resource was at y = 2, so the
  // nodes end at 0.5 - 2 = -1.5.
  EXPECT_NEAR(inst->set[0].col[3].y, 0.5f - 2, 0.02f);
  EXPECT_EQ(inst->finished, 1);

  // Two bodies: named frames drive their nodes, the others are left alone.
  PhysicsResource *doll = load(two_body_doll());
  TestModel dollModel;
  // No frame is called pelvis, so node 0 gets no matrix, while skull and spine match frames of the
  // head and the torso.
  dollModel.names = {"pelvis", "skull", "spine"};
  PhysObjSource dollSource;
  dollSource.models = {&dollModel};
  dollSource.physics = doll;
  std::unique_ptr<PhysSystemInstance> dollObj(create_phys_system_instance(&dollSource, world.get()));
  TestInstance *dollInst = last_instance;
  EXPECT_EQ(dollInst->mainNode, 1); // the first node with a frame
  dollObj->updateRenderInstance();
  EXPECT_EQ(dollInst->set.count(0), 0u);
  EXPECT_EQ(dollInst->set.count(1), 1u);
  EXPECT_EQ(dollInst->set[2], *dollObj->getSystem()->findFrameTm("spine"));
  // Both objects have to go before the count is read, because the systems inside them hold
  // references to their resources.
  obj.reset();
  dollObj.reset();
  EXPECT_EQ(single->getRefCount(), 1);
  single->delRef();
  doll->delRef();
  set_phys_render_instance_maker(nullptr);
}
