// The render-element cache: items recorded while shader meshes are traversed, sorted at the flush
// and drawn in batches that join neighbouring elements of one block or instance copies of one element.
#include <shaders/mvu_rElemCache.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <console/mvu_console.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>

#include <string.h>
#include <utility>

// Records elements to draw, then sorts and draws them together in a flush. Between flushes,
// addItem and prepareItem fill items with a state snapshot, the current world matrix and a sort
// key. The flush sorts indices to the items, and Flusher walks them, growing a batch by joins or
// by instances until an item fits neither, and then draws it. Batches point into the item array
// and the snapshot pools, so both stay untouched until the flush has drawn everything and resets
// them.
bool RElemCache::joinVertexBuffers = true, RElemCache::instancingEnabled = true, RElemCache::sortTransparent = true,
     RElemCache::instancingVis = false;

namespace
{
constexpr int STREAM_INDEXED_DATA = 0x40000000, STREAM_INSTANCE_DATA = int(0x80000000u);

bool enabled = true;
Tab<RElemCache::Item, 128> items(main_allocator);
// Items below this count are live; those above are kept for reuse, so a new frame need not
// allocate them again.
int items_used = 0;
Tab<int> sort_order(main_allocator);
Tab<CachedInstance, 8> instances(data_allocator);
int order_counter = 0;
// Key 0 means the identity matrix; other keys come from the counter, a new one for each matrix
// set.
int cur_tm_key = 0, tm_counter = 0;
TMatrix cur_tm = TMatrix::IDENT;
Vbuffer *instance_index_vb = nullptr;
int instancing_vid = -1;

void set_instancing_global()
{
  if (instancing_vid >= 0)
    set_shader_global_int(instancing_vid, RElemCache::instancingEnabled ? 1 : 0);
}

// Same pointer, or the same size and bytes.
bool equal_bytes(const uint8_t *a, int aSize, const uint8_t *b, int bSize)
{
  return a == b || (aSize == bSize && (aSize == 0 || memcmp(a, b, size_t(aSize)) == 0));
}

int compare_bytes(const uint8_t *a, int aSize, const uint8_t *b, int bSize)
{
  if (a == b)
    return 0;
  // Size decides before content, so memcmp runs over equal lengths and the result is a consistent
  // order for sorting.
  if (aSize != bSize)
    return aSize < bSize ? -1 : 1;
  return aSize ? memcmp(a, b, size_t(aSize)) : 0;
}

template <class T>
int compare(const T &a, const T &b)
{
  return a < b ? -1 : b < a ? 1 : 0;
}

void quick_sort(int *order, int lo, int hi)
{
  while (lo < hi)
  {
    // The pivot refers to the item itself, not to a place in the order array, so the swaps below
    // cannot change it. Keys 3, 1, 2 take pivot 1, become 1, 3, 2 and split into 0..0 and 1..2.
    const RElemCache::Item &pivot = items[order[(lo + hi) / 2]];
    int i = lo, j = hi;
    while (i <= j)
    {
      while (RElemCache::compareItems(items[order[i]], pivot) < 0)
        i++;
      while (RElemCache::compareItems(items[order[j]], pivot) > 0)
        j--;
      // Equal positions are swapped too, which moves both indices past each other and ends the
      // loop.
      if (i <= j)
        std::swap(order[i++], order[j--]);
    }
    // The smaller side recurses, the larger one loops: the depth stays logarithmic.
    if (j - lo < hi - i)
    {
      quick_sort(order, lo, j);
      lo = i;
    }
    else
    {
      quick_sort(order, i, hi);
      hi = j;
    }
  }
}

struct Batch
{
  // Null when no batch is open; draw then has nothing to do.
  const RElemCache::Item *first = nullptr;
  unsigned instanceCount = 0;
  int nextOrdinal = 0;
  int minVertex = 0, endVertex = 0;
  int primCount = 0;
  int instFirst = 0, instEnd = 0;
};

CachedInstance instance_of(const RElemCache::Item &item)
{
  // The matrix is passed by address, so the item array must not grow while these records are in
  // use.
  return {item.elem->e, item.state.snapshotSize ? item.state.snapshot : nullptr, &item.worldTm, item.worldTmKey};
}

class Flusher
{
public:
  void run(const int *order, int n)
  {
    for (int k = 0; k < n; k++)
    {
      const RElemCache::Item &item = items[order[k]];
      if (k == 0)
        start(item);
      else if (!join(item) && !instance(item))
      {
        draw();
        start(item);
      }
    }
    draw();
    // Both streams go back to plain stepping, so that drawing after the flush is not repeated per
    // instance.
    Driver3d::setStreamFreq(0, 0, 1);
    Driver3d::setStreamFreq(1, 0, 1);
  }

private:
  Batch b;
  const GlobalVertexData *bound = nullptr;
  bool boundInstanced = false;
  bool dirty = true, firstBatch = true, streamFreqSet = false;
  const RElemCache::Item *prevFirst = nullptr;
  ILightmapSource *lightmap = nullptr;

  void start(const RElemCache::Item &item)
  {
    b.first = &item;
    b.instanceCount = 1;
    b.nextOrdinal = item.elem->vdOrderIndex + 1;
    b.minVertex = item.elem->startVertex;
    b.endVertex = item.elem->startVertex + item.elem->numVertex;
    b.primCount = item.elem->numFace;
    // With instancing switched off the range is 0..0, which sends the batch down the plain path in
    // draw.
    b.instFirst = RElemCache::instancingEnabled ? item.instFirst : 0;
    b.instEnd = RElemCache::instancingEnabled ? item.instEnd : 0;
    instances.clear();
    instances.append(instance_of(item));
  }

  bool join(const RElemCache::Item &item)
  {
    const RElemCache::Item &f = *b.first;
    // One draw call has one matrix, block, element and snapshot, so all must match. The ordinal
    // must be the next one, since the joined draw keeps the first start index and relies on the
    // faces following on. A batch that already holds instances cannot be joined.
    if (!RElemCache::joinVertexBuffers || b.instanceCount != 1 || item.worldTmKey != f.worldTmKey ||
        item.elem->vertexData != f.elem->vertexData || item.elem->e != f.elem->e ||
        !equal_bytes(item.state.snapshot, item.state.snapshotSize, f.state.snapshot, f.state.snapshotSize) ||
        item.elem->vdOrderIndex != b.nextOrdinal)
      return false;
    b.nextOrdinal++;
    // Vertices 100..140 with 20 faces joined by 140..170 with 10 become 100..170 with 30 faces.
    b.minVertex = std::min(b.minVertex, item.elem->startVertex);
    b.endVertex = std::max(b.endVertex, item.elem->startVertex + item.elem->numVertex);
    b.primCount += item.elem->numFace;
    return true;
  }

  bool instance(const RElemCache::Item &item)
  {
    const RElemCache::Item &f = *b.first;
    // A face count that differs from the first element's marks a batch already grown by joins,
    // which cannot be repeated as instances. An instEnd of 0 means no usable constant range.
    // Snapshots may differ here, because each instance's constants are written separately; the
    // shared values may not.
    if (!RElemCache::instancingEnabled || b.primCount != f.elem->numFace || b.instanceCount >= RElemCache::MAX_INSTANCES ||
        !shader_instancing_admits(b.instFirst, b.instEnd, int(b.instanceCount)) || item.instEnd == 0 || f.instEnd == 0 ||
        item.elem->vertexData != f.elem->vertexData || item.elem->vdOrderIndex != f.elem->vdOrderIndex ||
        item.elem->e != f.elem->e ||
        !equal_bytes(item.state.sharedValues, item.state.sharedSize, f.state.sharedValues, f.state.sharedSize))
      return false;
    instances.append(instance_of(item));
    b.instanceCount++;
    return true;
  }

  void draw()
  {
    if (!b.first)
      return;
    const RElemCache::Item &f = *b.first;
    const ShaderMesh::RElem &r = *f.elem;
    if (set_shader_tm_override(f.worldTmKey, &f.worldTm))
      dirty = true;
    const bool instanced = b.instEnd > b.instFirst;
    if (RElemCache::instancingEnabled)
    {
      if (instanced)
      {
        // Each instance's constants must be written again, even if the state block is unchanged.
        if (b.instanceCount > 1)
          dirty = true;
        Driver3d::setvsrc(1, instance_index_vb, 4);
        Driver3d::setStreamFreq(0, STREAM_INDEXED_DATA, int(b.instanceCount));
        // The setting for stream 1 is the same for every instanced batch, so it is made once until
        // a plain batch undoes it; the count on stream 0 changes with each batch.
        if (!streamFreqSet)
          Driver3d::setStreamFreq(1, STREAM_INSTANCE_DATA, 1);
        streamFreqSet = true;
      }
      else if (streamFreqSet)
      {
        Driver3d::setStreamFreq(0, 0, 1);
        Driver3d::setStreamFreq(1, 0, 1);
        streamFreqSet = false;
        dirty = true;
      }
    }
    const bool bindInstanced = RElemCache::instancingEnabled && instanced;
    // Rebinding is needed for a new block and also for the same block when the instanced mode
    // changes.
    if (r.vertexData != bound || bindInstanced != boundInstanced)
    {
      r.vertexData->bind(bindInstanced);
      bound = r.vertexData;
      boundInstanced = bindInstanced;
    }
    // State is sent in full for the first batch, after a change noted above, for vector arrays,
    // whose contents the snapshot comparison does not cover, and when variant or snapshot differ
    // from the batch before.
    bool force = firstBatch || dirty || f.state.hasVprArray ||
                 (prevFirst && (f.state.variantIndex != prevFirst->state.variantIndex ||
                                 !equal_bytes(f.state.snapshot, f.state.snapshotSize, prevFirst->state.snapshot,
                                   prevFirst->state.snapshotSize)));
    // A forced draw runs the whole draw code anyway, so the lighter texture replay is requested
    // just for unforced ones.
    const bool lightmapChanged = !force && f.lightmapSource != lightmap;
    lightmap = f.lightmapSource;
    set_current_lightmap_source(lightmap);
    // The instanced path writes every instance's constants, the first one's too.
    const unsigned count = instanced && RElemCache::instancingEnabled ? b.instanceCount : 0;
    r.e->drawPrepared(b.minVertex, b.endVertex - b.minVertex, r.startIndex, b.primCount, force, lightmapChanged,
      f.state, b.instFirst, b.instEnd, instances.begin(), count);
    dirty = false;
    firstBatch = false;
    prevFirst = &f;
    b.first = nullptr;
  }
};

class RElemCacheConsole final : public ConsoleProcessor
{
public:
  RElemCacheConsole() : ConsoleProcessor(1000) {}
  void destroy() override { delete this; }
  void fillCmdList(ConsoleStrList &list) override
  {
    for (const char *name : {"relem_cache", "sort_trans", "vb_join", "inst", "inst_vis"})
      list.append(clone_string(name, string_allocator));
  }
  bool printHelp(const char **argv, int argc) override
  {
    if (argc < 1 || strcmp(argv[0], "relem_cache") != 0)
      return false;
    console::print("\nrelem_cache 1|0");
    return true;
  }
  bool processCommand(const char **argv, int argc) override
  {
    if (argc < 1)
      return false;
    const char *cmd = argv[0];
    const bool hasArg = argc > 1;
    // An argument sets the switch, no argument flips it; sort_trans does not use this and flips
    // each time.
    auto next = [&](bool cur) { return hasArg ? console::to_bool(argv[1]) : !cur; };
    if (strcmp(cmd, "relem_cache") == 0)
    {
      RElemCache::setEnabled(next(RElemCache::isEnabled()));
      console::print("\nrelem_cache = %d", RElemCache::isEnabled());
    }
    else if (strcmp(cmd, "sort_trans") == 0)
    {
      RElemCache::sortTransparent = !RElemCache::sortTransparent;
      console::print("\nsortTransEnable is %d", RElemCache::sortTransparent);
    }
    else if (strcmp(cmd, "vb_join") == 0)
    {
      RElemCache::joinVertexBuffers = next(RElemCache::joinVertexBuffers);
      console::print("\nenableJoinVB = %d", RElemCache::joinVertexBuffers);
    }
    else if (strcmp(cmd, "inst") == 0)
    {
      RElemCache::instancingEnabled = next(RElemCache::instancingEnabled);
      console::print("\nisInstancingEnabled = %d", RElemCache::instancingEnabled);
    }
    else if (strcmp(cmd, "inst_vis") == 0)
    {
      RElemCache::instancingVis = next(RElemCache::instancingVis);
      console::print("\nisInstancingVisEnabled = %d", RElemCache::instancingVis);
    }
    else
      return false;
    return true;
  }
};
RElemCacheConsole *console_processor = nullptr;
} // namespace

bool RElemCache::isEnabled() { return enabled; }

bool RElemCache::setEnabled(bool on)
{
  const bool was = enabled;
  enabled = on;
  // Switching on from off starts empty, so items recorded before the cache was disabled are not
  // drawn later.
  if (on && !was)
    reset();
  return was;
}

void RElemCache::reset()
{
  items_used = 0;
  cur_tm_key = 0;
  tm_counter = 0;
  order_counter = 0;
  // The pools are about to be reused under snapshots that slots still point to; the flag makes
  // every slot count as outdated at the next prepareState.
  shader_globals_changed = true;
  reset_shader_snapshot_pools();
  set_instancing_global();
}

RElemCache::Item *RElemCache::addItem()
{
  if (!enabled)
    MVU_FATAL("cannot addItem - cache disabled!");
  if (items_used == items.size())
  {
    Item fresh = {};
    fresh.sortKey = -1;
    items.append(fresh);
  }
  // The pointer holds until the next addItem, which may move the array. A reused item keeps its
  // old fields apart from the lightmap source, so the caller must set elem before prepareItem.
  Item *item = &items[items_used++];
  item->lightmapSource = nullptr;
  return item;
}

void RElemCache::dropLastItem()
{
  if (items_used > 0)
    items_used--;
}

bool RElemCache::prepareItem(Item *item, int stage)
{
  int first = 0, end = 0;
  if (instancingEnabled && item->elem->mat)
  {
    if (!item->elem->mat->getIntVariable(instancing_const_begin_vid, first))
      first = 0;
    if (!item->elem->mat->getIntVariable(instancing_const_end_vid, end))
      end = 0;
  }
  // The range is kept in bytes, so its ends must lie in 0..255; an end of 256 would become 0 and
  // read as no range.
  item->instFirst = uint8_t(first);
  item->instEnd = uint8_t(end);
  if (!item->elem->e->prepareState(item->state, item->instFirst, item->instEnd))
    return false;
  item->worldTmKey = cur_tm_key;
  // Under key 0 the matrix is not copied, and worldTm may hold the value of an earlier use.
  if (cur_tm_key)
    item->worldTm = cur_tm;
  // The order fills the upper bits and the stage the lower ten: order 3 and stage 5 give 3 * 1024
  // + 5 = 3077. The order must stay below 2097152 for the key to remain positive as a signed
  // number; a reset sets it back to 0.
  item->sortKey = int32_t((uint32_t(order_counter) << 10) | uint32_t(stage & 0x3FF));
  return true;
}

void RElemCache::setWorldTm(const TMatrix &tm)
{
  if (!enabled)
  {
    Driver3d::settm43(Driver3d::TM_WORLD, tm);
    return;
  }
  // Identity is recognised by address, not by value: an equal matrix stored elsewhere gets a key
  // of its own.
  if (&tm == &TMatrix::IDENT)
  {
    if (cur_tm_key)
      shader_globals_changed = true;
    cur_tm_key = 0;
    return;
  }
  // Elements recorded under one call share a key and can be joined; setting an equal matrix again
  // gives a new key and prevents it.
  cur_tm_key = ++tm_counter;
  cur_tm = tm;
}

void RElemCache::nextOrder() { order_counter++; }

int RElemCache::compareItems(const Item &a, const Item &b)
{
  const ShaderElement *ea = a.elem->e, *eb = b.elem->e;
  // The key comes first, so sorting never moves an item across a recorded order or stage. The
  // comparisons after it merely gather items that can share state.
  if (int c = compare(a.sortKey, b.sortKey))
    return c;
  if (int c = compare(ea->stc.variant, eb->stc.variant))
    return c;
  if (int c = compare(ea, eb))
    return c;
  if (int c = compare(a.state.hasVprArray, b.state.hasVprArray))
    return c;
  if (int c = compare(a.state.variantIndex, b.state.variantIndex))
    return c;
  // With instancing on, copies gather by their shared values, as their full snapshots may differ;
  // otherwise whole snapshots are compared, as joining requires.
  const int c = instancingEnabled
                  ? compare_bytes(a.state.sharedValues, a.state.sharedSize, b.state.sharedValues, b.state.sharedSize)
                  : compare_bytes(a.state.snapshot, a.state.snapshotSize, b.state.snapshot, b.state.snapshotSize);
  if (c)
    return c;
  if (int d = compare(static_cast<const void *>(a.elem->vertexData), static_cast<const void *>(b.elem->vertexData)))
    return d;
  // Ordinals come last, so that elements of one block stand in the sequence join expects and equal
  // ordinals stand side by side for instancing.
  return compare(a.elem->vdOrderIndex, b.elem->vdOrderIndex);
}

void RElemCache::flush()
{
  if (!enabled || items_used == 0)
  {
    unbind_current_shaders();
    return;
  }
  reset_shader_transforms();
  sort_order.clear();
  for (int i = 0; i < items_used; i++)
    sort_order.append(i);
  quick_sort(sort_order.begin(), 0, items_used - 1);

  // Each batch sets the lightmap source recorded with its first item, so the caller's source is
  // put aside and restored after the flush.
  ILightmapSource *savedLightmap = get_current_lightmap_source();
  set_current_lightmap_source(nullptr);
  const bool savedReplay = shader_relem_cache_enabled;
  shader_relem_cache_enabled = true;
  Flusher().run(sort_order.begin(), items_used);
  shader_relem_cache_enabled = savedReplay;
  // Must follow the run: the batches read items and snapshots that the reset releases for reuse.
  reset();
  unbind_current_shaders();
  set_current_lightmap_source(savedLightmap);
}

void RElemCache::initInstancing()
{
  instancingEnabled = (shader_driver().desc().caps2 & DDCAPS2_INSTANCING) != 0;
  instancing_vid = get_shader_variable_id("instancing");
  set_instancing_global();
  // A repeated init drops the former buffer before creating a new one.
  releaseInstancing();
  if (Driver3d::is_driver_created())
  {
    instance_index_vb = Driver3d::create_vb(0, MAX_INSTANCES * 4, 0);
    void *p = nullptr;
    if (!instance_index_vb || !instance_index_vb->lock(0, 0, &p, 0))
      MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
    for (int i = 0; i < MAX_INSTANCES; i++)
      memset(static_cast<uint8_t *>(p) + i * 4, i, 4);
    instance_index_vb->unlock();
  }
  // The count comes from the dump, so the module calls this after loading it.
  stcode_reserve_registers(shader_dump.registerCount);
}

void RElemCache::releaseInstancing()
{
  if (instance_index_vb)
    instance_index_vb->destroy();
  instance_index_vb = nullptr;
}

void RElemCache::countSetStates() { count_shader_set_states(); }

void RElemCache::registerConsole()
{
  // The processor is created and registered once; later calls change nothing.
  if (console_processor)
    return;
  console_processor = new RElemCacheConsole;
  console::add_processor(console_processor);
}

int RElemCache::itemsInUse() { return items_used; }
int RElemCache::currentWorldTmKey() { return cur_tm_key; }
