// The controllers that weight their children directly: linear, linearPoly, hub, randomSwitch and
// directSync.
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <math/mvu_random.h>
#include <memory/mvu_mem.h>
#include <algorithm>
#include <cstring>

namespace
{
// A zeroed blob of n entries of 8 bytes after a header of header_bytes, its size word set.
AnimBlob *new_blob(int n, int header_bytes)
{
  // The size includes the header: 3 entries after a header of 4 bytes make 28. The readers below
  // compare it with the size their child count needs.
  const int32_t size = 8 * n + header_bytes;
  AnimBlob *blob = static_cast<AnimBlob *>(data_allocator->alloc(size_t(size)));
  memset(blob, 0, size_t(size));
  blob->size = size;
  return blob;
}

// The old blob is freed here, so entry pointers taken from it before the call must not be used
// afterwards. A null blob simply leaves the parameter empty.
void replace_blob(IAnimGraphState &state, int id, AnimBlob *blob)
{
  data_allocator->free(state.getParamBlob(id));
  state.setParamBlob(id, blob);
}

// Beyond this many draws a random switch takes its current child again.
const int MAX_RANDOM_DRAWS = 64;
} // namespace

// Linear.

AnimBlendCtrlLinear::AnimBlendCtrlLinear(AnimationGraph &graph, const char *param)
{
  paramId = graph.addParam(param, ANIM_PARAM_FLOAT);
}

void AnimBlendCtrlLinear::addChild(IAnimBlendNode *node, float range_from, float range_to)
{
  children.push_back({node, range_from, range_to});
}

// Children are folded in one by one. Each one whose range holds v is faded against lo..hi, the
// span of the ranges taken before it: the earlier weights are scaled by b and the newcomer gets 1
// - b. So the shares keep adding up to w, and the order of addChild matters once more than two
// ranges overlap.
void AnimBlendCtrlLinear::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  if (paramId == -1)
    return;
  const float v = state.getParamFloat(paramId);
  struct Chosen
  {
    IAnimBlendNode *node;
    float weight;
  };
  std::vector<Chosen> chosen;
  float lo = 0, hi = 0;
  for (const Child &c : children)
  {
    if (!(c.rangeFrom <= v && v <= c.rangeTo))
      continue;
    if (chosen.empty())
    {
      chosen.push_back({c.node.get(), w});
      lo = c.rangeFrom;
      hi = c.rangeTo;
      continue;
    }
    const float from = c.rangeFrom, to = c.rangeTo;
    // b0 and b1 are the shares the earlier children keep at the low and the high end of the
    // overlap. With [0, 2] first, then [1, 3], and v = 1.25, b0 is 1, b1 is 0 and the overlap is
    // 1, so b = 0.75 and the second child gets 0.25. A range inside the span has both at 0 and
    // takes everything.
    const float b0 = to > hi ? 1.0f : 0.0f;
    const float b1 = from < lo && to <= hi ? 1.0f : 0.0f;
    const float overlap = std::min(to, hi) - std::max(from, lo);
    // Ranges that only touch, such as [0, 1] and [1, 2] at v = 1, have no width to divide by, so
    // the two sides share evenly.
    const float b = overlap >= 0.00001f ? b0 + (v - std::max(from, lo)) / overlap * (b1 - b0) : 0.5f;
    // The span grows even when the child is skipped below, since later children are faded against
    // all ranges that held v.
    lo = std::min(lo, from);
    hi = std::max(hi, to);
    if (b >= 0.999f)
      continue;
    if (b < 0.001f)
    {
      // The later child takes (nearly) all: the earlier ones would fall below the blend threshold.
      chosen.clear();
      chosen.push_back({c.node.get(), w});
      continue;
    }
    for (Chosen &e : chosen)
      e.weight *= b;
    chosen.push_back({c.node.get(), (1 - b) * w});
  }
  for (const Chosen &e : chosen)
    if (e.node)
      e.node->buildBlendingList(state, e.weight, weights);
}

// LinearPoly.

AnimBlendCtrlLinearPoly::AnimBlendCtrlLinearPoly(AnimationGraph &graph, const char *param)
{
  paramId = graph.addParam(param, ANIM_PARAM_FLOAT);
}

void AnimBlendCtrlLinearPoly::addChild(IAnimBlendNode *node, float point) { children.push_back({node, point}); }

// Must run after the last addChild and before blending, which relies on ascending points. The sort
// changes the controller itself, not the state; being stable, it keeps children with equal points
// in the order they were added.
void AnimBlendCtrlLinearPoly::resetState(IAnimGraphState &)
{
  std::stable_sort(children.begin(), children.end(), [](const Child &a, const Child &b) { return a.point < b.point; });
}

void AnimBlendCtrlLinearPoly::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  const int n = int(children.size());
  if (paramId == -1 || n == 0)
    return;
  const float v = state.getParamFloat(paramId);
  auto give = [&](int i, float weight) {
    if (IAnimBlendNode *node = children[i].node.get())
      node->buildBlendingList(state, weight, weights);
  };
  // Past either end the outermost child takes the full weight, with no extrapolation, so the loop
  // below only sees values between the first and last points.
  if (v <= children[0].point)
    return give(0, w);
  if (v >= children[n - 1].point)
    return give(n - 1, w);
  for (int i = 0; i + 1 < n; i++)
  {
    const float p0 = children[i].point, p1 = children[i + 1].point;
    if (!(p0 <= v && v <= p1))
      continue;
    if (p1 - p0 > 1e-7f)
    {
      // With points 0, 2 and 4 and v = 2.5, the second interval matches and t = 0.25: the child at
      // 2 gets 0.75 of w and the child at 4 gets 0.25.
      const float t = (v - p0) / (p1 - p0);
      give(i, (1 - t) * w);
      give(i + 1, t * w);
    }
    else
      give(i, w);
    return;
  }
}

bool AnimBlendCtrlLinearPoly::isAliasOf(IAnimGraphState &, IAnimBlendNode *node)
{
  if (node == this)
    return true;
  for (const Child &c : children)
    if (c.node.get() == node)
      return true;
  return false;
}

// The first child stands for all; once resetState has sorted them it is the one with the lowest
// point.
float AnimBlendCtrlLinearPoly::getDuration(IAnimGraphState &state)
{
  return children.empty() || !children[0].node ? 1.0f : children[0].node->getDuration(state);
}

void AnimBlendCtrlLinearPoly::onEnter(IAnimGraphState &state, bool restart)
{
  for (const Child &c : children)
    if (c.node)
      c.node->onEnter(state, restart);
}

// Hub.

AnimHubCtrl::AnimHubCtrl(AnimationGraph &graph, const char *param)
{
  // Without a parameter the hub reads its defaults directly; they belong to the controller, so its
  // weights are then the same in each state.
  weightsParam = param ? graph.addParam(param, ANIM_PARAM_BLOB) : -1;
}

// For a node already listed the first call wins, and the new flag and weight are dropped. Both
// lists must grow together, because entry i belongs to child i.
void AnimHubCtrl::addChild(IAnimBlendNode *node, bool enabled, float weight)
{
  for (const AnimNodeRef &c : children)
    if (c.get() == node)
      return;
  children.push_back(node);
  defaults.push_back({weight, uint8_t(enabled ? 1 : 0), {}});
}

void AnimHubCtrl::resetState(IAnimGraphState &state)
{
  if (weightsParam == -1)
    return;
  AnimBlob *blob = nullptr;
  if (!children.empty())
  {
    blob = new_blob(int(children.size()), 4);
    // The entries start right after the size word, so AnimHubEntry has to stay 8 bytes long to
    // match the size given to new_blob.
    memcpy(blob + 1, defaults.data(), defaults.size() * sizeof(AnimHubEntry));
  }
  replace_blob(state, weightsParam, blob);
}

const AnimHubEntry *AnimHubCtrl::entries(IAnimGraphState &state)
{
  if (weightsParam == -1)
    return defaults.data();
  const AnimBlob *blob = state.getParamBlob(weightsParam);
  // A blob from a saved state may be shorter than the hub's list.
  if (!blob || blob->size < int32_t(4 + 8 * children.size()))
    return defaults.data();
  return reinterpret_cast<const AnimHubEntry *>(blob + 1);
}

void AnimHubCtrl::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  if (children.empty())
    return;
  const AnimHubEntry *e = entries(state);
  // Weights are multiplied through without normalizing: two enabled children of weight 1 both get
  // the full w.
  for (size_t i = 0; i < children.size(); i++)
    if (e[i].enabled && children[i])
      children[i]->buildBlendingList(state, e[i].weight * w, weights);
}

// Disabled children count as well, and the search goes down through the children's own aliases.
bool AnimHubCtrl::isAliasOf(IAnimGraphState &state, IAnimBlendNode *node)
{
  if (node == this)
    return true;
  for (const AnimNodeRef &c : children)
    if (c.get() == node || (c && c->isAliasOf(state, node)))
      return true;
  return false;
}

void AnimHubCtrl::seekToSync(IAnimGraphState &state, float seconds)
{
  const AnimHubEntry *e = children.empty() ? nullptr : entries(state);
  for (size_t i = 0; i < children.size(); i++)
    if (e[i].enabled && children[i])
      children[i]->seekToSync(state, seconds);
}

void AnimHubCtrl::onEnter(IAnimGraphState &state, bool restart)
{
  const AnimHubEntry *e = children.empty() ? nullptr : entries(state);
  for (size_t i = 0; i < children.size(); i++)
    if (e[i].enabled && children[i])
      children[i]->onEnter(state, restart);
}

bool AnimHubCtrl::isInNamedRange(IAnimGraphState &state, int id)
{
  const AnimHubEntry *e = children.empty() ? nullptr : entries(state);
  for (size_t i = 0; i < children.size(); i++)
    if (e[i].enabled && children[i] && children[i]->isInNamedRange(state, id))
      return true;
  return false;
}

// Random switch.

AnimBlendCtrlRandomSwitch::AnimBlendCtrlRandomSwitch(AnimationGraph &graph, const char *name)
{
  currentParam = graph.addParam(name, ANIM_PARAM_INT);
  repeatParam = graph.addParam((std::string("repcnt_") + name).c_str(), ANIM_PARAM_INT);
}

void AnimBlendCtrlRandomSwitch::addChild(IAnimBlendNode *node, float weight, int max_repeat)
{
  children.push_back({node, weight, max_repeat});
}

// Call it once all children are added: pick needs running sums that end at 1. Weights 1, 1 and 2
// become 0.25, 0.5 and 1. Undo takes the differences from the back, so that each child still sees
// the running sum before it; this yields the shares 0.25, 0.25 and 0.5, not the weights first
// given.
void AnimBlendCtrlRandomSwitch::finishChances(bool undo)
{
  if (undo)
  {
    for (size_t i = children.size(); i-- > 1;)
      children[i].chance -= children[i - 1].chance;
    return;
  }
  float sum = 0;
  for (const Child &c : children)
    sum += c.chance;
  if (sum <= 0)
    return;
  float running = 0;
  for (Child &c : children)
  {
    running += c.chance / sum;
    c.chance = running;
  }
  // Rounding can leave the last sum just under 1, which is why it is set outright.
  children.back().chance = 1.0f;
}

// The repeat count can stay as it is: no drawn index equals -1, so the next draw counts as a
// change and sets it to 0.
void AnimBlendCtrlRandomSwitch::resetState(IAnimGraphState &state) { state.setParamInt(currentParam, -1); }

// An index outside the list is turned into -1 and gives null, which the callers take as no child
// playing.
IAnimBlendNode *AnimBlendCtrlRandomSwitch::current(IAnimGraphState &state)
{
  const int cur = state.getParamInt(currentParam);
  if (cur < 0 || cur >= int(children.size()))
  {
    state.setParamInt(currentParam, -1);
    return nullptr;
  }
  return children[cur].node.get();
}

// The comparison is strict: with running sums 0.25 and 1, r = 0.25 already picks the second child.
// An empty list would give -1, but onEnter draws only with two or more children.
int AnimBlendCtrlRandomSwitch::pick(float r) const
{
  for (size_t i = 0; i < children.size(); i++)
    if (children[i].chance > r)
      return int(i);
  return int(children.size()) - 1;
}

void AnimBlendCtrlRandomSwitch::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  if (IAnimBlendNode *node = current(state))
    node->buildBlendingList(state, w, weights);
}

bool AnimBlendCtrlRandomSwitch::isAliasOf(IAnimGraphState &state, IAnimBlendNode *node)
{
  return node == this || (node && node == current(state));
}

float AnimBlendCtrlRandomSwitch::getDuration(IAnimGraphState &state)
{
  IAnimBlendNode *node = current(state);
  return node ? node->getDuration(state) : 1.0f;
}

void AnimBlendCtrlRandomSwitch::seekToSync(IAnimGraphState &state, float seconds)
{
  if (IAnimBlendNode *node = current(state))
    node->seekToSync(state, seconds);
}

float AnimBlendCtrlRandomSwitch::timeToSync(IAnimGraphState &state, float minimum)
{
  IAnimBlendNode *node = current(state);
  return node ? node->timeToSync(state, minimum) : minimum;
}

bool AnimBlendCtrlRandomSwitch::isInNamedRange(IAnimGraphState &state, int id)
{
  IAnimBlendNode *node = current(state);
  return node && node->isInNamedRange(state, id);
}

void AnimBlendCtrlRandomSwitch::onEnter(IAnimGraphState &state, bool restart)
{
  if (restart)
  {
    const int n = int(children.size());
    int cur = state.getParamInt(currentParam), rep = state.getParamInt(repeatParam);
    // With one child there is nothing to draw; with none this gives -1, which current treats as no
    // choice.
    if (n <= 1)
      cur = n - 1;
    else
      for (int draw = 1;; draw++)
      {
        const int f = pick(float(engine_rand()) / 32768.0f);
        // The count holds repeats after the first play: with maxRepeat 2 a child can be drawn
        // three times in a row, at counts 0, 1 and 2. The next draw of it is refused and another
        // is made.
        if (rep < children[f].maxRepeat)
        {
          rep = f == cur ? rep + 1 : 0;
          cur = f;
          break;
        }
        if (f != cur)
        {
          cur = f;
          rep = 0;
          break;
        }
        // Only the current child, at its limit, can be drawn: it plays again.
        if (draw >= MAX_RANDOM_DRAWS)
          break;
      }
    // Both values must be stored before the call of current below, which reads the choice back
    // from the state.
    state.setParamInt(currentParam, cur);
    state.setParamInt(repeatParam, rep);
  }
  if (IAnimBlendNode *node = current(state))
    node->onEnter(state, restart);
}

// Direct sync.

AnimDirectSyncCtrl::AnimDirectSyncCtrl(AnimationGraph &g, const char *param) : graph(&g)
{
  syncParam = g.addParam(param, ANIM_PARAM_BLOB);
  g.addGraphBoundBlob(syncParam);
}

void AnimDirectSyncCtrl::addChild(IAnimBlendNode *node, const char *linked_to, float offset, float scale, float clamp0,
  float clamp1)
{
  children.push_back({node, linked_to, offset, scale, clamp0, clamp1});
}

// The blob holds its size, then a word that attach sets when the graphs match, then one entry of 8
// bytes for each child. Null means that no links are in force, and callers then do nothing.
AnimDirectSyncEntry *AnimDirectSyncCtrl::resolved(IAnimGraphState &state)
{
  AnimBlob *blob = state.getParamBlob(syncParam);
  if (!blob || blob->size < int32_t(8 + 8 * children.size()))
    return nullptr;
  int32_t *words = reinterpret_cast<int32_t *>(blob);
  return words[1] ? reinterpret_cast<AnimDirectSyncEntry *>(words + 2) : nullptr;
}

void AnimDirectSyncCtrl::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  const AnimDirectSyncEntry *e = resolved(state);
  if (!e)
    return;
  // These are the weights the last notify copied from the linked leaves, so the children follow
  // the leaves as they were at that call.
  for (size_t i = 0; i < children.size(); i++)
    if (e[i].weight > 0 && children[i].node)
      children[i].node->buildBlendingList(state, e[i].weight * w, weights);
}

// Looks up each linked node by name once and stores its leaf index, so that notify needs no
// search. A blob that is large enough is reused; a missing or short one is replaced by a zeroed
// one.
void AnimDirectSyncCtrl::attach(AnimationGraph *character_graph, IAnimGraphState &state)
{
  const int n = int(children.size());
  AnimBlob *blob = state.getParamBlob(syncParam);
  if (!blob || blob->size < 8 + 8 * n)
  {
    blob = new_blob(n, 8);
    replace_blob(state, syncParam, blob);
  }
  int32_t *words = reinterpret_cast<int32_t *>(blob);
  // Leaf indices of another graph would not match the leaves this controller's state blends.
  words[1] = character_graph == graph ? 1 : 0;
  if (!words[1])
    return;
  AnimDirectSyncEntry *e = reinterpret_cast<AnimDirectSyncEntry *>(words + 2);
  const AnimGraphBlender &b = graph->blender;
  for (int i = 0; i < n; i++)
  {
    // The -1 stays when the name is unknown or its node is not a leaf, and notify skips such a
    // link. The indices are valid only while the graph's leaf list keeps its order.
    e[i].leaf = -1;
    IAnimBlendNode *node = graph->getBlendNode(children[i].linkedTo.c_str());
    for (int j = 0; node && j < b.bnl.size(); j++)
      if (b.bnl[j] == node)
        e[i].leaf = j;
  }
}

// The word set by attach stays, so the entries can still be reached, but weight 0 stops the
// blending and leaf -1 makes notify pass over them until the next attach.
void AnimDirectSyncCtrl::detach(IAnimGraphState &state)
{
  if (AnimDirectSyncEntry *e = resolved(state))
    for (size_t i = 0; i < children.size(); i++)
      e[i] = {-1, 0.0f};
}

// Leaf weights and positions come from the graph, not from the state, so they are as the last
// blend left them. Call it after that blend and before the children are blended.
void AnimDirectSyncCtrl::notify(IAnimGraphState &state)
{
  AnimDirectSyncEntry *e = resolved(state);
  if (!e)
    return;
  const AnimGraphBlender &b = graph->blender;
  for (size_t i = 0; i < children.size(); i++)
  {
    const int j = e[i].leaf;
    if (j < 0 || j >= b.bnl.size() || !b.bnl[j])
      continue;
    const Child &c = children[i];
    e[i].weight = j < b.weights.size() ? b.weights[j] : 0.0f;
    // A relative position of 0.5 with scale 2 and offset 0.25 gives 1.25, which clamps of 0 and 1
    // turn into 1.
    const float d = b.bnl[j]->getCurrentRelPos() * c.scale + c.offset;
    if (c.node)
      c.node->seekRel(state, d < c.clamp0 ? c.clamp0 : std::min(c.clamp1, d));
  }
}
