// The animated character's object; its per-frame work is in animCharacter2.cpp, its loading and
// set-up in animCharLoad.cpp.
#pragma once
#include <anim/mvu_animGraphState.h>
#include <animChar/mvu_animCharacter2.h>
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <nodeTree/mvu_geomNodeTree.h>

// Fatal reports name the character's unit, whichever of its files raises them.
#define ANIM_CHAR_UNIT "animChar/animCharacter2"
// The comma expression sets the location before fatal_error runs and stays a single expression, so
// it fits after an unbraced if. __LINE__ expands where the macro is used, so the number is the
// caller's while the unit name stays fixed.
#define ANIM_CHAR_FATAL(...) (set_fatal_location(ANIM_CHAR_UNIT, __LINE__), fatal_error(__VA_ARGS__))

class DynamicRenderableSceneInstance;
class DynamicSceneWithTreeResource;
class NameMap;

// Ties a node tree to an animation graph on one side and a renderable model instance on the other.
// act() moves time forward and marks the pose stale; beforeRender() or getPos(true) later
// evaluates the graph into the tree's local matrices and rebuilds the world ones, which
// beforeRender() then copies to the instance. Graph and scene resource are counted and can be
// shared between characters, while the tree, the scales and the interrupt lists belong to this
// object.
class AnimCharacter2 final : public IAnimCharacter2, public IAnimIrqReceiver
{
public:
  explicit AnimCharacter2(bool scaled);
  ~AnimCharacter2() override;
  // The destructor frees the tree, scales and handler lists through raw pointers, so a memberwise
  // copy would free them twice. clone() is the way to a second character.
  AnimCharacter2(const AnimCharacter2 &) = delete;
  AnimCharacter2 &operator=(const AnimCharacter2 &) = delete;

  BSphere3 getBoundingSphere() override;
  // Holds the outcome of the last beforeRender() or prepareRender(). It starts true, and a call
  // that returns early for a disabled character leaves it as it was.
  bool isVisible() override { return visible; }
  void getLighting(float out[27]) override;
  AnimCharNames *getNames() override { return &names; }
  void destroy() override { delete this; }
  void setTm(const Point3 &pos, const Point3 &dir, const Point3 &up) override;
  void setTm(const TMatrix &tm) override;
  void setPos(const Point3 &pos) override;
  void setRotation(float a1, float a2, float a3) override;
  TMatrix getTm() override;
  Point3 getPos(bool update_first) override;
  Point3 getCentrePos() override;
  void setEnabled(bool on) override { enabled = on; }
  void setLighting(const float l[27]) override;
  void setBoundingBox(const BBox3 &box) override { bbox = box; }
  GeomNode *findNode(const char *name) override;
  GeomNodeTree *getNodeTree() override { return tree; }
  AnimationGraph *getGraph() override { return graph; }
  IAnimGraphState *getGraphState() override { return graphState; }
  IAnimStateDirector *getDirector() override { return director; }
  // Switching the director off stops its act(), its extra velocity and the high interrupts, but
  // resetAnimation() still resets it.
  void setDirectorActive(bool on) override { directorActive = on; }
  bool isDirectorActive() override { return directorActive; }
  void act(float dt) override;
  // The graph is not evaluated here but at the next getPos(true), or at a beforeRender() near
  // enough to animate.
  void invalidateAnimation() override { animUpToDate = false; }
  void refreshWorldMatrices() override;
  void prepareRender(bool refresh) override;
  void updateAnimation() override;
  void beforeRender() override;
  using IAnimCharacter2::render; // render() stays the interface's render(1.0)
  void render(float opacity) override;
  void renderTrans(float opacity) override;
  bool setupByIds(float no_anim_dist, float no_render_dist, float bsphere_rad, const char *center_for_lod, int scene_res_id,
    int tree_res_id, int graph_res_id, int extra_res_id, bool create_instance) override;
  bool setup(float no_anim_dist, float no_render_dist, float bsphere_rad, const char *center_for_lod,
    DynamicRenderableSceneLodsResource *scene_res, const GeomNodeTree *tree, AnimationGraph *graph, bool create_instance) override;
  bool load(const char *desc_file, const char *scene_file, bool create_instance, DynamicRenderableSceneLodsResource *scene_res,
    const GeomNodeTree *tree) override;
  bool setSceneAndTree(DynamicRenderableSceneLodsResource *scene_res, const GeomNodeTree *tree) override;
  bool loadGraph(const char *desc_file) override;
  bool setPlugin(int plugin_index) override;
  void addIrqHandler(int type, IAnimIrqHandler *handler) override;
  void removeIrqHandler(int type, IAnimIrqHandler *handler) override;
  void setBlendListener(IAnimBlendListener *listener, int user_data) override;
  // act() writes through these pointers on later calls, so they must stay valid until replaced.
  // Null switches that output off, and with both null act() skips the velocity work.
  void setVelocityOutputs(Point3 *lin, Point3 *ang) override
  {
    linVelOut = lin;
    angVelOut = ang;
  }
  IAnimCharacter2 *clone(bool create_instance) override;
  void resetAnimation() override;
  void setLodDistances(float no_anim_dist, float no_render_dist) override;
  DynamicRenderableSceneLodsResource *getSceneResource() override { return sceneRes; }
  bool setSceneResource(DynamicRenderableSceneLodsResource *scene_res, bool recreate_instance) override;
  FastPhysSystem *getFastPhys() override { return fastPhys; }
  void setFastPhys(FastPhysSystem *fp) override;
  void setExtraResource(GameResource *res) override { extraResource = res; }
  GameResource *getExtraResource() override { return extraResource; }
  IAnimCharNodeController *getNodeController() override { return nodeController; }
  void setNodeController(IAnimCharNodeController *controller) override;
  // Keeps pose and instance current even while the character is disabled, out of range or out of
  // view. It does not put it on screen: render() still needs enabled and visible.
  void setForceUpdate(bool on) override { forceUpdate = on; }
  void setNodeScales(const Tab<Point3> *scales) override;
  void setRenderScales(const Tab<Point3> *scales) override;

  int irq(int type, intptr_t p1, intptr_t p2, intptr_t p3) override;

  DynamicRenderableSceneInstance *getInstance() const { return instance; }
  GeomNode *getCentreNode() const { return centreNode; }

private:
  // Carries a tree node's world matrix out to the instance. treeNode points into the current tree,
  // so replacing the tree means remapping it.
  struct InstanceBinding
  {
    int instanceNode;
    GeomNode *treeNode;
  };
  // Carries a blended matrix from the graph into the tree node's local one, under the same pointer
  // rule as InstanceBinding.
  struct GraphBinding
  {
    GeomNode *treeNode;
    int graphNode;
  };

  DynamicRenderableSceneLodsResource *sceneRes = nullptr; // counted
  DynamicRenderableSceneInstance *instance = nullptr;
  Tab<InstanceBinding> instanceBindings;
  NameMap *nodeNames = nullptr; // counted
  GeomNodeTree *tree;
  // Null when no node serves as centre; the root then takes its place.
  GeomNode *centreNode = nullptr;
  AnimationGraph *graph = nullptr; // counted
  AnimGraphState *graphState = nullptr;
  IAnimStateDirector *director = nullptr;
  bool directorActive = true;
  int pluginIndex = -1;
  IAnimBlendListener *blendListener = nullptr;
  int blendListenerData = 0;
  Tab<GraphBinding> graphBindings;
  float lighting[27];
  BBox3 bbox;
  Point3 *linVelOut = nullptr, *angVelOut = nullptr;
  // The animation distance is kept squared and the render distance plain: setLodDistances(40, 100)
  // stores 1600 and 100.
  float noAnimDistSq = 0, noRenderDist = 0, bsphereRad = 0;
  bool animUpToDate = false, enabled = true, visible = true;
  // Indexed by interrupt type, null where no handler was added. The lists are allocated one by
  // one, so growing this table during irq() leaves the list being walked in place.
  Tab<Tab<IAnimIrqHandler *> *> irqHandlers;
  FastPhysSystem *fastPhys = nullptr;
  GameResource *extraResource = nullptr;
  // Time from act() not yet given to the node controller and the fast physics;
  // refreshWorldMatrices() hands it over and zeroes it.
  float accumulatedDt = 0;
  IAnimCharNodeController *nodeController = nullptr;
  AnimCharNames names;
  bool forceUpdate = false;
  // Must be true only when tree is a GeomNodeTreeScaled, because applyNodeScales() casts without a
  // check.
  bool scaledTree;
  Tab<Point3> *nodeScales = nullptr, *renderScales = nullptr;
  DynString centerForLod;

  // A tree without nodes (a model or tree from data may have none) places the character in a node
  // of its own, so that no operation reaches past the empty tree.
  GeomNode &root() { return tree->nodesCount() ? *tree->getNode(0) : noNodes; }
  GeomNode noNodes = {nullptr, 0, nullptr, TMatrix::IDENT, TMatrix::IDENT, ""};
  void fullAnimationUpdate();
  void updateInstance();
  bool sphereOutside(const Point3 &centre, float radius) const;
  float perspectiveFactor(float d2, bool &visible_out) const;
  void releaseModel();
  void releaseGraph();
  void setGraph(AnimationGraph *g);
  void copyTree(const GeomNodeTree &src);
  void buildGraphBindings();
  void makeGraphState();
  void attachDirector();
  void resetAndInitGraph();
  void setDefaultDistances();
  void setDistances(float no_anim_dist, float no_render_dist, float bsphere_rad);
  void setCenterForLod(const char *text);
  void applyNodeScales();
  DynamicRenderableSceneLodsResource *takeScene(DynamicSceneWithTreeResource *scene);
  DynamicRenderableSceneLodsResource *modelFromResource(const char *resource, const char *tree_resource);
};

// A copy of the array on the main allocator; null for null.
Tab<Point3> *anim_char_copy_scales(const Tab<Point3> *src);
