// The level dump's sections: textures, packs, shared tables, scenes of every framing, occluders,
// client sections through their handlers, and unloading without texture ids left behind.
#include "binDumpFixture.h"

#include <mesh/mvu_mesh.h>
#include <testing/mvu_testing.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>

#include <gmock/gmock.h>

using namespace leveltest;
using testing::ElementsAre;

namespace
{
const uint32_t TAG_SCN = level_tag('\0', 'S', 'C', 'N');
// The second scene tag. A client's useScnhScenes decides which of the two scene tags is read, and
// sections with the other one are passed over.
const uint32_t TAG_SCNH = level_tag('S', 'C', 'N', 'H');
const uint32_t TAG_ENVI = level_tag('E', 'N', 'V', 'I');
const uint32_t TAG_LITE = level_tag('L', 'I', 'T', 'E');
const uint32_t TAG_FRT = level_tag('\0', 'F', 'R', 'T');

// Pack entries carry a footer after the image data, unlike the inline textures, which are written
// as bare images.
std::vector<uint8_t> pack_texture() { return with_texture_footer(sample_dds(), TextureFileInfo()); }

// A "DTBP" pack of n textures named <prefix>0.. in the test folder.
std::string write_tex_pack(const std::string &path, const std::string &prefix, int n)
{
  TexPackWriter pack;
  for (int i = 0; i < n; i++)
    pack.add(prefix + std::to_string(i), pack_texture());
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
  EXPECT_TRUE(pack.save(path.c_str()));
  return path;
}

bool registered(const char *name) { return texmgr_find(name) != BAD_TEXTUREID; }
} // namespace

// The smallest good dump. It also pins how the helpers treat null: no pack, and false from unload.
TEST_F(LevelDumpTest, EndOnlyGivesAnEmptyRecordAndOneLoadedCall)
{
  LevelDumpWriter w;
  w.end();
  BinaryDump *dump = load_binary_dump(save("end.bin", w).c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  EXPECT_EQ(client.loadedCalls, 1);
  EXPECT_EQ(dump->textures.size() + dump->textureIds.size() + dump->scenes.size() + dump->enviScenes.size(), 0);
  EXPECT_EQ(BinaryDump::getTexturePack(dump), nullptr);
  EXPECT_EQ(BinaryDump::getTexturePack(nullptr), nullptr);
  EXPECT_TRUE(unload_binary_dump(dump, false));
  EXPECT_FALSE(unload_binary_dump(nullptr, false));
}

TEST_F(LevelDumpTest, InlineTexturesTakeSlotsEvenWhenRefusedAndUnloadEvictsThem)
{
  // The slot count given to the writer matches the three texture sections that follow.
  LevelDumpWriter w(true, 3);
  w.texture("lvl/a", sample_dds());
  w.texture("lvl/b", sample_dds());
  w.texture("lvl/c", sample_dds());
  w.textureListDone();
  w.end();
  const std::string path = save("tex.bin", w);

  BinaryDump *dump = load_binary_dump(path.c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  ASSERT_EQ(client.textureLists.size(), 1u);
  // Copied before the unload, because the ids are needed afterwards to show that they no longer
  // have names.
  const std::vector<TextureId> ids = client.textureLists[0];
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_STREQ(texmgr_get_name(ids[0]), "lvl/a");
  EXPECT_STREQ(texmgr_get_name(ids[2]), "lvl/c");
  EXPECT_EQ(dump->textures.size(), 3);
  EXPECT_TRUE(unload_binary_dump(dump, false));
  for (TextureId id : ids)
    EXPECT_EQ(texmgr_get_name(id), nullptr) << id;

  // A client refusing the textures still gets one slot per \0TEX section.
  RecordingClient refusing;
  refusing.refused.insert(level_tag('\0', 'T', 'E', 'X'));
  dump = load_binary_dump(path.c_str(), refusing, -1, nullptr);
  ASSERT_TRUE(dump);
  // Three slots of -1 rather than an empty list: positions are kept, so an index stored elsewhere
  // in the dump still means the same slot.
  EXPECT_THAT(refusing.textureLists.at(0), ElementsAre(-1, -1, -1));
  EXPECT_EQ(dump->textures.size(), 0);
  unload_binary_dump(dump, false);
}

// Loads the same contents twice under two dump ids. Both clients' lists get the same texture id,
// but only the first dump owns it.
TEST_F(LevelDumpTest, TextureNameAlreadyRegisteredKeepsItsOwnerAndSurvivesUnload)
{
  LevelDumpWriter first(true, 1);
  first.texture("lvl/shared", sample_dds());
  first.textureListDone();
  first.end();
  BinaryDump *a = load_binary_dump(save("a.bin", first).c_str(), client, 1, nullptr);
  BinaryDump *b = load_binary_dump(save("b.bin", first).c_str(), client, 2, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(client.textureLists[0], client.textureLists[1]);
  // The second dump found the name taken, so it has nothing of its own to evict.
  EXPECT_EQ(b->textures.size(), 0);
  // The order matters: the non-owner goes first to show that the texture outlives it, and then the
  // owner takes the texture away.
  unload_binary_dump(b, false);
  EXPECT_TRUE(registered("lvl/shared"));
  unload_binary_dump(a, false);
  EXPECT_FALSE(registered("lvl/shared"));
}

TEST_F(LevelDumpTest, TexturePackOverwritesTheListAndIsEvictedAtUnload)
{
  write_tex_pack(file("pack.dtbp"), "pk/t", 3);
  client.folder = dir;
  LevelDumpWriter w(true, 4);
  w.texture("lvl/x", sample_dds());
  w.texture("lvl/y", sample_dds());
  w.texture("lvl/z", sample_dds());
  // The pack's indices replace the list from its start. Three textures were in it, and {2, 0}
  // leaves exactly two entries, pk/t2 and pk/t0, in that order.
  w.texturePack("pack.dtbp", {2, 0});
  w.textureListDone();
  w.end();
  BinaryDump *dump = load_binary_dump(save("p.bin", w).c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  ASSERT_TRUE(BinaryDump::getTexturePack(dump));
  const std::vector<TextureId> ids = client.textureLists.at(0);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_STREQ(texmgr_get_name(ids[0]), "pk/t2");
  EXPECT_STREQ(texmgr_get_name(ids[1]), "pk/t0");
  unload_binary_dump(dump, false);
  // Ownership is wider than the final list: pk/t1, which was never indexed, and the three inline
  // textures that dropped out of the list must go as well.
  for (const char *name : {"pk/t0", "pk/t1", "pk/t2", "lvl/x", "lvl/y", "lvl/z"})
    EXPECT_FALSE(registered(name)) << name;
}

TEST_F(LevelDumpTest, APackNameRegisteredBeforeTheLevelStaysItsOwnersAtUnload)
{
  write_tex_pack(file("pack.dtbp"), "pk/t", 3);
  client.folder = dir;
  // Registered by the test before the load, so the pack has to take over this id for its entry 1
  // instead of making a new one.
  const TextureId before = texmgr_add("pk/t1");
  ASSERT_NE(before, BAD_TEXTUREID);
  LevelDumpWriter w(true, 3);
  w.texturePack("pack.dtbp", {0, 1, 2});
  w.end();
  BinaryDump *dump = load_binary_dump(save("p.bin", w).c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->texPack->ids()[1], before);
  // Evicts the names that the pack brought in, t0 and t2, and leaves the one that was there
  // before.
  unload_binary_dump(dump, false);
  EXPECT_EQ(texmgr_find("pk/t1"), before);
  EXPECT_FALSE(registered("pk/t0"));
  EXPECT_FALSE(registered("pk/t2"));
  // The unload leaves this name alone, so the test gives it up itself.
  texmgr_evict(before);
}

TEST_F(LevelDumpTest, SharedTableIndicesOutsideTheTableGiveMinusOne)
{
  LevelDumpWriter w;
  // Even index 0 lies outside the table in this load. Each of the four indices still takes a slot,
  // so the list has four entries of -1.
  w.sharedTextures({0, 1, -1, 2});
  w.textureListDone();
  w.end();
  BinaryDump *dump = load_binary_dump(save("s.bin", w).c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  EXPECT_THAT(client.textureLists.at(0), ElementsAre(-1, -1, -1, -1));
  unload_binary_dump(dump, false);
}

TEST_F(LevelDumpTest, StringsArePaddedToFourBytes)
{
  // The suffixes are 2, 5 and 9 characters long, none of them a multiple of four, so each must be
  // followed by padding.
  for (const char *suffix : {".i", ".inc5", ".incl8xyz"})
  {
    LevelDumpWriter inc(false);
    inc.section(TAG_LITE, {1, 2, 3});
    inc.end();
    save(std::string("pad.bin") + suffix, inc);
    LevelDumpWriter w;
    w.include(suffix);
    // Follows the include, to show that the main dump is read on from the right place once the
    // included file is done.
    w.section(TAG_LITE, {9});
    w.end();
    RecordingHandler lights;
    // A new handler and client for each suffix, so the count of two sections below applies to one
    // load.
    RecordingClient c;
    c.handlers.add(TAG_LITE, &lights);
    BinaryDump *dump = load_binary_dump(save("pad.bin", w).c_str(), c, 0, nullptr);
    ASSERT_TRUE(dump) << suffix;
    // The included section comes first, since an include is read at the point where it stands.
    ASSERT_EQ(lights.loaded.size(), 2u);
    EXPECT_THAT(lights.loaded[0].payload, ElementsAre(1, 2, 3));
    EXPECT_THAT(lights.loaded[1].payload, ElementsAre(9));
    unload_binary_dump(dump, false);
  }
}

TEST_F(LevelDumpTest, ClientSectionsReachTheirHandlersAndUnknownOnesAreSkipped)
{
  RecordingHandler tracers, lights;
  ASSERT_TRUE(client.handlers.add(TAG_FRT, &tracers));
  ASSERT_TRUE(client.handlers.add(TAG_LITE, &lights));
  // A tag has one handler: a second registration is refused and the first stays, as the find below
  // confirms. A null handler is refused too.
  EXPECT_FALSE(client.handlers.add(TAG_FRT, &lights));
  EXPECT_FALSE(client.handlers.add(level_tag('N', 'U', 'L', 'L'), nullptr));
  EXPECT_EQ(client.handlers.find(TAG_FRT), &tracers);

  LevelDumpWriter w;
  w.section(TAG_FRT, {1, 2, 3, 4});
  // Nobody is registered for this tag. It must neither fail the load nor disturb the sections
  // after it.
  w.section(level_tag('?', '?', '?', '?'), {5});
  w.section(TAG_LITE, {6, 7});
  w.section(TAG_FRT, {8});
  w.end();
  BinaryDump *dump = load_binary_dump(save("c.bin", w).c_str(), client, 7, nullptr);
  ASSERT_TRUE(dump);
  ASSERT_EQ(tracers.loaded.size(), 2u);
  EXPECT_EQ(tracers.loaded[0].dumpId, 7);
  EXPECT_THAT(tracers.loaded[0].payload, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(tracers.loaded[1].payload, ElementsAre(8));
  ASSERT_EQ(lights.loaded.size(), 1u);
  EXPECT_EQ(lights.loaded[0].tag, TAG_LITE);

  // One unload per handler, also for a handler serving two tags.
  client.handlers.add(level_tag('L', 'I', 'T', '2'), &lights);
  client.unloadDump(7);
  client.unloadAll();
  EXPECT_THAT(tracers.unloadedIds, ElementsAre(7));
  EXPECT_THAT(lights.unloadedIds, ElementsAre(7));
  EXPECT_EQ(lights.unloadAllCalls, 1);
  // Removes the handler under both of its tags, not just the first one found.
  client.handlers.remove(&lights);
  EXPECT_EQ(client.handlers.find(TAG_LITE), nullptr);
  EXPECT_EQ(client.handlers.find(level_tag('L', 'I', 'T', '2')), nullptr);
  unload_binary_dump(dump, false);
}

TEST_F(LevelDumpTest, SceneSectionsOfEveryFramingReachTheSceneReader)
{
  // 0 stands for the legacy framing, whose record has version 0. The others carry a version field,
  // beginning with the first value that counts as one.
  const uint32_t versions[] = {0, SCENE_FIRST_VERSIONED, 0x20060312, 0x20061207};
  LevelDumpWriter w;
  w.portalPlacement({0xEE}); // before any scene: skipped
  for (uint32_t v : versions)
  {
    // The scenes are written in pairs that differ in lightmap count, 5 or 6, and in their last
    // body byte, 1 or 2. The records thus show which one of each pair was read.
    w.scene(TAG_SCN, scene_section_payload(v, 5, {uint8_t(v), 1}));
    w.scene(TAG_SCNH, scene_section_payload(v, 6, {uint8_t(v), 2}));
  }
  // Belongs to the scene created last before it, which is the fourth, so records[3] has to receive
  // these bytes.
  w.portalPlacement({1, 2, 3, 4});
  w.scene(TAG_ENVI, scene_section_payload(0x20061207, 1, {3}));
  w.end();
  const std::string path = save("scenes.bin", w);

  for (bool useH : {false, true})
  {
    RecordingClient c;
    c.useH = useH;
    // Done only after the previous dump was unloaded, because scene pointers are positions in this
    // list and deleteScene looks them up.
    reader.records.clear();
    BinaryDump *dump = load_binary_dump(path.c_str(), c, 3, nullptr);
    ASSERT_TRUE(dump);
    // Eight paired scenes are written but one tag is passed over, which leaves four, plus the
    // environment scene.
    ASSERT_EQ(reader.records.size(), 5u);
    for (size_t i = 0; i < 4; i++)
    {
      const SceneRecord &r = reader.records[i];
      EXPECT_EQ(r.version, versions[i]);
      EXPECT_EQ(r.lightmapCount, useH ? 6u : 5u);
      // The first byte is the low byte of the version, for example 0x12 for 0x20060312, which ties
      // each body to its own header.
      EXPECT_THAT(r.body, ElementsAre(uint8_t(versions[i]), useH ? 2 : 1));
      EXPECT_TRUE(r.sceneFlag);
      EXPECT_FALSE(r.enviFlag);
      EXPECT_EQ(r.option, 7);
    }
    // Asked once for the whole dump, not once for every scene.
    EXPECT_EQ(c.optionCalls, 1);
    EXPECT_THAT(reader.records[3].placement, ElementsAre(1, 2, 3, 4));
    const SceneRecord &envi = reader.records[4];
    EXPECT_TRUE(envi.enviFlag && !envi.sceneFlag && envi.shadowsReleased);
    ASSERT_EQ(c.scenes.size(), 4u);
    ASSERT_EQ(c.enviScenes.size(), 1u);
    EXPECT_EQ(c.scenes[0].first, 3);
    EXPECT_EQ(dump->scenes.size(), 4);
    EXPECT_EQ(dump->enviScenes.size(), 1);
    unload_binary_dump(dump, true);
    // Covers the environment scene as well, since it is one of the five records.
    for (const SceneRecord &r : reader.records)
      EXPECT_TRUE(r.deleted);
  }
}

TEST_F(LevelDumpTest, OccludersWithAnUnexpectedElementSizeAreEmptyAndTheReaderStaysInStep)
{
  // Nine floats make three vertices, and three indices make one triangle.
  LevelOccluder good;
  good.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  good.indices = {0, 1, 2};
  good.sphere[3] = 2;
  LevelOccluder wide = good;
  // Only the declared vertex size changes. The loader drops such vertices but keeps the indices.
  wide.vertexElementSize = 16;
  LevelDumpWriter w;
  w.occluders({wide, good});
  w.end();
  BinaryDump *dump = load_binary_dump(save("o.bin", w).c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  ASSERT_EQ(sink.lists.size(), 1u);
  ASSERT_EQ(sink.lists[0].size(), 2u);
  EXPECT_TRUE(sink.lists[0][0].vertices.empty());
  EXPECT_EQ(sink.lists[0][0].indices.size(), 3u);
  // This occluder comes after the odd one. Its values are right only if the reader stepped over
  // exactly as many bytes as the odd one occupied.
  EXPECT_EQ(sink.lists[0][1].vertices.size(), 3u);
  EXPECT_EQ(sink.lists[0][1].vertices[1].x, 1.f);
  EXPECT_EQ(sink.lists[0][1].sphere[3], 2.f);
  unload_binary_dump(dump, false);
  EXPECT_TRUE(sink.live.empty());
}

TEST_F(LevelDumpTest, WrongHeadersGiveNull)
{
  LevelDumpWriter w;
  w.end();
  // Three copies of a good dump: one gets a changed first byte, one a changed last version byte,
  // and one is cut to its first 8 bytes.
  std::vector<uint8_t> badMagic = w.bytes(), badVersion = w.bytes(), shortFile(w.bytes().begin(), w.bytes().begin() + 8);
  badMagic[0] = 'X';
  badVersion[7] = '4';
  for (const auto &bytes : {badMagic, badVersion, shortFile})
  {
    ASSERT_TRUE(save_bytes(file("h.bin").c_str(), bytes));
    EXPECT_EQ(load_binary_dump(file("h.bin").c_str(), client, -1, nullptr), nullptr);
  }
  EXPECT_EQ(load_binary_dump(file("missing.bin").c_str(), client, -1, nullptr), nullptr);
  // A load refused at its header must not report itself to the client.
  EXPECT_EQ(client.loadedCalls, 0);
}

TEST_F(LevelDumpTest, PortalMeshIsReadAfterFourUnusedBytesOnlyWithPortalVisibility)
{
  // Counts its calls, so the test can tell whether a mesh ever got as far as being built.
  struct Builder final : IDumpPortalBuilder
  {
    int buildPortals(Mesh &) override { return built++; }
    void removePortals(int) override {}
    int built = 0;
  } builder;
  std::vector<uint8_t> badVersion;
  // A mesh whose payload starts with a version that the mesh reader does not accept. It does harm
  // only if the mesh is really read.
  put_u32(badVersion, 3);
  LevelDumpWriter w;
  w.portalMesh(badVersion);
  w.section(TAG_LITE, {});
  w.end();
  const std::string path = save("port.bin", w);
  // With no builder registered the mesh is passed over, so the same file loads without trouble.
  BinaryDump *dump = load_binary_dump(path.c_str(), client, -1, nullptr);
  ASSERT_TRUE(dump);
  unload_binary_dump(dump, false);
  set_dump_portal_builder(&builder);
  // Now the mesh is read and its version is fatal. The text is matched letter for letter, so it
  // must follow the spelling of the message.
  EXPECT_THAT(mvu::fatal_text_of([&] { load_binary_dump(path.c_str(), client, -1, nullptr); }),
    testing::HasSubstr("wrond mesh version"));
  // The builder is a local object, so the global pointer must be cleared before the test returns.
  set_dump_portal_builder(nullptr);
  EXPECT_EQ(builder.built, 0);
}
