// Building characters: description files, the scene cache, set-up, and the load's failures.
#include "charFixture.h"

#include <anim/mvu_animGraph.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>

// Builds characters by each route, from description files, from named game resources and from
// ready parts through setup() and setSceneAndTree(), and checks what each leaves in the character.
// Most tests write small description files into the chars directory, load them and compare scene,
// tree, graph and graph state. Failures come in two kinds: load() or setup() returning false,
// where the character remains usable, and fatal errors, whose text is captured and searched for
// the cause. The fatal text must also begin with the unit name from ANIM_CHAR_FATAL.
TEST_F(CharacterDevice, DescriptionsSharingADatFileShareOneScene)
{
  IAnimCharacter2 *a = loaded();
  IAnimCharacter2 *b = loaded();
  ASSERT_NE(a->getSceneResource(), nullptr);
  EXPECT_EQ(a->getSceneResource(), b->getSceneResource());
  EXPECT_NE(a->getGraphState(), nullptr);
  EXPECT_STREQ(a->getNames()->descFile, "chars/walker.blk");
  EXPECT_EQ(a->getNames()->sceneFile, nullptr);
  EXPECT_EQ(a->getNodeTree()->nodesCount(), 4);
}

TEST_F(CharacterDevice, LoadFailuresLeaveWhatTheyReached)
{
  write_text("chars/noscene.blk", graph_text());
  // A resource file of the model alone is no scene with a tree.
  ModelRecord model;
  std::string name, error;
  ASSERT_TRUE(model_from_text(walker_model_text(), "walker", model, name, error));
  write_bytes_file("chars/model.res", resource_file_bytes(DYNOBJ_CLASS_ID, model_bytes(model)));
  write_text("chars/nomodel.blk", "scene{ dat:t=\"./model.res\"; }\n" + graph_text());
  write_text("chars/nograph.blk", "scene{ dat:t=\"./walker.dsc\"; }\n");
  IAnimCharacter2 *c = keep(create_anim_char(false));
  // One character takes all three failing loads in turn. With no scene block nothing is set,
  // whereas the last load gets as far as the scene before the graph is found missing, so the scene
  // stays.
  EXPECT_FALSE(c->load("chars/noscene.blk", nullptr, true, nullptr, nullptr));
  EXPECT_EQ(c->getSceneResource(), nullptr);
  EXPECT_FALSE(c->load("chars/nomodel.blk", nullptr, true, nullptr, nullptr));
  EXPECT_FALSE(c->load("chars/nograph.blk", nullptr, true, nullptr, nullptr));
  EXPECT_NE(c->getSceneResource(), nullptr);
  EXPECT_EQ(c->getGraph(), nullptr);
  EXPECT_EQ(c->getGraphState(), nullptr);
  // Without a graph the character draws its tree's pose.
  c->act(0.1f);
  c->updateAnimation();
  frontCamera();
  c->setPos(Point3(0, 0, 3));
  c->beforeRender();
  EXPECT_TRUE(c->isVisible());
}

TEST_F(CharacterDevice, TheSceneFileMayBeSeparate)
{
  write_text("chars/only_graph.blk", graph_text());
  // This dat path is given from the working directory, while the ./ form in the other descriptions
  // starts at the description's own directory.
  write_text("chars/scene.blk", "scene{ dat:t=\"chars/walker.dsc\"; bsphere_rad:r=3; }\n");
  IAnimCharacter2 *c = keep(create_anim_char(true));
  // The graph comes from the first file and the scene from the second, with its radius of 3. The
  // root is unscaled, so the bounding sphere keeps that radius.
  EXPECT_TRUE(c->load("chars/only_graph.blk", "chars/scene.blk", false, nullptr, nullptr));
  EXPECT_STREQ(c->getNames()->sceneFile, "chars/scene.blk");
  EXPECT_FLOAT_EQ(c->getBoundingSphere().r, 3); // no instance: no centre node
}

TEST_F(CharacterDevice, FatalLoadErrorsNameTheirCause)
{
  write_text("chars/nopdl.blk", "scene{ dat:t=\"./walker.dsc\"; }\npdlGraph{ pdl:t=\"./nosuch\"; }\n" + graph_text());
  write_text("chars/missing.blk", "scene{ dat:t=\"./nofile.dsc\"; }\n" + graph_text());
  // A scene block without dat is not treated as a missing scene: the load goes on with an empty
  // name and ends in the fatal error, not in false.
  write_text("chars/nodat.blk", "scene{ }\n" + graph_text());
  const struct
  {
    const char *file, *text;
  } cases[] = {{"chars/nopdl.blk", "can't load PDL for animChar2"}, {"chars/missing.blk", "can't open resource file 'chars/nofile.dsc'"},
    {"chars/nodat.blk", "can't open resource file ''"}};
  for (const auto &c : cases)
  {
    IAnimCharacter2 *ch = keep(create_anim_char(false));
    const std::string text = mvu::fatal_text_of([&] { ch->load(c.file, nullptr, true, nullptr, nullptr); });
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  // The position must be 0, not just found: the report starts with the unit name.
  const std::string text = mvu::fatal_text_of([&] { keep(create_anim_char(false))->load(cases[0].file, nullptr, true, nullptr, nullptr); });
  EXPECT_EQ(text.rfind("animChar/animCharacter2", 0), 0u) << text;
}

TEST_F(CharacterDevice, SetupAndSceneAndTree)
{
  IAnimCharacter2 *src = loaded();
  IAnimCharacter2 *c = keep(create_anim_char(false));
  // setup() without a scene resource is refused, and the same character can still be set up by the
  // next call.
  EXPECT_FALSE(c->setup(1, 2, 3, "Leg", nullptr, src->getNodeTree(), src->getGraph(), true));
  EXPECT_TRUE(c->setup(1, 2, 3, "Leg", src->getSceneResource(), src->getNodeTree(), src->getGraph(), true));
  EXPECT_NE(c->getGraphState(), nullptr);
  // The name given was Leg and the node chosen is Leg_L, so the centre name need not be a node's
  // full name.
  EXPECT_EQ(c->getCentrePos(), c->findNode("Leg_L")->world.col[3]);
  // Replacing scene and tree drops the graph and its state, even though the parts passed in are
  // the ones the graph was set up with.
  EXPECT_TRUE(c->setSceneAndTree(src->getSceneResource(), src->getNodeTree()));
  EXPECT_EQ(c->getGraph(), nullptr);
  EXPECT_EQ(c->getGraphState(), nullptr);
}

TEST_F(CharacterDevice, SceneResourcesByName)
{
  // The factories are registered before the pack is read, so that both resource classes can be
  // created when asked for by name.
  register_dynmodel_gameres_factory();
  register_geom_node_tree_gameres_factory();
  ModelRecord model;
  std::string name, error;
  ASSERT_TRUE(model_from_text(walker_model_text(), "walker", model, name, error));
  GrpWriter w;
  w.addData(DYNMODEL_GAMERES_CLASS, "wm", resource_file_bytes(DYNOBJ_CLASS_ID, model_bytes(model)));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "wt", node_tree_bytes(walker_bones()));
  // Descriptions use the resource names w_model and w_tree; wm and wt only link each resource to
  // its data inside the pack.
  w.addResource("w_model", DYNMODEL_GAMERES_CLASS, "wm");
  w.addResource("w_tree", GEOM_NODE_TREE_GAMERES_CLASS, "wt");
  std::filesystem::create_directories("res");
  ASSERT_TRUE(w.save("res/walker.grp"));
  read_game_resource_pack_index("res/walker.grp");
  write_text("chars/byres.blk", "scene{ resource:t=\"w_model\"; tree_resource:t=\"w_tree\"; }\n" + graph_text());
  // An unknown model resource is not an error when a dat file is also given: the load falls back
  // to that file.
  write_text("chars/unknown.blk", "scene{ resource:t=\"nosuch\"; dat:t=\"./walker.dsc\"; }\n" + graph_text());
  IAnimCharacter2 *a = loaded("chars/byres.blk");
  EXPECT_EQ(a->getSceneResource(), reinterpret_cast<DynamicRenderableSceneLodsResource *>(get_game_resource("w_model")));
  EXPECT_EQ(a->getNodeTree()->nodesCount(), 4);
  EXPECT_NE(a->getGraphState(), nullptr);
  IAnimCharacter2 *b = loaded("chars/unknown.blk");
  EXPECT_NE(b->getSceneResource(), a->getSceneResource()); // the dat file's

  // There is no such fallback for the tree: a tree resource that cannot be found is fatal, and so
  // is a model name that leads to a resource of another class.
  write_text("chars/notree.blk", "scene{ resource:t=\"w_model\"; tree_resource:t=\"w_nosuch\"; }\n" + graph_text());
  write_text("chars/wrong.blk", "scene{ resource:t=\"w_tree\"; }\n" + graph_text());
  const struct
  {
    const char *file, *text;
  } cases[] = {{"chars/notree.blk", "can't load tree from w_nosuch resource"}, {"chars/wrong.blk", "resource w_tree has wrong class"}};
  for (const auto &c : cases)
  {
    IAnimCharacter2 *ch = keep(create_anim_char(false));
    int code = 0;
    const std::string text = mvu::fatal_text_of([&] { ch->load(c.file, nullptr, true, nullptr, nullptr); }, &code);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_EQ(text.rfind("animChar/animCharacter2", 0), 0u) << text;
    EXPECT_EQ(code, -1); // the report without callbacks
  }
}
