// The fixed-function pipeline as generated GLSL: a packed key of the states that shape the code, and the
// vertex and pixel programs made from it.
#pragma once

#include "glsl_common.h"
#include "programs.h"

#include <cstdint>
#include <cstring>

namespace d3d9gl {

// Attribute locations of fixed-function vertex inputs.
enum FixedLocation : UINT {
  FL_POSITION = 0,
  FL_NORMAL = 1,
  FL_COLOR0 = 2,
  FL_COLOR1 = 3,
  FL_TEXCOORD0 = 4 // .. 11
};

struct FixedVertexKey {
  uint8_t pretransformed = 0;
  uint8_t hasNormal = 0;
  uint8_t hasDiffuse = 0;
  uint8_t hasSpecular = 0;
  uint8_t texCoordSize[8] = {};  // components of each input set, 0 when absent
  uint8_t clipMask = 0;
  uint8_t fogFormula = 0;        // D3DFOG_* computed per vertex, 0 for none
  uint8_t rangeFog = 0;
  uint8_t stageCoordIndex[8] = {}; // input set of each stage
  uint8_t stageCoordGen[8] = {};   // D3DTSS_TCI_* >> 16
  uint8_t stageTransform[8] = {};  // D3DTTFF count, 0 for none
  uint8_t stageCount = 0;          // stages before the first disabled one
  uint8_t flatColors = 0;          // D3DSHADE_FLAT
};

struct FixedStageKey {
  uint8_t colorOp, colorArg0, colorArg1, colorArg2;
  uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
  uint8_t resultArg;
  uint8_t textureType; // 0 none, 1 2-D, 2 cube
  uint8_t projected;   // divide by this coordinate + 1 (0: not projected)
};

struct FixedPixelKey {
  PixelEpilogue epilogue;
  uint8_t specular = 0;
  uint8_t flatColors = 0;
  uint8_t stageCount = 0;
  FixedStageKey stages[8] = {};
};

template <class K> struct KeyHash {
  size_t operator()(const K &k) const { return size_t(hash_bytes(&k, sizeof(K))); }
};
template <class K> struct KeyEqual {
  bool operator()(const K &a, const K &b) const { return std::memcmp(&a, &b, sizeof(K)) == 0; }
};

std::string fixed_vertex_glsl(const FixedVertexKey &key, std::vector<VertexInput> &inputs);
std::string fixed_pixel_glsl(const FixedPixelKey &key);

}
