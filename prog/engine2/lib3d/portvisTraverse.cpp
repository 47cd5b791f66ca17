// Portal visibility's walk: from the camera's sectors through every portal in view, narrowing a screen
// window, with incremental visible counts; and the placement of moving objects into sectors.
#include "portvis_local.h"

#include <initializer_list>

namespace
{
using Polygon = Tab<Point2>;

// Leaves visibleCount alone, so a caller that places the object again must reset it. The cast is
// needed because erase_first() deduces one type from both arguments.
void clear_placement(DynamicPortalVisObject *o)
{
  PortalRegistry &reg = portal_registry();
  erase_first(reg.outsideObjects, static_cast<PortalVisObject *>(o));
  for (PortalVisibility *pv : reg.instances)
    pv->removeObject(o);
  o->placed = 0;
}

bool box_inside(const BBox3 &inner, const BBox3 &outer)
{
  for (int k = 0; k < 3; k++)
    if (inner.lim[0][k] < outer.lim[0][k] || inner.lim[1][k] > outer.lim[1][k])
      return false;
  return true;
}

float length_sq(const Point3 &v) { return v * v; }

void add_to_sector(PortalVisObject *o, PortalSector *s)
{
  // A second entry would make update_counts() change the object's count twice for one sector.
  if (find_first(s->objects, o) < 0)
    s->objects.append(o);
}

void add_outside_unique(PortalVisObject *o)
{
  Tab<PortalVisObject *> &list = portal_registry().outsideObjects;
  if (find_first(list, o) < 0)
    list.append(o);
}

void place(DynamicPortalVisObject *o)
{
  PortalRegistry &reg = portal_registry();
  BBox3 b;
  // With no box the object leaves its sectors and its count is set to 1, so it counts as visible
  // wherever the camera is.
  if (!o->getBoundingBox(b))
  {
    if (o->placed)
      clear_placement(o);
    o->visibleCount = 1;
    return;
  }
  const float diagSq = length_sq(b.lim[1] - b.lim[0]);
  // The old placement stands while the box stays within the grown box and its diagonal is at least
  // half the one placed. A diagonal of 2 against 4 tests 4 >= 0.25 * 16 and stays; 1.9 gives 3.61
  // and is placed again.
  if (o->placed && box_inside(b, o->placedBox) && diagSq >= 0.25f * o->placedDiagSq)
    return;
  if (o->placed)
    clear_placement(o);
  const Point3 grow(1.0f, 0.5f, 1.0f);
  o->placedBox.lim[0] = b.lim[0] - grow;
  o->placedBox.lim[1] = b.lim[1] + grow;
  o->placedDiagSq = diagSq;
  Point3 centre;
  float radius = -1;
  if (!o->placedBox.isEmpty())
  {
    centre = o->placedBox.center();
    radius = 0.505f * (o->placedBox.lim[1] - o->placedBox.lim[0]).length();
  }
  // The count restarts from the visible flags of the previous pass, since update_counts() later
  // applies just the changes from that state.
  o->visibleCount = 0;
  bool found = false, touching = false, inside = false;
  for (int i = 0; i < reg.instances.size() && !inside; i++)
    for (PortalSector *s : reg.instances[i]->sectors)
    {
      const int res = classify_sphere(*s, centre, radius, o->placedBox);
      if (res)
      {
        found = true;
        touching = touching || res == 3;
        if (s->visible)
          o->visibleCount++;
        add_to_sector(o, s);
      }
      // The centre is inside and no surface was touched, so the search ends across all instances;
      // sectors found earlier keep the object.
      if (res == 2)
      {
        inside = true;
        break;
      }
      for (int id : s->portals)
      {
        if (touching)
          break;
        const Portal *p = reg.portalTable[id];
        // A portal with a null side leads outside. Overlapping its box puts the object on the
        // outside list too, even if classify_sphere() returned 0 for this sector.
        if ((!p->sectorA || !p->sectorB) && !o->placedBox.isEmpty() && boxes_overlap(o->placedBox, p->worldBox))
          touching = true;
      }
    }
  if (touching || !found)
  {
    if (reg.outsideState)
      o->visibleCount++;
    add_outside_unique(o);
  }
  o->placed = 1;
}

void decrement(PortalVisObject *o)
{
  if (o->visibleCount > 0)
    o->visibleCount--;
}

// Polygon q clipped to the inside of every edge of window w; empty when nothing is left.
void clip_to_window(const Polygon &q, const Polygon &w, Polygon &out)
{
  static Polygon scratch(data_allocator);
  copy_list(out, q);
  for (int i = 0; i < w.size() && out.size(); i++)
  {
    const Point2 a = w[i], b = w[(i + 1) % w.size()];
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Inside is strictly to the right of the run from a to b, so windows must go clockwise with y
    // up, and a polygon lying along an edge clips to nothing.
    auto inside = [&](const Point2 &p) { return (p.x - a.x) * dy - (p.y - a.y) * dx > 0; };
    scratch.clear();
    const int n = out.size();
    Point2 prev = out[0];
    for (int k = 1; k <= n; k++)
    {
      const Point2 cur = out[k % n];
      const bool prevIn = inside(prev);
      if (prevIn)
        scratch.append(prev);
      if (prevIn != inside(cur))
      {
        const float den = -dy * (cur.x - prev.x) + dx * (cur.y - prev.y);
        if (den != 0)
        {
          // For the left screen edge at x = -1, prev (-2, 0) and cur (0, 0) give den = -4 and t =
          // -2 / -4 = 0.5, the point (-1, 0). The clamp keeps rounding from leaving the segment.
          const float t = ((a.y - prev.y) * dx - (a.x - prev.x) * dy) / den;
          scratch.append(t <= 0 ? prev : t >= 1 ? cur : prev + (cur - prev) * t);
        }
      }
      prev = cur;
    }
    copy_list(out, scratch);
  }
}

bool path_has(PortalSector *s)
{
  return find_first(portal_registry().sectorPath, s) >= 0;
}

void traverse(PortalSector *s, const Polygon &window);
void traverse_outside(const Polygon &window);

void enter_portal(Portal *p, const Polygon &window)
{
  PortalRegistry &reg = portal_registry();
  bool crossesNear = false;
  if (!p->project(crossesNear))
    return;
  // Local, because a deeper call may project the same portal again and overwrite its screen
  // polygon.
  Polygon w(data_allocator);
  // When the near plane cuts the portal, the camera may be right at it, so the incoming window is
  // passed on without narrowing.
  if (crossesNear)
    copy_list(w, window);
  else
  {
    clip_to_window(p->screen, window, w);
    if (!w.size())
      return;
  }
  // Both sides are tried; the one the walk came from is refused because it is on sectorPath.
  for (PortalSector *t : {p->sectorA, p->sectorB})
  {
    if (!t)
    {
      if (reg.outsideState != 2 && !path_has(nullptr))
      {
        reg.outsideState = 1;
        traverse_outside(w);
      }
      continue;
    }
    // Start sectors get their own walk with the full screen. A sector with visible 1 may be walked
    // again through another portal, as the window differs, but it is listed once.
    if (t->visible == 2 || path_has(t))
      continue;
    if (!t->visible)
    {
      t->visible = 1;
      reg.visibleSectors.append(t);
    }
    traverse(t, w);
  }
  copy_list(p->clipWindow, w);
}

void traverse(PortalSector *s, const Polygon &window)
{
  PortalRegistry &reg = portal_registry();
  // The path holds the sectors of the current recursion, which stops cycles, so the push must be
  // matched by the erase of the last entry.
  reg.sectorPath.append(s);
  for (int i = 0; i < s->portals.size(); i++)
    enter_portal(reg.portalTable[s->portals[i]], window);
  reg.sectorPath.erase(reg.sectorPath.size() - 1);
}

void traverse_outside(const Polygon &window)
{
  PortalRegistry &reg = portal_registry();
  reg.sectorPath.append(nullptr);
  for (int i = 0; i < reg.outsidePortals.size(); i++)
    enter_portal(reg.portalTable[reg.outsidePortals[i]], window);
  reg.sectorPath.erase(reg.sectorPath.size() - 1);
}

void make_start(PortalSector *s)
{
  PortalRegistry &reg = portal_registry();
  s->visible = 2;
  reg.startSectors.append(s);
  reg.visibleSectors.append(s);
}

void find_start_sectors(const BBox3 &b1, const BBox3 &b2, float r)
{
  PortalRegistry &reg = portal_registry();
  for (PortalVisibility *pv : reg.instances)
    for (PortalSector *s : pv->sectors)
    {
      if (!classify_sphere(*s, reg.cameraPos, r, b1))
        continue;
      for (int id : s->portals)
      {
        const Portal *p = reg.portalTable[id];
        // An opening within the larger box also starts the sector behind it, which then gets the
        // whole screen rather than a portal's window.
        if (!boxes_overlap(p->worldBox, b2))
          continue;
        PortalSector *other = p->sectorA == s ? p->sectorB : p->sectorA;
        if (other && !other->visible)
          make_start(other);
      }
      if (!s->visible)
        make_start(s);
    }
}

void update_counts()
{
  PortalRegistry &reg = portal_registry();
  // Compares visible with wasVisible, so objects of a sector seen in both passes keep their
  // counts.
  for (PortalSector *s : reg.prevVisibleSectors)
    if (!s->visible)
      for (PortalVisObject *o : s->objects)
        decrement(o);
  if (!reg.outsideState && reg.prevOutsideState)
    for (PortalVisObject *o : reg.outsideObjects)
      decrement(o);
  for (PortalSector *s : reg.visibleSectors)
    if (!s->wasVisible)
      for (PortalVisObject *o : s->objects)
        o->visibleCount++;
  if (reg.outsideState && !reg.prevOutsideState)
    for (PortalVisObject *o : reg.outsideObjects)
      o->visibleCount++;
}

BBox3 cube_around(const Point3 &c, float r)
{
  BBox3 b;
  b.lim[0] = c - Point3(r, r, r);
  b.lim[1] = c + Point3(r, r, r);
  return b;
}
} // namespace

bool Portal::project(bool &crossesNear)
{
  static Polygon scratch(data_allocator);
  const PortalRegistry &reg = portal_registry();
  crossesNear = false;
  copy_list(work, contour);
  const int n = work.size();
  if (!n)
    return false;
  if (nonPlanar)
    normal = reg.viewDir;
  // Seen from behind, the contour is reversed so that its winding on screen matches what
  // clip_to_window() expects.
  if (normal * (reg.cameraPos - work[0]) < 0)
    for (int i = 0; i < n / 2; i++)
    {
      const Point3 t = work[i];
      work[i] = work[n - 1 - i];
      work[n - 1 - i] = t;
    }
  camBox.setEmpty();
  float zmax = -3.4028235e38f;
  for (Point3 &q : work)
  {
    q = reg.view * q;
    camBox += q;
    zmax = q.z > zmax ? q.z : zmax;
  }
  const float zn = reg.znear;
  if (zmax < zn)
    return false;

  nearClipped.clear();
  Point3 prev = work[0];
  bool prevFront = prev.z > zn;
  for (int k = 1; k <= n; k++)
  {
    const Point3 cur = work[k % n];
    const bool curFront = cur.z >= zn;
    if (prevFront)
      nearClipped.append(prev);
    if (prevFront != curFront)
    {
      const float t = (zn - prev.z) / (cur.z - prev.z);
      nearClipped.append(Point3(prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t, zn));
      crossesNear = true;
    }
    prev = cur;
    prevFront = curFront;
  }
  if (!crossesNear)
    copy_list(nearClipped, work);

  const int m = nearClipped.size();
  if (!m)
    return false;
  scratch.clear();
  int left = 0;
  for (int i = 0; i < m; i++)
  {
    const Point3 &q = nearClipped[i];
    scratch.append(Point2(q.x * reg.wk / q.z, q.y * reg.hk / q.z));
    // The leftmost vertex lies on the convex outline, so the walk below can start there.
    if (scratch[i].x < scratch[left].x)
      left = i;
  }
  screen.clear();
  for (int i = 0; i < m; i++)
    screen.append(scratch[(left + i) % m]);

  copy_list(scratch, screen);
  screen.clear();
  for (int i = 0, consumed = 0; consumed < m;)
  {
    screen.append(scratch[i]);
    int j = i + 1 == m ? 0 : i + 1;
    for (int k = i + 2; k < m; k++)
    {
      const Point2 &si = scratch[i], &sj = scratch[j], &sk = scratch[k];
      // A later vertex left of or on the line from i to j replaces j, which drops dents. From
      // (0,0), j = (1,1) and k = (2,3) give 2 * 1 - 3 * 1 = -1, so j moves on to k.
      if ((sk.x - si.x) * (sj.y - si.y) - (sk.y - si.y) * (sj.x - si.x) <= 0)
      {
        j = k;
        consumed++;
      }
    }
    consumed++;
    i = j;
  }

  screenBox[0] = screenBox[1] = 3.4028235e38f;
  screenBox[2] = screenBox[3] = -3.4028235e38f;
  for (const Point2 &q : screen)
  {
    screenBox[0] = q.x < screenBox[0] ? q.x : screenBox[0];
    screenBox[1] = q.y < screenBox[1] ? q.y : screenBox[1];
    screenBox[2] = q.x > screenBox[2] ? q.x : screenBox[2];
    screenBox[3] = q.y > screenBox[3] ? q.y : screenBox[3];
  }
  return screenBox[2] >= -1 && screenBox[0] <= 1 && screenBox[3] >= -1 && screenBox[1] <= 1;
}

// Places the dynamic objects, moves the last result into the previous lists, walks the portals
// from the start sectors, then updates the counts. Placement comes first because it counts by the
// old visible flags; after they are cleared it would miss sectors that stay visible in both
// passes.
void portal_vis_compute(const TMatrix &view, const Point3 &cameraPos, float wk, float hk, float znear,
  PortalVisibility *startFrom)
{
  PortalRegistry &reg = portal_registry();
  for (int i = 0; i < reg.dynamicObjects.size(); i++)
    place(reg.dynamicObjects[i]);

  reg.view = view;
  reg.cameraPos = cameraPos;
  reg.wk = wk;
  reg.hk = hk;
  reg.znear = znear;
  TMatrix rot = view;
  rot.col[3] = Point3();
  reg.viewDir = inverse(rot).transformDir(Point3(0, 0, 1));

  // wasVisible is cleared through the older list before that list is overwritten; otherwise
  // sectors that dropped out would keep a stale flag.
  for (PortalSector *s : reg.prevVisibleSectors)
    s->wasVisible = 0;
  copy_list(reg.prevVisibleSectors, reg.visibleSectors);
  for (PortalSector *s : reg.visibleSectors)
  {
    s->visible = 0;
    s->wasVisible = 1;
  }
  reg.prevOutsideState = reg.outsideState;
  reg.outsideState = 0;
  reg.visibleSectors.clear();
  reg.startSectors.clear();

  const float r = znear + 0.01f;
  const BBox3 b1 = cube_around(cameraPos, r), b2 = cube_around(cameraPos, znear + 0.3f);
  if (startFrom)
  {
    for (PortalSector *s : startFrom->sectors)
      if (s)
        make_start(s);
  }
  else
    find_start_sectors(b1, b2, r);

  Polygon screenRect(data_allocator);
  for (Point2 p : {Point2(-1, -1), Point2(-1, 1), Point2(1, 1), Point2(1, -1)})
    screenRect.append(p);
  // With no start sector the camera counts as outside; state 2 keeps the walk from entering the
  // outside again through a portal.
  if (!reg.startSectors.size())
  {
    reg.outsideState = 2;
    traverse_outside(screenRect);
  }
  else
    for (int i = 0; i < reg.startSectors.size(); i++)
      traverse(reg.startSectors[i], screenRect);

  // The walk can miss an outside portal right at the camera, so a portal box overlapping the near
  // cube marks the outside visible, without walking it.
  if (!reg.outsideState)
    for (int id : reg.outsidePortals)
    {
      const BBox3 box = [&] {
        BBox3 b;
        for (const Point3 &p : reg.portalTable[id]->contour)
          b += p;
        return b;
      }();
      if (!box.isEmpty() && boxes_overlap(box, b1))
      {
        reg.outsideState = 1;
        break;
      }
    }
  update_counts();
}

// No placement happens here; the object waits for the next portal_vis_compute().
void portal_vis_register_object(DynamicPortalVisObject *object) { portal_registry().dynamicObjects.append(object); }

void portal_vis_unregister_object(DynamicPortalVisObject *object)
{
  if (object->placed)
    clear_placement(object);
  erase_first(portal_registry().dynamicObjects, object);
}

void portal_vis_add_outside_object(PortalVisObject *object)
{
  PortalRegistry &reg = portal_registry();
  // update_counts() acts on changes, so an outside that is already visible must be counted here.
  object->visibleCount = reg.outsideState ? 1 : 0;
  reg.outsideObjects.append(object);
}

void portal_vis_forget_object(PortalVisObject *object)
{
  PortalRegistry &reg = portal_registry();
  erase_first(reg.outsideObjects, object);
  for (PortalVisibility *pv : reg.instances)
    pv->removeObject(object);
}

// Keeps the outside list and the instances from holding a pointer to a destroyed object.
PortalVisObject::~PortalVisObject() { portal_vis_forget_object(this); }

// The base destructor runs next and handles the outside list and the instances.
DynamicPortalVisObject::~DynamicPortalVisObject() { erase_first(portal_registry().dynamicObjects, this); }
