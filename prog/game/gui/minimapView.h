// The minimap's arithmetic apart from the device: the top-down camera's view matrix, the projection
// of world points into target pixels with the bounds they span, the preview's fit to those bounds
// and the road mesh cut into batches the shared buffer takes.
#pragma once
#include <math/mvu_math3d.h>
#include <stdint.h>
#include <vector>

struct MinimapCamera
{
  Point3 at{0, 0, 0};     // the followed point
  Point2 heading{0, 1};   // ground direction (x, z) shown upwards
  float lookAngle = 20;   // degrees away from straight down
  float cameraDistance = 400;
  float zoom = 1;
  Point2 pan{0, 0};
};

// The ground heading of a direction; (0, -1) when it has no ground component.
Point2 minimap_heading(const Point3 &direction);
// World to view, row vectors.
Matrix44 minimap_view_matrix(const MinimapCamera &c);

struct MinimapProjection
{
  Matrix44 map = Matrix44::IDENT; // world to clip
  float width = 0, height = 0;    // the visual's size: the target's centre in target pixels
  Point2 boundsMin{3.4028235e38f, 3.4028235e38f}, boundsMax{-3.4028235e38f, -3.4028235e38f};

  void resetBounds() { *this = {map, width, height}; }
  // x, y in target pixels about its centre (y down), z the clip depth; widens the bounds. A point
  // with clip w 0 lands at the centre rather than at an undefined place.
  Point3 transform(const Point3 &p);
};

struct MinimapFit
{
  float zoom = 1;
  Point2 pan{0, 0};
};
// One preview redraw's correction of zoom and pan towards the bounds filling 95 % of the target.
void minimap_fit_preview(MinimapFit &fit, const MinimapProjection &proj, float centringRate = 0.05f,
  float zoomRate = 0.1f);

// The mesh's triangles in runs of at most maxFaces whose vertices, at most maxVerts, are copied
// into each batch with indices rebased onto them. A triangle with an index outside the vertices
// is left out.
struct MinimapMeshBatch
{
  std::vector<int> vertexOrigin; // the mesh vertex of each batch vertex
  std::vector<int> indices;      // into the batch's vertices
};
std::vector<MinimapMeshBatch> minimap_mesh_batches(int vertexCount, const int32_t *indices, int faceCount,
  int maxVerts, int maxFaces);
