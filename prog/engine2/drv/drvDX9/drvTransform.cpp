// Transforms with the cached perspective data and the world-view and world-view-projection products.
#include "drv_local.h"

#include <math.h>
#include <string.h>

namespace
{
// The values given to setpersp(), kept because getpersp() returns them instead of working them out
// from the matrix.
struct Persp
{
  float wk, hk, znear, zfar;
};
Persp persp;
bool persp_valid = false;
// The products are built on demand from the device's matrices and stay valid until changed() or
// invalidate_transform_cache() clears their flags.
TMatrix world_view;
bool world_view_valid = false;
Matrix44 world_view_proj;
Point4 wvp_extent;
bool wvp_valid = false;

void to_d3d(const Matrix44 &m, D3DMATRIX &d) { memcpy(d.m, m.m, sizeof(d.m)); }

// Lays the four columns out as rows, as Direct3D's row vectors need: col[3], the translation,
// becomes the fourth row, and the last column is 0, 0, 0, 1.
Matrix44 expand(const TMatrix &t)
{
  Matrix44 m;
  for (int r = 0; r < 4; r++)
  {
    m.m[r][0] = t.col[r].x;
    m.m[r][1] = t.col[r].y;
    m.m[r][2] = t.col[r].z;
    m.m[r][3] = r == 3 ? 1.f : 0.f;
  }
  return m;
}

// A new projection leaves the world-view product valid. It drops the perspective data, since an
// arbitrary matrix need not come from setpersp(). Other kinds touch no cache.
void changed(int kind)
{
  if (kind == Driver3d::TM_VIEW || kind == Driver3d::TM_WORLD)
    world_view_valid = wvp_valid = false;
  else if (kind == Driver3d::TM_PROJ)
    persp_valid = wvp_valid = false;
}
} // namespace

void Driver3d::invalidate_transform_cache() { persp_valid = world_view_valid = wvp_valid = false; }

bool Driver3d::settm(int kind, const Matrix44 *m)
{
  D3DMATRIX d;
  to_d3d(*m, d);
  HRESULT hr = drv.device->SetTransform(D3DTRANSFORMSTATETYPE(kind), &d);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "settm");
    return false;
  }
  // Reached only after the device took the matrix, so a failed call leaves the caches matching the
  // old one.
  changed(kind);
  return true;
}

bool Driver3d::settm43(int kind, const TMatrix &m)
{
  Matrix44 full = expand(m);
  return settm(kind, &full);
}

bool Driver3d::gettm(int kind, Matrix44 *m)
{
  if (!m)
  {
    DRV_ERROR("NULL in gettm()");
    return false;
  }
  D3DMATRIX d;
  HRESULT hr = drv.device->GetTransform(D3DTRANSFORMSTATETYPE(kind), &d);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "gettm");
    return false;
  }
  memcpy(m->m, d.m, sizeof(m->m));
  return true;
}

bool Driver3d::gettm43(int kind, TMatrix &m)
{
  Matrix44 full;
  if (!gettm(kind, &full))
    return false;
  for (int r = 0; r < 4; r++)
    m.col[r] = Point3(full.m[r][0], full.m[r][1], full.m[r][2]);
  return true;
}

bool Driver3d::setpersp(float wk, float hk, float znear, float zfar)
{
  // Maps depth to 0 at znear and 1 at zfar, which must differ. With 1 and 101, q is 1.01: z = 1
  // gives 1.01 - 1.01 = 0, and z = 101 gives 102.01 - 1.01 = 101, divided by w = 101 is 1.
  float q = zfar / (zfar - znear);
  Matrix44 m = {{{wk, 0, 0, 0}, {0, hk, 0, 0}, {0, 0, q, 1}, {0, 0, -q * znear, 0}}};
  persp = {wk, hk, znear, zfar};
  persp_valid = true;
  D3DMATRIX d;
  to_d3d(m, d);
  HRESULT hr = drv.device->SetTransform(D3DTS_PROJECTION, &d);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "settm");
    return false;
  }
  // Cleared directly because changed(TM_PROJ) would also discard the perspective data stored
  // above.
  wvp_valid = false;
  return true;
}

bool Driver3d::getpersp(float &wk, float &hk, float &znear, float &zfar)
{
  if (!persp_valid)
  {
    DRV_ERROR("No perspective data available");
    return false;
  }
  wk = persp.wk;
  hk = persp.hk;
  znear = persp.znear;
  zfar = persp.zfar;
  return true;
}

void Driver3d::get_world_view_tm(TMatrix &out)
{
  if (!world_view_valid)
  {
    TMatrix world = TMatrix::IDENT, view;
    gettm43(TM_WORLD, world);
    // Row vectors: a point goes through the world, then the view; as column transforms that is view * world.
    world_view = gettm43(TM_VIEW, view) ? view * world : world;
    world_view_valid = true;
  }
  out = world_view;
}

void Driver3d::get_world_view_proj_tm(Matrix44 &out, Point4 *extent)
{
  if (!wvp_valid)
  {
    Matrix44 world = Matrix44::IDENT, view, proj;
    gettm(TM_WORLD, &world);
    // Matrix44 products run left to right for row vectors, the reverse of the TMatrix order above.
    // A view or projection that cannot be read is left out of the product.
    Matrix44 m = world;
    if (gettm(TM_VIEW, &view))
      m = m * view;
    if (gettm(TM_PROJ, &proj))
      m = m * proj;
    world_view_proj = m;
    float e[4];
    // Sums the absolute values of the first three rows, leaving out the translation: how far a box
    // reaching 1 each way from its centre extends in each clip coordinate. Coefficients 2, -1 and
    // 0.5 give 3.5.
    for (int j = 0; j < 4; j++)
      e[j] = fabsf(m.m[0][j]) + fabsf(m.m[1][j]) + fabsf(m.m[2][j]);
    wvp_extent = Point4(e[0], e[1], e[2], e[3]);
    wvp_valid = true;
  }
  out = world_view_proj;
  if (extent)
    *extent = wvp_extent;
}
