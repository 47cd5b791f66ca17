// Far cars drawn instanced: the instance record's packed colours and rows, and the physical world's car
// pass on the headless device by the traffic render mode: a grid of more cars than one upload holds,
// each in its own tint, which a near car drawn one by one takes alike; near cars, cars with a body
// deformer and hidden cars stay out of the batches; the transparent pass reaches every car.
#include "fakeCar.h"

#include <gamePhysInstancing.h>
#include <gamePhysWorld.h>
#include <gameScene.h>
#include <physRenderInstance.h>

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <phys/mvu_physResource.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_sh3Lighting.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_frameReadBack.h>
#include <workCycle/mvu_startupModules.h>

#include <modelWriter.h>

#include <gtest/gtest.h>
#include <memory>

namespace
{
TEST(CarInstance, ColoursFromTheLightingAndTheTint)
{
  SH3Lighting sh = {};
  sh.sh[0] = Color3{0.5f, 0.25f, 1.f};
  sh.sh[1] = Color3{0.2f, 0.2f, 0.2f}; // light from +y alone
  const CarInstance c = car_instance_colors(sh, Color4{1, 0.5f, 0.25f, 0.75f});
  EXPECT_EQ(c.tint, E3DCOLOR(255, 128, 64, 192));
  EXPECT_EQ(c.ambient, E3DCOLOR(128, 64, 255, 255));
  // Radiance along +y less the constant band: 0.2 x 0.488603 = 0.0977 per channel.
  EXPECT_EQ(c.directional, E3DCOLOR(25, 25, 25, 255));
  EXPECT_EQ(c.direction, E3DCOLOR(128, 255, 128, 255));

  const CarInstance dark = car_instance_colors(SH3Lighting{}, Color4{2, -1, 0, 1});
  EXPECT_EQ(dark.tint, E3DCOLOR(255, 0, 0, 255));
  EXPECT_EQ(dark.directional, E3DCOLOR(0, 0, 0, 255));
  EXPECT_EQ(dark.direction, E3DCOLOR(128, 128, 128, 255)); // no direction: zero
}

TEST(CarInstance, RowsOfTheNodeMatrix)
{
  TMatrix tm;
  tm.col[0] = Point3(1, 2, 3);
  tm.col[1] = Point3(4, 5, 6);
  tm.col[2] = Point3(7, 8, 9);
  tm.col[3] = Point3(10, 11, 12);
  CarInstance c = {};
  place_car_instance(c, tm);
  const float rows[3][4] = {{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 9, 12}};
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(c.rows[r][k], rows[r][k]) << r << "," << k;
}

// The camera at the origin looking along +z with a 90-degree view; cars on the plane z = DEPTH.
constexpr float DEPTH = 50;
constexpr int COLUMNS = 40, ROWS = 26; // 1040 cars: two uploads
const Color4 TINTS[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
const uint32_t TINT_RGB[3] = {0xE20000, 0x00E200, 0x0000E2}; // 0.886 of full: the ambient band's irradiance

class InstancedCars : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("instanced cars")) << Driver3d::get_last_error();
    init_dynscene_shader_vars();
    install_phys_render_instances();
    model = loadBox();
    model->addRef();
    new GamePhysWorld;
    current_camera_pos = Point3(0, 0, 0);
  }
  void TearDown() override
  {
    game_traffic_render_mode = 0;
    delete game_phys_world;
    parts.clear();
    model->delRef();
    release_car_instancing();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  // A box of +-0.75 m lit by the "dynamic_sh" class in that material colour.
  static DynamicRenderableSceneLodsResource *loadBox(const Color4 &diffuse = {1, 1, 1, 1})
  {
    ModelRecord m;
    MaterialRecord lit;
    lit.className = "dynamic_sh";
    lit.values = {{diffuse.r, diffuse.g, diffuse.b, diffuse.a}};
    m.block.materials = {lit};
    m.nodeNames = {"body"};
    const int vd = add_shape_vertex_data(m.block, box_shape(Point3(-0.75f, -0.75f, -0.75f), Point3(0.75f, 0.75f, 0.75f)),
      position_normal_layout());
    ModelNodeRecord node;
    node.meshes = {{-1, whole_block_mesh(m.block, vd, 0)}};
    ModelLodRecord lod;
    lod.nodes = {node};
    m.lods = {lod};
    const std::vector<uint8_t> bytes = model_bytes(m);
    DynamicRenderableSceneLodsResource *lods = new DynamicRenderableSceneLodsResource;
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    lods->load(s, 0);
    return lods;
  }

  // A car whose body is a box (of the fixture's model unless another is given) at p in that tint, lit
  // by the constant band alone.
  FakeCar &addCar(const Point3 &p, const Color4 &tint, DynamicRenderableSceneLodsResource *body = nullptr)
  {
    parts.emplace_back(make_phys_render_instance(body ? body : model));
    PhysRenderInstance *part = parts.back().get();
    part->setNodeTm(0, at(p));
    part->finishNodeUpdate();
    float sh[27] = {1, 1, 1};
    part->setLighting(sh);
    cars.push_back(std::make_unique<FakeCar>());
    FakeCar &car = *cars.back();
    car.tm = at(p);
    car.body = part;
    car.modelColor = tint;
    game_phys_world->addCar(&car);
    return car;
  }

  static Point3 cellCentre(int column, int row)
  {
    const float x = -1 + (column + 0.5f) * 2 / COLUMNS, y = 1 - (row + 0.5f) * 2 / ROWS;
    return Point3(x * DEPTH, y * DEPTH, DEPTH);
  }

  void fillGrid()
  {
    for (int r = 0; r < ROWS; r++)
      for (int c = 0; c < COLUMNS; c++)
        addCar(cellCentre(c, r), TINTS[(r * COLUMNS + c) % 3]);
  }

  std::vector<uint32_t> drawFrame(int &w, int &h)
  {
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1, 0);
    Driver3d::settm43(Driver3d::TM_VIEW, TMatrix::IDENT);
    Driver3d::setpersp(1, 1, 1, 200);
    game_phys_world->render();
    EXPECT_TRUE(Driver3d::endscene());
    return read_back_frame(w, h);
  }

  static uint32_t at_cell(const std::vector<uint32_t> &px, int w, int h, int column, int row)
  {
    const int x = int((column + 0.5f) * w / COLUMNS), y = int((row + 0.5f) * h / ROWS);
    return px[size_t(y * w + x)];
  }

  DynamicRenderableSceneLodsResource *model = nullptr; // one reference held
  std::vector<std::unique_ptr<PhysRenderInstance>> parts;
  std::vector<std::unique_ptr<FakeCar>> cars;
  const RgbMatch near_rgb{12};
};

TEST_F(InstancedCars, MoreCarsThanOneUploadAllDrawInTheirOwnTints)
{
  fillGrid();
  game_traffic_render_mode = 2;
  int w = 0, h = 0;
  const std::vector<uint32_t> px = drawFrame(w, h);
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(game_traffic_render_mode, 2);
  int wrong = 0;
  for (int r = 0; r < ROWS; r++)
    for (int c = 0; c < COLUMNS; c++)
      if (!near_rgb(at_cell(px, w, h, c, r), TINT_RGB[(r * COLUMNS + c) % 3]) && wrong++ < 5)
        ADD_FAILURE() << "car " << r * COLUMNS + c << " at column " << c << ", row " << r << ": " << std::hex
                      << at_cell(px, w, h, c, r);
  EXPECT_EQ(wrong, 0);
  // Between the boxes the background stays.
  EXPECT_TRUE(near_rgb(px[0], 0));
}

// The material's own colour, which the one-by-one draw's shader applies, times the car's tint.
TEST_F(InstancedCars, TheMaterialsColourTimesTheTint)
{
  DObjectRef<DynamicRenderableSceneLodsResource> orange(loadBox(Color4{1, 0.5f, 0, 1}));
  const struct
  {
    bool orangeBox;
    Color4 tint;
    uint32_t rgb;
  } cases[] = {{false, TINTS[1], 0x00E200}, {true, Color4{1, 1, 1, 1}, 0xE27100}, {true, TINTS[1], 0x007100},
    {true, TINTS[2], 0x000000}};
  for (int i = 0; i < int(std::size(cases)); i++)
    addCar(cellCentre(i, 0), cases[i].tint, cases[i].orangeBox ? orange.get() : nullptr);
  game_traffic_render_mode = 2;
  int w = 0, h = 0;
  const std::vector<uint32_t> px = drawFrame(w, h);
  ASSERT_FALSE(px.empty());
  for (int i = 0; i < int(std::size(cases)); i++)
    EXPECT_TRUE(near_rgb(at_cell(px, w, h, i, 0), cases[i].rgb)) << i << ": " << std::hex << at_cell(px, w, h, i, 0);
  // The cars are gone before the model they share.
  delete game_phys_world;
  new GamePhysWorld;
  parts.clear();
}

// A near car drawn one by one takes its tint as its far instanced self does: the demo's car shaders read
// "model_color", which the car sets while its body draws.
TEST_F(InstancedCars, ANearCarDrawnOneByOneHasItsFarTint)
{
  DObjectRef<DynamicRenderableSceneLodsResource> orange(loadBox(Color4{1, 0.5f, 0, 1}));
  const Color4 tint{0.5f, 1, 0.25f, 1};
  FakeCar &car = addCar(cellCentre(0, 0), tint, orange.get());
  int w = 0, h = 0;
  const int modelColor = get_shader_variable_id("model_color");
  ASSERT_GE(modelColor, 0);
  ASSERT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1, 0);
  Driver3d::settm43(Driver3d::TM_VIEW, TMatrix::IDENT);
  Driver3d::setpersp(1, 1, 1, 200);
  // As the car draws itself: the draw is queued with the tint of its time and flushed after it.
  shadermesh_reset_state();
  set_shader_global_color4(modelColor, tint);
  car.body->finishNodeUpdate();
  car.body->render();
  set_shader_global_color4(modelColor, Color4{1, 1, 1, 1});
  shadermesh_end_render();
  ASSERT_TRUE(Driver3d::endscene());
  const std::vector<uint32_t> near = read_back_frame(w, h);
  game_traffic_render_mode = 2;
  const std::vector<uint32_t> far = drawFrame(w, h);
  ASSERT_FALSE(far.empty() || near.empty());
  // 0.886 of orange times the tint: (0.443, 0.443, 0).
  EXPECT_TRUE(near_rgb(at_cell(far, w, h, 0, 0), 0x717100)) << std::hex << at_cell(far, w, h, 0, 0);
  EXPECT_TRUE(near_rgb(at_cell(near, w, h, 0, 0), at_cell(far, w, h, 0, 0))) << std::hex << at_cell(near, w, h, 0, 0);
  delete game_phys_world;
  new GamePhysWorld;
  parts.clear();
}

TEST_F(InstancedCars, ModesNearCarsDeformersAndHiddenCars)
{
  // Column 0: far, drawn instanced in mode 2 (and in mode 5 = 2); column 1 exactly 8 m away, far too;
  // column 2 near; column 3 has a deformer; column 4 is hidden. FakeCar::render draws nothing, so only
  // instanced cars show.
  addCar(cellCentre(0, 0), TINTS[0]);
  FakeCar &eight = addCar(Point3(0, 0, 8), TINTS[1]);
  eight.body->setNodeTm(0, at(cellCentre(1, 0)));
  eight.body->finishNodeUpdate();
  FakeCar &close = addCar(Point3(0, 0, 7.9f), TINTS[2]);
  close.body->setNodeTm(0, at(cellCentre(2, 0)));
  close.body->finishNodeUpdate();
  ModelDeformer deformer(nullptr);
  addCar(cellCentre(3, 0), TINTS[0]).deformer = &deformer;
  addCar(cellCentre(4, 0), TINTS[0]).visible = false;
  struct Case
  {
    int mode, stored;
    bool shown[5];
  };
  const Case cases[] = {
    {2, 2, {true, true, false, false, false}},
    {5, 2, {true, true, false, false, false}},
    {1, 1, {false, false, false, false, false}},
    {4, 1, {false, false, false, false, false}},
    {0, 0, {false, false, false, false, false}},
  };
  for (const Case &k : cases)
  {
    game_traffic_render_mode = k.mode;
    int w = 0, h = 0;
    const std::vector<uint32_t> px = drawFrame(w, h);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(game_traffic_render_mode, k.stored) << k.mode;
    for (int c = 0; c < 5; c++)
      EXPECT_EQ(!near_rgb(at_cell(px, w, h, c, 0), 0), k.shown[c]) << "mode " << k.mode << ", column " << c;
  }
}

TEST_F(InstancedCars, WithoutInstancingHardwareModeTwoFallsBackToZero)
{
  addCar(cellCentre(0, 0), TINTS[0]);
  DriverDesc *desc = Driver3d::get_driver_desc();
  const uint32_t caps2 = desc->caps2;
  desc->caps2 &= ~uint32_t(DDCAPS2_INSTANCING);
  game_traffic_render_mode = 2;
  int w = 0, h = 0;
  const std::vector<uint32_t> px = drawFrame(w, h);
  desc->caps2 = caps2;
  EXPECT_EQ(game_traffic_render_mode, 0);
  ASSERT_FALSE(px.empty());
  EXPECT_TRUE(near_rgb(at_cell(px, w, h, 0, 0), 0));
}
} // namespace

// The transparent pass reaches every car, near or far (their glass, their attachments' smoke).
TEST_F(InstancedCars, TheTransparentPassReachesEveryCar)
{
  // The fixture's cars outlive the world, which destroys the cars it still holds.
  FakeCar &near = addCar(cellCentre(0, 0), TINTS[0]);
  FakeCar &far = addCar(Point3(0, 0, 500), TINTS[0]);
  game_phys_world->renderTrans();
  EXPECT_EQ(near.transparentPasses, 1);
  EXPECT_EQ(far.transparentPasses, 1);
}
