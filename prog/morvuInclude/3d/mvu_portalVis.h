// Portal visibility: the enclosed parts of a level as sectors (closed triangle meshes) joined by portals,
// built from a level's portal mesh; each view walks from the camera's sectors through the portals in view
// and keeps, per registered object, the number of visible sectors it is in. Nothing here draws.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <stdint.h>

class Mesh;
class PortalVisibility;
struct PortalSector;

// Everything whose visibility the portals decide; a count of 0 hides it.
class PortalVisObject
{
public:
  virtual ~PortalVisObject();
  int32_t visibleCount = 0;
};

// A moving object, placed into sectors again whenever its box leaves its placement.
class DynamicPortalVisObject : public PortalVisObject
{
public:
  // Leaves the moving list too, so no later compute places a freed object.
  ~DynamicPortalVisObject() override;
  uint8_t placed = 0;
  BBox3 placedBox;
  float placedDiagSq = 0;

  // False when no box is available: the object is then always visible.
  virtual bool getBoundingBox(BBox3 &out) = 0;
};

struct SectorShapeEdge
{
  int32_t vLow, vHigh;
  int32_t face0, face1;
  float a, b, c; // the x/y line, positive on the right of vLow -> vHigh
};

struct SectorShapeTri
{
  BBox3 box;
  uint32_t edgeRef[3]; // index in edges; bit 31: the edge is on the other side
  float zA, zB, zC;    // z = zA x + zB y + zC
  float d;
  Point3 n;
  int32_t face;
  uint8_t down;
  Point3 p0, p1, p2;
};

// A sector's closed mesh in two and a half dimensions: inside is where a ray up from the point crosses
// the mesh exactly once more upward-facing than downward-facing triangle.
class SectorShape
{
public:
  Tab<SectorShapeEdge> edges;
  Tab<SectorShapeTri> tris;
  int32_t sectorIndex = -1;

  SectorShape();
  // Uses the vertex positions and the three vertex indices of every face.
  void build(const Mesh &cappedMesh, int sector);
  bool containsPoint(const Point3 &p) const;
};

// 0 outside, 2 inside, 3 touching the boundary.
int classify_sphere(const PortalSector &sector, const Point3 &centre, float radius, const BBox3 &queryBox);

struct PortalSector
{
  PortalVisibility *owner = nullptr;
  SectorShape *shape = nullptr;
  BBox3 box;
  int32_t firstCapTri = 0, capTriCount = 0;
  Tab<int32_t> portals;
  Tab<PortalVisObject *> objects;
  uint8_t visible = 0; // 0 not seen, 1 through a portal, 2 a start sector
  uint8_t wasVisible = 0;

  PortalSector();
  ~PortalSector();
};

struct Portal
{
  PortalSector *sectorA = nullptr; // never null
  PortalSector *sectorB = nullptr; // null: opens to the outside
  Tab<Point3> contour;
  Tab<Point3> work;
  Tab<Point3> nearClipped;
  Tab<Point2> screen;
  Tab<Point2> clipWindow;
  Point3 normal;
  uint8_t nonPlanar = 0;
  BBox3 camBox;
  float screenBox[4] = {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  BBox3 worldBox;

  Portal();
  // Into camera space and onto the screen for the last compute's camera; false when out of view.
  bool project(bool &crossesNear);
};

struct CapTri
{
  uint16_t v[3];
};

class PortalVisibility
{
public:
  Tab<PortalSector *> sectors;
  Tab<int32_t> portalIds;
  Tab<Point3> vertices;
  Tab<CapTri> capTris;

  PortalVisibility();
  virtual void destroy();
  // The first sector whose box and shape hold the point; -1 when none does.
  virtual int findSector(float x, float y, float z);
  // Ignored for a sector number outside the list.
  virtual void addObject(PortalVisObject *object, int sector);
  virtual void removeObject(PortalVisObject *object);
  virtual void getObjectSectors(PortalVisObject *object, Tab<int32_t> &out, bool &outside);

  // Every error of the portal mesh is fatal.
  void build(const Mesh &mesh);

protected:
  virtual ~PortalVisibility();
};

// Builds an instance from a portal mesh and registers it.
PortalVisibility *create_portal_visibility(const Mesh &mesh);
// The first registered instance, or null.
PortalVisibility *get_portal_visibility();
int portal_visibility_count();
PortalVisibility *get_portal_visibility(int index);
// The portal of an id, null for a free or unknown id.
Portal *get_portal(int id);
// Ids of the portals that open to the outside, in creation order.
const Tab<int32_t> &get_outside_portal_ids();
// The sectors the last compute found visible, in the order found.
const Tab<PortalSector *> &get_visible_sectors();
// 0 the outside is hidden, 1 seen from inside, 2 the camera is in no sector.
int get_portal_outside_state();

// Once per view, before drawing: view is world to camera; wk, hk, znear those of the perspective.
// startFrom non-null: its sectors are the start sectors.
void portal_vis_compute(const TMatrix &view, const Point3 &cameraPos, float wk, float hk, float znear,
  PortalVisibility *startFrom);

void portal_vis_register_object(DynamicPortalVisObject *object);
void portal_vis_unregister_object(DynamicPortalVisObject *object);
// An object seen whenever the outside is.
void portal_vis_add_outside_object(PortalVisObject *object);
// Out of the outside list and of every instance's sectors.
void portal_vis_forget_object(PortalVisObject *object);
