// The blend state: channel maps from clip tracks to graph nodes, the weighted accumulation of
// samples per node and kind, node transforms, the post-blend pass and origin velocities.
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animData.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <cstring>

namespace
{
// Mixes the clips of weighted leaves into one pose per named node. buildBlendState gives each node
// name an id and maps every clip track to it. blend lets the tree fill the leaf weights, samples
// each leaf at its current key into per-node accumulators and reduces these to values[0], which
// getNodeTm reads. The post-blend pass and calcOriginVel reuse the weights of that tree pass, so
// they belong after it, unless calcOriginVel is told to rebuild them.
const float MIN_WEIGHT = 0.001f;
const char *const KIND_TAG[3] = {"pos", "scl", "rot"};

const AnimDataChannel &view_of(const AnimData &clip, int kind)
{
  return kind == 0 ? clip.posView() : kind == 1 ? clip.sclView() : clip.rotView();
}

int *map_of(const AnimChannelMap &m, int kind) { return kind == 0 ? m.posMap : kind == 1 ? m.sclMap : m.rotMap; }

template <class Accum, class Value>
void add_sample(Accum &acc, const Value &v, float w, int leaf, const char *name, int j, int node, int kind)
{
  // The accumulator arrays have a fixed size, so one contribution too many is fatal rather than
  // written past the end.
  if (acc.count >= ANIM_MAX_SAMPLES)
  {
    set_fatal_location("anim/animGraph", 612);
    fatal_error_no_callbacks("%s: Need to increase max anims for node %d and name=%s, j=%d, targetChN=%d: %d\n", KIND_TAG[kind], leaf,
      name, j, node, acc.count);
  }
  acc.weights[acc.count] = w;
  acc.values[acc.count] = v;
  acc.weightSum += w;
  acc.count++;
}

Point3 divided(const Point3 &p, float d) { return {p.x / d, p.y / d, p.z / d}; }

void mix_points(AnimPointAccum &acc)
{
  // A single sample is the answer whatever its weight. With none, values[0] keeps the last result
  // or the default from buildBlendState.
  if (acc.count < 2)
    return;
  Point3 sum;
  // A weighted mean: values 2 and 6 with weights 1 and 3 give 2 / 4 + 18 / 4 = 5.
  for (int k = 0; k < acc.count; k++)
    sum = sum + divided(acc.values[k] * acc.weights[k], acc.weightSum);
  acc.values[0] = sum;
}

void mix_quats(AnimQuatAccum &acc)
{
  if (acc.count < 2)
    return;
  // Folds the samples in one at a time, each by its share of the weight so far. Weights 1, 1, 2
  // blend by 1 / 2 and then 2 / 4. The outcome can depend on the order of the samples, which is
  // slot order.
  float s = acc.weights[0] + acc.weights[1];
  Quat q = quat_corrected_nlerp(acc.values[0], acc.values[1], acc.weights[1] / s);
  for (int k = 2; k < acc.count; k++)
  {
    s += acc.weights[k];
    q = quat_corrected_nlerp(q, acc.values[k], acc.weights[k] / s);
  }
  acc.values[0] = q;
}
} // namespace

void AnimationGraph::buildBlendState()
{
  AnimGraphBlender &b = blender;
  if (b.built)
    return;
  // Node ids are given out afresh, so ids and results from before a rebuild no longer hold.
  b.nodeNames.clear();
  for (AnimChannelMap &m : b.channelMaps)
    data_allocator->free(m.posMap);
  b.channelMaps.clear();
  const int slots = b.bnl.size();
  for (int i = 0; i < slots; i++)
    b.channelMaps.append({nullptr, nullptr, nullptr});
  // One block holds the position, scale and rotation maps in a row. The extra int keeps the size
  // above zero for a clip without nodes.
  for (int i = slots - 1; i >= 0; i--)
    if (b.bnl[i] && b.bnl[i]->anim)
    {
      const AnimData &clip = *b.bnl[i]->anim;
      const int p = clip.posView().nodeCount, s = clip.sclView().nodeCount, r = clip.rotView().nodeCount;
      int *block = static_cast<int *>(data_allocator->alloc(sizeof(int) * size_t(p + s + r + 1)));
      b.channelMaps[i] = {block, block + p, block + p + s};
    }
  for (int i = slots - 1; i >= 0; i--)
    if (b.bnl[i] && b.bnl[i]->anim)
      for (int kind = 0; kind < 3; kind++)
      {
        const AnimDataChannel &v = view_of(*b.bnl[i]->anim, kind);
        int *map = map_of(b.channelMaps[i], kind);
        // Equal names get the same id, which is how tracks of different clips meet in one
        // accumulator.
        for (int j = v.nodeCount - 1; j >= 0; j--)
          map[j] = b.nodeNames.addNameId(v.nodeNames[j]);
      }
  b.weights.clear();
  for (int i = 0; i < slots; i++)
    b.weights.append(0.0f);
  const int nodes = b.nodeNames.nameCount();
  const AnimPointAccum zeroPoint{};
  AnimPointAccum unitScale{};
  // Scale starts at one, because a node without scale tracks would otherwise collapse in
  // getNodeTm.
  unitScale.values[0] = Point3(1, 1, 1);
  // Rotations start at the identity, so a node that gets positions only keeps its axes.
  AnimQuatAccum identity{};
  identity.values[0] = Quat();
  b.posAccum.clear();
  b.sclAccum.clear();
  b.rotAccum.clear();
  b.nodeAnimated.clear();
  for (int n = 0; n < nodes; n++)
  {
    b.posAccum.append(zeroPoint);
    b.sclAccum.append(unitScale);
    b.rotAccum.append(identity);
    b.nodeAnimated.append(0);
  }
  b.built = true;
}

void AnimationGraph::clearWeights()
{
  for (float &w : blender.weights)
    w = 0;
  for (float &w : blender.pbWeights)
    w = 0;
}

bool AnimationGraph::blend(IAnimGraphState &state, IAnimBlendNode *root_node)
{
  AnimGraphBlender &b = blender;
  buildBlendState(); // a leaf registered since the last build would outgrow the weights
  clearWeights();
  if (root_node)
    root_node->buildBlendingList(state, 1.0f, b.weights.begin());
  bool any = false;
  // When no leaf with a clip reaches the minimum weight, blend returns false with the accumulators
  // untouched, so the previous pose stays readable.
  for (int i = 0; i < b.bnl.size() && !any; i++)
    any = b.bnl[i] && b.bnl[i]->anim && b.weights[i] >= MIN_WEIGHT;
  if (!any)
    return false;
  const int nodes = b.nodeNames.nameCount();
  for (int n = 0; n < nodes; n++)
  {
    // Only counts and sums are reset. values[0] survives, so a node that gets no sample this time
    // holds its last transform.
    b.posAccum[n].count = b.sclAccum[n].count = b.rotAccum[n].count = 0;
    b.posAccum[n].weightSum = b.sclAccum[n].weightSum = b.rotAccum[n].weightSum = 0;
  }
  for (int i = 0; i < b.bnl.size(); i++)
  {
    const AnimBlendNodeLeaf *leaf = b.bnl[i];
    const float w = b.weights[i];
    if (!leaf || !leaf->anim || w < MIN_WEIGHT)
      continue;
    const AnimData &clip = *leaf->anim;
    const int t = leaf->currentKey;
    for (int kind = 0; kind < 3; kind++)
    {
      const AnimDataChannel &v = view_of(clip, kind);
      const int *map = map_of(b.channelMaps[i], kind);
      for (int j = 0; j < v.nodeCount; j++)
      {
        const int n = map[j];
        // The minimum applies again after the node's own weight: a leaf at 0.5 with a node weight
        // of 0.001 gives 0.0005 and is skipped.
        const float wj = v.nodeWeights[j] * w;
        if (n < 0 || wj < MIN_WEIGHT)
          continue;
        if (kind == 2)
          add_sample(b.rotAccum[n], evaluateQuatTrack(v.tracks[j], t), wj, i, v.nodeNames[j], j, n, kind);
        else
          add_sample((kind == 0 ? b.posAccum : b.sclAccum)[n], evaluatePoint3Track(v.tracks[j], t), wj, i, v.nodeNames[j], j, n, kind);
      }
    }
  }
  for (int n = 0; n < nodes; n++)
  {
    // Set once and kept until the next rebuild, so a node stays available after its clips fade
    // out.
    if (b.posAccum[n].count > 0 || b.sclAccum[n].count > 0 || b.rotAccum[n].count > 0)
      b.nodeAnimated[n] = 1;
    mix_points(b.posAccum[n]);
    mix_points(b.sclAccum[n]);
    mix_quats(b.rotAccum[n]);
  }
  return true;
}

bool AnimationGraph::getNodeTm(int n, TMatrix &out) const
{
  const AnimGraphBlender &b = blender;
  // On false, out is left as it was.
  if (n < 0 || n >= b.nodeNames.nameCount() || !b.nodeAnimated[n])
    return false;
  const Quat &q = b.rotAccum[n].values[0];
  const Point3 &s = b.sclAccum[n].values[0];
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  // Turns the quaternion into three axes, each scaled by its component; the diagonal form holds
  // for unit quaternions. The identity (0, 0, 0, 1) gives (1, 0, 0) times s.x here.
  out.col[0] = Point3(2 * (x * x + w * w) - 1, 2 * (x * y + z * w), 2 * (x * z - y * w)) * s.x;
  out.col[1] = Point3(2 * (x * y - z * w), 2 * (y * y + w * w) - 1, 2 * (y * z + x * w)) * s.y;
  out.col[2] = Point3(2 * (x * z + y * w), 2 * (y * z - x * w), 2 * (z * z + w * w) - 1) * s.z;
  out.col[3] = b.posAccum[n].values[0];
  return true;
}

void AnimationGraph::applyPostBlendCtrls(IAnimGraphState &state, GeomNodeTree &tree)
{
  // Uses the weights of the latest tree pass; a controller the tree did not reach has 0 and is
  // skipped.
  for (int i = 0; i < blender.pbCtrl.size(); i++)
    if (blender.pbWeights[i] > 0 && blender.pbCtrl[i])
      blender.pbCtrl[i]->process(state, blender.pbWeights[i], tree);
}

void AnimationGraph::calcOriginVel(IAnimGraphState &state, IAnimBlendNode *root_node, bool rebuild_weights)
{
  AnimGraphBlender &b = blender;
  buildBlendState();
  if (rebuild_weights)
  {
    // This also clears the post-blend weights, and the tree pass below fills them again.
    clearWeights();
    if (root_node)
      root_node->buildBlendingList(state, 1.0f, b.weights.begin());
  }
  Point3 lin, ang;
  float total = 0;
  for (int i = 0; i < b.bnl.size(); i++)
  {
    const AnimBlendNodeLeaf *leaf = b.bnl[i];
    const float w = i < b.weights.size() ? b.weights[i] : 0.0f;
    if (w < MIN_WEIGHT || !leaf || !leaf->anim || leaf->disableOriginVel)
      continue;
    const float f = leaf->timeScaleParam >= 0 ? state.getParamFloat(leaf->timeScaleParam) : 1.0f;
    // Clip velocities follow both playback rate and time scale, while addMoveVel is already a
    // velocity and takes only the time scale.
    const float r = leaf->rate * f;
    const int t = leaf->currentKey;
    if (leaf->anim->originLinVel().keyCount > 0)
      lin = lin + evaluatePoint3Track(leaf->anim->originLinVel(), t) * r * w;
    lin = lin + leaf->addMoveVel * f * w;
    if (leaf->anim->originAngVel().keyCount > 0)
      ang = ang + evaluatePoint3Track(leaf->anim->originAngVel(), t) * r * w;
    // A leaf without velocity keys still counts: weight 0.75 at speed 4 beside a still leaf of
    // 0.25 gives 3. With disableOriginVel on the still leaf it is left out and the result is 4.
    total += w;
  }
  // With no leaf counted, both velocities become zero instead of dividing by zero.
  b.originLinVel = total > 0 ? divided(lin, total) : Point3();
  b.originAngVel = total > 0 ? divided(ang, total) : Point3();
}
