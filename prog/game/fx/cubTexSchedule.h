// The cube map's face plan: which face the separate update draws next (the two faces the camera
// looks along twice in every five updates, the other four in turn once) and each face's 90-degree
// camera in Direct3D's cube orientation.
#pragma once
#include <math/mvu_math3d.h>

enum
{
  CUBE_FACES = 6
};

// The faces the horizontal heading points at: main for the larger of |x| and |z| (z when equal).
struct CubTexPriority
{
  int main, second;
};
CubTexPriority cubtex_priority_faces(const Point3 &forward);

struct CubTexRotation
{
  int nextFace = 0;
  int updateCounter = 0;

  // The face to draw in this update and the multiple of the update period its fade lasts.
  struct Pick
  {
    int face;
    float fadePeriods;
  };
  Pick next(const Point3 &forward);
};

// Camera to world of a face at pos: right = up x forward.
TMatrix cubtex_face_camera(int face, const Point3 &pos);
