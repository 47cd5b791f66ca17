// Building a character: its description file, set-up from objects or game-resource ids, the graph
// with its optional plug-in director, the model binding, and cloning.
#include "animChar_local.h"

#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphPlugins.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <resFile/mvu_resFile.h>
#include <shaders/mvu_dynSceneRes.h>

#include <cstring>
#include <string>

namespace
{
using Lods = DynamicRenderableSceneLodsResource;
using SceneWithTree = DynamicSceneWithTreeResource;

// The name is allocated with new[] and belongs to the record; clear frees it.
struct CachedScene
{
  char *fileName;
  SceneWithTree *scene; // one reference held
};

struct SceneCache
{
  Tab<CachedScene, 512> records;
  ~SceneCache() { clear(); }
  // Characters are not affected: they copied the tree, and setSceneResource takes its own
  // reference to the model.
  void clear()
  {
    for (CachedScene &r : records)
    {
      delete[] r.fileName;
      r.scene->delRef();
    }
    records.clear();
  }
} scene_cache;

// Null and empty both give null, so a stored name is either null or has text. load relies on this
// to tell whether a scene file was given.
char *copy_name(const char *s)
{
  if (!s || !*s)
    return nullptr;
  char *c = new char[strlen(s) + 1];
  strcpy(c, s);
  return c;
}

// "./x" names x in the folder (ending in '/').
std::string beside(const char *name, const char *folder)
{
  // With folder "chars/", "./body.dat" becomes "chars/body.dat"; a name without "./" is returned
  // unchanged.
  if (strncmp(name, "./", 2) == 0)
    return std::string(folder) + (name + 2);
  return name;
}

// The returned scene belongs to the cache, so callers do not release it. Names match without
// regard to case. A failed load is not remembered, and the next call tries the file again.
SceneWithTree *cached_scene(const char *file)
{
  for (int i = scene_cache.records.size() - 1; i >= 0; i--)
    if (compare_strings_nocase(scene_cache.records[i].fileName, file) == 0)
      return scene_cache.records[i].scene;
  DObject *o = load_resource_file(file, 0, DObject::classId, true);
  if (!o)
    return nullptr;
  if (!o->isSubOf(SceneWithTree::classId))
  {
    // The pair destroys an object that nobody holds and leaves the count of one held elsewhere as
    // it was.
    o->addRef();
    o->delRef();
    return nullptr;
  }
  SceneWithTree *s = static_cast<SceneWithTree *>(o);
  if (s->getRefCount() == 0)
    s->addRef();
  char *name = new char[strlen(file) + 1];
  strcpy(name, file);
  scene_cache.records.append({name, s});
  return s;
}

// Handles of the model class are objects; any other class has none to test.
DObject *model_object(int res_id, GameResource *r)
{
  return r && get_game_resource_class_id(res_id) == DYNMODEL_GAMERES_CLASS ? reinterpret_cast<DObject *>(r) : nullptr;
}
} // namespace

void anim_char_free_scene_cache() { scene_cache.clear(); }

// The instance goes first because it was built on sceneRes. centreNode points into the character's
// tree and is just cleared; nodeNames has its own reference, taken in setSceneResource.
void AnimCharacter2::releaseModel()
{
  delete instance;
  instance = nullptr;
  instanceBindings.clear();
  centreNode = nullptr;
  if (nodeNames)
    nodeNames->delRef();
  nodeNames = nullptr;
  if (sceneRes)
    sceneRes->delRef();
  sceneRes = nullptr;
}

// The director belongs to the state it was made for: it goes first.
void AnimCharacter2::releaseGraph()
{
  // destroyGraph needs the plug-in's index, so pluginIndex is cleared after the call.
  if (director)
    AnimGraphPlugins::destroyGraph(pluginIndex, director);
  director = nullptr;
  pluginIndex = -1;
  delete graphState;
  graphState = nullptr;
  graphBindings.clear();
  if (graph)
    graph->delRef();
  graph = nullptr;
}

// The new reference is taken before the old graph is released, so passing the current graph cannot
// destroy it. State, director and bindings are gone afterwards and pluginIndex is -1; callers go
// on with makeGraphState if they want to animate.
void AnimCharacter2::setGraph(AnimationGraph *g)
{
  if (g)
    g->addRef();
  releaseGraph();
  graph = g;
}

// The model and graph bindings hold pointers to this tree's nodes, matched by name. Copy the tree
// before making them, as the callers here do.
void AnimCharacter2::copyTree(const GeomNodeTree &src)
{
  *tree = src;
  tree->invalidateWtm();
}

void AnimCharacter2::setDistances(float no_anim_dist, float no_render_dist, float bsphere_rad)
{
  setLodDistances(no_anim_dist, no_render_dist);
  bsphereRad = bsphere_rad;
}

void AnimCharacter2::setDefaultDistances() { setDistances(300, 400, 100); }

void AnimCharacter2::setCenterForLod(const char *text) { centerForLod = DynString(text ? text : ""); }

// With recreate false just the held resource changes: no instance, centre node or bindings are
// made. With recreate true and a null resource, the call amounts to releaseModel.
bool AnimCharacter2::setSceneResource(Lods *scene_res, bool recreate)
{
  // Added before the old one is dropped, so setting the same resource again is harmless.
  if (scene_res)
    scene_res->addRef();
  if (sceneRes)
    sceneRes->delRef();
  sceneRes = scene_res;
  if (!recreate)
    return true;
  Lods *model = sceneRes;
  sceneRes = nullptr; // releaseModel would drop it
  releaseModel();
  sceneRes = model;
  if (!sceneRes)
    return true;
  instance = new DynamicRenderableSceneInstance(sceneRes);
  NameMap *map = sceneRes->nodeNames.get();
  // Without names the instance still exists, but it has no centre node and no bindings.
  if (!map)
    return true;
  // The first name containing centerForLod wins, with case respected. Without a match, or with no
  // text, it is the first name other than "@root". For "@root", "pelvis", "head" the text "head"
  // gives 2 and an empty text gives 1.
  int centre = -1;
  if (centerForLod.length())
    for (int i = 0; i < map->nameCount() && centre < 0; i++)
      if (strstr(map->getName(i), centerForLod.str()))
        centre = i;
  for (int i = 0; i < map->nameCount() && centre < 0; i++)
    if (compare_strings_nocase(map->getName(i), "@root") != 0)
      centre = i;
  if (centre >= 0)
  {
    centreNode = tree->findNodeCI(map->getName(centre));
    // A name index can lie beyond the instance's nodes; -1 then stands for no reference node.
    instance->lodRefNode = centre < instance->nodeCount() ? centre : -1;
  }
  map->addRef();
  nodeNames = map;
  // Tree nodes that the model does not name are left out.
  for (int i = 0; i < tree->nodesCount(); i++)
  {
    const int id = map->getNameId(tree->getNode(i)->name);
    if (id >= 0)
      instanceBindings.append({id, tree->getNode(i)});
  }
  return true;
}

// Needs a graph. The list is cleared first, so calling this again does not double the entries.
// Tree nodes unknown to the graph get no binding.
void AnimCharacter2::buildGraphBindings()
{
  graphBindings.clear();
  graph->buildBlendState();
  for (int i = 0; i < tree->nodesCount(); i++)
  {
    const int id = graph->nodeNames().getNameId(tree->getNode(i)->name);
    if (id >= 0)
      graphBindings.append({tree->getNode(i), id});
  }
}

// Needs a graph and no director: a director made for the old state would be left pointing at a
// deleted one.
void AnimCharacter2::makeGraphState()
{
  buildGraphBindings();
  delete graphState;
  graphState = new AnimGraphState(*graph);
  graphState->setIrqReceiver(this);
}

// Needs graph and graphState. Parameter values are reset first, then the nodes, then the
// post-blend controllers that also take the tree, and the director comes last, when the state is
// ready.
void AnimCharacter2::resetAndInitGraph()
{
  graphState->reset();
  graph->resetBlendNodes(*graphState);
  graph->initPostBlendCtrls(*graphState, *tree);
  if (director)
    director->reset(true);
}

// Makes and initialises the director of pluginIndex for the current graph state.
void AnimCharacter2::attachDirector()
{
  // pluginIndex must already be set.
  director = AnimGraphPlugins::makeGraph(pluginIndex);
  if (!director)
    ANIM_CHAR_FATAL("can't create state director for animChar2");
  if (!director->init(graph, graphState))
  {
    // The failed director is destroyed and both fields are cleared before the error is raised, so
    // releaseGraph does not find it and destroy it a second time.
    AnimGraphPlugins::destroyGraph(pluginIndex, director);
    director = nullptr;
    pluginIndex = -1;
    ANIM_CHAR_FATAL("can't init state director for animChar2");
  }
  // init was handed the state, so values and nodes are put back to their start afterwards.
  graphState->reset();
  graph->resetBlendNodes(*graphState);
  director->attachIrqReceiver(this);
}

bool AnimCharacter2::loadGraph(const char *desc_file)
{
  DataBlock desc(desc_file);
  char folder[260];
  get_folder(folder, desc_file ? desc_file : "");
  setGraph(load_anim_graph(desc_file, "animGraph"));
  // A graph without a root counts as loaded but gets no state. False means that no graph could be
  // loaded.
  if (!graph || !graph->getRoot())
    return graph != nullptr;
  makeGraphState();
  if (const DataBlock *pdl = desc.getBlockByName("pdlGraph"))
  {
    const std::string name = beside(pdl->getStr("pdl", ""), folder);
    pluginIndex = AnimGraphPlugins::loadByName(name.c_str());
    if (pluginIndex < 0)
      ANIM_CHAR_FATAL("can't load PDL for animChar2");
    // attachDirector can set pluginIndex to -1, so the index is kept apart for the release that
    // pairs with loadByName. The release waits until the director has been made.
    const int loaded = pluginIndex;
    attachDirector();
    AnimGraphPlugins::release(loaded);
  }
  resetAndInitGraph();
  return true;
}

// The old director is destroyed under the old index before that is overwritten. Without a graph
// the new index is just stored, and no director is made yet.
bool AnimCharacter2::setPlugin(int plugin_index)
{
  if (director)
    AnimGraphPlugins::destroyGraph(pluginIndex, director);
  director = nullptr;
  pluginIndex = plugin_index;
  if (graph && !graphState)
    makeGraphState();
  if (!graphState)
    return true;
  attachDirector();
  resetAndInitGraph();
  return true;
}

// The scene's tree becomes the character's; its model is returned.
Lods *AnimCharacter2::takeScene(SceneWithTree *s)
{
  // The returned model still belongs to the scene; the caller takes a reference if it keeps it.
  if (!s || !s->model)
    return nullptr;
  copyTree(s->nodeTree);
  return s->model.get();
}

// The model of the game resource named by the description, with its tree; null when there is no
// such resource.
Lods *AnimCharacter2::modelFromResource(const char *resource, const char *tree_resource)
{
  GameResource *r = get_game_resource(resource, true);
  if (!r)
    return nullptr;
  DObject *o = model_object(get_game_resource_id(resource), r);
  DObjectRef<Lods> model; // held while the names are released
  // A plain model has no tree of its own, so tree_resource must supply one. The tree is copied,
  // and its handle can be released at once. A scene resource brings its tree along, and
  // tree_resource is then ignored.
  if (o && o->isSubOf(Lods::classId))
  {
    GameResource *t = get_game_resource(tree_resource, true);
    if (!t || get_game_resource_class_id_by_name(tree_resource) != GEOM_NODE_TREE_GAMERES_CLASS)
    {
      set_fatal_location(ANIM_CHAR_UNIT, __LINE__);
      fatal_error_no_callbacks("can't load tree from %s resource", tree_resource);
    }
    copyTree(*reinterpret_cast<GeomNodeTree *>(t));
    model = static_cast<Lods *>(o);
    release_game_resource_by_name(tree_resource);
  }
  else if (o && o->isSubOf(SceneWithTree::classId))
    model = takeScene(static_cast<SceneWithTree *>(o));
  else
  {
    set_fatal_location(ANIM_CHAR_UNIT, __LINE__);
    fatal_error_no_callbacks("resource %s has wrong class", resource);
  }
  release_game_resource_by_name(resource);
  return model.get(); // the resource system keeps it
}

// Reads the scene settings, finds a model and a tree, builds the model and finishes with
// loadGraph, whose result it returns. If the scene block is missing, the current model stays
// although the names have changed; if no model is found, the old one is already gone.
bool AnimCharacter2::load(const char *desc_file, const char *scene_file, bool create_instance, Lods *scene_res,
  const GeomNodeTree *src_tree)
{
  names.createInstance = create_instance;
  delete[] names.descFile;
  delete[] names.sceneFile;
  names.descFile = copy_name(desc_file);
  names.sceneFile = copy_name(scene_file);

  DataBlock desc(desc_file);
  char folder[260];
  get_folder(folder, desc_file ? desc_file : "");
  DataBlock sceneDesc(names.sceneFile);
  // A separate scene file, when given, replaces the description as the source of the scene block;
  // the graph still comes from the description.
  const DataBlock *scene = (names.sceneFile ? sceneDesc : desc).getBlockByName("scene");
  if (!scene)
    return false;
  // Set before setSceneResource, which uses it to choose the centre node.
  setCenterForLod(scene->getStr("centerForLod", ""));
  const char *resource = scene->getStr("resource", "");
  const char *treeResource = scene->getStr("tree_resource", "");
  const float noAnim = scene->getReal("no_anim_dist", 300), noRender = scene->getReal("no_render_dist", 400);
  const float rad = scene->getReal("bsphere_rad", 100);

  // Done before the tree is overwritten, because the centre node and bindings refer to the old
  // one.
  releaseModel();
  DObjectRef<Lods> model;
  // Both objects are needed; with just one of them the description decides.
  if (scene_res && src_tree)
  {
    model = scene_res;
    copyTree(*src_tree);
  }
  else
  {
    // The game resource comes first. The "dat" file is the fallback when no resource is named or
    // it does not exist.
    if (*resource)
      model = modelFromResource(resource, treeResource);
    if (!model)
      model = takeScene(cached_scene(beside(scene->getStr("dat", ""), folder).c_str()));
    if (!model)
      return false;
  }
  setSceneResource(model.get(), create_instance);
  setDistances(noAnim, noRender, rad);
  return loadGraph(desc_file);
}

bool AnimCharacter2::setSceneAndTree(Lods *scene_res, const GeomNodeTree *src_tree)
{
  // Tree first, as setSceneResource matches the model's names against it.
  if (src_tree)
    copyTree(*src_tree);
  setSceneResource(scene_res, true);
  setDefaultDistances();
  releaseGraph();
  return true;
}

// A null model is a failure, but by then the tree, distances and centre text are already replaced,
// and the old graph stays. A null graph is allowed: the character then has a model without
// animation.
bool AnimCharacter2::setup(float no_anim_dist, float no_render_dist, float bsphere_rad, const char *center_for_lod,
  Lods *scene_res, const GeomNodeTree *src_tree, AnimationGraph *g, bool create_instance)
{
  if (src_tree)
    copyTree(*src_tree);
  setDistances(no_anim_dist, no_render_dist, bsphere_rad);
  setCenterForLod(center_for_lod);
  if (!scene_res)
  {
    releaseModel();
    return false;
  }
  setSceneResource(scene_res, create_instance);
  setGraph(g);
  if (graph)
  {
    makeGraphState();
    resetAndInitGraph();
  }
  return true;
}

bool AnimCharacter2::setupByIds(float no_anim_dist, float no_render_dist, float bsphere_rad, const char *center_for_lod,
  int scene_res_id, int tree_res_id, int graph_res_id, int extra_res_id, bool create_instance)
{
  GameResource *sceneR = get_game_resource_by_id(scene_res_id);
  GameResource *treeR = get_game_resource_by_id(tree_res_id);
  // A negative id means that no graph, or no extra resource, is wanted.
  GameResource *graphR = graph_res_id >= 0 ? get_game_resource_by_id(graph_res_id) : nullptr;
  GameResource *extraR = extra_res_id >= 0 ? get_game_resource_by_id(extra_res_id) : nullptr;
  // A resource of another class than the one each place needs counts as absent.
  DObject *o = model_object(scene_res_id, sceneR);
  Lods *model = o && o->isSubOf(Lods::classId) ? static_cast<Lods *>(o) : nullptr;
  const GeomNodeTree *t =
    treeR && get_game_resource_class_id(tree_res_id) == GEOM_NODE_TREE_GAMERES_CLASS ? reinterpret_cast<GeomNodeTree *>(treeR) : nullptr;
  const AnimCharGraphRecord *g = graphR && get_game_resource_class_id(graph_res_id) == ANIM_CHAR_GAMERES_CLASS
                                   ? reinterpret_cast<const AnimCharGraphRecord *>(graphR)
                                   : nullptr;
  const bool ok = setup(no_anim_dist, no_render_dist, bsphere_rad, center_for_lod, model, t, g ? g->graph : nullptr, create_instance);
  // The slot is the plug-in index plus one, with 0 for none: slot 3 selects index 2. This must
  // follow setup, because its setGraph clears the plug-in.
  if (ok && g && g->pluginSlot > 0)
    setPlugin(g->pluginSlot - 1);
  if (ok && extra_res_id >= 0)
    setExtraResource(extraR);
  // Released after setup, which has by then copied the tree and taken references to the model and
  // graph. What was fetched is released even if its class was wrong.
  if (sceneR)
    release_game_resource_by_id(scene_res_id);
  if (treeR)
    release_game_resource_by_id(tree_res_id);
  if (graphR)
    release_game_resource_by_id(graph_res_id);
  if (extraR)
    release_game_resource_by_id(extra_res_id);
  return ok;
}

// Gives null when memory runs out. The clone shares model and graph but has its own tree, scales,
// state and director. It starts from a reset state, so the source's current parameter values are
// not carried over.
IAnimCharacter2 *AnimCharacter2::clone(bool create_instance)
{
  AnimCharacter2 *c = new (std::nothrow) AnimCharacter2(scaledTree);
  if (!c)
    return nullptr;
  c->copyTree(*tree);
  c->extraResource = extraResource;
  // Centre text, tree and scales are in place before setSceneResource builds the instance and
  // bindings from them.
  c->setCenterForLod(centerForLod.str());
  c->nodeScales = anim_char_copy_scales(nodeScales);
  c->renderScales = anim_char_copy_scales(renderScales);
  if (scaledTree)
    c->applyNodeScales();
  c->setSceneResource(sceneRes, create_instance);
  c->setGraph(graph);
  // Has to follow setGraph, which sets pluginIndex to -1.
  c->pluginIndex = pluginIndex;
  if (graph && graphState)
  {
    c->makeGraphState();
    if (director)
    {
      // The copy is tied to the clone's own state, so that state has to exist first.
      c->director = AnimGraphPlugins::cloneGraph(pluginIndex, director, c->graphState);
      c->directorActive = true;
    }
    c->resetAndInitGraph();
  }
  // Copied directly, since the no-animation distance is stored squared and setDistances expects
  // plain distances.
  c->noAnimDistSq = noAnimDistSq;
  c->noRenderDist = noRenderDist;
  c->bsphereRad = bsphereRad;
  // Each character frees its names with delete[], so the clone needs copies of its own.
  c->names.descFile = copy_name(names.descFile);
  c->names.sceneFile = copy_name(names.sceneFile);
  c->names.createInstance = names.createInstance;
  c->names.resourceName = names.resourceName;
  return c;
}
