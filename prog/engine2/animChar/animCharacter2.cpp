// The character's per-frame work: time, the distance and view choice, the graph evaluation that
// poses the tree, secondary motion, and handing the pose to the model instance.
#include "animChar_local.h"

#include <3d/mvu_drv3d.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphPlugins.h>
#include <fx/mvu_gameView.h>
#include <mathExt/mvu_intersect.h>
#include <phys/mvu_fastPhys.h>
#include <shaders/mvu_dynSceneRes.h>

#include <cmath>
#include <cstring>

namespace
{
// The frame's camera as anim_char_prepare_frame found it.
struct FrameCamera
{
  Matrix44 wvp = Matrix44::IDENT;
  float extent[4] = {};
  bool perspective = false;
  float hk = 1;
} frame_camera;

// The other 21 values are zero, as aggregate initialisation leaves them.
const float default_lighting[27] = {1, 1, 1, 0.5f, 0.5f, 0.5f};

// Callers pass the root's or centre node's Y axis and take its length as the scale of the whole
// character: (0, 2, 0) gives 2, so a sphere radius of 3 becomes 6.
float axis_length(const Point3 &v)
{
  const float x = v * v;
  return x == 0 ? 0 : sqrtf(x);
}
} // namespace

// Run this once the frame's camera is set and before any beforeRender() or prepareRender(), which
// read frame_camera and not the driver. Until the first call the defaults hold: no perspective,
// and so no distance limits in beforeRender().
void anim_char_prepare_frame()
{
  // With an identity world matrix the combined matrix takes world-space points, which is what
  // sphereOutside() passes in.
  Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
  Point4 e;
  Driver3d::get_world_view_proj_tm(frame_camera.wvp, &e);
  frame_camera.extent[0] = e.x;
  frame_camera.extent[1] = e.y;
  frame_camera.extent[2] = e.z;
  frame_camera.extent[3] = e.w;
  float wk, zn, zf;
  frame_camera.perspective = Driver3d::getpersp(wk, frame_camera.hk, zn, zf);
}

// Returns null if the object's own allocation fails. The character is freed through destroy(),
// which deletes it.
IAnimCharacter2 *create_anim_char(bool scaled_tree) { return new (std::nothrow) AnimCharacter2(scaled_tree); }

AnimCharacter2::AnimCharacter2(bool scaled) :
  tree(scaled ? new GeomNodeTreeScaled : new GeomNodeTree), scaledTree(scaled)
{
  memcpy(lighting, default_lighting, sizeof lighting);
}

AnimCharacter2::~AnimCharacter2()
{
  // The controller hears of the end first, while the tree, graph and instance it may look at
  // through this pointer still exist.
  if (nodeController)
    nodeController->detached(this);
  for (Tab<IAnimIrqHandler *> *list : irqHandlers)
    delete list;
  releaseGraph();
  releaseModel();
  delete[] names.descFile;
  delete[] names.sceneFile;
  delete tree;
  delete nodeScales;
  delete renderScales;
}

BSphere3 AnimCharacter2::getBoundingSphere()
{
  const float s = axis_length(root().local.col[1]);
  BSphere3 b;
  if (!centreNode)
  {
    b.c = root().local.col[3];
    b.r = s * bsphereRad;
  }
  else
  {
    // The centre node's world matrix may be stale after a setter, so it is brought up to date
    // before it is read.
    tree->calcWtm();
    b.c = centreNode->world.col[3];
    b.r = s * bsphereRad - (b.c.y - root().local.col[3].y);
  }
  b.r2 = b.r * b.r;
  return b;
}

void AnimCharacter2::getLighting(float out[27]) { memcpy(out, lighting, sizeof lighting); }
void AnimCharacter2::setLighting(const float l[27]) { memcpy(lighting, l, sizeof lighting); }

void AnimCharacter2::setTm(const Point3 &pos, const Point3 &dir, const Point3 &up)
{
  // up is stored as given, so its length becomes the Y scale that the bounding sphere and culling
  // use; pass a unit vector for an unscaled character. When dir and up are parallel their product
  // is zero, and the test leaves a zero column instead of dividing by a zero length.
  TMatrix &m = root().local;
  const Point3 x = dir % up;
  m.col[0] = x * x == 0 ? Point3() : x.normalized();
  m.col[1] = up;
  m.col[2] = m.col[0] % up;
  m.col[3] = pos;
  tree->invalidateWtm();
}

void AnimCharacter2::setTm(const TMatrix &tm)
{
  if (tree->nodesCount() == 0)
    return;
  root().local = tm;
  tree->invalidateWtm();
}

void AnimCharacter2::setPos(const Point3 &pos)
{
  root().local.col[3] = pos;
  tree->invalidateWtm();
}

void AnimCharacter2::setRotation(float a1, float a2, float a3)
{
  // Angles are in radians. The three axes are overwritten with unit ones, so any scale in the root
  // is lost, while the position in col[3] stays. For a2 of pi/2 and the others 0, col[2] becomes
  // (-1, 0, 0): local z turns to -x.
  const float c1 = a1 == 0 ? 1 : cosf(a1), s1 = a1 == 0 ? 0 : sinf(a1);
  const float c2 = a2 == 0 ? 1 : cosf(a2), s2 = a2 == 0 ? 0 : sinf(a2);
  const float c3 = a3 == 0 ? 1 : cosf(a3), s3 = a3 == 0 ? 0 : sinf(a3);
  TMatrix &m = root().local;
  m.col[0] = Point3(c2 * c3, s1 * s2 * c3 - c1 * s3, c1 * s2 * c3 + s1 * s3);
  m.col[1] = Point3(c2 * s3, s1 * s2 * s3 + c1 * c3, c1 * s2 * s3 - s1 * c3);
  m.col[2] = Point3(-s2, s1 * c2, c1 * c2);
  tree->invalidateWtm();
}

TMatrix AnimCharacter2::getTm() { return root().local; }

Point3 AnimCharacter2::getPos(bool update_first)
{
  if (update_first)
  {
    // The update comes before the read because a graph binding on the root would rewrite its local
    // matrix, position included.
    if (graphState && !animUpToDate)
      fullAnimationUpdate();
    else
      refreshWorldMatrices();
  }
  return root().local.col[3];
}

Point3 AnimCharacter2::getCentrePos()
{
  if (!centreNode)
    return root().local.col[3];
  tree->calcWtm();
  return centreNode->world.col[3];
}

GeomNode *AnimCharacter2::findNode(const char *name) { return tree->findNodeCI(name); }

void AnimCharacter2::act(float dt)
{
  accumulatedDt += dt;
  if (!graphState)
    return;
  // The state advances before the director acts, so the director sees the new time. The pose
  // itself is not evaluated here, which keeps act() cheap for characters that are not drawn.
  graphState->advance(dt);
  const bool directing = director && directorActive;
  if (directing)
    director->act();
  animUpToDate = false;
  if (!linVelOut && !angVelOut)
    return;
  // The velocities are stored in the graph, not in the state, and other characters may share that
  // graph. They are therefore read back at once, before another character's call replaces them.
  if (graph->getRoot())
    graph->calcOriginVel(*graphState, graph->getRoot(), true);
  if (linVelOut)
  {
    // The director's extra velocity is in the character's space like the graph's, so it is added
    // before the root turns the sum. With no graph velocity, an extra (0, 0, 2) and the root's z
    // axis at (-1, 0, 0), the output is (-2, 0, 0).
    Point3 v = graph->originLinVel();
    if (directing)
    {
      Point3 extra;
      director->getExtraVelocity(extra);
      v = v + extra;
    }
    *linVelOut = root().local.transformDir(v);
  }
  if (angVelOut)
  {
    // The angular velocity is not turned by the root; only the sign of y flips, so (1, 2, 3) comes
    // out as (1, -2, 3).
    const Point3 &w = graph->originAngVel();
    *angVelOut = Point3(w.x, -w.y, w.z);
  }
}

// Requires a graph: callers test graphState first, and graph is used here unchecked. If the graph
// has no root or the blend returns false, the local matrices keep their previous values and the
// later steps still run on them.
void AnimCharacter2::fullAnimationUpdate()
{
  tree->invalidateWtm();
  if (graph->getRoot() && graph->blend(*graphState, graph->getRoot()))
  {
    if (blendListener)
      blendListener->notify(blendListenerData);
    // getNodeTm takes no state, so it reads results held in the graph. They must be copied into
    // this tree before another character blends the same graph.
    for (const GraphBinding &b : graphBindings)
      graph->getNodeTm(b.graphNode, b.treeNode->local);
  }
  // The post-blend controllers work on the whole tree, so the world matrices are rebuilt from the
  // blended locals before they run. The node controller follows and sees their result.
  tree->calcWtm();
  graph->applyPostBlendCtrls(*graphState, *tree);
  if (nodeController)
    nodeController->animated(*tree);
  refreshWorldMatrices();
  animUpToDate = true;
}

void AnimCharacter2::updateAnimation()
{
  invalidateAnimation();
  if (graphState)
    fullAnimationUpdate();
}

// Hands over all time gathered since the last call and then clears it: two act(0.1) calls followed
// by one refresh give the controller and the physics a single step of 0.2. A second call with no
// act() between gives them 0.
void AnimCharacter2::refreshWorldMatrices()
{
  tree->calcWtm();
  if (nodeController)
    nodeController->update(accumulatedDt, *tree);
  if (fastPhys)
    fastPhys->update(accumulatedDt);
  accumulatedDt = 0;
}

// Copies the world matrices as they stand and does not calculate them, so the caller refreshes
// first if the tree has changed.
void AnimCharacter2::updateInstance()
{
  if (!instance)
    return;
  for (const InstanceBinding &b : instanceBindings)
  {
    TMatrix tm = b.treeNode->world;
    // The scale goes on a copy of the matrix, so child nodes do not inherit it and the node's
    // position in col[3] stays. Nodes past the end of a short array are left unscaled.
    if (renderScales)
    {
      const int i = tree->getNodeIndex(b.treeNode);
      if (i >= 0 && i < renderScales->size())
      {
        const Point3 &s = (*renderScales)[i];
        tm.col[0] = tm.col[0] * s.x;
        tm.col[1] = tm.col[1] * s.y;
        tm.col[2] = tm.col[2] * s.z;
      }
    }
    instance->setNodeTm(b.instanceNode, tm);
  }
  SH3Lighting sh;
  memcpy(&sh, lighting, sizeof sh);
  instance->setLighting(sh);
  instance->setBoundingBox(bbox);
}

// The sphere against the frame's clip volume; true only when wholly outside one plane.
bool AnimCharacter2::sphereOutside(const Point3 &c, float radius) const
{
  const float *e = frame_camera.extent;
  return sphere_outside_clip(c, radius, frame_camera.wvp, Point4(e[0], e[1], e[2], e[3]));
}

void AnimCharacter2::beforeRender()
{
  if (!enabled && !forceUpdate)
    return;
  const Point3 d = game_camera_pos - root().local.col[3];
  const float d2 = d * d;
  float k = 0;
  visible = true;
  if (frame_camera.perspective)
  {
    // The factor stretches both distances with hk. For hk = 1 it is 0.75, so distances of 40 and
    // 100 mean animating below 30 and drawing below 75; hk = 2 doubles both. Everything is
    // compared squared to avoid a root.
    const float f = 0.75f * frame_camera.hk;
    k = f * f;
    visible = d2 < noRenderDist * noRenderDist * k;
  }
  if (!visible && !forceUpdate)
    return;
  // Between the two distances the character keeps its last pose but still moves: the world
  // matrices, node controller and physics are refreshed without evaluating the graph.
  const bool animate = forceUpdate || !frame_camera.perspective || d2 < noAnimDistSq * k;
  if (graphState && !animUpToDate && animate)
    fullAnimationUpdate();
  else
    refreshWorldMatrices();
  updateInstance();
  // The view test waits until after the update because the centre node's world matrix is current
  // only then. A character rejected here already has its instance filled, but render() skips it.
  if (visible)
  {
    const GeomNode &c = centreNode ? *centreNode : root();
    if (sphereOutside(c.world.col[3], axis_length(c.world.col[1]) * bsphereRad))
      visible = false;
  }
}

void AnimCharacter2::prepareRender(bool refresh)
{
  if (!enabled && !forceUpdate)
    return;
  // Unlike beforeRender(), this tests range and view from the root before any update, applies no
  // hk factor and does not evaluate the graph. With refresh false the instance gets the world
  // matrices as they stand.
  const TMatrix &tm = root().local;
  const Point3 d = game_camera_pos - tm.col[3];
  visible = d * d < noRenderDist * noRenderDist;
  if (visible && sphereOutside(tm.col[3], axis_length(tm.col[1]) * bsphereRad))
    visible = false;
  if (!visible && !forceUpdate)
    return;
  if (refresh)
  {
    tree->invalidateWtm();
    refreshWorldMatrices();
  }
  updateInstance();
}

void AnimCharacter2::render(float opacity)
{
  if (!enabled || !instance || !visible)
    return;
  instance->update();
  instance->render(opacity);
}

void AnimCharacter2::renderTrans(float opacity)
{
  if (!enabled || !instance || !visible)
    return;
  instance->update();
  instance->renderTrans(opacity);
}

int AnimCharacter2::irq(int type, intptr_t p1, intptr_t p2, intptr_t p3)
{
  // Types from ANIM_IRQ_END up go to the director alone, and are dropped when it is absent or
  // inactive; lower ones go to the handlers added for that type.
  if (type >= ANIM_IRQ_END)
  {
    if (director && directorActive)
      director->irq(type, p1);
  }
  else if (type >= 0 && type < irqHandlers.size() && irqHandlers[type])
  {
    // Handlers read from the list each time: one may add another.
    Tab<IAnimIrqHandler *> &list = *irqHandlers[type];
    for (int i = 0; i < list.size(); i++)
      list[i]->onIrq(type, p1, p2, p3);
  }
  return 0;
}

void AnimCharacter2::addIrqHandler(int type, IAnimIrqHandler *handler)
{
  if (type < 0)
    return;
  // The table is padded with nulls up to the type: adding type 5 to an empty table makes six
  // entries, and only the last gets a list. Adding the same handler twice makes it run twice.
  while (irqHandlers.size() <= type)
    irqHandlers.append(nullptr);
  if (!irqHandlers[type])
    irqHandlers[type] = new Tab<IAnimIrqHandler *>;
  irqHandlers[type]->append(handler);
}

void AnimCharacter2::removeIrqHandler(int type, IAnimIrqHandler *handler)
{
  if (type < 0 || type >= irqHandlers.size() || !irqHandlers[type])
    return;
  Tab<IAnimIrqHandler *> &list = *irqHandlers[type];
  // Walking backwards lets erase() shift later entries without one being skipped, so duplicates of
  // the handler all go.
  for (int i = list.size() - 1; i >= 0; i--)
    if (list[i] == handler)
      list.erase(i);
}

void AnimCharacter2::setBlendListener(IAnimBlendListener *listener, int user_data)
{
  // The old listener is detached with the user data it was attached with, so this must come before
  // the fields are overwritten.
  if (blendListener)
    blendListener->detach(this, blendListenerData);
  blendListener = listener;
  blendListenerData = user_data;
  if (blendListener)
    blendListener->attach(this, user_data);
}

void AnimCharacter2::setFastPhys(FastPhysSystem *fp)
{
  if (fp == fastPhys)
    return;
  // Time gathered before the change is dropped, so the new system does not start with a step for a
  // period it was not part of. init() then gets a tree with fresh world matrices, and the final
  // refresh steps it by 0. Null removes the system.
  accumulatedDt = 0;
  fastPhys = fp;
  tree->invalidateWtm();
  tree->calcWtm();
  if (fastPhys)
    fastPhys->init(tree);
  tree->invalidateWtm();
  refreshWorldMatrices();
}

void AnimCharacter2::setNodeController(IAnimCharNodeController *controller)
{
  if (controller == nodeController)
    return;
  if (nodeController)
    nodeController->detached(this);
  // The new controller finds current world matrices in attached(); the refresh afterwards gives it
  // its first update with the time gathered so far.
  tree->calcWtm();
  nodeController = controller;
  if (nodeController)
    nodeController->attached(this);
  refreshWorldMatrices();
}

void AnimCharacter2::resetAnimation()
{
  if (graphState)
  {
    graphState->reset();
    graph->resetBlendNodes(*graphState);
    graph->initPostBlendCtrls(*graphState, *tree);
    if (director)
      director->reset(true);
  }
  accumulatedDt = 0;
  if (fastPhys)
    fastPhys->reset();
}

void AnimCharacter2::setLodDistances(float no_anim_dist, float no_render_dist)
{
  noAnimDistSq = no_anim_dist * no_anim_dist;
  noRenderDist = no_render_dist;
}

Tab<Point3> *anim_char_copy_scales(const Tab<Point3> *src)
{
  if (!src)
    return nullptr;
  Tab<Point3> *copy = new Tab<Point3>;
  copy->insert(0, src->begin(), src->size());
  return copy;
}

// The tree's records move: every node pointer the character holds is carried over by index.
void AnimCharacter2::setNodeScales(const Tab<Point3> *scales)
{
  // Only a GeomNodeTreeScaled can take scales, so a plain tree is converted at the first call,
  // even one with null, and stays converted.
  if (!scaledTree)
  {
    GeomNodeTreeScaled *scaled = new GeomNodeTreeScaled;
    *static_cast<GeomNodeTree *>(scaled) = *tree;
    // Looks indexes up in the old tree, so the remapping has to finish before that tree is
    // deleted.
    auto moved = [&](GeomNode *n) { return n ? scaled->getNode(tree->getNodeIndex(n)) : nullptr; };
    centreNode = moved(centreNode);
    for (InstanceBinding &b : instanceBindings)
      b.treeNode = moved(b.treeNode);
    for (GraphBinding &b : graphBindings)
      b.treeNode = moved(b.treeNode);
    delete tree;
    tree = scaled;
    scaledTree = true;
    // The physics was set up on the deleted tree and has to be initialised on the new one.
    if (fastPhys)
      fastPhys->init(tree);
  }
  delete nodeScales;
  nodeScales = anim_char_copy_scales(scales);
  applyNodeScales();
  tree->invalidateWtm();
}

// An array shorter than the tree would be read past its end: the tree then goes unscaled.
void AnimCharacter2::applyNodeScales()
{
  // With 4 nodes, 3 scales switch scaling off, while 5 are accepted and the last goes unused.
  const bool whole = nodeScales && nodeScales->size() >= tree->nodesCount();
  static_cast<GeomNodeTreeScaled *>(tree)->setNodeScales(whole ? &nodeScales->begin()->x : nullptr);
}

void AnimCharacter2::setRenderScales(const Tab<Point3> *scales)
{
  delete renderScales;
  renderScales = anim_char_copy_scales(scales);
}
