// Streamed parts: regions asked for and dropped by distance with hysteresis, requests served nearest
// first on the loader's fiber, slices and overrun debt on a fake clock (each "TICK" section of a part
// advances it), and a part unloaded, or everything unloaded, while its load is under way.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_genIo.h>
#include <levelWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_streamingScene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t TICK_TAG = level_tag('T', 'I', 'C', 'K');
int64_t fake_now_us = 0;
int64_t fake_clock() { return fake_now_us; }

// Each TICK section holds the microseconds it takes; the client counts them per dump.
class PartClient final : public BinDumpLoadClientBase
{
public:
  bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &) override
  {
    if (tag != TICK_TAG)
      return true;
    fake_now_us += stream.readInt();
    sections.push_back(dumpId);
    return true;
  }
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *) override {}
  float getDumpDistance(int dumpId) override { return scene ? scene->getDistance(dumpId) : 0.f; }
  void unloadDump(int dumpId) override { unloaded.push_back(dumpId); }
  int sectionsOf(int dumpId) const { return int(std::count(sections.begin(), sections.end(), dumpId)); }

  StreamingScene *scene = nullptr;
  std::vector<int> sections, unloaded;
};

// A part of `ticks` sections of the given microseconds each, as "lvl/<name>.strlev.bin".
std::string write_part(const std::string &name, const std::vector<int32_t> &ticks)
{
  std::filesystem::create_directories("lvl");
  LevelDumpWriter w;
  w.textureListDone();
  for (int32_t t : ticks)
  {
    std::vector<uint8_t> payload;
    put_u32(payload, uint32_t(t));
    w.section(TICK_TAG, payload);
  }
  w.end();
  const std::string path = "lvl/" + name + ".strlev.bin";
  EXPECT_TRUE(w.save(path.c_str()));
  return path;
}

std::unique_ptr<DataBlock> blk(const std::string &text)
{
  auto b = std::make_unique<DataBlock>();
  EXPECT_TRUE(b->loadTextCopy(text.data(), int(text.size()), "streaming.blk")) << text;
  return b;
}

// Regions of radius 10, load radius 20 and unload radius 50 (sphere + 30 / + 60).
std::string sphere(const char *part, float x)
{
  return "sphere{ center:p3=" + std::to_string(x) + ",0,0; rad:r=10; loadRad:r=20; unloadRad:r=50; stream:t=\"" + part + "\" }\n";
}

class Streaming : public ::testing::Test
{
protected:
  void SetUp() override
  {
    add_base_path(""); // relative names open from the test's working folder
    fake_now_us = 0;
    loader.reset(StreamingSceneLoader::create());
    loader->setClock(fake_clock);
    loader->setClient(&client);
  }
  void TearDown() override
  {
    client.scene = nullptr;
    scene.reset();
    loader.reset();
  }
  void makeScene(const std::string &text)
  {
    scene = std::make_unique<StreamingScene>(*loader, nullptr, *blk(text), "lvl");
    client.scene = scene.get();
  }
  // Act steps until the loader is idle; their count. Slices also end while a read is under way, so
  // the count depends on the disk.
  int runToIdle(int limit = 10000000)
  {
    int steps = 0;
    while ((loader->isLoading() || loader->queueSize()) && steps < limit)
    {
      loader->update();
      steps++;
    }
    return steps;
  }

  PartClient client;
  std::unique_ptr<StreamingSceneLoader> loader;
  std::unique_ptr<StreamingScene> scene;
};
} // namespace

TEST_F(Streaming, RegionsAreRequestedInsideTheLoadRadiusAndDroppedBeyondTheUnloadRadius)
{
  write_part("a", {100});
  makeScene(sphere("a", 0));
  ASSERT_EQ(scene->regionCount(), 1);
  EXPECT_STREQ(scene->regionName(0), "lvl/a.strlev.bin");
  const struct
  {
    float x;
    bool requested;
  } steps[] = {{45, false}, {29, true}, {59, true}, {45, true}, {61, false}, {59, false}, {29.9f, true}};
  for (const auto &s : steps)
  {
    // The height of the viewer does not count.
    scene->update({s.x, 500, 0});
    EXPECT_EQ(scene->region(0).part != -1, s.requested) << s.x;
    runToIdle();
    EXPECT_EQ(loader->isLoaded(0), s.requested) << s.x;
  }
  EXPECT_EQ(client.unloaded, std::vector<int>({0}));
  EXPECT_EQ(client.sectionsOf(0), 2);
}

TEST_F(Streaming, APartLeftBeforeItsLoadBeganIsNeverLoaded)
{
  write_part("a", {100});
  makeScene(sphere("a", 0));
  scene->update({0, 0, 0});
  EXPECT_EQ(loader->queueSize(), 1);
  scene->update({100, 0, 0});
  EXPECT_EQ(loader->queueSize(), 0);
  EXPECT_FALSE(loader->isKnown(0));
  runToIdle();
  EXPECT_TRUE(client.sections.empty());
}

TEST_F(Streaming, TheNearestRequestLoadsFirst)
{
  write_part("far", {100});
  write_part("near", {100});
  makeScene(sphere("far", 25) + sphere("near", -10));
  scene->update({0, 0, 0});
  ASSERT_EQ(loader->queueSize(), 2);
  runToIdle();
  ASSERT_EQ(client.sections.size(), 2u);
  EXPECT_EQ(client.sections[0], scene->region(1).part);
  EXPECT_EQ(client.sections[1], scene->region(0).part);
}

TEST_F(Streaming, LoadAroundLoadsTheGrownSphereAtOnceAndLoadNowKnowsItsParts)
{
  write_part("a", {100});
  write_part("b", {100});
  makeScene(sphere("a", 0) + sphere("b", 200));
  scene->loadAround({55, 0, 0}, -50); // outside the load radius (30), inside 10 + 50
  EXPECT_TRUE(loader->isLoaded(scene->region(0).part));
  EXPECT_EQ(scene->region(1).part, -1);
  EXPECT_EQ(loader->queueSize(), 0);
  const int sections = int(client.sections.size());
  EXPECT_EQ(loader->loadNow("LVL/A.strlev.bin"), scene->region(0).part);
  EXPECT_EQ(int(client.sections.size()), sections);
}

TEST_F(Streaming, TheDescriptionLoadsAndQueuesItsStartPartsAndNamesItsNoZClipParts)
{
  write_part("start", {100});
  write_part("later", {100});
  makeScene("loadAtStart{ load:t=\"start\"; stream:t=\"later\" }\ndonotZClip{ stream:t=\"Bridge\" }\n" + sphere("later", 0));
  EXPECT_TRUE(loader->isLoaded(0));
  EXPECT_EQ(loader->queueSize(), 1);
  EXPECT_TRUE(scene->isNoZClip("lvl/old_BRIDGE_2"));
  EXPECT_FALSE(scene->isNoZClip("lvl/tunnel"));
  // The region of the queued part finds it by name.
  scene->update({0, 0, 0});
  EXPECT_EQ(scene->region(0).part, 1);
  EXPECT_EQ(loader->queueSize(), 1);
}

TEST_F(Streaming, ASliceEndsAtTheFirstStallPointAfterItsBudget)
{
  write_part("a", std::vector<int32_t>(10, 4000));
  loader->request("lvl/a.strlev.bin");
  std::vector<int> perStep;
  while (loader->queueSize())
  {
    const size_t before = client.sections.size();
    loader->update();
    perStep.push_back(int(client.sections.size() - before));
  }
  // 4 sections reach 16 ms; the slice ends at the next stall point and owes nothing.
  int total = 0, most = 0;
  for (int n : perStep)
  {
    most = std::max(most, n);
    total += n;
  }
  EXPECT_EQ(most, 4);
  EXPECT_EQ(total, 10);
  EXPECT_GE(perStep.size(), 3u);
  EXPECT_TRUE(loader->isLoaded(0));
}

TEST_F(Streaming, AnOverrunIsPaidBackAtSixMillisecondsPerStep)
{
  const struct
  {
    int32_t sectionUs;
    std::vector<int> debts; // after the overrunning slice, one per step without time
  } cases[] = {
    {18000, {}},
    {30000, {24000, 18000}},
    {200000, {74000, 68000, 62000, 56000, 50000, 44000, 38000, 32000, 26000, 20000, 14000}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.sectionUs);
    loader->unloadAll();
    client.sections.clear();
    write_part("a", {c.sectionUs, 1, 1});
    loader->request("lvl/a.strlev.bin");
    while (client.sections.empty())
      loader->update();
    // The slice ended at the stall point right behind the long section.
    EXPECT_EQ(loader->debtUs(), c.sectionUs);
    for (int expected : c.debts)
    {
      loader->update();
      EXPECT_EQ(loader->debtUs(), expected);
      EXPECT_EQ(client.sections.size(), 1u);
    }
    loader->update();
    EXPECT_GT(client.sections.size(), 1u);
  }
}

TEST_F(Streaming, APartUnloadedDuringItsLoadIsUnloadedOnceTheLoadEnds)
{
  write_part("a", std::vector<int32_t>(6, 10000));
  write_part("b", {100});
  const int a = loader->request("lvl/a.strlev.bin");
  do
    loader->update();
  while (loader->isLoading() && !client.sectionsOf(a));
  ASSERT_TRUE(loader->isLoading());
  ASSERT_GT(client.sectionsOf(a), 0);
  loader->unload("lvl/a.strlev.bin");
  // Its name and slot stay while the job loads: a new part takes another slot.
  EXPECT_TRUE(loader->isKnown(a));
  const int b = loader->request("lvl/b.strlev.bin");
  EXPECT_NE(b, a);
  EXPECT_TRUE(client.unloaded.empty());
  runToIdle();
  EXPECT_EQ(client.sectionsOf(a), 6);
  EXPECT_FALSE(loader->isKnown(a));
  EXPECT_FALSE(loader->isLoaded(a));
  EXPECT_EQ(client.unloaded, std::vector<int>({a}));
  EXPECT_TRUE(loader->isLoaded(b));
}

TEST_F(Streaming, APartUnloadedAndRequestedAgainDuringItsLoadStays)
{
  write_part("a", std::vector<int32_t>(6, 10000));
  const int a = loader->request("lvl/a.strlev.bin");
  loader->update();
  ASSERT_TRUE(loader->isLoading());
  loader->unload("lvl/a.strlev.bin");
  EXPECT_EQ(loader->request("lvl/a.strlev.bin"), a);
  runToIdle();
  EXPECT_TRUE(loader->isLoaded(a));
  EXPECT_TRUE(client.unloaded.empty());
}

TEST_F(Streaming, UnloadAllDuringALoadFinishesItFirst)
{
  write_part("a", std::vector<int32_t>(6, 10000));
  write_part("b", {100});
  loader->request("lvl/a.strlev.bin");
  loader->request("lvl/b.strlev.bin");
  loader->update();
  ASSERT_TRUE(loader->isLoading());
  loader->unloadAll();
  EXPECT_FALSE(loader->isLoading());
  EXPECT_EQ(loader->partCount(), 0);
  EXPECT_EQ(client.sectionsOf(0), 6);
  EXPECT_EQ(client.sectionsOf(1), 0);
  EXPECT_EQ(client.unloaded, std::vector<int>({0}));
}
