// Level-dump test helpers: a headless driver for the dump's textures, a client that records what the
// loader gave it, a scene reader that records each scene section's framing, and an occluder sink.
#pragma once
#include <scene/mvu_binDump.h>

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_loadStall.h>
#include <levelWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <testing/mvu_headlessDriver.h>

namespace leveltest
{
// What the scene reader saw when one scene was created, together with marks for the later calls
// made on that scene.
struct SceneRecord
{
  bool sceneFlag, enviFlag;
  int option;
  uint32_t version; // 0: the legacy framing without a version field
  uint32_t lightmapCount;
  // The bytes of the section after its leading words, up to the end of the block.
  std::vector<uint8_t> body;
  // A copy of the texture list as it stood when the scene was created.
  std::vector<TextureId> ids;
  std::vector<uint8_t> placement; // the SCNP payload given to this scene
  bool deleted = false, shadowsReleased = false;
};

// Scenes are records of this reader; their pointers are the records' addresses.
class RecordingSceneReader final : public IDumpSceneReader
{
public:
  // The loader reaches the reader through a global pointer, which the destructor clears again. A
  // reader must therefore stay alive during the loads that use it.
  RecordingSceneReader() { set_dump_scene_reader(this); }
  ~RecordingSceneReader() { set_dump_scene_reader(nullptr); }

  RenderScene *createScene(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option, LoadStallCallback *cb,
    bool enviFlag) override
  {
    EXPECT_NE(cb, nullptr);
    // Returns before reading or recording, so the records hold only scenes that were really made.
    if (failNext)
      return nullptr;
    SceneRecord &r = records.emplace_back();
    r.sceneFlag = sceneFlag;
    r.enviFlag = enviFlag;
    r.option = option;
    stream.readInt();
    // The second word has two meanings. From SCENE_FIRST_VERSIONED upwards it is a version and the
    // lightmap count follows; below that it is the count itself. The words 0x20061207, 5 give that
    // version and count 5, while a lone 5 gives version 0 and count 5.
    const uint32_t v = uint32_t(stream.readInt());
    r.version = v >= SCENE_FIRST_VERSIONED ? v : 0;
    r.lightmapCount = v >= SCENE_FIRST_VERSIONED ? uint32_t(stream.readInt()) : v;
    // Takes the rest of the block, which leaves nothing of the section unread.
    r.body.resize(size_t(stream.blockRemaining()));
    if (!r.body.empty())
      stream.read(r.body.data(), int(r.body.size()));
    r.ids.assign(ids.begin(), ids.end());
    return scene_of(records.size() - 1);
  }
  void releaseShadows(RenderScene *scene) override { record(scene).shadowsReleased = true; }
  void loadPortalPlacement(RenderScene *scene, IGenLoad &stream) override
  {
    SceneRecord &r = record(scene);
    r.placement.resize(size_t(stream.blockRemaining()));
    stream.read(r.placement.data(), int(r.placement.size()));
  }
  void deleteScene(RenderScene *scene) override { record(scene).deleted = true; }

  // The pointer is the record's index plus one, so the first scene is 1 and not null, and handles
  // stay valid when the vector grows. It must never be dereferenced.
  static RenderScene *scene_of(size_t i) { return reinterpret_cast<RenderScene *>(i + 1); }
  // Undoes scene_of. A null or unknown pointer gives an index outside the vector, and at() throws.
  // Clearing the records makes earlier scene pointers unusable.
  SceneRecord &record(RenderScene *scene) { return records.at(reinterpret_cast<size_t>(scene) - 1); }

  std::vector<SceneRecord> records;
  // Stays in force until a test lowers it.
  bool failNext = false;
};

// Hands out the position in lists, counted from 1, as the handle. lists keeps whatever was added,
// for tests to inspect, while live holds just the handles not yet removed.
class RecordingOccluderSink final : public IDumpOccluderSink
{
public:
  RecordingOccluderSink() { set_dump_occluder_sink(this); }
  ~RecordingOccluderSink() { set_dump_occluder_sink(nullptr); }
  int addOccluders(const DumpOccluder *occluders, int count) override
  {
    // Copies the occluders, so tests can look at them after the load has finished.
    lists.emplace_back(occluders, occluders + count);
    live.insert(int(lists.size()));
    return int(lists.size());
  }
  // erase gives 0 for an unknown handle or one removed before, so a double removal fails the test.
  void removeOccluders(int handle) override { EXPECT_EQ(live.erase(handle), 1u) << handle; }

  std::vector<std::vector<DumpOccluder>> lists;
  std::set<int> live;
};

// Reads a client section whole, or answers false.
class RecordingHandler final : public IBinDumpSectionHandler
{
public:
  bool loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &) override
  {
    std::vector<uint8_t> payload(size_t(stream.blockRemaining()));
    if (!payload.empty())
      stream.read(payload.data(), int(payload.size()));
    // Recorded before the answer is given, so a refused section shows up in the list too.
    loaded.push_back({dumpId, tag, payload});
    return answer;
  }
  void unloadDump(int dumpId) override { unloadedIds.push_back(dumpId); }
  void unloadAll() override { unloadAllCalls++; }

  struct Section
  {
    int dumpId;
    uint32_t tag;
    std::vector<uint8_t> payload;
  };
  std::vector<Section> loaded;
  std::vector<int> unloadedIds;
  int unloadAllCalls = 0;
  bool answer = true;
};

// Uses the base class for handler dispatch and keeps what the loader passes in. The defaults
// accept all sections and name no texture folder.
class RecordingClient final : public BinDumpLoadClientBase
{
public:
  bool useScnhScenes() override { return useH; }
  int getSceneLoadOption() override
  {
    optionCalls++;
    // Tests look for this value in SceneRecord::option, which shows that the client's option
    // reaches the reader.
    return 7;
  }
  void dumpLoaded(BBox3 &box) override
  {
    // The box must still be empty when it arrives here.
    EXPECT_TRUE(box.isEmpty());
    loadedCalls++;
  }
  bool acceptSection(int, uint32_t tag) override { return !refused.count(tag); }
  void setTextureList(int, Tab<TextureId> &ids) override { textureLists.emplace_back(ids.begin(), ids.end()); }
  void addEnviScene(int dumpId, RenderScene *scene) override { enviScenes.push_back({dumpId, scene}); }
  void addScene(int dumpId, RenderScene *scene) override { scenes.push_back({dumpId, scene}); }
  const char *getTextureFolder() override { return folder.empty() ? nullptr : folder.c_str(); }
  void unloadDump(int dumpId) override
  {
    unloadedIds.push_back(dumpId);
    // The base call passes the unload on to the registered handlers; without it their unloadedIds
    // would stay empty.
    BinDumpLoadClientBase::unloadDump(dumpId);
  }

  bool useH = false;
  std::set<uint32_t> refused;
  std::string folder;
  int loadedCalls = 0, optionCalls = 0;
  std::vector<std::vector<TextureId>> textureLists;
  std::vector<std::pair<int, RenderScene *>> enviScenes, scenes;
  std::vector<int> unloadedIds;
};

class CountingStall final : public LoadStallCallback
{
public:
  bool markPoint(const char *, int) override
  {
    points++;
    return true;
  }
  void idle(int) override {}
  int points = 0;
};

// A driver for the textures; each test names its files under its own folder.
class LevelDumpTest : public ::testing::Test
{
protected:
  // Names the folder after the running test, so that tests do not overwrite each other's files.
  // Only the test's own name is used, not its suite, so it has to be unique within the program.
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("leveldump"))
      << Driver3d::get_last_error();
    dir = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
  }
  // Runs before the members are destroyed, so the reader and the sink are still registered while
  // the driver goes away.
  void TearDown() override { Driver3d::release_driver(); }

  std::string file(const std::string &name) const { return dir + "/" + name; }
  // Returns the path so that it can be passed straight to a load. A failed write is reported but
  // does not stop the test.
  std::string save(const std::string &name, const LevelDumpWriter &w) const
  {
    const std::string path = file(name);
    EXPECT_TRUE(w.save(path.c_str()));
    return path;
  }

  std::string dir;
  RecordingClient client;
  RecordingSceneReader reader;
  RecordingOccluderSink sink;
};
} // namespace leveltest
