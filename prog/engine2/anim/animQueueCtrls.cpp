// The controllers of timed transitions: fifo and fifo3 blend their queues, paramSwitch switches by
// a float parameter, BIS by bits of an int parameter, blender is a one-shot cross-fade on its timer.
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <algorithm>
#include <cstdio>

namespace
{
// Without a time parameter the clock stands at 0, so a fade measured on it does not advance.
float global_time(IAnimGraphState &state, int time_param) { return time_param >= 0 ? state.getParamFloat(time_param) : 0.0f; }

// The share of a missing node is dropped, not handed to the other node, so the weights given out
// can sum to less than w.
void give(IAnimGraphState &state, IAnimBlendNode *node, float w, float *weights)
{
  if (node)
    node->buildBlendingList(state, w, weights);
}

// Below this a fade has no length: it is over.
const float MIN_MORPH = 1e-6f;
} // namespace

// morphTime may keep its old value: the functions here read it only at count 2, and the enqueue
// that raises count to 2 sets it first.
void anim_fifo3_clear(AnimFifo3Block &b)
{
  b.node0 = b.node1 = b.node2 = nullptr;
  b.count = 0;
  b.morphStart = 0;
}

void anim_fifo3_enqueue(IAnimGraphState &state, AnimFifo3Block &b, IAnimBlendNode *node, float m, float now)
{
  m = std::max(0.0f, m);
  // Nothing plays yet, so there is nothing to fade from: the node gets the full weight at once and
  // m is not used.
  if (b.count == 0)
  {
    b.node0 = node;
    b.count = 1;
  }
  else if (b.count == 1)
  {
    // Callers may ask for the same node on each build, as AnimBISCtrl does; the repeat must
    // neither restart the node nor start a fade to itself.
    if (node == b.node0)
      return;
    if (m > 0)
    {
      b.node1 = node;
      b.morphTime = m;
      b.morphStart = now;
      b.count = 2;
    }
    else
      b.node0 = node;
    if (node)
      node->onEnter(state, true);
  }
  else if (b.count == 2)
  {
    if (node == b.node1)
      return;
    if (node == b.node0)
    {
      if (m > 0)
      {
        // Turning back to the head reverses the fade without a jump. Say a fade of 0.4 began at 10
        // and now is 10.1: done is 0.25 and the head still has 0.75. With m = 0.2 the nodes swap
        // and morphStart becomes 10.1 - 0.75 * 0.2 = 9.95, so the old head, now node1, gets (10.1
        // - 9.95) / 0.2 = 0.75 again.
        const float done = b.morphTime >= MIN_MORPH ? (now - b.morphStart) / b.morphTime : 1.0f;
        IAnimBlendNode *head = b.node0;
        b.node0 = b.node1;
        b.node1 = head;
        b.morphStart = now - (1 - done) * m;
        b.morphTime = m;
      }
      else
      {
        b.node0 = node;
        b.node1 = nullptr;
        b.count = 1;
      }
      b.node2 = nullptr;
    }
    else
    {
      // A third node does not break into the running fade: it waits here with its own morph time,
      // and a later one takes its place. The blend below reads only node0 and node1.
      b.node2 = node;
      b.nextMorphTime = m;
    }
  }
}

void anim_fifo3_blend(IAnimGraphState &state, const AnimFifo3Block &b, float w, float *weights, float now)
{
  if (b.count <= 0)
    return;
  if (b.count == 1)
    return give(state, b.node0, w, weights);
  const float morphTime = b.morphTime;
  if (morphTime >= MIN_MORPH)
  {
    // For a fade of 0.4 begun at 10, a time of 10.1 gives f = 0.25: node0 gets 0.75 of w and node1
    // gets 0.25.
    const float f = (now - b.morphStart) / morphTime;
    give(state, b.node0, (1 - f) * w, weights);
    give(state, b.node1, f * w, weights);
  }
  else
    give(state, b.node1, w, weights);
}

// Fifo.

AnimBlendCtrlFifo::AnimBlendCtrlFifo(AnimationGraph &graph, const char *param)
{
  fifoParam = graph.addParam(param, ANIM_PARAM_FIFO);
  timeParam = graph.globalTimeParam;
}

void AnimBlendCtrlFifo::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  const AnimFifoRecord *fifo = state.getFifoRecord(fifoParam);
  if (!fifo || fifo->entries.size() == 0)
    return;
  const AnimFifoEntry *e = fifo->entries.begin();
  if (fifo->mode <= 2)
    give(state, e[0].node, w, weights);
  else if (fifo->mode == 3 && fifo->entries.size() >= 2)
  {
    const float now = global_time(state, timeParam);
    // The length of the fade is kept with the incoming entry, not with the head. A length of 0
    // gives the incoming entry all the weight and avoids the division.
    const float p = e[1].morphTime > 0 ? (now - fifo->morphStart) / e[1].morphTime : 1.0f;
    give(state, e[0].node, (1 - p) * w, weights);
    give(state, e[1].node, p * w, weights);
  }
}

// Fifo3.

AnimBlendCtrlFifo3::AnimBlendCtrlFifo3(AnimationGraph &graph, const char *param)
{
  blockParam = graph.addInlinePtrParam(param, sizeof(AnimFifo3Block), ANIM_PARAM_FIFO3);
  timeParam = graph.globalTimeParam;
}

AnimFifo3Block &AnimBlendCtrlFifo3::block(IAnimGraphState &state)
{
  return *static_cast<AnimFifo3Block *>(state.getParamData(blockParam));
}

void AnimBlendCtrlFifo3::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  anim_fifo3_blend(state, block(state), w, weights, global_time(state, timeParam));
}

void AnimBlendCtrlFifo3::resetState(IAnimGraphState &state) { anim_fifo3_clear(block(state)); }

void AnimBlendCtrlFifo3::enqueue(IAnimGraphState &state, IAnimBlendNode *node, float morph)
{
  anim_fifo3_enqueue(state, block(state), node, morph, global_time(state, timeParam));
}

// With keep_head a running fade between two nodes goes on and only the waiting node2 is dropped;
// otherwise the block shrinks to its head. Without a head there is nothing to keep, so the block
// is cleared.
void AnimBlendCtrlFifo3::softReset(IAnimGraphState &state, bool keep_head)
{
  AnimFifo3Block &b = block(state);
  if (!keep_head || !b.node0)
    return anim_fifo3_clear(b);
  b.node2 = nullptr;
  if (b.count != 2)
  {
    b.node1 = nullptr;
    b.count = 1;
  }
}

// ParamSwitch.

AnimBlendCtrlParamSwitch::AnimBlendCtrlParamSwitch(AnimationGraph &graph, const char *param)
{
  switchParam = graph.addParam(param, ANIM_PARAM_FLOAT);
  char name[64];
  // The object's address in the names keeps two switches on the same float parameter from sharing
  // one block or one current choice.
  snprintf(name, sizeof(name), "fifo_%p", static_cast<void *>(this));
  blockParam = graph.addInlinePtrParam(name, sizeof(AnimFifo3Block), ANIM_PARAM_FIFO3);
  snprintf(name, sizeof(name), "fifo_%p::current", static_cast<void *>(this));
  currentParam = graph.addParam(name, ANIM_PARAM_INT);
  timeParam = graph.globalTimeParam;
}

AnimFifo3Block &AnimBlendCtrlParamSwitch::block(IAnimGraphState &state)
{
  return *static_cast<AnimFifo3Block *>(state.getParamData(blockParam));
}

void AnimBlendCtrlParamSwitch::addChild(IAnimBlendNode *node, float range_from, float range_to)
{
  children.push_back({node, range_from, range_to});
}

void AnimBlendCtrlParamSwitch::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  const float v = state.getParamFloat(switchParam);
  const float now = global_time(state, timeParam);
  // Ranges are half-open and the first match wins: with [0, 1) and [1, 2) a value of 1 picks the
  // second child. When no range holds v nothing is queued, and the block goes on with what it has.
  for (size_t i = 0; i < children.size(); i++)
    if (children[i].rangeFrom <= v && v < children[i].rangeTo)
    {
      // The parameter holds the index plus one, so the 0 that resetState writes means that no
      // child is chosen yet and even child 0 counts as a change.
      if (int(i) + 1 != state.getParamInt(currentParam))
      {
        state.setParamInt(currentParam, int(i) + 1);
        anim_fifo3_enqueue(state, block(state), children[i].node.get(), std::max(0.0f, morphTime), now);
      }
      break;
    }
  anim_fifo3_blend(state, block(state), w, weights, now);
}

void AnimBlendCtrlParamSwitch::resetState(IAnimGraphState &state)
{
  anim_fifo3_clear(block(state));
  state.setParamInt(currentParam, 0);
}

// After a restart the next build queues the matching child into an empty block, so it shows at
// full weight without a fade.
void AnimBlendCtrlParamSwitch::onEnter(IAnimGraphState &state, bool restart)
{
  if (restart)
    resetState(state);
}

// BIS.

AnimBISCtrl::AnimBISCtrl(AnimationGraph &graph, const char *param, int mask_and, int mask_eq) : maskAnd(mask_and), maskEq(mask_eq)
{
  maskParam = graph.addParam(param, ANIM_PARAM_INT);
}

void AnimBISCtrl::setNodes(IAnimBlendNode *first, IAnimBlendNode *second, float morph_first, float morph_second)
{
  node1 = first;
  node2 = second;
  morph1 = morph_first;
  morph2 = morph_second;
}

void AnimBISCtrl::setFifo(AnimBlendCtrlFifo3 *fifo) { fifo3 = fifo; }

// Only the bits in maskAnd count. With maskAnd 6 and maskEq 2, a value of 3 gives 2 and picks
// node1, while 7 gives 6 and picks node2. A maskEq with bits outside maskAnd can never match.
void AnimBISCtrl::route(IAnimGraphState &state)
{
  if (!fifo3)
    return;
  if ((state.getParamInt(maskParam) & maskAnd) == maskEq)
    fifo3->enqueue(state, node1.get(), morph1);
  else
    fifo3->enqueue(state, node2.get(), morph2);
}

// No weight is passed on: this only chooses the node, and the fifo3 gives out weights in its own
// buildBlendingList. Asking again for the node it already fades to changes nothing.
void AnimBISCtrl::buildBlendingList(IAnimGraphState &state, float, float *) { route(state); }

// If the fifo3 is reset after this, the node queued here is lost, and the next build queues it
// again.
void AnimBISCtrl::resetState(IAnimGraphState &state) { route(state); }

// Blender.

AnimBlendCtrlBlender::AnimBlendCtrlBlender(AnimationGraph &graph, const char *param)
{
  timerParam = graph.addParam(param, ANIM_PARAM_TIMER);
}

void AnimBlendCtrlBlender::setNode(int index, IAnimBlendNode *node)
{
  if (index == 0)
    node1 = node;
  else if (index == 1)
    node2 = node;
}

void AnimBlendCtrlBlender::buildBlendingList(IAnimGraphState &state, float w, float *weights)
{
  const float t = state.getParamFloat(timerParam);
  if (t > duration)
  {
    // The jump to duration + 12 makes the end IRQ fire once. With a duration of 1, t = 1.02 sends
    // it and stores 13; later builds read a value past 9, send nothing and store 13 again.
    if (t < duration + 8)
      state.sendIrq(ANIM_IRQ_END, this, 0, 0);
    state.setParamFloat(timerParam, duration + 12);
  }
  if (t > duration || t < 0)
    return;
  // This test also guards the division below: t is at least 0 here, so getting past it means that
  // morph is above 0.
  if (t >= morph)
    return give(state, node2.get(), w, weights);
  const float f = t / morph;
  give(state, node1.get(), (1 - f) * w, weights);
  give(state, node2.get(), f * w, weights);
}

// The check for null is needed because an unset node1 or node2 is null too and would match.
bool AnimBlendCtrlBlender::isAliasOf(IAnimGraphState &, IAnimBlendNode *node)
{
  return node && (node == this || node == node1.get() || node == node2.get());
}

void AnimBlendCtrlBlender::seekRel(IAnimGraphState &state, float position) { state.setParamFloat(timerParam, position * duration); }

float AnimBlendCtrlBlender::tellRel(IAnimGraphState &state)
{
  const float t = state.getParamFloat(timerParam);
  return t > duration ? 1.0f : t >= 0 ? t / duration : 0.0f;
}

// The seconds are ignored: a sync starts the cross-fade again from its beginning.
void AnimBlendCtrlBlender::seekToSync(IAnimGraphState &state, float) { state.setParamFloat(timerParam, 0.0f); }

void AnimBlendCtrlBlender::onEnter(IAnimGraphState &state, bool restart)
{
  if (restart)
    state.setParamFloat(timerParam, 0.0f);
  if (node1)
    node1->onEnter(state, restart);
  if (node2)
    node2->onEnter(state, restart);
}

bool AnimBlendCtrlBlender::isInNamedRange(IAnimGraphState &state, int id)
{
  return (node1 && node1->isInNamedRange(state, id)) || (node2 && node2->isInNamedRange(state, id));
}
