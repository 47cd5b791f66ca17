// Prepared element states: snapshots captured once per element and flush (unless something
// changed), drawn later with the pass state blocks and, for instanced draws, per-instance constants.
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>

#include <debug/mvu_fatal.h>

#include <algorithm>
#include <memory>
#include <string.h>

namespace
{
// Captures an element's shader state into pooled buffers and replays it at draw time. prepareState
// refills an element's slot when the globals generation or the variant has changed, and otherwise
// hands out the earlier pointers. drawPrepared applies each pass's state block and runs its draw
// code on the snapshot; drawInstances gathers the constants of several copies in one block and
// uploads them. Snapshot pointers lead into the pools, so prepared states must be drawn before the
// pools are reset.
struct PreparedSlot
{
  // Borrowed from a pool buffer, as is shared below; a slot frees neither.
  uint8_t *snapshot;
  int snapshotSize;
  uint8_t *shared;
  int sharedSize;
  int generation;
  int variantIndex;
};

// Elements keep an index rather than a pointer, since this vector moves its slots when it grows.
std::vector<PreparedSlot> slots;
std::vector<int> free_slots;
int globals_generation = 0;

struct SnapshotPool
{
  // Each buffer is allocated on its own, so references returned by take_buffer stay valid when the
  // vector grows.
  std::vector<std::unique_ptr<ShaderCaptureBuffer>> buffers;
  size_t used = 0;
};
// Pool 0 serves the snapshots, pool 1 the shared values of captures made with an instance range.
SnapshotPool pools[2];

// Generation -1 matches no current generation, because prepareState skips that value when
// counting.
constexpr PreparedSlot STALE_SLOT = {nullptr, 0, nullptr, 0, -1, -1};
} // namespace

int alloc_prepared_state_slot()
{
  int slot;
  if (!free_slots.empty())
  {
    slot = free_slots.back();
    free_slots.pop_back();
  }
  else
  {
    if (slots.size() == slots.capacity())
      slots.reserve(slots.size() + 128);
    slot = int(slots.size());
    slots.push_back({});
  }
  // A reused slot still describes its former owner, so it is made stale before it is handed out.
  slots[size_t(slot)] = STALE_SLOT;
  return slot;
}

void free_prepared_state_slot(int slot)
{
  if (slot < 0 || size_t(slot) >= slots.size())
    return;
  slots[size_t(slot)] = STALE_SLOT;
  // A slot must be given back once: a second entry in the list would later hand it to two
  // elements.
  free_slots.push_back(slot);
}

void reset_prepared_states()
{
  for (PreparedSlot &s : slots)
    s.generation = -1;
}

void reset_shader_snapshot_pools()
{
  // The buffers stay allocated and the next captures overwrite them. Slots still point there, so a
  // reset must go with a change of the globals, as RElemCache::reset arranges.
  for (SnapshotPool &p : pools)
    p.used = 0;
}

namespace
{
// The next buffer of the pool, emptied; pools grow and are handed back whole after each flush.
ShaderCaptureBuffer &take_buffer(int pool)
{
  SnapshotPool &p = pools[pool];
  if (p.used == p.buffers.size())
  {
    if (p.buffers.size() == p.buffers.capacity())
      p.buffers.reserve(p.buffers.size() + 128);
    p.buffers.push_back(std::make_unique<ShaderCaptureBuffer>());
  }
  ShaderCaptureBuffer &b = *p.buffers[p.used++];
  b.size = 0;
  if (b.bytes.size() < 64)
    b.bytes.assign(64, 0);
  return b;
}
} // namespace

int shader_globals_generation() { return globals_generation; }
void set_shader_globals_generation(int generation) { globals_generation = generation; }

bool shader_instancing_admits(int instFirst, int instEnd, int instances)
{
  // The count is of instances already in the batch, and one more must fit. With range 10..14 and
  // one instance, 2 * 4 = 8 constants are needed behind 14, so the device must have at least 22.
  // The 64-bit arithmetic keeps large values from overflowing.
  const int64_t stride = int64_t(instEnd) - instFirst;
  return stride > 0 && instEnd + (int64_t(instances) + 1) * stride <= shader_driver().desc().maxVsConsts &&
         (int64_t(instances) + 1) * stride <= INSTANCE_CONST_ROOM;
}

bool ShaderElement::prepareState(PreparedState &out, int instFirst, int instEnd)
{
  const int v = chooseDynVariant();
  out.variantIndex = v;
  out.passBlocks = curBlocks;
  out.variant = stc.curVariant;
  out.hasVprArray = stc.vprArray != nullptr;
  if (!stc.curVariant)
    return false;
  if (cacheSlot == -1)
    cacheSlot = alloc_prepared_state_slot();
  if (shader_globals_changed)
  {
    shader_globals_changed = false;
    // Counted as unsigned so that wrapping is defined. When the count reaches -1, the stale mark,
    // all slots are made stale and counting restarts at 0, so no capture from an earlier round
    // passes as current.
    globals_generation = int(uint32_t(globals_generation) + 1);
    if (globals_generation == -1)
    {
      reset_prepared_states();
      globals_generation = 0;
    }
  }
  // Taken after the slot was allocated, since allocation can move the vector and leave an older
  // reference dangling.
  PreparedSlot &slot = slots[size_t(cacheSlot)];
  // The element's own generation, the slot's and the variant must all agree. On a match the same
  // pointers go out again, which lets the render-element cache recognise equal snapshots without
  // comparing bytes.
  if (preparedGen != globals_generation || slot.generation != globals_generation || slot.variantIndex != v)
  {
    stc.flags &= ~SHELEM_VPR_ARRAY_SENT;
    ShaderCaptureBuffer &snapshot = take_buffer(0);
    preparedGen = slot.generation = globals_generation;
    slot.variantIndex = v;
    const ShaderDynVariant &dv = *stc.curVariant;
    slot.shared = nullptr;
    slot.sharedSize = 0;
    // An empty instance range puts the whole capture in one snapshot; otherwise a second buffer
    // takes the shared values by which copies are matched.
    if (instFirst >= instEnd)
      exec_dynvarcode(*this, dv.code, dv.codeCount, snapshot);
    else
    {
      ShaderCaptureBuffer &shared = take_buffer(1);
      exec_dynvarcode(*this, dv.code, dv.codeCount, snapshot, shared, instFirst, instEnd);
      slot.shared = shared.bytes.data();
      slot.sharedSize = shared.size;
    }
    // Sixteen zero bytes follow the snapshot without counting in its size, so the capture must
    // leave that much room in the buffer.
    memset(snapshot.bytes.data() + snapshot.size, 0, 16);
    // Read after the capture, because a buffer that grew while being written has a new address.
    slot.snapshot = snapshot.bytes.data();
    slot.snapshotSize = snapshot.size;
  }
  out.snapshot = slot.snapshot;
  out.snapshotSize = slot.snapshotSize;
  out.sharedValues = slot.shared;
  out.sharedSize = slot.sharedSize;
  return true;
}

void ShaderElement::checkCapture(const PreparedState &a, int, const PreparedState &b)
{
  // Of the second state just the size matters: captures of different sizes are not examined, equal
  // ones have each instruction's opcode checked against the list.
  if (!stc.curVariant || a.snapshotSize != b.snapshotSize)
    return;
  static const int CAPTURE_OPS[] = {SHCOD_GET_GVEC, SHCOD_GET_GREAL, SHCOD_GET_VEC, SHCOD_GET_REAL, SHCOD_GET_LVEC,
    SHCOD_GET_GTEX, SHCOD_GET_TEX, SHCOD_VPR_ARRAY, SHCOD_GET_INT, SHCOD_GET_GINT, SHCOD_GET_LREAL};
  for (int i = 0; i < stc.curVariant->codeCount; i++)
  {
    const int op = stcode_op(stc.curVariant->code[i]);
    bool known = false;
    for (int c : CAPTURE_OPS)
      known = known || c == op;
    if (!known)
      MVU_FATAL("exec_dynvarcode: illegal instruction %d %s (index=%d)", op, stcode_opcode_name(op), i);
  }
}

void ShaderElement::drawInstances(int pass, int instFirst, int instEnd, const CachedInstance *instances, unsigned count)
{
  const int stride = instEnd - instFirst;
  if (stride <= 0)
    return;
  InstanceConstBlock block;
  block.first = uint32_t(instFirst);
  block.end = uint32_t(instEnd);
  for (unsigned j = 0; j < count; j++)
  {
    shader_lview_cache_valid = shader_wtm_cache_valid = false;
    set_shader_tm_override(instances[j].worldTmKey, instances[j].worldTm);
    // The base takes a register number to its place in the block. With range 10..14 and instance 2
    // it is 2 * 4 - 10 = -2, so register 11 lands at entry 9.
    block.base = int(j) * stride - instFirst;
    ShaderElement &e = *instances[j].elem;
    // A skipped instance leaves its stretch of the block unwritten; the others keep their places,
    // as the base depends on j alone.
    if (!e.stc.curVariant || !e.stc.curVariant->pass[pass])
      continue;
    e.stc.flags &= ~SHELEM_VPR_ARRAY_SENT; // each instance's copy gets its array, the first one's too
    e.runDrawCode(pass, instances[j].snapshot, &block);
  }
  // Only what the block holds and the device has behind instEnd goes up.
  int64_t n = int64_t(count) * stride;
  n = std::min<int64_t>(n, INSTANCE_CONST_ROOM);
  // With instEnd 250 and 256 device constants, 12 gathered entries are cut to 6.
  n = std::min<int64_t>(n, int64_t(shader_driver().desc().maxVsConsts) - instEnd);
  if (n > 0)
    shader_driver().setVsConst(instEnd, &block.data[0].x, int(n));
}

void ShaderElement::drawPrepared(int minVertex, int numVertices, int startIndex, int primCount, bool force,
  bool replayLightmaps, const PreparedState &state, int instFirst, int instEnd, const CachedInstance *instances,
  unsigned instanceCount)
{
  // The element may have been prepared again with another variant since this state was recorded,
  // so the recorded choice is put back first.
  curBlocks = state.passBlocks;
  stc.curVariant = state.variant;
  curIndex = state.variantIndex;
  if (!state.variant)
    return;
  stc.flags &= ~SHELEM_VPR_ARRAY_SENT;
  shader_lview_cache_valid = shader_wtm_cache_valid = false;
  ShaderDriver &drv = shader_driver();
  for (int p = 0, n = passCount(); p < n; p++)
  {
    const int handle = get_shader_state_block(curBlocks[p]);
    // The block is applied on the left of the test so that it takes effect even when force is set.
    if (apply_shader_state_block(handle) || force)
    {
      count_shader_set_states();
      runDrawCode(p, state.snapshot, nullptr);
      if (instanceCount > 0)
        drawInstances(p, instFirst, instEnd, instances, instanceCount);
    }
    else if (replayLightmaps)
    {
      // The state block was already current, so just the textures of the pass's draw program are
      // replayed to pick up the new lightmap.
      const ShaderStcode &prog = shader_dump.stcode.data[state.variant->pass[p]->drawStcode];
      replayTextures(prog.words, prog.count, true);
    }
    // A start index of -1 marks geometry without indices, drawn straight from its first vertex.
    if (startIndex != -1)
      drv.drawIndexed(4, minVertex, numVertices, startIndex, primCount);
    else if (!drv.draw(4, minVertex, primCount))
      MVU_FATAL("Driver3d error:\n%s", drv.lastError());
  }
}
