// Car shadows: settings switch, the caster projection, which faces receive geometry, and the batching
// of more than one buffer's worth of faces into full draws and a last partial one.
#include <carShadows.h>

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <rtDumpBuilder.h>
#include <scene/mvu_staticSceneRayTracer.h>
#include <testing/mvu_headlessDriver.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace
{
// Each test runs in a folder of its own: the settings file is read from the working folder.
void enter_own_folder()
{
  char path[] = "/tmp/carshadowsXXXXXX";
  ASSERT_NE(mkdtemp(path), nullptr);
  ASSERT_EQ(chdir(path), 0);
  ASSERT_EQ(system("mkdir -p config"), 0);
  init_case_tables();
  add_base_path("./");
}

void write_settings(const char *text) { std::ofstream("config/car_common.blk") << text; }

std::unique_ptr<StaticSceneRayTracer> load_mesh(const RtSoup &soup)
{
  static std::vector<uint8_t> stream;
  stream = rt_dump_stream(build_rt_image(soup));
  auto rt = std::make_unique<StaticSceneRayTracer>();
  MemoryLoadStream cb(stream.data(), int(stream.size()));
  EXPECT_TRUE(rt->loadDump(cb));
  return rt;
}

// n small upward triangles on the ground inside [0, 10] x [0, 10], one more pointing down.
RtSoup ground_soup(int n)
{
  RtSoup s;
  for (int i = 0; i < n; i++)
  {
    float x = 0.2f + float(i % 50) * 0.19f, z = 0.2f + float(i / 50) * 0.19f;
    s.addTriangle({x, 0, z}, {x, 0, z + 0.1f}, {x + 0.1f, 0, z});
  }
  s.addTriangle({5, 0.5f, 5}, {5.1f, 0.5f, 5}, {5, 0.5f, 5.1f}); // normal (0, -1, 0)
  return s;
}

CarShadowRecord caster_over_ground()
{
  CarShadowRecord c;
  TMatrix car = TMatrix::IDENT;
  car.col[3] = {5, 1, 5};
  CarShadows::calcProjectionTm(car, {2, 1, 4}, c.projection);
  c.gradient = TMatrix{};
  c.gradient.col[1].x = -1.f / 7.9f;
  c.gradient.col[3].x = (1.f - 0.1f) / 7.9f;
  c.box.lim[0] = {-1, -4, -1};
  c.box.lim[1] = {11, 2, 11};
  return c;
}

class CarShadowsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    enter_own_folder();
    ASSERT_TRUE(open_headless_driver("carshadows")) << Driver3d::get_last_error();
  }
  void TearDown() override
  {
    CarShadows::release();
    Driver3d::release_driver();
  }
};
} // namespace

TEST_F(CarShadowsTest, OffWithoutTheBlockOrWithEnableFalseAndThenDrawsNothing)
{
  for (const char *text : {"", "carshadows{ ground:r=0.3; }", "carshadows{ enable:b=no; }"})
  {
    write_settings(text);
    EXPECT_FALSE(CarShadows::init()) << text;
    EXPECT_FALSE(CarShadows::enabled());
    auto mesh = load_mesh(ground_soup(4));
    Tab<CarShadowRecord> casters;
    casters.append(caster_over_ground());
    const Driver3d::DrawStats before = Driver3d::get_draw_stats();
    CarShadows::renderObjectShadow(mesh.get(), casters);
    EXPECT_EQ(Driver3d::get_draw_stats().calls, before.calls);
    CarShadows::release();
  }
}

TEST(CarShadowsProjection, MapsWorldPointsToSideHeightAndLength)
{
  // A car at (10, 2, 5) heading along +X: its side axis L = normalise(-f.z, 0, f.x) is +Z.
  TMatrix car = TMatrix::IDENT;
  car.col[0] = {0, 0, -1};
  car.col[2] = {1, 0, 0};
  car.col[3] = {10, 2, 5};
  TMatrix proj;
  CarShadows::calcProjectionTm(car, {2, 7, 4}, proj);
  const struct
  {
    Point3 world, expected;
  } cases[] = {
    {{10, 2, 5}, {0, 0, 0}},
    {{10, 2, 7}, {1, 0, 0}},     // 2 m along L, half a size of 2 per unit
    {{14, 2, 5}, {0, 0, 1}},     // 4 m forward
    {{10, -1, 5}, {0, -3, 0}},   // height is plain metres
    {{8, 3, 4}, {-0.5f, 1, -0.5f}},
  };
  for (const auto &c : cases)
  {
    Point3 p = proj * c.world;
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
  }
  // Pointing straight up: a projection all the same, and finite.
  car.col[2] = {0, 1, 0};
  CarShadows::calcProjectionTm(car, {2, 1, 4}, proj);
  for (const Point3 &col : proj.col)
    EXPECT_TRUE(std::isfinite(col.x) && std::isfinite(col.y) && std::isfinite(col.z));
}

TEST(CarShadowsFaces, UpwardAndVerticalFacesGetVerticesDownwardOnesNone)
{
  RtSoup s;
  s.addTriangle({4, 0, 4}, {4, 0, 6}, {6, 0, 4});   // up
  s.addTriangle({4, 0, 4}, {6, 0, 4}, {4, 2, 4});   // vertical: normal (0, 0, -1)
  s.addTriangle({4, 1, 4}, {6, 1, 4}, {4, 1, 6});   // down
  auto mesh = load_mesh(s);
  CarShadowRecord c = caster_over_ground();
  ShadowVertex v[3];
  ASSERT_TRUE(CarShadows::make_face_vertices(*mesh, 0, c, 0.1f, v));
  // (4, 0, 4) from a car at (5, 1, 5) with side -X of size 2 and length +Z of size 4:
  // side (−1 · −1) / 2 = 0.5, length −1 / 4; u = 0.5 + length, v = 0.5 + side.
  EXPECT_FLOAT_EQ(v[0].pos.y, 0.1f);
  EXPECT_NEAR(v[0].u, 0.25f, 1e-5f);
  EXPECT_NEAR(v[0].v, 1.0f, 1e-5f);
  // Fade: (1 - 0.1 - 0.1) / 7.9 at the lifted vertex.
  EXPECT_NEAR(v[0].gu, 0.8f / 7.9f, 1e-5f);
  EXPECT_EQ(v[0].gv, 0.f);
  EXPECT_TRUE(CarShadows::make_face_vertices(*mesh, 1, c, 0.1f, v));
  EXPECT_FALSE(CarShadows::make_face_vertices(*mesh, 2, c, 0.1f, v));
}

TEST_F(CarShadowsTest, MoreThanOneBufferOfFacesDrawsFullBatchesAndTheRest)
{
  write_settings("carshadows{ enable:b=yes; ground:r=0.05; }");
  ASSERT_TRUE(CarShadows::init());
  const struct
  {
    int faces, calls, primitives;
  } cases[] = {{1, 1, 1}, {1024, 1, 1024}, {1500, 2, 1500}, {2100, 3, 2100}};
  for (const auto &c : cases)
  {
    auto mesh = load_mesh(ground_soup(c.faces));
    Tab<CarShadowRecord> casters;
    casters.append(caster_over_ground());
    Driver3d::beginscene();
    const Driver3d::DrawStats before = Driver3d::get_draw_stats();
    CarShadows::renderObjectShadow(mesh.get(), casters);
    const Driver3d::DrawStats after = Driver3d::get_draw_stats();
    Driver3d::endscene();
    EXPECT_EQ(after.calls - before.calls, c.calls) << c.faces;
    EXPECT_EQ(after.primitives - before.primitives, c.primitives) << c.faces;
  }
  // A caster over empty space writes and draws nothing.
  auto mesh = load_mesh(ground_soup(10));
  Tab<CarShadowRecord> casters;
  CarShadowRecord far = caster_over_ground();
  far.box.lim[0] = {100, -4, 100};
  far.box.lim[1] = {110, 2, 110};
  casters.append(far);
  const Driver3d::DrawStats before = Driver3d::get_draw_stats();
  CarShadows::renderObjectShadow(mesh.get(), casters);
  EXPECT_EQ(Driver3d::get_draw_stats().calls, before.calls);
}
