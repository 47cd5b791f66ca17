// Debug 3-D drawing: cached lines share one vertex layout and one draw per 5000 lines.
#include "drv_local.h"

#include <3d/mvu_debug3d.h>
#include <generic/mvu_dynArray.h>

#include <math.h>

namespace
{
constexpr int cached_lines_max = 5000;
// Counted in calls of draw_debug_lines that find lines to draw, not in units of time.
constexpr int timed_line_life = 20000;
// The format without diffuse carries no colour, so its lines take their colour from the texture
// factor.
constexpr DWORD fvf_xyz = D3DFVF_XYZ, fvf_xyz_diffuse = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct LineVertex
{
  Point3 p;
  E3DCOLOR c;
};
// The vertices go to the device as raw memory with this stride, so the struct must match
// fvf_xyz_diffuse exactly: 12 bytes of position, then 4 of colour.
static_assert(sizeof(LineVertex) == 16);

LineVertex cached[cached_lines_max * 2];
// Counts lines, not vertices: line n fills entries 2n and 2n + 1.
int cached_count = 0;
// Stays in force until it is set again, since neither begin nor end resets it.
TMatrix cached_tm = TMatrix::IDENT;

struct TimedDebugLine
{
  Point3 from, to;
  E3DCOLOR color;
  int stamp;
};
// Sorted by stamp, because lines are appended with a counter that only grows. Removing expired
// lines from the front relies on this.
Tab<TimedDebugLine> timed_lines(data_allocator);
int frame_counter = 0;

// Twelve pairs of corner numbers. The two numbers of a pair differ in one bit, as in 1 and 3 or 2
// and 6.
const uint16_t box_edges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 0, 4, 1, 5, 3, 7, 2, 6, 4, 5, 5, 7, 7, 6, 6, 4};

IDirect3DDevice9 *dev() { return drv.device; }

// Both arguments get the same source, so SELECTARG1 and SELECTARG2 give the same result. Disabling
// stage 1 ends the texture cascade after stage 0.
void stage_states(DWORD op, DWORD arg)
{
  dev()->SetTextureStageState(0, D3DTSS_COLOROP, op);
  dev()->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
  dev()->SetTextureStageState(0, D3DTSS_COLORARG2, arg);
  dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
  dev()->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg);
  dev()->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg);
  dev()->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void flush_cached()
{
  // The count passed is in lines, which is why cached_count is not doubled.
  if (cached_count)
    Driver3d::draw_up(Driver3d::PRIM_LINELIST, cached_count, cached, sizeof(LineVertex));
  cached_count = 0;
}

// One reversed axis is enough. A flat box, with equal limits on an axis, is not empty.
bool box_empty(const BBox3 &b) { return b.lim[0].x > b.lim[1].x || b.lim[0].y > b.lim[1].y || b.lim[0].z > b.lim[1].z; }

void immediate_line(const Point3 &a, const Point3 &b)
{
  const Point3 strip[2] = {a, b};
  Driver3d::draw_up(Driver3d::PRIM_LINESTRIP, 1, strip, sizeof(Point3));
}

// Prepares drawing in one colour from vertices that hold only a position. Blending is left to the
// caller.
void tfactor_states(E3DCOLOR color, DWORD op)
{
  Driver3d::set_fvf_vdecl(fvf_xyz);
  dev()->SetRenderState(D3DRS_TEXTUREFACTOR, color.u);
  stage_states(op, D3DTA_TFACTOR);
  Driver3d::set_alpha_test(false);
}

// Three circles in the planes XZ, YZ and XY, then the three axis diameters.
void immediate_sphere_lines(const Point3 &c, float r)
{
  Point3 strip[25];
  for (int plane = 0; plane < 3; plane++)
  {
    float angle = 0.f;
    // The step is 15 degrees in radians. Twenty-four steps make a full turn, so 25 points are
    // needed to bring the strip back to its start.
    for (int k = 0; k < 25; k++, angle += 0.2617994f)
    {
      float u = r * cosf(angle), v = r * sinf(angle);
      strip[k] = plane == 0 ? c + Point3(u, 0, v) : plane == 1 ? c + Point3(0, u, v) : c + Point3(u, v, 0);
    }
    Driver3d::draw_up(Driver3d::PRIM_LINESTRIP, 24, strip, sizeof(Point3));
  }
  immediate_line(c - Point3(r, 0, 0), c + Point3(r, 0, 0));
  immediate_line(c - Point3(0, r, 0), c + Point3(0, r, 0));
  immediate_line(c - Point3(0, 0, r), c + Point3(0, 0, r));
}
} // namespace

void begin_draw_cached_debug_lines(bool zEnable, bool zWrite)
{
  Driver3d::set_fvf_vdecl(fvf_xyz_diffuse);
  Driver3d::set_z_enable(zEnable);
  Driver3d::set_z_write(zWrite);
  stage_states(D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
  Driver3d::set_alpha_blend(false);
  Driver3d::set_alpha_test(false);
  // The points are already transformed by cached_tm when they are added, so a world matrix here
  // would move them a second time.
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
}

void set_cached_debug_lines_tm(const TMatrix &tm) { cached_tm = tm; }

void draw_cached_debug_line(const Point3 &from, const Point3 &to, E3DCOLOR color)
{
  // Transforming now and not at the flush lets lines with different matrices share one batch.
  cached[cached_count * 2] = {cached_tm * from, color};
  cached[cached_count * 2 + 1] = {cached_tm * to, color};
  // Flushing as soon as the array is full keeps the next write in range, the highest index being
  // 9999. Such a flush draws with the states current at that moment, so they must already be set
  // while lines are added.
  if (++cached_count == cached_lines_max)
    flush_cached();
}

void end_draw_cached_debug_lines()
{
  // Must come before the depth states change, or the remaining lines would be drawn with the wrong
  // ones. Depth test and write then go to true, whatever they were before begin.
  flush_cached();
  Driver3d::set_z_enable(true);
  Driver3d::set_z_write(true);
}

void draw_cached_debug_box(const BBox3 &box, E3DCOLOR color)
{
  for (int e = 0; e < 24; e += 2)
    draw_cached_debug_line(box.point(box_edges[e]), box.point(box_edges[e + 1]), color);
}

void draw_cached_debug_circle(const Point3 &c, const Point3 &axis1, const Point3 &axis2, float r, E3DCOLOR color,
  int segments)
{
  // Written as a negation so that NaN is refused too, which r < 0 would let through. A radius of 0
  // passes.
  if (!(r >= 0))
    return;
  // Fewer than 3 segments enclose no area, so 1 becomes 3, and 100 is cut to 64.
  int n = segments < 3 ? 3 : segments > 64 ? 64 : segments;
  auto point = [&](int k) {
    float a = 6.2831855f * float(k) / float(n);
    return c + axis1 * (r * cosf(a)) + axis2 * (r * sinf(a));
  };
  // The first line joins point n - 1 to point 0, which closes the circle with exactly n lines.
  for (int k = 0; k < n; k++)
    draw_cached_debug_line(point(k == 0 ? n - 1 : k - 1), point(k), color);
  draw_cached_debug_line(c - axis1 * r, c + axis1 * r, color);
  draw_cached_debug_line(c - axis2 * r, c + axis2 * r, color);
}

void draw_cached_debug_sphere(const Point3 &c, float r, E3DCOLOR color, int segments)
{
  if (!(r >= 0))
    return;
  int n = segments < 3 ? 3 : segments > 64 ? 64 : segments;
  const Point3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const Point3 planes[3][2] = {{x, y}, {x, z}, {y, z}};
  // With the three diameters this adds 3n + 3 cached lines, at most 195 for 64 segments.
  for (const auto &p : planes)
    for (int k = 0; k < n; k++)
    {
      float a0 = 6.2831855f * float(k == 0 ? n - 1 : k - 1) / float(n), a1 = 6.2831855f * float(k) / float(n);
      draw_cached_debug_line(c + p[0] * (r * cosf(a0)) + p[1] * (r * sinf(a0)),
        c + p[0] * (r * cosf(a1)) + p[1] * (r * sinf(a1)), color);
    }
  draw_cached_debug_line(c - x * r, c + x * r, color);
  draw_cached_debug_line(c - y * r, c + y * r, color);
  draw_cached_debug_line(c - z * r, c + z * r, color);
}

void draw_debug_line(const Point3 &from, const Point3 &to, E3DCOLOR color)
{
  tfactor_states(color, D3DTOP_SELECTARG1);
  Driver3d::set_alpha_blend(false);
  immediate_line(from, to);
}

void draw_debug_sphere(const Point3 &c, float r, E3DCOLOR color)
{
  if (!(r >= 0))
    return;
  tfactor_states(color, D3DTOP_SELECTARG2);
  // The colour is added in full and the background is scaled by 1 - alpha, so alpha 0 brightens
  // the background and full alpha replaces it.
  Driver3d::set_blend(D3DBLEND_ONE, D3DBLEND_INVSRCALPHA);
  immediate_sphere_lines(c, r);
}

void draw_debug_capsule(const DebugCapsule &cap, E3DCOLOR color)
{
  draw_debug_sphere(cap.a, cap.r, color);
  draw_debug_sphere(cap.b, cap.r, color);
  immediate_line(cap.a, cap.b);
  const Point3 &d = cap.dir;
  // Here % is the cross product and * the dot product. Crossing with the x axis gives almost
  // nothing when the direction lies along x, so y is used then: (1, 0, 0) gives (0, 0, -1).
  Point3 u = fabsf(d.x) >= 0.999f ? Point3(0, 1, 0) % d : d % Point3(1, 0, 0);
  float len = sqrtf(u * u);
  // A zero direction has no perpendicular. Leaving here avoids a division by zero, and the spheres
  // and the axis are already drawn.
  if (len == 0)
    return;
  u = u * (cap.r / len);
  Point3 v = d % u;
  float vlen = sqrtf(v * v);
  // Scaled by its own length, so v gets the radius even if the direction is not a unit vector.
  v = vlen > 0 ? v * (cap.r / vlen) : v;
  immediate_line(cap.a + u, cap.b + u);
  immediate_line(cap.a - u, cap.b - u);
  immediate_line(cap.a + v, cap.b + v);
  immediate_line(cap.a - v, cap.b - v);
}

void draw_debug_box_tm(const BBox3 &box, const TMatrix &tm, E3DCOLOR color)
{
  if (box_empty(box))
    return;
  LineVertex v[8];
  for (int i = 0; i < 8; i++)
    v[i] = {tm * box.point(i), color};
  Driver3d::set_fvf_vdecl(fvf_xyz_diffuse);
  // With stage 0 disabled the diffuse colour of the vertices passes through unchanged, so no stage
  // arguments are needed.
  dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Driver3d::drawind_up(Driver3d::PRIM_LINELIST, 0, 8, 12, box_edges, v, sizeof(LineVertex));
}

void add_debug_line(float x0, float y0, float z0, float x1, float y1, float z1, E3DCOLOR color)
{
  timed_lines.append({Point3(x0, y0, z0), Point3(x1, y1, z1), color, frame_counter});
}

int debug_lines_count() { return timed_lines.size(); }

void draw_debug_lines()
{
  // Leaves before the counter is raised, so it stands still while the list is empty.
  if (!timed_lines.size())
    return;
  Driver3d::set_fvf_vdecl(fvf_xyz);
  stage_states(D3DTOP_SELECTARG1, D3DTA_TFACTOR);
  Driver3d::set_alpha_test(false);
  Driver3d::set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Driver3d::set_z_enable(true);
  Driver3d::set_z_write(false);
  // The lines are drawn twice. This pass shows the parts that lie behind the depth already drawn,
  // and the pass with LESSEQUAL below shows the rest.
  Driver3d::set_z_func(D3DCMP_GREATER);
  int expired = -1;
  for (int i = 0; i < timed_lines.size(); i++)
  {
    const TimedDebugLine &l = timed_lines[i];
    // A line stamped 100 is last drawn when the counter is 20099. At 20100 the difference is 0 and
    // it has expired.
    if (l.stamp + timed_line_life - frame_counter > 0)
    {
      dev()->SetRenderState(D3DRS_TEXTUREFACTOR, l.color.u);
      immediate_line(l.from, l.to);
    }
    else
      expired = i;
  }
  // As the list is sorted by stamp, everything before the last expired line has expired too. With
  // index 2 as the last, three entries go, before the second pass could draw them.
  if (expired >= 0)
    timed_lines.erase(0, expired + 1);
  Driver3d::set_z_func(D3DCMP_LESSEQUAL);
  for (const TimedDebugLine &l : timed_lines)
  {
    dev()->SetRenderState(D3DRS_TEXTUREFACTOR, l.color.u);
    immediate_line(l.from, l.to);
  }
  // Raised once per call, after both passes, so lines added from now on get the next stamp.
  frame_counter++;
  Driver3d::set_alpha_blend(false);
  Driver3d::set_z_write(true);
}
