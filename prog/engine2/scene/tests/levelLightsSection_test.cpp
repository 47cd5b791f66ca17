// "SH3L" sections of a level dump through the lights handler: a record replaces the current list,
// a record of another tag leaves it, and the list samples with the handler's ray callback.
#include "binDumpFixture.h"

#include <levelLightsWriter.h>
#include <scene/mvu_levelLights.h>

using namespace leveltest;

namespace
{
struct ClosedSky : LightRayCallback
{
  bool rayHit(const Point3 &, const Point3 &, float) override { return true; }
};

class LevelLightsSections : public LevelDumpTest
{
protected:
  void SetUp() override
  {
    LevelDumpTest::SetUp();
    ASSERT_TRUE(client.handlers.add(LEVEL_LIGHTS_SECTION_TAG, &handler));
  }
  BinaryDump *loadLevel(const std::string &name, const std::vector<uint8_t> &record, int dumpId)
  {
    LevelDumpWriter w;
    w.textureListDone();
    w.section(LEVEL_LIGHTS_SECTION_TAG, record);
    w.end();
    return load_binary_dump(save(name, w).c_str(), client, dumpId, nullptr);
  }
  static std::vector<uint8_t> sky(float c0)
  {
    LevelLightsDesc d;
    d.sky[0] = c0;
    return level_lights_bytes(d);
  }

  LevelLightsSectionHandler handler;
};
} // namespace

TEST_F(LevelLightsSections, EachRecordReplacesTheListAndAnotherTagKeepsIt)
{
  EXPECT_EQ(handler.current(), nullptr);
  BinaryDump *first = loadLevel("a.bin", sky(1), 3);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(handler.current(), nullptr);
  EXPECT_EQ(handler.current()->getDumpId(0), 3);
  SH3Lighting a, b;
  EXPECT_TRUE(handler.current()->getLightingAt({0, 0, 0}, a));

  std::vector<uint8_t> wrong = sky(5);
  wrong[0] = 0x11;
  BinaryDump *second = loadLevel("b.bin", wrong, 4);
  ASSERT_NE(second, nullptr); // the level loads, without lights of its own
  EXPECT_EQ(handler.current()->getDumpId(0), 3);

  BinaryDump *third = loadLevel("c.bin", sky(2), 5);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(handler.current()->getDumpId(0), 5);
  EXPECT_TRUE(handler.current()->getLightingAt({0, 0, 0}, b));
  EXPECT_GT(b.sh[0].r, a.sh[0].r);

  ClosedSky closed;
  handler.setRayTest(&closed);
  EXPECT_TRUE(handler.current()->getLightingAt({0, 0, 0}, b));
  EXPECT_EQ(b.sh[0].r, 0);
  for (BinaryDump *d : {first, second, third})
    EXPECT_TRUE(unload_binary_dump(d, false));
}
