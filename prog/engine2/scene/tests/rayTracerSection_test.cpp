// Ray-tracer sections of a level dump end to end: levels written with their sections load through
// the level loader into the registry the handler serves, rays hit their faces, and unloading a dump
// (or all of them, or a failed load) takes its tracers away.
#include "binDumpFixture.h"

#include <ioSys/mvu_genIo.h>
#include <rtDumpBuilder.h>
#include <scene/mvu_rayTracerSection.h>

using namespace leveltest;

namespace
{
// One square facing +y at height y.
RtSoup floor_at(float y)
{
  RtSoup s;
  s.materials = {"asphalt"};
  s.addTriangle({-1, y, -1}, {-1, y, 1}, {1, y, -1});
  s.addTriangle({1, y, -1}, {-1, y, 1}, {1, y, 1});
  return s;
}

// The height of the floor straight below (0, 10, 0), or -1 for none.
float floor_below(SceneRayTracers &rts)
{
  float t = 20;
  return rts.traceRay({0.25f, 10, 0.25f}, {0, -1, 0}, t) ? 10 - t : -1;
}

class RayTracerSections : public LevelDumpTest
{
protected:
  void SetUp() override
  {
    LevelDumpTest::SetUp();
    ASSERT_TRUE(client.handlers.add(uint32_t(RAYTRACER_SECTION_TAG), &handler));
  }

  std::string level(const std::string &name, const std::vector<std::vector<uint8_t>> &sections)
  {
    LevelDumpWriter w;
    w.textureListDone();
    for (const std::vector<uint8_t> &payload : sections)
      w.section(uint32_t(RAYTRACER_SECTION_TAG), payload);
    w.end();
    return save(name, w);
  }

  SceneRayTracers registry;
  RayTracerSectionHandler handler{registry};
};
} // namespace

TEST_F(RayTracerSections, TheTagIsTheBytesOfTheSection)
{
  EXPECT_EQ(uint32_t(RAYTRACER_SECTION_TAG), make_dump_tag('\0', 'F', 'R', 'T'));
}

TEST_F(RayTracerSections, ALevelsTracersAreHitUntilItsDumpUnloads)
{
  BinaryDump *first = load_binary_dump(
    level("two.bin", {rt_section_payload(floor_at(1)), rt_section_payload(floor_at(3))}).c_str(), client, 5, nullptr);
  ASSERT_NE(first, nullptr);
  BinaryDump *second = load_binary_dump(level("one.bin", {rt_section_payload(floor_at(2))}).c_str(), client, 6, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(registry.entryCount(), 3);
  EXPECT_EQ(registry.getId(0), 5);
  EXPECT_EQ(registry.getId(1), 5);
  EXPECT_EQ(registry.getId(2), 6);
  EXPECT_NEAR(floor_below(registry), 3, 1e-4);

  // Both tracers of dump 5 go, not only the first.
  client.unloadDump(5);
  EXPECT_TRUE(unload_binary_dump(first, false));
  EXPECT_NEAR(floor_below(registry), 2, 1e-4);
  EXPECT_EQ(registry.getEntry(0).tracer, nullptr);
  EXPECT_EQ(registry.getEntry(1).tracer, nullptr);

  client.unloadDump(6);
  EXPECT_TRUE(unload_binary_dump(second, false));
  EXPECT_EQ(registry.entryCount(), 0);
  EXPECT_EQ(floor_below(registry), -1);
}

TEST_F(RayTracerSections, UnloadAllClearsTheRegistry)
{
  BinaryDump *dump = load_binary_dump(level("one.bin", {rt_section_payload(floor_at(2))}).c_str(), client, 1, nullptr);
  ASSERT_NE(dump, nullptr);
  client.unloadAll();
  EXPECT_EQ(registry.entryCount(), 0);
  EXPECT_EQ(floor_below(registry), -1);
  EXPECT_TRUE(unload_binary_dump(dump, false));
}

TEST_F(RayTracerSections, AnUnreadableTracerFailsTheLoadAndLeavesNothing)
{
  const RtSoup soup = floor_at(2);
  const std::vector<uint8_t> wrongVersion = rt_section_payload(rt_dump_stream(build_rt_image(soup), rtdump::VERSION + 1), soup);
  BinaryDump *kept = load_binary_dump(level("kept.bin", {rt_section_payload(floor_at(1))}).c_str(), client, 2, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(load_binary_dump(level("bad.bin", {rt_section_payload(floor_at(3)), wrongVersion}).c_str(), client, 3, nullptr),
    nullptr);
  // The failed dump's first tracer went with it; the other dump's stays.
  EXPECT_NEAR(floor_below(registry), 1, 1e-4);
  for (int i = 0; i < registry.entryCount(); i++)
    EXPECT_TRUE(!registry.getEntry(i).tracer || registry.getId(i) == 2) << i;
  client.unloadDump(2);
  EXPECT_TRUE(unload_binary_dump(kept, false));
}
