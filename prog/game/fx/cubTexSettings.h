// Settings of the dynamic cube map: the "cubic_map" section of "config/cubetex.cfg", a level's own
// section over those, and the user's graphics "cubtex" quality that doubles the face size and sets
// the update period.
#pragma once
#include <math/mvu_math3d.h>

#include <string>

class CfgReader;
class DataBlock;

struct CubTexSettings
{
  bool useDynamic = false;
  std::string staticTexName;
  int size = 256;
  int quality = 3;
  float updatePeriod = 0.1f;
  bool separateUpdate = true;
  float visibleScale = 0.01f;
  float visibleRange = 3.4028235e38f;
  float zNear = 0.1f, zFar = 200.f;
  int maxMeshTriangles = 3000;
  Point3 cubicPos{0, 0, 0};
  float invEnvSize = 0; // of env_size; 0 stays 0
};

// The file's section over the defaults: a missing file or section leaves them.
CubTexSettings read_cubtex_file_settings(const char *file_name);
// A level's "cubic_map" section with the file's values as defaults; without it the file's values.
CubTexSettings read_cubtex_level_settings(CfgReader &level, const CubTexSettings &file);
// Graphics "cubtex" of settings.blk is "high" ignoring case; absent counts as "high".
bool cubtex_high_quality(const DataBlock *settings);
