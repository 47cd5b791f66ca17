// The demo car of the demo's own packs as built, on the headless device, on the demo level's physics
// (the demo land's heightfield with the demo's physical materials): seen from the side it shows
// its wheels where they are, spinning and steering with the car; driven into a wall its body dents
// where it hit and nowhere else, and braked hard on the ground it leaves tyre tracks that a camera
// above sees.
#include "carTestWorld.h"
#include "rayCar.h"

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <dynPaint/mvu_dynPaint.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <lnd1Writer.h>
#include <physCarWriter.h>
#include <scene/mvu_physMat.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>
#include <texWriters.h>
#include <testing/mvu_demoShaders.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <vehiclePhys/mvu_physCar.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <workCycle/mvu_startupModules.h>

#include <3d/mvu_drv3dBuffers.h>

#include <algorithm>
#include <cmath>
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
  using DynamicRenderableSceneInstance::render;
  using DynamicRenderableSceneInstance::setLighting;
  ~ModelPart() noexcept override {}
  int nodeCount() override { return DynamicRenderableSceneInstance::nodeCount(); }
  const char *nodeName(int node) override { return getLods()->nodeNames ? getLods()->nodeNames->getName(node) : nullptr; }
  void setNodeTm(int node, const TMatrix &tm) override { DynamicRenderableSceneInstance::setNodeTm(node, tm); }
  void setMainNode(int node) override { lodRefNode = node; }
  void setLighting(const float *coeffs) override
  {
    SH3Lighting sh;
    for (int k = 0; k < 9; k++)
      sh.sh[k] = Color3{coeffs[3 * k], coeffs[3 * k + 1], coeffs[3 * k + 2]};
    DynamicRenderableSceneInstance::setLighting(sh);
  }
  void beforeRender() override { update(); }
  void render() override { DynamicRenderableSceneInstance::render(1); }
  const TMatrix &nodeTm(int node) const { return getNodeTm(node); }
};

PhysRenderInstance *make_part(DObject *model)
{
  if (!model->isSubOf(DynamicRenderableSceneLodsResource::classId))
    return nullptr;
  return new ModelPart(static_cast<DynamicRenderableSceneLodsResource *>(model));
}

// A plain white texture for the tracks, made here rather than taken from the demo.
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
    std::ofstream("config/physmat.blk") << demo_file("config/physmat.blk");
    std::ofstream("config/car_common.blk") << demo_file("config/car_common.blk");
    std::ofstream("config/tires.blk") << "SpawnParams{ carside_speed{ min:r=1; max:r=2; } }\n"
                                      << "Texture{ name:t=\"track_tex\"; frames:i=1; }\n";
    CarTest::SetUp();
    static bool packed = false;
    if (!packed)
    {
      register_dynmodel_gameres_factory();
      register_dynpaint_factory();
      register_paintable_texture_gameres_factory(); // the body's paint texture
      register_texture_gameres_factory();
      pack_track_texture();
      packed = true;
    }
    set_phys_render_instance_maker(make_part);
    TireTracks::init("config/tires.blk");
  }
  void makeGround() override
  {
    ASSERT_TRUE(write_demo_land("demo_land.hmap"));
    ASSERT_TRUE(land.loadFile("demo_land.hmap", 0));
    ASSERT_TRUE(world->createHeightfield(land, 0, 0));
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

  // The car drawn by an orthographic camera on its +x side, 6 m wide, centred on the car at height
  // cy: clip x from world z, clip y from world y, nearer x in front. Colours by world (z, y).
  struct SideView
  {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    float cz = 0, cy = 0, s = 1 / 3.0f;
    uint32_t at(float z, float y) const
    {
      const int px = int(((z - cz) * s + 1) / 2 * float(w)), py = int((1 - ((y - cy) * s + 1) / 2) * float(h));
      return pixels[size_t(py) * size_t(w) + size_t(px)] & 0xFFFFFF;
    }
  };
  HeightmapLand land;

  static SideView side_view(RayCar *car, float cy, bool lowDetail = false)
  {
    SideView v;
    v.cz = car->getPos().z, v.cy = cy;
    car->beforeRender();
    const Matrix44 proj = {{{0, 0, -0.01f, 0}, {0, v.s, 0, 0}, {v.s, 0, 0, 0}, {-v.cz * v.s, -v.cy * v.s, 0.5f, 1}}};
    Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &proj);
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(255, 255, 255, 255), 1.f, 0);
    shadermesh_reset_state();
    if (lowDetail)
      car->renderLowDetail();
    else
      car->render();
    shadermesh_end_render();
    EXPECT_TRUE(Driver3d::endscene());
    int stride = 0;
    const uint8_t *p = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(v.w, v.h, stride));
    EXPECT_TRUE(p);
    if (!p)
      return v;
    v.pixels.resize(size_t(v.w) * size_t(v.h));
    for (int y = 0; y < v.h; y++)
      memcpy(&v.pixels[size_t(y) * size_t(v.w)], p + size_t(y) * size_t(stride), size_t(v.w) * 4);
    Driver3d::end_fast_capture_screen();
    return v;
  }
  // The demo car as the demo's scripts make it: its paint has a black base, and they give the body its
  // colour, the demo's red (main.nut) unless the garage kept another.
  RayCar *makeDemoCar(const Point3 &pos)
  {
    RayCar *car = makeCar("demo_car", pos, false);
    ModelPart *body = car ? dynamic_cast<ModelPart *>(car->getBodyModel(0)) : nullptr;
    EXPECT_TRUE(body && body->getLods() && body->getLods()->isSubOf(DynPaintResource::classId));
    if (body && body->getLods() && body->getLods()->isSubOf(DynPaintResource::classId))
      static_cast<DynPaintResource *>(body->getLods())->setColorParam("diffuse", Color4{0.75f, 0.08f, 0.06f, 1});
    return car;
  }
  static bool dark(uint32_t c) { return (c & 0xFF) < 40 && (c >> 8 & 0xFF) < 40 && (c >> 16 & 0xFF) < 40; }
  // The red paint (0.75, 0.08, 0.06), lit from its side.
  static bool paint(uint32_t c) { return int(c >> 16 & 0xFF) > 60 && int(c >> 16 & 0xFF) > 5 * int(c >> 8 & 0xFF); }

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

TEST_F(DemoCarMarks, TheDemoMaterialsNameEverySurfaceTheGameUses)
{
  // The level's collision ("road", "grass", "building"), the land ("Heightmap"), the cars' tyres.
  const char *names[] = {"asphalt", "road", "grass", "Heightmap", "building", "metal", "glass", "bush", "ghost", "rubber"};
  for (int i = 0; i < int(std::size(names)); i++)
    EXPECT_EQ(PhysMat::getMaterialId(names[i]), i) << names[i];
  const int rubber = PhysMat::getMaterialId("rubber"), road = PhysMat::getMaterialId("road");
  const InteractProps &tyre = PhysMat::getInteractProps(rubber, road);
  EXPECT_FLOAT_EQ(tyre.fk, 1);
  ASSERT_EQ(tyre.fx.size(), 1u);
  EXPECT_EQ(tyre.fx[0]->type, CollisionFxEntry::TIRES);
  EXPECT_FLOAT_EQ(PhysMat::getInteractProps(PhysMat::getMaterialId("building"), road).fk, 0.6f);
  EXPECT_FALSE(PhysMat::getInteractProps(PhysMat::getMaterialId("ghost"), road).en);
  EXPECT_TRUE(PhysMat::getInteractProps(road, road).en);
}

TEST_F(DemoCarMarks, SideViewShowsFourWheelsThatSpinAndSteerWithTheCar)
{
  RayCar *car = makeDemoCar({0, 0.1f, 0});
  car->setPlayer(&driver);
  step(100);
  ModelPart *body = dynamic_cast<ModelPart *>(car->getBodyModel(0));
  ASSERT_TRUE(body);
  ASSERT_EQ(car->wheelsCount(), 4);
  ASSERT_EQ(car->getWheelModel(0), nullptr); // the wheels are nodes of the body model
  const SideView view = side_view(car, 0.8f);
  ASSERT_FALSE(view.pixels.empty());
  const TMatrix carTm = car->getTm();
  for (int i = 0; i < 4; i++)
  {
    // Below the body (its floor is 0.3 m up the model) a wheel shows its lower half.
    const Point3 c = carTm * car->getWheelLocalPos(i);
    EXPECT_TRUE(dark(view.at(c.z, c.y - 0.2f))) << "wheel " << i << " " << std::hex << view.at(c.z, c.y - 0.2f);
  }
  const Point3 front = carTm * car->getWheelLocalPos(0), centre = car->getPos();
  EXPECT_EQ(view.at(centre.z, front.y - 0.2f), 0xFFFFFFu) << "no wheel between the axles";
  EXPECT_TRUE(paint(view.at(centre.z, front.y + 0.3f))) << std::hex << view.at(centre.z, front.y + 0.3f);

  // Driving: each wheel node turns about its axle by the wheel's speed x dt; the front ones steer.
  control.gas = 0.5f, control.steer = 0.3f;
  step(100);
  car->beforeRender();
  TMatrix before[4];
  int nodes[4];
  for (int i = 0; i < 4; i++)
  {
    nodes[i] = -1;
    for (int n = 0; n < body->nodeCount(); n++)
      if (body->nodeName(n) && std::string(body->nodeName(n)) == std::string("wheel_") + (i < 2 ? 'f' : 'r') + (i % 2 ? 'r' : 'l'))
        nodes[i] = n;
    ASSERT_GE(nodes[i], 0) << i;
    before[i] = body->nodeTm(nodes[i]);
  }
  step(1);
  car->beforeRender();
  const TMatrix tm = car->getTm();
  for (int i = 0; i < 4; i++)
  {
    const TMatrix now = body->nodeTm(nodes[i]);
    // The spin axis (the node's z) lies along the car's axle, turned by the steering for the front.
    const float steer = i < 2 ? std::fabs(car->getSteerAngle()) : 0;
    EXPECT_NEAR(std::fabs(now.col[2].normalized() * tm.col[0]), std::cos(steer), 0.01f) << i;
    EXPECT_NEAR(std::fabs(now.col[2].normalized() * tm.col[1]), 0, 0.01f) << i;
    EXPECT_NEAR((now.col[3] - (tm * car->getWheelLocalPos(i))).length(), 0, 1e-3f) << i;
    // The node's y turned by the axle speed over the step (the body's own turn is small beside it).
    const float turned = std::acos(std::clamp(now.col[1].normalized() * before[i].col[1].normalized(), -1.0f, 1.0f));
    EXPECT_NEAR(turned, std::fabs(car->getWheelAxleSpeed(i)) * 0.01f, 0.02f) << i;
  }
  EXPECT_GT(car->getSteerAngle() * car->getSteerAngle(), 0.01f);
  EXPECT_GT(std::fabs(car->getWheelAxleSpeed(2)), 5);
}

// A ghost (the traffic's cars in view) is placed by setTm alone: its whole body is drawn there, not
// its wheels alone with the body left where it was last drawn.
TEST_F(DemoCarMarks, AGhostIsDrawnWholeWhereItIsPlaced)
{
  RayCar *car = makeDemoCar({0, 0.1f, 0});
  step(50);
  car->beforeRender();
  car->setPhysState(CAR_PHYS_GHOST);
  for (float z : {40.f, 47.f})
  {
    car->setTm(at({0, 0.1f, z}));
    const SideView view = side_view(car, 0.8f);
    ASSERT_FALSE(view.pixels.empty());
    const TMatrix carTm = car->getTm();
    for (int i = 0; i < 4; i++)
    {
      const Point3 c = carTm * car->getWheelLocalPos(i);
      EXPECT_TRUE(dark(view.at(c.z, c.y - 0.2f))) << "wheel " << i << " at " << z;
    }
    const Point3 front = carTm * car->getWheelLocalPos(0);
    EXPECT_TRUE(paint(view.at(z, front.y + 0.3f))) << "body at " << z << ": " << std::hex << view.at(z, front.y + 0.3f);
  }
}

TEST_F(DemoCarMarks, LowDetailDrawsTheFarLevelAndTheRangeIsItsRange)
{
  RayCar *car = makeDemoCar({0, 0.1f, 0});
  step(50);
  // The near level has a glass cabin; the far one is the outline of body and cabin in paint. A point
  // low in the windscreen, 1 m up and 0.6 m ahead of the middle, shows which.
  const Point3 screen = car->getTm() * Point3(0, 1.0f, 0.6f);
  const SideView near = side_view(car, 0.8f), far = side_view(car, 0.8f, true), nearAgain = side_view(car, 0.8f);
  ASSERT_FALSE(near.pixels.empty() || far.pixels.empty());
  const uint32_t glass = near.at(screen.z, screen.y);
  EXPECT_FALSE(paint(glass) || glass == 0xFFFFFFu) << std::hex << glass;
  EXPECT_TRUE(paint(far.at(screen.z, screen.y))) << std::hex << far.at(screen.z, screen.y);
  EXPECT_EQ(nearAgain.at(screen.z, screen.y), glass) << "the forced level is reset";
  EXPECT_FLOAT_EQ(car->getVisibilityRange(), 400); // the far level's range in data/demo/models/car_body.blk
}

// The traffic's car is painted white, so that a traffic car's tint (its model colour) shows as its
// listed colour on both levels; the player's car shows the red paint the scripts give it.
TEST_F(DemoCarMarks, TrafficCarsShowTheirTintNearAndFarThePlayersCarItsPaint)
{
  auto blue = [](uint32_t c) { return int(c & 0xFF) > 60 && int(c & 0xFF) > 2 * int(c >> 8 & 0xFF) && int(c & 0xFF) > 3 * int(c >> 16 & 0xFF); };
  auto light_grey = [](uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return std::min({r, g, b}) > 60 && std::max({r, g, b}) - std::min({r, g, b}) < 16;
  };
  const struct
  {
    const char *car;
    Color4 tint;
    bool (*shows)(uint32_t);
  } cases[] = {
    {"demo_traffic_car", {30 / 255.f, 60 / 255.f, 200 / 255.f, 1}, blue}, // the colours of data/demo/config/traffic.blk
    {"demo_traffic_car", {230 / 255.f, 230 / 255.f, 230 / 255.f, 1}, light_grey},
    {"demo_car", {1, 1, 1, 1}, paint},
  };
  for (int i = 0; i < int(std::size(cases)); i++)
  {
    const Point3 at(20.f * float(i), 0.1f, 0);
    RayCar *car = std::string(cases[i].car) == "demo_car" ? makeDemoCar(at) : makeCar(cases[i].car, at, false);
    car->setModelColor(cases[i].tint);
    step(50);
    // The body's side between the axles, painted on both levels; the far level drawn as a far car is,
    // one by one in its tint.
    const Point3 side = car->getTm() * (car->getWheelLocalPos(0) + Point3(0, 0.3f, -1.3f));
    ModelPart *body = dynamic_cast<ModelPart *>(car->getBodyModel(0));
    ASSERT_TRUE(body && body->getLods());
    for (bool far : {false, true})
    {
      body->forcedLod = far ? int(body->getLods()->lods.size()) - 1 : -1;
      const SideView view = side_view(car, 0.8f);
      ASSERT_FALSE(view.pixels.empty());
      const uint32_t c = view.at(side.z, side.y);
      EXPECT_TRUE(cases[i].shows(c)) << cases[i].car << " " << i << (far ? " far " : " near ") << std::hex << c;
    }
    body->forcedLod = -1;
  }
}

// The player's car shows the colour it is given as it is, whatever it had before: green over its red
// is green, not the two added.
TEST_F(DemoCarMarks, ThePlayersCarShowsTheColourItIsGiven)
{
  auto green = [](uint32_t c) { return int(c >> 8 & 0xFF) > 60 && int(c >> 8 & 0xFF) > 2 * int(c >> 16 & 0xFF); };
  RayCar *car = makeDemoCar({0, 0.1f, 0});
  step(50);
  ModelPart *body = dynamic_cast<ModelPart *>(car->getBodyModel(0));
  ASSERT_TRUE(body && body->getLods());
  static_cast<DynPaintResource *>(body->getLods())->setColorParam("diffuse", Color4{20 / 255.f, 200 / 255.f, 40 / 255.f, 1});
  const Point3 side = car->getTm() * (car->getWheelLocalPos(0) + Point3(0, 0.3f, -1.3f));
  const SideView view = side_view(car, 0.8f);
  ASSERT_FALSE(view.pixels.empty());
  EXPECT_TRUE(green(view.at(side.z, side.y))) << std::hex << view.at(side.z, side.y);
}

TEST_F(DemoCarMarks, TheScenesVisibilityTestDecidesWhetherTheCarIsDrawn)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0}, false);
  step(50);
  DataBlock settings;
  SceneVisibility visibility(settings);
  set_scene_visibility(&visibility);
  // The side camera on the car, then 20 m along from it.
  for (float along : {0.0f, 20.0f})
  {
    const float s = 1 / 3.0f, cz = car->getPos().z + along;
    const Matrix44 proj = {{{0, 0, -0.01f, 0}, {0, s, 0, 0}, {s, 0, 0, 0}, {-cz * s, -0.8f * s, 0.5f, 1}}};
    Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &proj);
    visibility.updateCamera(true);
    car->beforeRender();
    EXPECT_EQ(car->isVisible(), along == 0) << along;
  }
  set_scene_visibility(nullptr);
}

TEST_F(DemoCarMarks, PaintableWheelModelsArePrivateCopiesOfEachCar)
{
  RayCar *a = makeCar("demo_car", {0, 0.1f, 0}, false);
  RayCar *b = makeCar("demo_car", {10, 0.1f, 0}, false);
  a->setWheelsModel("demo_car_paint");
  b->setWheelsModel("demo_car_paint");
  GameResource *h = get_game_resource("demo_car_paint");
  ASSERT_TRUE(h);
  auto lods = [](RayCar *car, int wheel) { return dynamic_cast<ModelPart *>(car->getWheelModel(wheel))->getLods(); };
  ASSERT_TRUE(a->getWheelModel(0) && b->getWheelModel(0));
  EXPECT_NE(static_cast<DObject *>(lods(a, 0)), reinterpret_cast<DObject *>(h));
  EXPECT_NE(lods(a, 0), lods(b, 0));
  for (int i = 1; i < 4; i++)
    EXPECT_EQ(lods(a, i), lods(a, 0)) << i; // one copy for the car's four wheels
  release_game_resource(h);
}

TEST_F(DemoCarMarks, AWheelPhysicsResourceBringsTheWheelModel)
{
  // The body's physics object of the demo car stands in for a wheel's: its first model is the paint model.
  PhysCarDesc wheeled = demo_car_desc();
  wheeled.frontWheels = "demo_car_body";
  packCar("wheeled_car", wheeled, demo_car_body(), "wheeled");
  RayCar *car = makeCar("wheeled_car", {0, 0.1f, 0}, false);
  GameResource *h = get_game_resource("demo_car_paint");
  ASSERT_TRUE(h);
  for (int i = 0; i < 4; i++) // the rear axle takes the front's resource
  {
    ModelPart *wheel = dynamic_cast<ModelPart *>(car->getWheelModel(i));
    ASSERT_TRUE(wheel) << i;
    EXPECT_EQ(static_cast<DObject *>(wheel->getLods()), reinterpret_cast<DObject *>(h)) << i;
  }
  release_game_resource(h);
  EXPECT_EQ(makeCar("demo_car", {10, 0.1f, 0}, false)->getWheelModel(0), nullptr);
}

TEST_F(DemoCarMarks, TheCarDentsWhereItHitsTheWall)
{
  wall({0, 2, 30}, {5, 2, 0.5f}); // before the car, which asks for the contacts of the pairs it finds
  RayCar *car = makeDemoCar({0, 0.1f, 0});
  car->setPlayer(&driver);
  ModelDeformer *deformer = car->getDeformer();
  ASSERT_TRUE(deformer);
  ASSERT_GT(deformer->meshes.size(), 0);
  step(50);
  {
    const SideView whole = side_view(car, 0.8f);
    const Point3 bonnet = car->getTm() * Point3(0, 0.8f, 2.05f);
    ASSERT_TRUE(paint(whole.at(bonnet.z, bonnet.y))) << "the bonnet's edge before the crash";
  }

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
  EXPECT_GT(front, 0.1f) << "the front is dented";
  EXPECT_LT(rear, 1e-5f) << "the rear is untouched";

  // From the side: where the bonnet's front edge stood there is no paint now; the rear edge stands.
  const SideView view = side_view(car, 0.8f);
  ASSERT_FALSE(view.pixels.empty());
  const TMatrix tm = car->getTm();
  const Point3 bonnet = tm * Point3(0, 0.8f, 2.05f), boot = tm * Point3(0, 0.8f, -2.05f), mid = tm * Point3(0, 0.6f, 0);
  EXPECT_TRUE(paint(view.at(mid.z, mid.y))) << std::hex << view.at(mid.z, mid.y);
  EXPECT_TRUE(paint(view.at(boot.z, boot.y))) << std::hex << view.at(boot.z, boot.y);
  EXPECT_FALSE(paint(view.at(bonnet.z, bonnet.y))) << std::hex << view.at(bonnet.z, bonnet.y);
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
