// The per-character graph state: parameter records, timers, queue advance and snapshots.
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <cstring>

// Holds one character's graph values as two parallel arrays indexed by parameter id: a record and
// a pointer. The graph supplies the type of each id, and that type decides who owns the pointer:
// FIFO records and blobs belong to the state and are copied deeply, other pointers are merely
// carried along. build() also lists the timer and queue ids, so advance() visits just those. A
// snapshot repeats both arrays with its own FIFO and blob copies, and must go back through
// freeSnapshot.
struct AnimGraphSnapshot
{
  Tab<AnimParamRecord, 16> params{data_allocator};
  Tab<void *, 16> ptrs{data_allocator};
};

// Takes one more reference on each node, so the copy and the source can be released in either
// order with anim_fifo_free.
AnimFifoRecord *anim_fifo_copy(const AnimFifoRecord *fifo)
{
  if (!fifo)
    return nullptr;
  AnimFifoRecord *copy = new AnimFifoRecord;
  for (const AnimFifoEntry &e : fifo->entries)
  {
    if (e.node)
      e.node->addRef();
    copy->entries.append(e);
  }
  copy->mode = fifo->mode;
  copy->morphStart = fifo->morphStart;
  return copy;
}

void anim_fifo_free(AnimFifoRecord *fifo)
{
  if (!fifo)
    return;
  for (const AnimFifoEntry &e : fifo->entries)
    if (e.node)
      e.node->delRef();
  delete fifo;
}

AnimBlob *anim_blob_copy(const AnimBlob *blob)
{
  if (!blob)
    return nullptr;
  // The stored size includes the header. A smaller value, such as 0, is raised to sizeof(AnimBlob)
  // so the header is copied whole.
  const size_t size = blob->size < int32_t(sizeof(AnimBlob)) ? sizeof(AnimBlob) : size_t(blob->size);
  void *copy = data_allocator->alloc(size);
  memcpy(copy, blob, size);
  return static_cast<AnimBlob *>(copy);
}

AnimGraphState::AnimGraphState(AnimationGraph &g) : graph(g) { build(); }

AnimGraphState::~AnimGraphState() { releaseValues(); }

void AnimGraphState::releaseValues()
{
  for (int id = 0; id < params.size(); id++)
  {
    if (graph.paramType(id) == ANIM_PARAM_FIFO)
      anim_fifo_free(getFifoRecord(id));
    else if (graph.paramType(id) == ANIM_PARAM_BLOB)
      data_allocator->free(ptrs[id]);
    ptrs[id] = nullptr;
  }
}

// Sizes everything from the graph's current parameter count, so parameters declared later appear
// only after a reset(). A FIFO gets an empty record at once, while a blob starts as null.
void AnimGraphState::build()
{
  const int n = graph.paramCount();
  params.clear();
  ptrs.clear();
  timers.clear();
  fifos.clear();
  fifo3s.clear();
  for (int id = 0; id < n; id++)
  {
    params.append(AnimParamRecord{});
    const int type = graph.paramType(id);
    ptrs.append(type == ANIM_PARAM_FIFO ? new AnimFifoRecord : nullptr);
    if (type == ANIM_PARAM_TIMER)
      timers.append(id);
    else if (type == ANIM_PARAM_FIFO)
      fifos.append(id);
    else if (type == ANIM_PARAM_FIFO3)
      fifo3s.append(id);
  }
  globalTimeParam = graph.globalTimeParam;
}

void AnimGraphState::reset()
{
  // Must come first: build() clears the pointer array and would lose the owned values.
  releaseValues();
  build();
}

// Changes only the bits in mask. Flags 5 with value 6 and mask 3 become 4 | 2 = 6.
void AnimGraphState::setParamFlags(int id, int value, int mask)
{
  params[id].flags = uint16_t((params[id].flags & ~mask) | (value & mask));
}

// Float and int accessors share the same four raw bytes without converting: after storing 1.0f,
// getParamInt reads 0x3F800000.
float AnimGraphState::getParamFloat(int id)
{
  float v;
  memcpy(&v, params[id].value, 4);
  return v;
}

void AnimGraphState::setParamFloat(int id, float v) { memcpy(params[id].value, &v, 4); }

int AnimGraphState::getParamInt(int id)
{
  int32_t v;
  memcpy(&v, params[id].value, 4);
  return v;
}

void AnimGraphState::setParamInt(int id, int v) { memcpy(params[id].value, &v, 4); }

int AnimGraphState::sendIrq(int type, IAnimBlendNode *node, intptr_t a, intptr_t b)
{
  return irqReceiver ? irqReceiver->irq(type, reinterpret_cast<intptr_t>(node), a, b) : 0;
}

// Timers move first, so queues that read the global time see this step's value if that parameter
// is a timer.
void AnimGraphState::advance(float dt)
{
  for (int id : timers)
    if (!(params[id].flags & ANIM_PARAM_PAUSED))
    {
      // Zero means no speed parameter, so id 0 cannot serve as one. With dt 0.5 and a speed of 2
      // the timer gains 1.0.
      const int speed = params[id].speedParam;
      setParamFloat(id, getParamFloat(id) + (speed != 0 ? dt * getParamFloat(speed) : dt));
    }
  const float now = globalTimeParam >= 0 ? getParamFloat(globalTimeParam) : 0.0f;
  for (int id : fifos)
    if (!(params[id].flags & ANIM_PARAM_PAUSED) && getFifoRecord(id))
      advanceFifo(*getFifoRecord(id), dt, now);
  for (int id : fifo3s)
    if (!(params[id].flags & ANIM_PARAM_PAUSED))
      advanceFifo3(*getFifo3Block(id), now);
}

// Makes at most one transition per call. In mode 2 the head's wait runs down; mode 3 is the morph
// from entry 0 to entry 1; mode 1 is a single entry left.
void AnimGraphState::advanceFifo(AnimFifoRecord &fifo, float dt, float now)
{
  Tab<AnimFifoEntry, 4> &e = fifo.entries;
  if (e.size() == 0)
    return;
  if (e[0].wait >= dt)
  {
    e[0].wait -= dt;
    return;
  }
  if (fifo.mode < 2 || e.size() < 2)
    return;
  // A morph time of zero skips mode 3 and drops the head straight away.
  if (fifo.mode == 2 && e[1].morphTime > 0)
  {
    fifo.mode = 3;
    // The seek receives the wait left on the head, so it must run before the morph time is added
    // to it.
    if ((e[1].flags & ANIM_FIFO_SYNC) && e[1].node)
      e[1].node->seekToSync(*this, e[0].wait);
    e[0].wait += e[1].morphTime;
    fifo.morphStart = now;
    return;
  }
  // The pointer is saved because erase removes its entry; the queue's reference is dropped
  // afterwards.
  IAnimBlendNode *head = e[0].node;
  e.erase(0);
  if (head)
    head->delRef();
  if (e.size() == 1)
    fifo.mode = 1;
  else
  {
    fifo.mode = 2;
    if ((e[1].flags & ANIM_FIFO_SYNC) && e[0].node)
      e[0].wait = e[0].node->timeToSync(*this, e[0].wait);
  }
}

void AnimGraphState::advanceFifo3(AnimFifo3Block &b, float now)
{
  // A morph from 10 lasting 0.5 is finished at exactly 10.5.
  if (b.count <= 1 || now - b.morphStart < b.morphTime)
    return;
  b.node0 = b.node1;
  if (b.node2)
  {
    b.morphStart = now;
    b.node1 = b.node2;
    b.morphTime = b.nextMorphTime;
    b.node2 = nullptr;
    b.count = 2;
    // Called last, when the block already describes the new morph.
    b.node1->onEnter(*this, true);
  }
  else
  {
    b.node1 = nullptr;
    b.count = 1;
  }
}

AnimGraphSnapshot *AnimGraphState::saveSnapshot()
{
  AnimGraphSnapshot *s = new AnimGraphSnapshot;
  for (int id = 0; id < params.size(); id++)
  {
    s->params.append(params[id]);
    const int type = graph.paramType(id);
    s->ptrs.append(type == ANIM_PARAM_FIFO ? anim_fifo_copy(getFifoRecord(id))
        : type == ANIM_PARAM_BLOB        ? anim_blob_copy(getParamBlob(id))
                                         : ptrs[id]);
  }
  return s;
}

// Copies out of the snapshot rather than moving, so one snapshot can be restored repeatedly and
// must still be freed.
void AnimGraphState::restoreSnapshot(AnimGraphSnapshot *s)
{
  if (!s)
    return;
  for (int id = 0; id < params.size() && id < s->params.size(); id++)
  {
    const int type = graph.paramType(id);
    if (type == ANIM_PARAM_FIFO)
    {
      anim_fifo_free(getFifoRecord(id));
      ptrs[id] = anim_fifo_copy(static_cast<AnimFifoRecord *>(s->ptrs[id]));
    }
    else if (type == ANIM_PARAM_BLOB)
    {
      data_allocator->free(ptrs[id]);
      ptrs[id] = anim_blob_copy(static_cast<AnimBlob *>(s->ptrs[id]));
    }
    else
    {
      params[id] = s->params[id];
      ptrs[id] = s->ptrs[id];
    }
  }
}

// Types are looked up in this state's graph, so the snapshot must come from a state of the same
// graph. Pointers of other types are not owned and stay untouched.
void AnimGraphState::freeSnapshot(AnimGraphSnapshot *s)
{
  if (!s)
    return;
  for (int id = 0; id < s->params.size(); id++)
    if (graph.paramType(id) == ANIM_PARAM_FIFO)
      anim_fifo_free(static_cast<AnimFifoRecord *>(s->ptrs[id]));
    else if (graph.paramType(id) == ANIM_PARAM_BLOB)
      data_allocator->free(s->ptrs[id]);
  delete s;
}
