// The occlusion map's occluder sets, its hierarchical box test and the one map's lifetime.
#include <scene/mvu_occlusionMap.h>

#include <3d/mvu_drv3d.h>

#include <math.h>

namespace
{
// Set by create_occlusion_map and reset to null by the map's own destructor.
OcclusionMap *the_map = nullptr;

// Rounds up to a power of two, so 100 gives 128, and stops doubling once MAX_SIZE is reached. Zero
// or a negative size gives 1.
int round_side(int v)
{
  int side = 1;
  while (side < v && side < OcclusionMap::MAX_SIZE)
    side <<= 1;
  return side;
}

// The point is a row vector, so the translation sits in the matrix's fourth row.
Point4 transform4(const Matrix44 &m, const Point3 &p)
{
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
    p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

// floor(v) within [0, hi].
int cell_index(float v, int hi) { return int(fminf(float(hi), fmaxf(0.f, floorf(v)))); }

// The rasteriser copies vertices into a scratch array of MAX_OCCLUDER_VERTICES and follows indices
// without checking them, so both limits are enforced here, before a record is stored.
bool record_is_sound(const DumpOccluder &r)
{
  if (r.vertices.size() > size_t(OcclusionMap::MAX_OCCLUDER_VERTICES))
    return false;
  for (uint16_t i : r.indices)
    if (i >= r.vertices.size())
      return false;
  return true;
}
} // namespace

// Bounds how far each clip coordinate can move for a unit step along every world axis. It depends
// only on the matrix, so callers compute it once and test many spheres with it.
Point4 clip_extent_of(const Matrix44 &m)
{
  float e[4];
  for (int c = 0; c < 4; c++)
    e[c] = fabsf(m.m[0][c]) + fabsf(m.m[1][c]) + fabsf(m.m[2][c]);
  return {e[0], e[1], e[2], e[3]};
}

// Returns at the first plane that rejects the sphere, so the result names one plane even when
// several would reject it.
int test_sphere_clip(const BSphere3 &s, const Matrix44 &wvp, const Point4 &extent)
{
  const Point4 c = transform4(wvp, s.c);
  const float ex = extent.x * s.r, ey = extent.y * s.r, ez = extent.z * s.r, ew = extent.w * s.r;
  if (c.z + ez <= 0)
    return SPHERE_CLIP_NEAR;
  if (c.z - ez > c.w - ew)
    return SPHERE_CLIP_FAR;
  if (c.x + ex <= -(c.w + ew))
    return SPHERE_CLIP_LEFT;
  if (c.x - ex > c.w + ew)
    return SPHERE_CLIP_RIGHT;
  if (c.y + ey <= -(c.w + ew))
    return SPHERE_CLIP_BOTTOM;
  if (c.y - ey > c.w + ew)
    return SPHERE_CLIP_TOP;
  const bool inside = c.z - ez > 0 && c.z + ez <= c.w + ew && c.x - ex > ew - c.w && c.x + ex <= c.w - ew &&
                      c.y - ey > ew - c.w && c.y + ey <= c.w - ew;
  return inside ? SPHERE_CLIP_INSIDE : SPHERE_CLIP_STRADDLES;
}

// The pyramid needs a square grid.
OcclusionMap::OcclusionMap(int w, int h)
  : width(round_side(w > h ? w : h)), height(width), occluders(main_allocator)
{
  // Ends as the base-two logarithm of the width: 256 cells across give 8 levels.
  levels = 0;
  while ((1 << levels) < width)
    levels++;
  const int cells = width * height;
  depth = new float[size_t(cells)];
  savedDepth = new float[size_t(cells)];
  coverage = new float[size_t(cells)];
  pyramid = new float *[size_t(levels ? levels : 1)];
  for (int i = 0; i < levels; i++)
  {
    // Each level halves the side, so a width of 8 gives levels of 4, 2 and 1. A cell holds two
    // floats, the smallest depth and then the largest.
    const int side = width >> (i + 1);
    pyramid[i] = new float[size_t(side * side * 2)];
  }
}

OcclusionMap::~OcclusionMap()
{
  // Deleting the current map by any route also unhooks it from the dump loader, which would
  // otherwise keep a dangling sink.
  if (the_map == this)
  {
    the_map = nullptr;
    set_dump_occluder_sink(nullptr);
  }
  for (int i = 0; i < levels; i++)
    delete[] pyramid[i];
  delete[] pyramid;
  delete[] depth;
  delete[] savedDepth;
  delete[] coverage;
  for (Occluder *o : occluders)
    delete o;
}

// Copies the records into occluders the map owns. Unsound records are skipped without notice, and
// an id is returned even when nothing was added, so every call has an id for removeOccluders.
int OcclusionMap::addOccluders(const DumpOccluder *records, int count)
{
  for (int i = 0; i < count; i++)
  {
    const DumpOccluder &r = records[i];
    if (!record_is_sound(r))
      continue;
    Occluder *o = new Occluder;
    if (!r.vertices.empty())
      o->vertices.insert(0, r.vertices.data(), int(r.vertices.size()));
    if (!r.indices.empty())
      o->indices.insert(0, r.indices.data(), int(r.indices.size()));
    o->bounds.c = Point3(r.sphere[0], r.sphere[1], r.sphere[2]);
    o->bounds.r = r.sphere[3];
    o->bounds.r2 = r.sphere[4];
    o->setId = nextSetId;
    occluders.append(o);
  }
  return nextSetId++;
}

void OcclusionMap::removeOccluders(int setId)
{
  // Runs backwards so that erasing an entry does not shift one that is still to be visited.
  for (int i = occluders.size() - 1; i >= 0; i--)
    if (occluders[i]->setId == setId)
    {
      delete occluders[i];
      occluders.erase(i);
    }
}

// Uses the driver's current view and projection, so the answer fits the map only while they equal
// those the map was last prepared with.
bool OcclusionMap::isOccluded(const BBox3 &box) const
{
  TMatrix view = TMatrix::IDENT;
  Matrix44 proj = Matrix44::IDENT;
  Driver3d::gettm43(Driver3d::TM_VIEW, view);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  Matrix44 v = Matrix44::IDENT;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 3; c++)
      v.m[r][c] = view.col[r][c];
  return isOccludedFor(box, v * proj);
}

bool OcclusionMap::isOccludedFor(const BBox3 &box, const Matrix44 &vp) const
{
  // prepareFor builds no pyramid without occluders, so its contents must not be read then.
  if (!occluders.size())
    return false;
  float xmin = 3.4028235e38f, xmax = -3.4028235e38f, ymin = xmin, ymax = xmax, zmin = xmin;
  for (int k = 0; k < 8; k++)
  {
    // The bits of k choose the low or high limit per axis: k = 5 takes high x, low y and high z.
    const Point3 p(box.lim[k & 1].x, box.lim[k >> 1 & 1].y, box.lim[k >> 2 & 1].z);
    const Point4 c = transform4(vp, p);
    // A corner in front of the near plane or behind the eye has no usable projection, so the box
    // counts as visible.
    if (c.z < 0 || c.w < 0)
      return false;
    const float x = c.x / c.w, y = c.y / c.w, z = c.z / c.w;
    xmin = fminf(xmin, x);
    xmax = fmaxf(xmax, x);
    ymin = fminf(ymin, y);
    ymax = fmaxf(ymax, y);
    zmin = fminf(zmin, z);
  }
  // Goes from the single coarsest cell down to the depth grid at n = 0, stopping at the first
  // level that decides.
  for (int n = levels; n >= 0; n--)
  {
    const int wn = width >> n, hn = height >> n;
    // The end is exclusive. With 8 columns, x from -0.5 to 0.5 gives 2 and 7, so columns 2 to 6
    // are tested. A box wholly off the screen gets an empty range and is reported as occluded.
    const int k0 = cell_index((xmin + 1) * float(wn) / 2, wn), k1 = cell_index((xmax + 1) * float(wn) / 2 + 1, wn);
    const int r0 = cell_index((1 - ymax) * float(hn) / 2, hn), r1 = cell_index((1 - ymin) * float(hn) / 2 + 1, hn);
    if (n == 0)
    {
      for (int r = r0; r < r1; r++)
        for (int k = k0; k < k1; k++)
          if (zmin < depth[r * width + k])
            return false;
      return true;
    }
    const float *level = pyramid[n - 1];
    bool behindAll = true;
    for (int r = r0; r < r1; r++)
      for (int k = k0; k < k1; k++)
      {
        const float *e = level + (r * wn + k) * 2;
        // With a cell of smallest depth 0.4 and largest 0.8, a box at 0.3 is visible at once, one
        // at 0.9 is behind the cell, and one at 0.6 needs a finer level.
        if (zmin < e[0])
          return false;
        behindAll = behindAll && zmin >= e[1];
      }
    if (behindAll)
      return true;
  }
  return true;
}

OcclusionMap *create_occlusion_map(int size)
{
  // The old map goes first, because its destructor clears both the_map and the sink that are set
  // next. Its occluders are not carried over, and earlier pointers to it become invalid.
  delete the_map;
  the_map = new OcclusionMap(size, size);
  set_dump_occluder_sink(the_map);
  return the_map;
}

// The destructor resets the_map, so a second call deletes null and does nothing.
void destroy_occlusion_map() { delete the_map; }

OcclusionMap *get_occlusion_map() { return the_map; }
