// Shadow geometry per caster: the faces of the leaves that meet the caster's grown box, cut into
// index buffers of their own per vertex buffer and kept in a small cache that expires by time.
#include <scene/mvu_sceneShadows.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>

#include <algorithm>
#include <math.h>
#include <string.h>

namespace
{
// Finds or builds the shadow geometry for a caster's box. A cached entry that fits is reused;
// otherwise the tree is walked for leaves meeting the grown box, their elements are sorted into
// runs sharing a vertex and an index buffer, and each run's faces are copied into a new index
// buffer over the scene's own vertices. Use renews an entry's expiry, while update deletes entries
// over the limit or out of time, so a pointer from prepareForCaster must not be kept across
// update.
constexpr float ENTRY_GROWTH = 1.0f;
// About 84 degrees: with a light direction given, faces turned further than that from the light
// are left out.
constexpr float MIN_LIT_COSINE = 0.1f;
constexpr int MAX_RUN_INDICES = 65536;

float diagonal_sq(const BBox3 &b)
{
  const Point3 d = b.lim[1] - b.lim[0];
  return d * d;
}

bool contains(const BBox3 &outer, const BBox3 &inner)
{
  for (int a = 0; a < 3; a++)
    if (outer.lim[0][a] > inner.lim[0][a] || outer.lim[1][a] < inner.lim[1][a])
      return false;
  return true;
}

// Touching boxes overlap.
bool overlaps(const BBox3 &a, const BBox3 &b)
{
  for (int k = 0; k < 3; k++)
    if (a.lim[0][k] > b.lim[1][k] || a.lim[1][k] < b.lim[0][k])
      return false;
  return true;
}

[[noreturn]] void driver_failure(int line)
{
  set_fatal_location(MVU_SOURCE_UNIT, line);
  fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
}

// Shared between builds.
std::vector<const ShadowTreeElement *> gathered;

Point3 vertex_position(const uint8_t *vertices, int stride, int index)
{
  float p[3];
  memcpy(p, vertices + size_t(index) * size_t(stride), sizeof(p));
  return {p[0], p[1], p[2]};
}

// The faces of the run copied into the piece's indices (all, or those lit from lightDir); their count.
// With lightDir the copied faces' corners are added to bounds.
int copy_faces(const ShadowTreeElement *const *run, int runLength, const uint16_t *src, const uint8_t *vertices, int vertexCount,
  const Point3 *lightDir, uint16_t *out, BBox3 &bounds)
{
  const Point3 toLight = lightDir ? -lightDir->normalized() : Point3();
  int copied = 0;
  for (int r = 0; r < runLength; r++)
    for (uint16_t f : run[r]->faces)
    {
      const uint16_t *tri = src + 3 * size_t(f);
      if (lightDir)
      {
        const int stride = run[r]->stride;
        // Corners are checked only in this branch, since without a light direction no vertex is
        // read.
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount)
          continue;
        const Point3 p0 = vertex_position(vertices, stride, tri[0]), p1 = vertex_position(vertices, stride, tri[1]),
                     p2 = vertex_position(vertices, stride, tri[2]);
        // The winding decides the side: corners (0,0,0), (1,0,0), (0,1,0) give normal (0,0,1), so
        // light travelling along (0,0,-1) has cosine 1 and keeps the face, while (0,0,1) gives -1
        // and drops it.
        const Point3 n = ((p1 - p0) % (p2 - p0)).normalized();
        if (n * toLight < MIN_LIT_COSINE)
          continue;
        bounds += p0;
        bounds += p1;
        bounds += p2;
      }
      memcpy(out + 3 * copied, tri, 3 * sizeof(uint16_t));
      copied++;
    }
  return copied;
}

void build_piece(ShadowGeomEntry &entry, const ShadowTreeElement *const *run, int runLength, int faces, const Point3 *lightDir)
{
  const ShadowTreeElement &first = *run[0];
  // Room for all the run's faces at three 16-bit indices each; fewer may be copied, and the piece
  // records the real count.
  Ibuffer *ib = Driver3d::create_ib(6 * faces, 0);
  if (!ib)
    driver_failure(__LINE__);
  uint16_t *out = nullptr, *src = nullptr;
  void *vertices = nullptr;
  if (!ib->lock(0, 6 * faces, &out, 0))
    driver_failure(__LINE__);
  if (!first.ib->lock(0, 0, &src, VBLOCK_READONLY))
    driver_failure(__LINE__);
  if (lightDir && !first.vb->lock(0, 0, &vertices, VBLOCK_READONLY))
    driver_failure(__LINE__);
  const int vertexCount = lightDir ? first.vb->ressize() / first.stride : 0;
  const int copied =
    copy_faces(run, runLength, src, static_cast<const uint8_t *>(vertices), vertexCount, lightDir, out, entry.bounds);
  ib->unlock();
  first.ib->unlock();
  if (lightDir)
    first.vb->unlock();
  if (!copied)
  {
    ib->destroy();
    return;
  }
  entry.pieces.push_back({ib, first.vb, first.vdecl, first.stride, copied});
}
} // namespace

void SceneShadowReceiver::gatherLeaves(const ShadowTreeNode *node, int level, const BBox3 &box,
  std::vector<const ShadowTreeLeaf *> &out) const
{
  for (void *child : node->children)
  {
    if (!child)
      continue;
    // Children are untyped pointers, so depth alone tells leaves from nodes and must match the
    // tree: with depth 1 the root's children are leaves, with depth 2 its grandchildren.
    if (level + 1 == depth)
    {
      const ShadowTreeLeaf *leaf = static_cast<const ShadowTreeLeaf *>(child);
      if (overlaps(leaf->box, box))
        out.push_back(leaf);
    }
    else
    {
      const ShadowTreeNode *n = static_cast<const ShadowTreeNode *>(child);
      if (overlaps(n->box, box))
        gatherLeaves(n, level + 1, box, out);
    }
  }
}

ShadowGeomEntry *SceneShadowReceiver::buildEntry(const BBox3 &casterBox, const Point3 *lightDir)
{
  ShadowGeomEntry *entry = new ShadowGeomEntry;
  // Stored even if no piece results, so that the same caster finds the empty entry instead of
  // walking the tree again.
  entries.push_back(entry);
  const Point3 grow(ENTRY_GROWTH, ENTRY_GROWTH, ENTRY_GROWTH);
  // A caster may drift by up to one unit along each axis and still fit this box.
  entry->box.lim[0] = casterBox.lim[0] - grow;
  entry->box.lim[1] = casterBox.lim[1] + grow;
  entry->casterDiagSq = diagonal_sq(casterBox);
  reset_shadow_expiry(entry->expiry);
  // Without a light direction no vertex is read: the entry stays unbounded.
  if (lightDir)
    entry->bounds.setEmpty();
  if (!root)
    return entry;

  std::vector<const ShadowTreeLeaf *> leaves;
  gatherLeaves(root, 0, entry->box, leaves);
  gathered.clear();
  for (const ShadowTreeLeaf *leaf : leaves)
    for (const ShadowTreeElement &e : leaf->elements)
      if (!(e.flags & 1))
        gathered.push_back(&e);
  std::sort(gathered.begin(), gathered.end(), [](const ShadowTreeElement *a, const ShadowTreeElement *b) { return a->vb < b->vb; });

  // The sort orders by vertex buffer only, so a change of index buffer also ends a run: (V1,I1),
  // (V1,I1), (V1,I2), (V2,I2) make three runs, starting at 0, 2 and 3.
  for (size_t start = 0, end; start < gathered.size(); start = end)
  {
    int64_t faces = 0;
    for (end = start; end < gathered.size() && gathered[end]->vb == gathered[start]->vb && gathered[end]->ib == gathered[start]->ib; end++)
      faces += int64_t(gathered[end]->faces.size());
    const Ibuffer *ib = gathered[start]->ib;
    // Pieces hold 16-bit indices, so runs over a 32-bit index buffer are skipped whole, as are
    // those above 21845 faces (65535 indices).
    if (!faces || 3 * faces > MAX_RUN_INDICES || !ib || (ib->getFlags() & VBCF_INDEX32))
      continue;
    build_piece(*entry, &gathered[start], int(end - start), int(faces), lightDir);
  }
  return entry;
}

ShadowGeomEntry *SceneShadowReceiver::prepareForCaster(const BBox3 &casterBox, const Point3 *lightDir)
{
  // Squared, so the entry's caster may have had up to twice this diagonal: for a diagonal of 3 the
  // limit is 36, which admits an entry made for 6 but not for 7 (49).
  const float reuseLimit = 4 * diagonal_sq(casterBox);
  ShadowGeomEntry *entry = nullptr;
  for (ShadowGeomEntry *e : entries)
    if (contains(e->box, casterBox) && e->casterDiagSq <= reuseLimit)
    {
      entry = e;
      reset_shadow_expiry(entry->expiry);
      break;
    }
  if (!entry)
    entry = buildEntry(casterBox, lightDir);
  return entry->pieces.empty() ? nullptr : entry;
}

void SceneShadowReceiver::update(int)
{
  while (entries.size() > size_t(SHADOW_CACHE_MAX_ENTRIES))
  {
    auto oldest = std::min_element(entries.begin(), entries.end(), [](const ShadowGeomEntry *a, const ShadowGeomEntry *b) {
      return a->expiry < b->expiry;
    });
    delete *oldest;
    entries.erase(oldest);
  }
  const int now = shadow_time_ms();
  // Backwards, so that erasing an entry does not shift one still to be visited.
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i]->expiry < now)
    {
      delete entries[i];
      entries.erase(entries.begin() + long(i));
    }
}

void SceneShadowReceiver::setupTransform() { Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT); }

bool SceneShadowReceiver::wantsShadow(const BSphere3 &caster)
{
  if (!root)
    return false;
  // Squared distance from the sphere's centre to the root box, 0 inside it: for a box from 0 to 10
  // on each axis, centre (13, 14, 5) gives 9 + 16 + 0 = 25, so an r2 of 25 just reaches it.
  float d2 = 0;
  for (int a = 0; a < 3; a++)
  {
    const float c = caster.c[a];
    const float d = c < root->box.lim[0][a] ? root->box.lim[0][a] - c : c > root->box.lim[1][a] ? c - root->box.lim[1][a] : 0;
    d2 += d * d;
  }
  return d2 <= caster.r2;
}
