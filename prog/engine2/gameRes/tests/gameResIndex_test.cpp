/*
 * Writes small packs into a scratch folder, indexes them, and checks what the tables hold and, in
 * some tests, which pack's data is loaded. Files made with GrpWriter and save go through
 * scan_game_resource_packs or read_game_resource_pack_index into gameres_tables(). Tests that run
 * several cases clear the tables in between, and a factory needed afterwards must be registered
 * again. Fatal errors are caught as text and matched with their unit, number and message.
 */
#include "gameResFixture.h"
#include <testing/mvu_testing.h>

using testing::HasSubstr;

TEST_F(GameResTest, NamesGetIdsWithoutRegardToCase)
{
  EXPECT_EQ(get_game_resource_id(nullptr), -1);
  EXPECT_EQ(get_game_resource_id(""), -1);
  EXPECT_EQ(get_game_resource(nullptr), nullptr);
  EXPECT_EQ(get_game_resource(""), nullptr);
  EXPECT_EQ(get_game_resource("unknown"), nullptr);
  // The lookup itself gives the name an id, although no pack has such a resource; class id 0 and
  // data id -1 below show that there is no record.
  int id = get_game_resource_id("unknown");
  EXPECT_GE(id, 0);
  EXPECT_EQ(get_game_resource_id("UnKnown"), id);
  // The spelling first seen is kept; the later "UnKnown" finds the same id without changing the
  // text.
  EXPECT_EQ(res_name(id), "unknown");
  EXPECT_EQ(res_name(-1), "<null>");
  EXPECT_EQ(res_name(9999), "<id=9999>");
  EXPECT_EQ(get_game_resource_class_id(id), 0u);
  EXPECT_EQ(get_game_resource_data_id(id), -1);
}

TEST_F(GameResTest, ScanIndexesGrpFilesOfAFolderBeforeItsSubFolders)
{
  GrpWriter w;
  w.addData(MESH, "m", fake_data("x"));
  w.addResource("r", MESH, "m");
  // Saved deepest first, so the expected order cannot come from the order of creation.
  save(w, "res/sub/deep/c.grp");
  save(w, "res/sub/b.grp");
  save(w, "res/a.grp");
  // This file and the one in the hidden folder have valid pack contents, so it is their names that
  // keep them out of the index.
  save(w, "res/notapack.txt");
  save(w, "res/.hidden/d.grp");
  scan_game_resource_packs("res/", true);
  ASSERT_EQ(gameres_tables().packs.size(), 3);
  EXPECT_EQ(packName(0), "res/a.grp");
  EXPECT_EQ(packName(1), "res/sub/b.grp");
  EXPECT_EQ(packName(2), "res/sub/deep/c.grp");

  clear_game_resource_system();
  // Without sub-folders, a.grp is the one pack left.
  scan_game_resource_packs("res/", false);
  EXPECT_EQ(gameres_tables().packs.size(), 1);
}

TEST_F(GameResTest, IndexGivesClassesAndDataNames)
{
  FakeFactory mesh(MESH, "Mesh");
  register_game_resource_factory(&mesh);
  GrpWriter w;
  w.addData(MESH, "meshData", fake_data("x"));
  w.addResource("Model", MESH, "meshData", {"tex"});
  save(w, "res/a.grp");
  read_game_resource_pack_index("res/a.grp");
  // A pack that does not exist is passed over without a fatal error and adds no entry to packs.
  read_game_resource_pack_index("res/missing.grp");
  EXPECT_EQ(gameres_tables().packs.size(), 1);
  EXPECT_EQ(get_game_resource_class_id_by_name("MODEL"), MESH);
  EXPECT_EQ(res_name(get_game_resource_data_id(get_game_resource_id("model"))), "meshData");
  EXPECT_TRUE(mesh.log.empty()); // only the index was read

  DynString s;
  get_game_resource_class_name(MESH, s);
  EXPECT_STREQ(s.str(), "Mesh");
  get_game_resource_class_name(0xABC, s);
  EXPECT_STREQ(s.str(), "<classId=0xABC>");
}

// The pack with fewer data records serves a record that two packs hold; on a tie the first indexed.
TEST_F(GameResTest, PackWithFewerDataRecordsServesSharedResources)
{
  struct Case
  {
    int extraInFirst, extraInSecond;
    const char *served;
  } cases[] = {{1, 0, "second"}, {0, 1, "first"}, {0, 0, "first"}, {2, 1, "second"}};
  // Each pack has one shared record plus its extras. {1, 0} means 2 records against 1, so the
  // second pack serves; {2, 1} means 3 against 2, with the same result.
  for (const Case &c : cases)
  {
    clear_game_resource_system();
    FakeFactory mesh(MESH, "Mesh");
    register_game_resource_factory(&mesh);
    const char *tags[2] = {"first", "second"};
    int extras[2] = {c.extraInFirst, c.extraInSecond};
    for (int p = 0; p < 2; p++)
    {
      GrpWriter w;
      // The payload is the pack's own tag, so the loaded data tells which pack was read.
      w.addData(MESH, "shared", fake_data(tags[p]));
      for (int i = 0; i < extras[p]; i++)
        w.addData(MESH, "extra" + std::to_string(p) + std::to_string(i), fake_data(""));
      w.addResource("Shared", MESH, "shared");
      save(w, (std::string("res/") + tags[p] + ".grp").c_str());
    }
    read_game_resource_pack_index("res/first.grp");
    read_game_resource_pack_index("res/second.grp");
    ASSERT_NE(get_game_resource("shared"), nullptr);
    // The resource "Shared" and the data "shared" differ in case alone and so have one id, which
    // serves here as the data id.
    EXPECT_EQ(mesh.data[get_game_resource_id("shared")], c.served) << c.extraInFirst << " " << c.extraInSecond;
  }
}

TEST_F(GameResTest, SameResourceInTwoPacksMergesAcrossCase)
{
  FakeFactory mesh(MESH, "Mesh");
  register_game_resource_factory(&mesh);
  GrpWriter a, b;
  a.addData(MESH, "Data", fake_data("a"));
  a.addResource("Res", MESH, "Data");
  // This pack names the data but does not carry it, and uses other letter case for both names.
  // Neither may produce a second record.
  b.addResource("RES", MESH, "data");
  save(a, "res/a.grp");
  save(b, "res/b.grp");
  scan_game_resource_packs("res/", false);
  EXPECT_EQ(gameres_tables().resDescs.size(), 1);
  EXPECT_EQ(gameres_tables().dataDescs.size(), 1);
}

TEST_F(GameResTest, ConflictingResourceRecordsAreFatal)
{
  FakeFactory mesh(MESH, "Mesh");
  register_game_resource_factory(&mesh);
  GrpWriter a, b;
  a.addResource("res", MESH, "one");
  // TEX has no factory here, so the message shows both forms of a class: "Mesh" by name and 0x20
  // by number. Neither pack carries data, so the conflict is found from the resource records
  // alone.
  b.addResource("res", TEX, "two");
  save(a, "res/a.grp");
  save(b, "res/b.grp");
  read_game_resource_pack_index("res/a.grp");
  std::string text = mvu::fatal_text_of([] { read_game_resource_pack_index("res/b.grp"); });
  EXPECT_THAT(text, HasSubstr("gameRes/gameResSystem,265:"));
  EXPECT_THAT(text, HasSubstr("Invalid game resource packs:\nresource res from res/a.grp is Mesh:one\n"
                              "but the same resource from res/b.grp is <classId=0x20>:two"));
}

TEST_F(GameResTest, ConflictingFactoriesAreFatalAndTheSameOneTwiceIsHarmless)
{
  FakeFactory mesh(MESH, "Mesh"), other(MESH, "Other");
  register_game_resource_factory(nullptr);
  register_game_resource_factory(&mesh);
  register_game_resource_factory(&mesh);
  EXPECT_EQ(gameres_tables().factories.size(), 1);
  std::string text = mvu::fatal_text_of([&] { register_game_resource_factory(&other); });
  // 39 is the literal that register_game_resource_factory passes as its location.
  EXPECT_THAT(text, HasSubstr("gameRes/gameResSystem,39:"));
  char expected[200];
  // The pointers are printed with the same "%p" as in the message, because their text depends on
  // the platform.
  snprintf(expected, sizeof(expected), "Conflicting GameResourceFactory id 0x10 for Mesh (%p) and Other (%p)",
    (void *)&mesh, (void *)&other);
  EXPECT_THAT(text, HasSubstr(expected));
}

TEST_F(GameResTest, PackWithoutLabelIsFatalAtIndexAndAtLoad)
{
  FakeFactory mesh(MESH, "Mesh");
  register_game_resource_factory(&mesh);
  ASSERT_TRUE(write_bytes_file("res/bad.grp", {'G', 'R', 'P', '1', 0, 0, 0, 0, 0, 0, 0, 0}));
  // The index scan and the load have their own number and wording, so each text must be matched
  // exactly as written.
  EXPECT_THAT(mvu::fatal_text_of([] { read_game_resource_pack_index("res/bad.grp"); }),
    HasSubstr("gameRes/gameResSystem,329:\n    exception: IGenLoad::LoadException(\"no GRP0 lable\",cb.tell())"));

  // Clearing forgets the factories too, so mesh is registered again for the second half.
  clear_game_resource_system();
  register_game_resource_factory(&mesh);
  GrpWriter w;
  w.addData(MESH, "m", fake_data("x"));
  w.addResource("r", MESH, "m");
  save(w, "res/late.grp");
  read_game_resource_pack_index("res/late.grp");
  // Replaced after indexing, so the index is good and the label check fails when the resource is
  // loaded. Four bytes are enough to get as far as comparing the label.
  ASSERT_TRUE(write_bytes_file("res/late.grp", {'G', 'R', 'P', 'x'}));
  EXPECT_THAT(mvu::fatal_text_of([] { get_game_resource("r"); }),
    HasSubstr("gameRes/gameResSystem,475:\n    exception: IGenLoad::LoadException(\"no GRP0 label\",cb.tell())"));
}

// Many packs through the hashed tables: every record is found again, a resource listed by every
// pack goes to the pack with the fewest data records, and clearing forgets the indexes too.
TEST_F(GameResTest, ManyPacksMergeThroughTheIndexes)
{
  const int packs = 60, perPack = 40;
  for (int p = 0; p < packs; p++)
  {
    GrpWriter w;
    // 7 and 60 share no factor, so p * 7 % 60 differs for every pack: pack 0 gets 2, pack 43 gets
    // 3 (301 % 60 = 1) and pack 17 gets 61. The shared record adds one to each, which leaves the
    // order unchanged.
    int dataCount = 2 + (p * 7) % packs; // pack 0 alone has 2 records
    for (int d = 0; d < dataCount; d++)
      w.addData(d % 2 ? MESH : TEX, "p" + std::to_string(p) + "d" + std::to_string(d), fake_data("x"));
    w.addData(MESH, "sharedData", fake_data("s"));
    w.addResource("Shared", MESH, "sharedData");
    // Resources alternate between data d0 and d1, which exist in each pack because dataCount is at
    // least 2. Even numbers are TEX and odd ones MESH on both sides, so the classes agree.
    for (int r = 0; r < perPack; r++)
      w.addResource("p" + std::to_string(p) + "r" + std::to_string(r), r % 2 ? MESH : TEX, "p" + std::to_string(p) + "d" + std::to_string(r % 2));
    save(w, ("res/pack" + std::to_string(p) + ".grp").c_str());
  }
  // Read backwards so that pack 0 comes last and has to win by its record count, not by being
  // first.
  for (int p = packs - 1; p >= 0; p--)
    read_game_resource_pack_index(("res/pack" + std::to_string(p) + ".grp").c_str());
  GameResTables &t = gameres_tables();
  // One shared record and 60 * 40 of the packs' own make 2401; the shared one must not be counted
  // 60 times.
  EXPECT_EQ(t.resDescs.size(), 1 + packs * perPack);
  const GameResDesc *shared = find_game_res_desc(get_game_resource_id("SHARED"));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(packName(shared->packIndex), "res/pack0.grp");
  EXPECT_EQ(packName(t.dataDescs[shared->dataDescIndex].packIndex), "res/pack0.grp");
  for (int p = 0; p < packs; p += 5)
    for (int r = 0; r < perPack; r += 3)
    {
      // Asked for in capitals, although the packs spell these names in small letters.
      int id = get_game_resource_id(("P" + std::to_string(p) + "R" + std::to_string(r)).c_str());
      ASSERT_EQ(get_game_resource_class_id(id), r % 2 ? MESH : TEX);
      EXPECT_EQ(res_name(get_game_resource_data_id(id)), "p" + std::to_string(p) + "d" + std::to_string(r % 2));
    }
  EXPECT_GE(find_res_data_desc(TEX, get_game_resource_id("p3d0")), 0);
  // The same name under the other class must not be found, as the class id is part of the key.
  EXPECT_EQ(find_res_data_desc(MESH, get_game_resource_id("p3d0")), -1);
  clear_game_resource_system();
  // An index entry that outlived the clearing would lead these lookups into emptied tables.
  EXPECT_EQ(find_game_res_desc(0), nullptr);
  EXPECT_EQ(find_res_data_desc(TEX, 0), -1);
}
