// The GUI render cache: the GUI material, batches of triangles that share a texture and blending,
// and the reordering of primitives into earlier batches where no later batch overlaps them, so the
// picture equals drawing every primitive in call order. Neighbouring batches of one state share a
// buffer and draw in one call: their triangles lie in it in call order, which is the true picture.
#include "guiRender_local.h"

#include <debug/mvu_fatal.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaders.h>

#include <algorithm>
#include <emmintrin.h>
#include <memory>
#include <string.h>
#include <vector>

namespace
{
// Room for a whole ordinary frame in one buffer; 16-bit indices bound the vertices.
constexpr int MAX_VERTS = 32768, MAX_FACES = 16384;

// The bounding boxes of all primitives added outside cache mode, each with the number of its
// primitive (whose batch the cache keeps), binned in a grid of logical pixels so that a query looks
// only at the boxes near the new one. Boxes beyond the grid go to its edge cells. One query answers
// for every batch at once: the walk from the newest batch stops at the newest one that holds an
// overlapping box.
class BoxGrid
{
public:
  // The cells a box touches: the first, and as many rows of as many cells; none for an empty box,
  // which overlaps nothing.
  struct Span
  {
    int first, width, rows;
  };
  // The box is {left, top, right, bottom}.
  static Span span(__m128 box)
  {
    // Left <= right and top <= bottom, false for NaN.
    if ((_mm_movemask_ps(_mm_cmple_ps(box, _mm_movehl_ps(box, box))) & 3) != 3)
      return {0, 0, 0};
    // All four cells at once; a valid box holds no NaN, and clamping to the grid's last pixel gives
    // the edge cells for boxes beyond it. CELL is a power of two: the product is exact.
    const __m128 clamped = _mm_min_ps(_mm_max_ps(box, _mm_setzero_ps()), LAST_PIXEL);
    const __m128i c = _mm_cvttps_epi32(_mm_mul_ps(clamped, PER_CELL));
    const int x0 = _mm_cvtsi128_si32(c), y0 = _mm_cvtsi128_si32(_mm_shuffle_epi32(c, 0x55));
    const int x1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(c, 0xAA)), y1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(c, 0xFF));
    return {y0 * GRID + x0, x1 - x0 + 1, y1 - y0 + 1};
  }

  void clear()
  {
    for (int i = 0; i < usedCells; i++)
      cells[used[i]] = Cell();
    usedCells = 0;
    chunk = 0;
    fresh = chunks.empty() ? nullptr : chunks[0].get();
    spare = chunks.empty() ? 0 : CHUNK;
  }
  void add(__m128 box, const Span &s, int primitive)
  {
    makeRoom(s);
    const __m128 entry = columns(box);
    int cell = s.first;
    for (int rows = s.rows; rows > 0; rows--, cell += GRID - s.width)
      for (const int end = cell + s.width; cell != end; cell++)
        addTo(cell, entry, primitive);
  }
  // Adds the box, and answers in the same walk: the newest batch (of the primitives' batches) holding
  // a box that overlaps it, when newer than floor, else floor. A cell is asked before the box joins
  // it, and no more once the answer reaches enough, past which the caller has no use for it.
  int add_and_find(__m128 box, const Span &s, int primitive, const int *batchOf, int floor, int enough)
  {
    makeRoom(s);
    int found = floor;
    const __m128 entry = columns(box);
    // The four strict tests at once: l < R.right, t < R.bottom, -r < -R.left, -b < -R.top.
    const __m128 query = negate_right_bottom(_mm_shuffle_ps(box, box, _MM_SHUFFLE(1, 0, 3, 2)));
    int cell = s.first;
    for (int rows = s.rows; rows > 0; rows--, cell += GRID - s.width)
      for (const int end = cell + s.width; cell != end; cell++)
      {
        // A box that misses the cell's bounds misses every box in it.
        if (found < enough && below(cells[cell].bounds, query))
          for (const Block *b = cells[cell].newest; b; b = b->older)
            // Most blocks hold no overlapping box, and most of their bounds miss the box.
            if (below(b->bounds, query))
              for (int hits = b->overlapping(query); hits; hits &= hits - 1)
                found = std::max(found, batchOf[b->primitive[__builtin_ctz(unsigned(hits))]]);
        addTo(cell, entry, primitive);
      }
    return found;
  }

private:
  static constexpr int GRID = 64;
  static constexpr float CELL = 32;
  static constexpr __m128 INF4 = {__builtin_inff(), __builtin_inff(), __builtin_inff(), __builtin_inff()};
  static constexpr __m128 LAST_PIXEL = {GRID * CELL - 1, GRID * CELL - 1, GRID * CELL - 1, GRID * CELL - 1};
  static constexpr __m128 PER_CELL = {1 / CELL, 1 / CELL, 1 / CELL, 1 / CELL};

  // Four boxes of a cell, each as its columns left, top, -right, -bottom (negation is exact), their
  // bounds as the cell keeps its own, and the cell's block before it. A slot not yet used is +inf,
  // which overlaps nothing; boxes held are never NaN.
  struct Block
  {
    __m128 columns[4];
    __m128 bounds;
    int primitive[4];
    const Block *older;

    // Bit k: box k is below the query on all four columns. The four compares are packed to one
    // byte a column, so that a box's four bytes compare as one word.
    int overlapping(__m128 query) const
    {
      const __m128i c01 = _mm_packs_epi32(_mm_castps_si128(_mm_cmplt_ps(columns[0], query)), _mm_castps_si128(_mm_cmplt_ps(columns[1], query)));
      const __m128i c23 = _mm_packs_epi32(_mm_castps_si128(_mm_cmplt_ps(columns[2], query)), _mm_castps_si128(_mm_cmplt_ps(columns[3], query)));
      return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_packs_epi16(c01, c23), _mm_set1_epi32(-1))));
    }
  };
  // The bounds of a cell's boxes: left, top, -right, -bottom, each the least of its boxes'; no
  // box at all overlaps nothing. Its blocks from the newest, in the pool.
  struct Cell
  {
    __m128 bounds = INF4;
    Block *newest = nullptr;
    int count = 0;
  };
  // Flips the signs of the right and bottom lanes.
  static __m128 negate_right_bottom(__m128 v) { return _mm_xor_ps(v, _mm_setr_ps(0.f, 0.f, -0.f, -0.f)); }
  static __m128 columns(__m128 box) { return negate_right_bottom(box); }
  static bool below(__m128 columns, __m128 query) { return _mm_movemask_ps(_mm_cmplt_ps(columns, query)) == 15; }
  // A block for every cell of the span (at most the whole grid) before the walk, which itself then
  // calls nothing: the rest of a chunk too small is left unused.
  void makeRoom(const Span &s)
  {
    if (spare < s.width * s.rows)
      nextChunk();
  }
  [[gnu::noinline]] void nextChunk()
  {
    if (fresh)
      chunk++;
    if (chunk == chunks.size())
      chunks.push_back(std::make_unique<Block[]>(CHUNK));
    fresh = chunks[chunk].get();
    spare = CHUNK;
  }
  void addTo(int index, __m128 columns, int primitive)
  {
    Cell &cell = cells[index];
    if (cell.count == 0)
      used[usedCells++] = index;
    const int slot = cell.count++ & 3;
    if (slot == 0)
    {
      fresh->columns[1] = fresh->columns[2] = fresh->columns[3] = fresh->bounds = INF4;
      fresh->older = cell.newest;
      cell.newest = fresh++;
      spare--;
    }
    Block &b = *cell.newest;
    b.columns[slot] = columns;
    b.primitive[slot] = primitive;
    b.bounds = _mm_min_ps(b.bounds, columns);
    cell.bounds = _mm_min_ps(cell.bounds, columns);
  }

  Cell cells[GRID * GRID];
  int used[GRID * GRID]; // the cells that hold boxes
  int usedCells = 0;
  // Every cell's blocks, in chunks that never move.
  static constexpr int CHUNK = GRID * GRID;
  std::vector<std::unique_ptr<Block[]>> chunks;
  size_t chunk = 0;
  Block *fresh = nullptr; // the next block to hand out
  int spare = 0; // blocks from fresh to the end of its chunk
};

// Texture and blend as one word, compared whole.
uint64_t state_key(int texture, int blend) { return uint64_t(uint32_t(blend)) << 32 | uint32_t(texture); }

struct Batch
{
  uint64_t state; // state_key(texture, blend)
  DynamicShadersBuffer *buffer;
  int faces;

  int texture() const { return int(uint32_t(state)); }
  int blend() const { return int(state >> 32); }
};

struct Cache
{
  std::vector<Batch> batches;
  std::vector<std::unique_ptr<DynamicShadersBuffer>> buffers;
  size_t nextBuffer = 0;
  BoxGrid boxes;
  std::vector<int> primitiveBatch; // by the primitive numbers the grid holds
  int newestCacheBatch = -1; // a cache-mode batch holds no boxes and ends every walk
  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;
  ShaderChannel channels[3] = {};
  int texVar = -1, transparentVar = -1, hasTextureVar = -1;
  int drawnBatches = 0;
};
Cache cache;

void release_material()
{
  if (cache.element)
    cache.element->delRef();
  if (cache.material)
    cache.material->delRef();
  cache.element = nullptr;
  cache.material = nullptr;
}

DynamicShadersBuffer *next_buffer()
{
  if (cache.nextBuffer == cache.buffers.size())
  {
    cache.buffers.push_back(std::make_unique<DynamicShadersBuffer>(cache.channels, 3, MAX_VERTS, MAX_FACES));
    cache.buffers.back()->setCurrentShader(cache.element);
  }
  return cache.buffers[cache.nextBuffer++].get();
}

void forget_batches()
{
  cache.batches.clear();
  cache.boxes.clear();
  cache.primitiveBatch.clear();
  cache.newestCacheBatch = -1;
  cache.nextBuffer = 0;
}

bool has_room(const DynamicShadersBuffer *b, int vertexCount, int faceCount)
{
  return b->getBatchVerts() + vertexCount <= MAX_VERTS && b->getBatchFaces() + faceCount <= MAX_FACES;
}

// A batch of the newest batch's state continues that batch's buffer while it has room. Its number.
[[gnu::noinline]] int open_batch(uint64_t state, bool withRects, int vertexCount = 0, int faceCount = 0)
{
  DynamicShadersBuffer *buffer = nullptr;
  if (!cache.batches.empty())
  {
    const Batch &last = cache.batches.back();
    if (last.state == state && has_room(last.buffer, vertexCount, faceCount))
      buffer = last.buffer;
  }
  const int number = int(cache.batches.size());
  if (!withRects)
    cache.newestCacheBatch = number;
  cache.batches.push_back({state, buffer ? buffer : next_buffer(), 0});
  return number;
}

// Whether a batch takes the primitive: its state, and room in its buffer. A full batch would draw
// early with whatever the material holds: the primitive goes elsewhere.
bool takes(const Batch &b, uint64_t state, int vertexCount, int faceCount)
{
  return b.state == state && has_room(b.buffer, vertexCount, faceCount);
}

// The oldest and the newest batch in reach that take the primitive, or -1; full: a batch of the
// state in reach had no room for it. Neighbouring batches of one state share a buffer, whose room is
// asked once.
struct Takers
{
  int first, last;
  bool full;
};
// Inline: returned from a call, the three fields are put together in memory and read back as wider
// words, which wait for the narrower stores.
[[gnu::always_inline]] inline Takers find_takers(uint64_t state, int vertexCount, int faceCount)
{
  Takers t{-1, -1, false};
  const DynamicShadersBuffer *asked = nullptr;
  bool room = false;
  const Batch *batches = cache.batches.data();
  for (int i = cache.newestCacheBatch + 1, count = int(cache.batches.size()); i < count; i++)
  {
    if (batches[i].state != state)
      continue;
    if (batches[i].buffer != asked)
    {
      asked = batches[i].buffer;
      room = has_room(asked, vertexCount, faceCount);
    }
    if (!room)
    {
      t.full = true;
      continue;
    }
    t.first = t.first < 0 ? i : t.first;
    t.last = i;
  }
  return t;
}

// The oldest batch of this state reachable without passing one that overlaps the primitive, or -1;
// the primitive's box joins the grid on the way. Only batches from the oldest one that could take it
// up to the newest one that could matter to the walk.
[[gnu::always_inline]] inline int place(__m128 box, const Takers &t, uint64_t state, int vertexCount, int faceCount)
{
  const int primitive = int(cache.primitiveBatch.size());
  const BoxGrid::Span span = BoxGrid::span(box);
  if (t.first < 0)
  {
    cache.boxes.add(box, span, primitive);
    return -1;
  }
  const int stop = cache.boxes.add_and_find(box, span, primitive, cache.primitiveBatch.data(), t.first - 1, t.last);
  if (stop < t.first)
    return t.first;
  for (int i = stop + 1; i <= t.last; i++)
    if (takes(cache.batches[size_t(i)], state, vertexCount, faceCount))
      return i;
  return -1;
}

// uint16_t(from[i] + base), several at once: the low halves are sign-extended so that the signed
// pack keeps their bits.
__m128i low_halves(const int *from, __m128i base)
{
  const __m128i v = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), base);
  return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

void copy_indices(uint16_t *to, const int *from, int count, int base)
{
  const __m128i b = _mm_set1_epi32(base);
  int i = 0;
  for (; i + 8 <= count; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packs_epi32(low_halves(from + i, b), low_halves(from + i + 4, b)));
  if (i + 4 <= count)
  {
    const __m128i four = low_halves(from + i, b);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to + i), _mm_packs_epi32(four, four));
    i += 4;
  }
  for (; i < count; i++)
    to[i] = uint16_t(from[i] + base);
}

// Quad k's triangles {0, 2, 1, 2, 0, 3} from vertex base + 4k. A batch holds fewer than 32768
// vertices, so each index fits its 16 bits and adding the base to several at once carries into none.
inline void write_quad_indices(uint16_t *to, int quads, int base)
{
  int k = 0;
  if (quads >= 4) // four quads' 24 indices in three stores
  {
    const __m128i p0 = _mm_setr_epi16(0, 2, 1, 2, 0, 3, 4, 6), p1 = _mm_setr_epi16(5, 6, 4, 7, 8, 10, 9, 10);
    const __m128i p2 = _mm_setr_epi16(8, 11, 12, 14, 13, 14, 12, 15);
    for (__m128i b = _mm_set1_epi16(short(base)); k + 4 <= quads; k += 4, to += 24, b = _mm_add_epi16(b, _mm_set1_epi16(16)))
    {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_add_epi16(p0, b));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 8), _mm_add_epi16(p1, b));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16), _mm_add_epi16(p2, b));
    }
  }
  for (base += 4 * k; k < quads; k++, to += 6, base += 4)
  {
    const uint64_t b = uint64_t(uint16_t(base)) * 0x0001000100010001ull;
    const uint64_t head = 0x0002000100020000ull + b;
    const uint32_t tail = 0x00030000u + uint32_t(b);
    memcpy(to, &head, sizeof(head));
    memcpy(to + 4, &tail, sizeof(tail));
  }
}

// The indices go into the batch's buffer at once (null ones: quads); the caller writes the vertices
// where it is told, which saves a copy of them.
[[gnu::always_inline]] inline GuiVertex *reserve(Batch &b, int vertexCount, const int *indices, int faceCount)
{
  void *verts = nullptr;
  uint16_t *to = nullptr;
  int base = 0;
  b.buffer->reserveFaces(&verts, vertexCount, &to, faceCount, &base);
  b.faces += faceCount;
  if (to && indices)
    copy_indices(to, indices, faceCount * 3, base);
  else if (to)
    write_quad_indices(to, faceCount / 2, base);
  return static_cast<GuiVertex *>(verts);
}

void draw_batches()
{
  if (cache.batches.empty())
    return;
  const DynamicShadersBuffer *drawn = nullptr;
  for (Batch &b : cache.batches)
  {
    cache.drawnBatches++;
    if (b.buffer == drawn)
      continue; // drawn with the batch before it
    drawn = b.buffer;
    cache.material->setIntVariable(cache.transparentVar, b.blend());
    const int texture = b.texture();
    if (texture == -1)
      cache.material->setIntVariable(cache.hasTextureVar, 0);
    else
    {
      const bool fontTex = texture <= -2;
      cache.material->setTextureVariable(cache.texVar, fontTex ? -2 - texture : texture);
      cache.material->setIntVariable(cache.hasTextureVar, fontTex ? 2 : 1);
    }
    b.buffer->flush();
  }
  forget_batches();
  cache.material->setTextureVariable(cache.texVar, -1);
}
} // namespace

namespace guirender
{
void cache_set_material(ShaderMaterial *material)
{
  if (material == cache.material)
    return;
  if (cache.material)
    draw_batches();
  material->addRef();
  release_material();
  cache.material = material;
  if (!material->checkChannels(cache.channels, 3))
    MVU_FATAL("StdGuiRender - invalid channels for shader '%s'!", material->getShaderClassName());
  cache.element = material->makeElem();
  cache.element->addRef();
  for (auto &b : cache.buffers)
    b->setCurrentShader(cache.element);
}

GuiVertex *cache_add_faces(int vertexCount, const int *indices, int faceCount, __m128 box, int texture, bool blend)
{
  if (!cache.element)
    return nullptr; // no device to draw on
  const uint64_t state = state_key(texture, blend);
  int target = place(box, find_takers(state, vertexCount, faceCount), state, vertexCount, faceCount);
  if (target < 0)
    target = open_batch(state, true, vertexCount, faceCount);
  cache.primitiveBatch.push_back(target);
  return reserve(cache.batches[size_t(target)], vertexCount, indices, faceCount);
}

void cache_add_quads(const __m128 *boxes, int count, int texture, bool blend, GuiVertex **to)
{
  const uint64_t state = state_key(texture, blend);
  Takers t = cache.element ? find_takers(state, 4 * count, 2 * count) : Takers{-1, -1, true};
  // While every batch that could take one of the quads, or lend its buffer to a new one, has room
  // for all of them, each quad is answered as it would be alone: the batches that take the first
  // take the others, and so does a batch one of them opens.
  if (!t.full && !cache.batches.empty() && int(cache.batches.size()) - 1 == cache.newestCacheBatch)
  {
    const Batch &b = cache.batches.back();
    t.full = b.state == state && !has_room(b.buffer, 4 * count, 2 * count);
  }
  // A run of quads that join one batch takes its room at once, before anything asks what a buffer
  // really holds: a new batch, which chooses its buffer by that.
  int i = 0, runStart = 0, runTarget = -1;
  const auto reserveRun = [&](int end) {
    if (end == runStart)
      return;
    GuiVertex *v = reserve(cache.batches[size_t(runTarget)], 4 * (end - runStart), nullptr, 2 * (end - runStart));
    for (int k = runStart; k < end; k++)
      to[k] = v ? v + 4 * (k - runStart) : nullptr;
    runStart = end;
  };
  for (; i < count && !t.full; i++)
  {
    int target = place(boxes[i], t, state, 4, 2);
    if (target < 0)
    {
      reserveRun(i);
      target = open_batch(state, true, 4, 2);
      t.first = t.first < 0 ? target : t.first;
      t.last = target;
      t.full = !has_room(cache.batches[size_t(target)].buffer, 4 * (count - i), 2 * (count - i));
    }
    if (target != runTarget)
    {
      reserveRun(i);
      runTarget = target;
    }
    cache.primitiveBatch.push_back(target);
  }
  reserveRun(i);
  for (; i < count; i++)
    to[i] = cache_add_faces(4, nullptr, 2, boxes[i], texture, blend);
}

GuiVertex *cache_add_to_open(int vertexCount, const int *indices, int faceCount)
{
  if (!cache.element || cache.batches.empty())
    return nullptr;
  int open = int(cache.batches.size()) - 1;
  if (!has_room(cache.batches.back().buffer, vertexCount, faceCount))
    open = open_batch(cache.batches.back().state, false, vertexCount, faceCount);
  return reserve(cache.batches[size_t(open)], vertexCount, indices, faceCount);
}

void cache_set_open_blend()
{
  if (!cache.batches.empty())
    cache.batches.back().state = state_key(cache.batches.back().texture(), 1);
}

void cache_release()
{
  forget_batches();
  release_material();
  for (auto &b : cache.buffers)
    b->close();
  cache.buffers.clear();
  cache.nextBuffer = 0;
  guirender::state().cacheMode = false;
}
} // namespace guirender

namespace StdGuiRender
{
void start_cache()
{
  flush_cache();
  if (cache.element)
    open_batch(state_key(guirender::state().texture, 0), false);
  guirender::state().cacheMode = true;
}

void end_cache()
{
  if (cache.material)
    draw_batches();
  guirender::state().cacheMode = false;
}

void flush_cache()
{
  if (cache.material)
    draw_batches();
  if (guirender::state().cacheMode && cache.element)
    open_batch(state_key(guirender::state().texture, 0), false);
}

void set_default_states()
{
  release_material();
  forget_batches();
  cache.texVar = get_shader_variable_id("tex");
  cache.transparentVar = get_shader_variable_id("transparent");
  cache.hasTextureVar = get_shader_variable_id("hasTexture");
  cache.channels[0] = {CHANNEL_FLOAT2, CHANNEL_USAGE_POSITION, 0};
  cache.channels[1] = {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0};
  cache.channels[2] = {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0};
}

int get_batch_count() { return int(cache.batches.size()); }

BatchInfo get_batch_info(int index)
{
  const Batch &b = cache.batches.at(size_t(index));
  return {b.texture(), b.blend(), b.faces};
}

int get_drawn_batch_count() { return cache.drawnBatches; }
} // namespace StdGuiRender
