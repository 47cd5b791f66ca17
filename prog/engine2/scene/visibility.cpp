// Scene visibility: settings, the camera of each pass and the culling tests.
#include <scene/mvu_visibility.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <scene/mvu_occlusionMap.h>

namespace
{
SceneVisibility *the_visibility = nullptr;

Point3 unit_or_zero(const Point3 &v)
{
  const float len = v.length();
  return len > 0 ? v * (1.f / len) : Point3(0, 0, 0);
}

// A view whose axes drifted apart is made orthonormal again before it is inverted.
TMatrix camera_of_view(TMatrix v)
{
  // The order matters: the first axis keeps its direction and is merely rescaled, while the other
  // two are turned to stand square to it.
  v.col[2] = unit_or_zero(v.col[0] % v.col[1]);
  v.col[1] = unit_or_zero(v.col[2] % v.col[0]);
  v.col[0] = unit_or_zero(v.col[1] % v.col[2]);
  return inverse(v);
}

// Only a plain perspective projection gives the near and far planes back.
bool perspective_of(const Matrix44 &p, float &wk, float &hk, float &znear, float &zfar)
{
  // An orthographic matrix fails here because its [3][3] is 1, and an off-centre window fails on
  // [2][0] or [2][1].
  const float zeros[] = {p.m[0][1], p.m[0][2], p.m[0][3], p.m[1][0], p.m[1][2], p.m[1][3], p.m[2][0], p.m[2][1],
    p.m[3][0], p.m[3][1], p.m[3][3]};
  for (float z : zeros)
    if (z != 0)
      return false;
  if (p.m[2][3] != 1)
    return false;
  // With near 1 and far 100, [2][2] is 100/99 and [3][2] is -100/99: the first quotient gives 1,
  // the second (-100/99) / (-1/99) = 100.
  znear = -p.m[3][2] / p.m[2][2];
  zfar = p.m[3][2] / (1 - p.m[2][2]);
  wk = p.m[0][0];
  hk = p.m[1][1];
  return true;
}

bool inside_inclusive(const BBox3 &b, const Point3 &p)
{
  return p.x >= b.lim[0].x && p.x <= b.lim[1].x && p.y >= b.lim[0].y && p.y <= b.lim[1].y && p.z >= b.lim[0].z &&
         p.z <= b.lim[1].z;
}
} // namespace

SceneVisibility *get_scene_visibility() { return the_visibility; }
// Stores the pointer without deleting the previous object; the destructor clears it if it still
// points to the dying one.
void set_scene_visibility(SceneVisibility *visibility) { the_visibility = visibility; }

SceneVisibility::SceneVisibility(const DataBlock &settings)
{
  const DataBlock &hw = *settings.getBlockByNameEx("hardwareOcclusion");
  hwOcclusion = hw.getBool("enabled", false);
  sceneQueries = hw.getBool("scene", true);
  const DataBlock &map = *settings.getBlockByNameEx("occlusionMap");
  const int mapSize = map.getInt("size", 32);
  if (map.getBool("enabled", false))
    create_occlusion_map(mapSize);
  buildBox();
}

// Call this before updateCamera: sizeA and sizeB are derived there, while isVisible reads minSize
// and rangeMul directly, so a later change mixes old and new values until the next update.
void SceneVisibility::setVisRange(float minSize_, float sizeGrowth_, float rangeMul_)
{
  minSize = minSize_;
  sizeGrowth = sizeGrowth_;
  rangeMul = rangeMul_;
}

void SceneVisibility::getVisRange(float &minSize_, float &sizeGrowth_, float &rangeMul_) const
{
  minSize_ = minSize;
  sizeGrowth_ = sizeGrowth;
  rangeMul_ = rangeMul;
}

void SceneVisibility::beforeRender()
{
  // No pass draws the boxes yet: last frame's list is dropped so that it cannot grow without end.
  boxQueryList.clear();
  if (OcclusionMap *map = get_occlusion_map())
  {
    map->prepare();
    TMatrix v;
    Driver3d::gettm43(Driver3d::TM_VIEW, v);
    for (int r = 0; r < 4; r++)
      occlusionView.m[r][0] = v.col[r].x, occlusionView.m[r][1] = v.col[r].y, occlusionView.m[r][2] = v.col[r].z;
    // The three-column view is filled up to a full matrix so that updateCamera can compare it with
    // the driver's view element by element.
    occlusionView.m[0][3] = occlusionView.m[1][3] = occlusionView.m[2][3] = 0;
    occlusionView.m[3][3] = 1;
  }
  updateCamera(false);
}

void SceneVisibility::updateCamera(bool suppressQueries)
{
  queriesSuppressed = suppressQueries;
  // World must be identity before the combined matrix is read, or viewProj would carry the last
  // object's transform. It stays identity afterwards.
  Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
  Driver3d::get_world_view_proj_tm(viewProj, &clipExtent);

  Matrix44 view = Matrix44::IDENT;
  Driver3d::gettm(Driver3d::TM_VIEW, &view);
  TMatrix v;
  for (int r = 0; r < 4; r++)
    v.col[r] = Point3(view.m[r][0], view.m[r][1], view.m[r][2]);
  const TMatrix cam = camera_of_view(v);
  frustum.side1 = cam.col[0];
  frustum.side2 = cam.col[1];
  frustum.dir = cam.col[2];
  frustum.origin = cam.col[3];

  float wk = 0, hk = 0, znear = 0, zfar = 0;
  hasPerspective = Driver3d::getpersp(wk, hk, znear, zfar);
  if (!hasPerspective)
  {
    Matrix44 proj;
    hasPerspective = Driver3d::gettm(Driver3d::TM_PROJ, &proj) && perspective_of(proj, wk, hk, znear, zfar);
  }
  // Without a perspective the extents and size factors keep the values of an earlier pass, so
  // readers must check hasPerspective first.
  if (hasPerspective)
  {
    frustum.extent1 = znear / wk;
    frustum.extent2 = znear / hk;
    frustum.nearDist = znear;
    frustum.farDist = zfar;
    const float nearSize = znear / hk * minSize;
    // Together they give the smallest radius per unit of distance, sizeA * d2 + sizeB, rising from
    // a (1 - sizeGrowth) share at the camera to the full share at the far plane. With hk 2,
    // minSize 0.02, sizeGrowth 0.5, rangeMul 1, near 1 and far 100, the ratio at distance 100 is
    // 0.005 + 0.005 = 0.01, so radii below 1 are culled.
    sizeA = sizeGrowth * nearSize / (zfar * zfar * znear * rangeMul);
    sizeB = nearSize * (1 - sizeGrowth) / (znear * rangeMul);
  }
  // The map holds for the view saved in beforeRender; a pass with another camera must not cull by
  // it.
  occlusionValid = get_occlusion_map() && view == occlusionView;
}

bool SceneVisibility::isVisible(IVisObject *object) const
{
  BSphere3 sphere;
  if (hasPerspective)
  {
    object->getBoundingSphere(sphere);
    const Point3 d = sphere.c - frustum.origin;
    const float d2 = d * d;
    const float range = object->getVisibilityRange();
    if (range > 0)
    {
      // The radius is added so that an object stays until its nearest point leaves the range:
      // range 100, rangeMul 1.5 and radius 5 give 155. A positive range replaces the size test.
      const float reach = range * rangeMul + sphere.r;
      if (d2 > reach * reach)
        return false;
    }
    else if (minSize > 0)
    {
      const float h = sizeA * d2 + sizeB;
      // Squared on both sides to avoid a root; the negated form also culls when a value is NaN.
      if (!(sphere.r * sphere.r >= d2 * h * h))
        return false;
    }
  }
  object->getBoundingSphere(sphere);
  const int code = test_sphere_clip(sphere, viewProj, clipExtent);
  if (code & SPHERE_CLIP_OUTSIDE_BITS)
    return false;
  BBox3 box;
  bool haveBox = false;
  // The box is fetched just for spheres that straddle the clip volume, where the tighter test can
  // still reject, and is kept for the occlusion test.
  if (hasPerspective && code == SPHERE_CLIP_STRADDLES)
  {
    object->getBoundingBox(box);
    haveBox = true;
    if (!test_bbox_frustum(box, frustum))
      return false;
  }
  if (occlusionValid)
  {
    if (!haveBox)
      object->getBoundingBox(box);
    if (get_occlusion_map()->isOccluded(box))
      return false;
  }
  return true;
}

bool SceneVisibility::isVisibleQueried(IVisObject *object, OcclusionQuery *query)
{
  if (!isVisible(object))
  {
    if (query)
      query->reset();
    return false;
  }
  // The query comes last because asking it also schedules new work, which a culled object must not
  // do.
  return !hwOcclusion || !query || query->isVisible();
}

bool OcclusionQuery::isVisible()
{
  const SceneVisibility &o = owner;
  if (!o.hasPerspective || o.queriesSuppressed)
  {
    scheduled = 0;
    return true;
  }
  BBox3 box;
  object->getBoundingBox(box);
  const float grow = o.frustum.nearDist;
  box.lim[0] = box.lim[0] - Point3(grow, grow, grow);
  box.lim[1] = box.lim[1] + Point3(grow, grow, grow);
  // Near the camera the box faces may be clipped and count no pixels, so the object is taken as
  // visible without a query.
  if (inside_inclusive(box, o.frustum.origin))
  {
    scheduled = 0;
    return true;
  }
  // Results come in before the flags and counters are read, since they decide both the answer and
  // the free slots.
  collectResults();
  boxVisible = boxVisible || drawVisible;
  // Slots are free while fewer than RING queries are in flight; a full ring schedules nothing, as slot
  // numbers alone cannot tell a full ring from an empty one.
  const uint32_t inFlight = writeCount - readCount;
  scheduled = inFlight < uint32_t(RING) ? 1 : 0;
  if (drawVisible)
    return true;
  if (boxVisible)
  {
    // A visible box around an unseen object needs two slots, one for the box and one for the draw.
    // With a single slot free nothing is scheduled, yet the object is still drawn.
    scheduled = inFlight + 2 <= uint32_t(RING) ? 2 : 0;
    if (scheduled == 2)
      owner.boxQueryList.append(this);
    return true;
  }
  // A hidden object is not drawn, so its box query is what can bring it back.
  if (scheduled != 0)
    owner.boxQueryList.append(this);
  return false;
}
