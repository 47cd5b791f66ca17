// Animated characters: a node tree whose root places the character, a shared model with the
// character's own instance, a shared animation graph with the character's own state, and optional
// secondary motion, node controller, blend listener and plug-in state director. The game acts them
// with its time step; before drawing each one chooses by camera distance and view whether it is drawn
// and animated. Loading from description files and set-up from game resources live here too.
#pragma once
#include <anim/mvu_animGraphState.h>
#include <math/mvu_math3d.h>
#include <util/mvu_string.h>

class AnimationGraph;
class DynamicRenderableSceneLodsResource;
class IAnimCharacter2;
class FastPhysSystem;
class GeomNodeTree;
class IAnimStateDirector;
struct GameResource;
struct GeomNode;

// Told of every graph evaluation that produced a result, before the node matrices are written.
class IAnimBlendListener
{
public:
  virtual void attach(IAnimCharacter2 *character, int user_data) = 0;
  virtual void detach(IAnimCharacter2 *character, int user_data) = 0;
  virtual void notify(int user_data) = 0;

protected:
  ~IAnimBlendListener() = default;
};

class IAnimCharNodeController
{
public:
  virtual void attached(IAnimCharacter2 *character) = 0;
  virtual void detached(IAnimCharacter2 *character) = 0;
  // After each graph evaluation, world matrices valid.
  virtual void animated(GeomNodeTree &tree) = 0;
  // With the time gathered since the previous refresh of the world matrices.
  virtual void update(float dt, GeomNodeTree &tree) = 0;

protected:
  ~IAnimCharNodeController() = default;
};

class IAnimIrqHandler
{
public:
  virtual intptr_t onIrq(int type, intptr_t p1, intptr_t p2, intptr_t p3) = 0;

protected:
  ~IAnimIrqHandler() = default;
};

// Where the character came from; the game-resource factory writes resourceName.
struct AnimCharNames
{
  char *descFile = nullptr, *sceneFile = nullptr; // owned; null when none
  bool createInstance = false;
  DynString resourceName;
};

class IAnimCharacter2
{
public:
  virtual BSphere3 getBoundingSphere() = 0;
  virtual bool isVisible() = 0;
  virtual void getLighting(float out[27]) = 0;
  virtual void render() { render(1.0f); }
  virtual AnimCharNames *getNames() = 0;
  virtual void destroy() = 0;
  // X = normalize(dir x up), Y = up, Z = X x up.
  virtual void setTm(const Point3 &pos, const Point3 &dir, const Point3 &up) = 0;
  virtual void setTm(const TMatrix &tm) = 0;
  virtual void setPos(const Point3 &pos) = 0;
  // rotx(a1) roty(a2) rotz(a3), radians; the translation stays.
  virtual void setRotation(float a1, float a2, float a3) = 0;
  virtual TMatrix getTm() = 0;
  virtual Point3 getPos(bool update_first) = 0;
  virtual Point3 getCentrePos() = 0;
  virtual void setEnabled(bool on) = 0;
  virtual void setLighting(const float lighting[27]) = 0;
  virtual bool isSimulated() { return false; }
  virtual void setBoundingBox(const BBox3 &box) = 0;
  // Any letter case.
  virtual GeomNode *findNode(const char *name) = 0;
  virtual GeomNodeTree *getNodeTree() = 0;
  virtual AnimationGraph *getGraph() = 0;
  virtual IAnimGraphState *getGraphState() = 0;
  virtual IAnimStateDirector *getDirector() = 0;
  virtual void setDirectorActive(bool on) = 0;
  virtual bool isDirectorActive() = 0;
  virtual void act(float dt) = 0;
  virtual void invalidateAnimation() = 0;
  virtual void refreshWorldMatrices() = 0;
  // The distance and view choice without animation.
  virtual void prepareRender(bool refresh) = 0;
  // Always evaluates the graph.
  virtual void updateAnimation() = 0;
  virtual void beforeRender() = 0;
  virtual void render(float opacity) = 0;
  virtual void renderHook(int) {}
  virtual void renderTrans(float opacity) = 0;
  virtual bool setupByIds(float no_anim_dist, float no_render_dist, float bsphere_rad, const char *center_for_lod,
    int scene_res_id, int tree_res_id, int graph_res_id, int extra_res_id, bool create_instance) = 0;
  virtual bool setup(float no_anim_dist, float no_render_dist, float bsphere_rad, const char *center_for_lod,
    DynamicRenderableSceneLodsResource *scene_res, const GeomNodeTree *tree, AnimationGraph *graph, bool create_instance) = 0;
  virtual bool load(const char *desc_file, const char *scene_file, bool create_instance,
    DynamicRenderableSceneLodsResource *scene_res, const GeomNodeTree *tree) = 0;
  virtual bool setSceneAndTree(DynamicRenderableSceneLodsResource *scene_res, const GeomNodeTree *tree) = 0;
  virtual bool loadGraph(const char *desc_file) = 0;
  virtual bool setPlugin(int plugin_index) = 0;
  // Negative types are ignored; a handler added twice is called twice.
  virtual void addIrqHandler(int type, IAnimIrqHandler *handler) = 0;
  virtual void removeIrqHandler(int type, IAnimIrqHandler *handler) = 0;
  virtual void setBlendListener(IAnimBlendListener *listener, int user_data) = 0;
  virtual void setVelocityOutputs(Point3 *lin, Point3 *ang) = 0;
  virtual IAnimCharacter2 *clone(bool create_instance) = 0;
  virtual void resetAnimation() = 0;
  virtual void setLodDistances(float no_anim_dist, float no_render_dist) = 0;
  virtual DynamicRenderableSceneLodsResource *getSceneResource() = 0;
  virtual bool setSceneResource(DynamicRenderableSceneLodsResource *scene_res, bool recreate_instance) = 0;
  virtual FastPhysSystem *getFastPhys() = 0;
  virtual void setFastPhys(FastPhysSystem *fp) = 0;
  virtual void setExtraResource(GameResource *res) = 0;
  virtual GameResource *getExtraResource() = 0;
  virtual IAnimCharNodeController *getNodeController() = 0;
  virtual void setNodeController(IAnimCharNodeController *controller) = 0;
  virtual void setForceUpdate(bool on) = 0;
  // Per-node axis scales of the tree's world matrices (the tree becomes a scaled one); null clears.
  virtual void setNodeScales(const Tab<Point3> *scales) = 0;
  // Per-node axis scales of the matrices given to the instance; null clears.
  virtual void setRenderScales(const Tab<Point3> *scales) = 0;
  virtual ~IAnimCharacter2() = default;
};

// Null when memory runs out. The three distances stay 0 until a load or set-up.
IAnimCharacter2 *create_anim_char(bool scaled_tree);
// Once per frame before the characters' beforeRender, after the camera position, perspective and
// view are set: stores the view-projection matrix and the perspective scale.
void anim_char_prepare_frame();
// Frees the cache of scenes loaded through the description key "dat".
void anim_char_free_scene_cache();

// What a game resource of class AnimChar hands out: the graph and the plug-in number (plug-in
// index + 1; 0 none).
struct AnimCharGraphRecord
{
  AnimationGraph *graph;
  int pluginSlot;
};
