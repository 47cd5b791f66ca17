// The demo car of the demo's own packs as built, on the headless device: driven into a wall its body
// dents where it hit and nowhere else, and braked hard on the ground it leaves tyre tracks that a
// camera above sees.
#include "carTestWorld.h"
#include "rayCar.h"

#include <3d/mvu_drv3d.h>
#include <dynPaint/mvu_dynPaint.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <physCarWriter.h>
#include <scene/mvu_physMat.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>
#include <texWriters.h>
#include <testing/mvu_demoShaders.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <vehiclePhys/mvu_physCar.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <workCycle/mvu_startupModules.h>

#include <3d/mvu_drv3dBuffers.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
std::string demo_file(const char *rel)
{
  std::ifstream in(std::string(MVU_DEMO_DATA) + "/" + rel);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The renderer's instance of a dynamic model, as the physics object drives it.
class ModelPart final : public PhysRenderInstance, public DynamicRenderableSceneInstance
{
public:
  explicit ModelPart(DynamicRenderableSceneLodsResource *model) : DynamicRenderableSceneInstance(model) {}
  ~ModelPart() noexcept override {}
  int nodeCount() override { return DynamicRenderableSceneInstance::nodeCount(); }
  const char *nodeName(int node) override { return getLods()->nodeNames ? getLods()->nodeNames->getName(node) : nullptr; }
  void setNodeTm(int node, const TMatrix &tm) override { DynamicRenderableSceneInstance::setNodeTm(node, tm); }
  void setMainNode(int node) override { lodRefNode = node; }
};

PhysRenderInstance *make_part(DObject *model)
{
  if (!model->isSubOf(DynamicRenderableSceneLodsResource::classId))
    return nullptr;
  return new ModelPart(static_cast<DynamicRenderableSceneLodsResource *>(model));
}

// The tracks' texture: the demo has none of its own yet.
void pack_track_texture()
{
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; i++)
    pixels.insert(pixels.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  GrpWriter w;
  w.addData(TEXTURE_GAMERES_CLASS, "white", size_prefixed(dds_argb_bytes(pixels.data(), 4, 4, 1)));
  w.addResource("track_tex", TEXTURE_GAMERES_CLASS, "white");
  ASSERT_TRUE(w.save("res/marks.grp"));
  read_game_resource_pack_index("res/marks.grp");
}

class DemoCarMarks : public CarTest
{
protected:
  const char *physMatFile() const override { return "config/physmat.blk"; }
  const char *demoPackFolder() const override { return MVU_DEMO_RES; }
  void SetUp() override
  {
    std::filesystem::create_directories("config");
    // Rubber on the ground class lays skid marks.
    std::ofstream("config/physmat.blk") << R"(PhysMats{
  __DefaultParams{ bf_class:t="Ground"; }
  asphalt{}
  rubber{ bf_class:t="Tyre"; }
}
CollisionFX{ Tires{ name:t="skid"; } }
BfClassDefaultList{ Ground{ bk:r=0.2; fk:r=1; } Tyre{ bk:r=0.2; fk:r=1; } }
InteractPropsList{ Tyre{ Ground{ fk:r=1; matfx:t="skid"; } } }
)";
    std::ofstream("config/car_common.blk") << demo_file("config/car_common.blk");
    std::ofstream("config/tires.blk") << "SpawnParams{ carside_speed{ min:r=1; max:r=2; } }\n"
                                      << "Texture{ name:t=\"track_tex\"; frames:i=1; }\n";
    CarTest::SetUp();
    static bool packed = false;
    if (!packed)
    {
      register_dynmodel_gameres_factory();
      register_dynpaint_resource_factory();
      register_texture_gameres_factory();
      pack_track_texture();
      packed = true;
    }
    set_phys_render_instance_maker(make_part);
    TireTracks::init("config/tires.blk");
  }
  void TearDown() override
  {
    CarTest::TearDown();
    TireTracks::release();
    set_phys_render_instance_maker(nullptr);
  }
  // One device for the suite: the resources it loads keep their driver objects between tests.
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(open_demo_shader_device("demo car marks")) << Driver3d::get_last_error();
  }
  static void TearDownTestSuite()
  {
    free_unused_game_resources();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  void wall(const Point3 &centre, const Point3 &halfSize)
  {
    NxBoxShapeDesc box;
    box.dimensions = {halfSize.x, halfSize.y, halfSize.z};
    box.localPose.t = {centre.x, centre.y, centre.z};
    box.materialIndex = NxMaterialIndex(PhysMat::getPhysId(0));
    box.groupsMask.bits0 = 3;
    NxActorDesc d;
    d.shapes.pushBack(&box);
    world->getScene()->createActor(d);
  }

  // Where each vertex of the mesh's copy lies against where it was registered, in the car's space.
  struct Moved
  {
    Point3 rest, by;
  };
  static std::vector<Moved> movement(const DeformMesh &m)
  {
    Vbuffer *vb = m.vertexData->getVB();
    void *p = nullptr;
    EXPECT_TRUE(vb->lock(0, 0, &p, VBLOCK_READONLY));
    std::vector<Moved> out;
    const TMatrix toCar = inverse(m.toMesh);
    for (int v = 0; v < m.vertices.size(); v++)
    {
      Point3 now;
      memcpy(&now, static_cast<const uint8_t *>(p) + size_t(v) * m.stride, sizeof(now));
      out.push_back({m.vertices[v].pos, toCar * now - m.vertices[v].pos});
    }
    vb->unlock();
    return out;
  }
};
} // namespace

TEST_F(DemoCarMarks, TheCarDentsWhereItHitsTheWall)
{
  wall({0, 2, 30}, {5, 2, 0.5f}); // before the car, which asks for the contacts of the pairs it finds
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0}, false);
  car->setPlayer(&driver);
  ModelDeformer *deformer = car->getDeformer();
  ASSERT_TRUE(deformer);
  ASSERT_GT(deformer->meshes.size(), 0);

  control.gas = 1;
  int contactSteps = 0;
  float speed = 0;
  for (int i = 0; i < 1000 && !contactSteps; i++)
  {
    speed = car->getDirectSpeed();
    step(1);
    contactSteps += car->hasBodyContact();
  }
  ASSERT_GT(contactSteps, 0) << "reaches the wall";
  EXPECT_GT(speed, 10);
  control.gas = 0, control.brake = 1;
  step(150); // the impacts ripen, the vertices follow
  EXPECT_TRUE(deformer->isDamaged);

  // The front face is pushed in; the rear face, where only the rear control points weigh, stays.
  float front = 0, rear = 0;
  int frontCount = 0, rearCount = 0;
  for (const DeformMesh *m : deformer->meshes)
    for (const Moved &v : movement(*m))
      if (v.rest.z > 2.05f)
      {
        EXPECT_LT(v.by.z, 0) << v.rest.x << " " << v.rest.y;
        front = std::max(front, v.by.length()), frontCount++;
      }
      else if (v.rest.z < -2.05f)
        rear = std::max(rear, v.by.length()), rearCount++;
  ASSERT_GT(frontCount, 0);
  ASSERT_GT(rearCount, 0);
  EXPECT_GT(front, 0.02f) << "the front is dented";
  EXPECT_LT(rear, 1e-5f) << "the rear is untouched";
}

TEST_F(DemoCarMarks, BrakingHardLeavesTracksSeenFromAbove)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0}, false);
  car->setPlayer(&driver);
  control.gas = 1;
  step(300); // the spinning rear wheels may mark the start
  const int launched = TireTracks::vertices_in_use();
  control.gas = 0, control.brake = 1, control.handbrake = true;
  const float brakeZ = car->getPos().z;
  step(300);
  const float stopZ = car->getPos().z;
  ASSERT_GT(stopZ - brakeZ, 5);
  ASSERT_GT(TireTracks::vertices_in_use(), launched + 8);

  // An orthographic camera straight down over the braking run: clip x from world x, clip y from z.
  const float cz = (brakeZ + stopZ) / 2, s = 1 / ((stopZ - brakeZ) / 2 + 3);
  const Matrix44 proj = {{{s, 0, 0, 0}, {0, 0, -0.01f, 0}, {0, s, 0, 0}, {0, -cz * s, 0.5f, 1}}};
  Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Driver3d::settm(Driver3d::TM_PROJ, &proj);
  ASSERT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
  TireTracks::render();
  ASSERT_TRUE(Driver3d::endscene());
  int w = 0, h = 0, stride = 0;
  const uint8_t *pixels = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
  ASSERT_TRUE(pixels);
  // Screen x of a world x, screen row of a world z (rows run downwards).
  auto pixel = [&](float x, float z) {
    const int px = int((x * s + 1) / 2 * float(w)), py = int((1 - ((z - cz) * s + 1) / 2) * float(h));
    uint32_t c;
    memcpy(&c, pixels + size_t(py) * size_t(stride) + size_t(px) * 4, 4);
    return c & 0xFFFFFF;
  };
  // The rear wheels lock: their tracks run under them; between the wheels and beside the car stays clear.
  const float wheelX = demo_car_desc().rear.attach.x, midZ = (brakeZ + stopZ) / 2 - 1.3f;
  int lit = 0;
  for (float x : {-wheelX, wheelX})
    lit += (pixel(x, midZ) & 0xFF) > 100;
  EXPECT_EQ(lit, 2) << std::hex << pixel(-wheelX, midZ) << " " << pixel(wheelX, midZ);
  EXPECT_EQ(pixel(0, midZ), 0u);
  EXPECT_EQ(pixel(3, midZ), 0u);
  Driver3d::end_fast_capture_screen();
}
