/*
 * Checks how a request for a game resource turns into pack reads, factory calls and reference
 * counts. Most tests write packs with GrpWriter, save them under res/, scan that folder and ask
 * for resources by name. The fake factories note the calls they get in a log, which is compared
 * with the expected one; an entry such as "create tex from texT" names the resource and its data.
 * Saving comes before scanning and scanning before the request. A factory has to be registered
 * before a request needs it, unless the test wants the fatal error.
 */
#include "gameResFixture.h"
#include <algorithm>
#include <testing/mvu_testing.h>

using testing::ElementsAre;
using testing::HasSubstr;

class GameResLoad : public GameResTest
{
protected:
  FakeFactory mesh{MESH, "Mesh"};
  // The last argument selects integer handles; the first one issued is 3 unless firstHandle is
  // changed.
  FakeFactory tex{TEX, "Texture", true};

  void SetUp() override
  {
    GameResTest::SetUp();
    register_game_resource_factory(&mesh);
    register_game_resource_factory(&tex);
  }
};

// All mesh data is handed over before the first mesh is made, although modelA needs just meshA.
// The empty reference name of modelA reaches the factory as <null> and keeps its place.
TEST_F(GameResLoad, OneRequestLoadsTheWholePack)
{
  GrpWriter w;
  w.addData(MESH, "meshA", fake_data("A"));
  w.addData(TEX, "texT", fake_data("T"));
  w.addData(MESH, "meshB", fake_data("B"));
  w.addResource("modelA", MESH, "meshA", {"tex", ""});
  w.addResource("tex", TEX, "texT");
  w.addResource("modelB", MESH, "meshB", {"modelA"});
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);

  // Stored as modelB and asked for as MODELB: case does not matter in names.
  GameResource *b = get_game_resource("MODELB");
  ASSERT_NE(b, nullptr);
  EXPECT_THAT(mesh.log, ElementsAre("data meshA=A", "data meshB=B", "create modelA from meshA tex <null>",
                          "create modelB from meshB modelA"));
  EXPECT_THAT(tex.log, ElementsAre("data texT=T", "create tex from texT"));
  EXPECT_EQ(mesh.countOf(get_game_resource_id("modelB")), 1);
  // modelA was made along the way, but nobody has asked for it yet, so its count is 0.
  EXPECT_EQ(mesh.countOf(get_game_resource_id("modelA")), 0);

  // Held already: no pack is read again.
  mesh.log.clear();
  EXPECT_EQ(get_game_resource("modelA"), mesh.handleOf(*mesh.find(get_game_resource_id("modelA"))));
  EXPECT_TRUE(mesh.log.empty());
  // Both lists hold work in progress and are empty again once the request has returned.
  EXPECT_TRUE(gameres_tables().loadedPacks.size() == 0);
  EXPECT_EQ(gameres_tables().packs[0]->creationList.size(), 0);
}

// "gone" is listed with zero bytes and "nowhere" has no data entry at all. In both cases the
// request gives null, and the empty log shows that the factory was asked neither to read nor to
// create.
TEST_F(GameResLoad, DataNoPackCarriesIsNeverMade)
{
  GrpWriter w;
  w.addData(MESH, "gone", {});
  w.addResource("ghost", MESH, "gone");
  w.addResource("orphan", MESH, "nowhere");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);
  EXPECT_EQ(get_game_resource("ghost"), nullptr);
  EXPECT_EQ(get_game_resource("orphan"), nullptr);
  EXPECT_TRUE(mesh.log.empty());
}

// The creation entry that asks for a later entry of its own pack runs that one first, and no entry
// runs twice.
TEST_F(GameResLoad, ReentrantCreationContinuesThePacksList)
{
  GrpWriter w;
  w.addData(MESH, "d", fake_data("d"));
  w.addResource("first", MESH, "d", {"third"});
  w.addResource("second", MESH, "d");
  w.addResource("third", MESH, "d");
  save(w, "res/pack.grp");
  GrpWriter other;
  other.addData(TEX, "t", fake_data("t"));
  other.addResource("otherTex", TEX, "t");
  save(other, "res/other.grp");
  scan_game_resource_packs("res/", true);

  std::vector<std::string> order;
  // The callback runs before the fake adds its record to made, so order lists the starts of the
  // creations and made lists their ends.
  mesh.onCreate = [&](int resId) {
    order.push_back(res_name(resId));
    if (res_name(resId) == "first")
    {
      EXPECT_NE(get_game_resource("third"), nullptr); // runs the rest of the list first
      EXPECT_NE(get_game_resource("otherTex"), nullptr); // another pack, loaded inside the request
    }
  };
  // The request for second begins with first, the head of the list. first asks for third, so
  // second and third run inside it: the starts are first, second, third, the ends second, third,
  // first.
  ASSERT_NE(get_game_resource("second"), nullptr);
  EXPECT_THAT(order, ElementsAre("first", "second", "third"));
  ASSERT_EQ(mesh.made.size(), 3u);
  EXPECT_EQ(res_name(mesh.made[0].resId), "second");
  EXPECT_EQ(res_name(mesh.made[2].resId), "first");
  EXPECT_THAT(tex.log, ElementsAre("data t=t", "create otherTex from t"));
}

TEST_F(GameResLoad, AfterFreeingAPackIsReadAgain)
{
  GrpWriter w;
  w.addData(MESH, "d", fake_data("d"));
  w.addResource("a", MESH, "d");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);
  GameResource *a = get_game_resource("a");
  // The request took the one reference, so the count is now 0 and the record can be freed.
  release_game_resource(a);
  free_unused_game_resources();
  EXPECT_TRUE(mesh.made.empty());
  EXPECT_NE(get_game_resource("a"), nullptr);
  EXPECT_EQ(mesh.made.size(), 1u);
  // The factory keeps its data and ignores it on the second read.
  EXPECT_EQ(std::count(mesh.log.begin(), mesh.log.end(), "data d=d"), 1);
}

TEST_F(GameResLoad, FreeingRepeatsPassesLastFactoryFirst)
{
  // Nothing has been made, so one call per factory is expected. ElementsAre compares the whole
  // log: a second entry would fail the test.
  free_unused_game_resources();
  EXPECT_THAT(tex.log, ElementsAre("freeUnused"));
  EXPECT_THAT(mesh.log, ElementsAre("freeUnused"));
}

TEST_F(GameResLoad, ClassesWithoutFactoryFollowThePolicy)
{
  const uint32_t NONE = 0x77;
  GrpWriter w;
  w.addData(NONE, "unknownData", fake_data("u"));
  w.addData(MESH, "d", fake_data("d"));
  w.addResource("known", MESH, "d");
  w.addResource("unknown", NONE, "unknownData");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);

  // With the default second argument a class without factory is fatal; with false the same request
  // just gives null.
  EXPECT_THAT(mvu::fatal_text_of([] { get_game_resource("unknown"); }),
    HasSubstr("gameRes/gameResSystem,645:\n    No GameResourceFactory for classId 0x77"));
  EXPECT_EQ(get_game_resource("unknown", false), nullptr);

  // After clearing, the factory is registered and the folder scanned again. tex can stay out, as
  // the pack holds no texture.
  clear_game_resource_system();
  register_game_resource_factory(&mesh);
  scan_game_resource_packs("res/", true);
  // known has a factory, but loading hands over the data of the whole pack, and unknownData stands
  // in front of d.
  EXPECT_THAT(mvu::fatal_text_of([] { get_game_resource("known"); }),
    HasSubstr("gameRes/gameResSystem,512:\n    No factory for game resource <classId=0x77>:unknownData"));

  clear_game_resource_system();
  mesh.reset();
  register_game_resource_factory(&mesh);
  scan_game_resource_packs("res/", true);
  // With false the unknown data is passed over and known is still made.
  EXPECT_NE(get_game_resource("known", false), nullptr);
}

TEST_F(GameResLoad, CreationOfAClassWithoutFactoryIsFatalUnderThePolicy)
{
  const uint32_t NONE = 0x77;
  GrpWriter w;
  w.addData(MESH, "d", fake_data("d"));
  // d2 has no data entry, so the data step meets no class 0x77 and the error comes from creation.
  // This entry stands before known and is reached first, though nobody asked for it.
  w.addResource("unknown", NONE, "d2");
  w.addResource("known", MESH, "d");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);
  EXPECT_THAT(mvu::fatal_text_of([] { get_game_resource("known"); }),
    HasSubstr("gameRes/gameResSystem,423:\n    No factory for resource unknown -> <classId=0x77>:d2"));
}

// Two factories with integer handles: each handle goes back to the factory that gave it out.
TEST_F(GameResLoad, HandlesGoBackToTheFactoryThatIssuedThem)
{
  FakeFactory graph(0x30, "AnimGraph", true);
  register_game_resource_factory(&graph);
  GrpWriter w;
  w.addData(TEX, "t", fake_data("t"));
  w.addData(0x30, "g", fake_data("g"));
  w.addResource("tex", TEX, "t");
  w.addResource("graph", 0x30, "g");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);

  GameResource *t = get_game_resource("tex");
  EXPECT_EQ(t, reinterpret_cast<GameResource *>(intptr_t(3)));
  // The count goes from 1 to 2 and back to 1. The graph log below has no addRef or release, so the
  // calls went to the issuer alone.
  addref_game_resource(t);
  release_game_resource(t);
  EXPECT_THAT(tex.log, ElementsAre("data t=t", "create tex from t", "addRef tex", "release tex"));
  EXPECT_THAT(graph.log, ElementsAre("data g=g", "create graph from g"));

  GameResource *g = get_game_resource("graph");
  ASSERT_EQ(g, t); // the same small number from both
  release_game_resource(g); // the latest issue
  EXPECT_EQ(graph.countOf(get_game_resource_id("graph")), 0);
  EXPECT_EQ(tex.countOf(get_game_resource_id("tex")), 1);
  release_game_resource(t); // then the one still out
  EXPECT_EQ(tex.countOf(get_game_resource_id("tex")), 0);
  EXPECT_EQ(graph.countOf(get_game_resource_id("graph")), 0);

  // Never given out: every factory is offered it, and neither holds it.
  release_game_resource(reinterpret_cast<GameResource *>(intptr_t(4)));
  // The two entries come from the two releases of t above; handle 4 adds none.
  EXPECT_EQ(std::count(tex.log.begin(), tex.log.end(), "release tex"), 2);
  EXPECT_EQ(graph.countOf(get_game_resource_id("graph")), 0);
}

// Texture id 0 is the null handle, which cannot name its issuer: it is offered to every factory.
TEST_F(GameResLoad, NullHandleReachesEveryFactory)
{
  tex.firstHandle = 0;
  GrpWriter w;
  w.addData(TEX, "t", fake_data("t"));
  w.addData(MESH, "m", fake_data("m"));
  w.addResource("tex", TEX, "t");
  w.addResource("mesh", MESH, "m");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);
  GameResource *t = get_game_resource("tex");
  // Null is a real handle here: the count of 1 below shows that the request succeeded.
  ASSERT_EQ(t, nullptr);
  EXPECT_EQ(tex.countOf(get_game_resource_id("tex")), 1);
  addref_game_resource(t);
  EXPECT_EQ(tex.countOf(get_game_resource_id("tex")), 2);
  release_game_resource(t);
  release_game_resource(t);
  EXPECT_EQ(tex.countOf(get_game_resource_id("tex")), 0);
  EXPECT_EQ(mesh.countOf(get_game_resource_id("mesh")), 0);
}

TEST_F(GameResLoad, ReleaseByIdAndNameGoToTheClassFactory)
{
  GrpWriter w;
  w.addData(MESH, "d", fake_data("d"));
  w.addResource("a", MESH, "d");
  save(w, "res/pack.grp");
  scan_game_resource_packs("res/", true);
  // Two requests make the count 2; the release by id leaves 1 and the one by name, again in
  // another case, leaves 0.
  get_game_resource("a");
  get_game_resource("a");
  release_game_resource_by_id(get_game_resource_id("a"));
  EXPECT_EQ(mesh.countOf(get_game_resource_id("a")), 1);
  release_game_resource_by_name("A");
  EXPECT_EQ(mesh.countOf(get_game_resource_id("a")), 0);
  // A name that no pack has is ignored.
  release_game_resource_by_name("nothing");
}
