// The system's life: binding to a node tree, the update with its wind field, reset.
#include "fastPhys_local.h"
#include <nodeTree/mvu_geomNodeTree.h>
#include <xmmintrin.h>
#include <cmath>
#include <cstring>

namespace
{
// Approximate 1/sqrt(x) refined by one Newton step.
float rsqrt(float x)
{
  const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
  return r * (r * x * r - 3.0f) * -0.5f;
}
} // namespace

bool fast_phys_tiny(float x)
{
  uint32_t bits;
  memcpy(&bits, &x, 4);
  return ((bits >> 23) & 0xFF) < 127 - 64;
}

float fast_phys_length(const Point3 &v)
{
  const float x = v * v;
  return fast_phys_tiny(x) ? 0.0f : x * rsqrt(x);
}

Point3 fast_phys_normalize(const Point3 &v)
{
  const float x = v * v;
  return fast_phys_tiny(x) ? Point3() : v * rsqrt(x);
}

void FastPhysNodeRef::bind(FastPhysSystem &system) { node = system.nodeTree ? system.nodeTree->findNodeCI(name.c_str()) : nullptr; }

Point3 FastPhysNodeRef::place(const Point3 &p) const { return node ? node->world * p : p; }

FastPhysSystem::~FastPhysSystem() = default;

void FastPhysSystem::init(GeomNodeTree *tree)
{
  nodeTree = tree;
  for (auto &a : initActions)
    a->bind(*this);
  for (auto &a : initActions)
    a->perform(*this);
  for (auto &a : updateActions)
    a->bind(*this);
}

void FastPhysSystem::update(float step)
{
  windOffset = windOffset + wind * step;
  for (int c = 0; c < 3; c++)
    if (!(windOffset[c] <= 10000.0f && windOffset[c] >= -10000.0f))
      windOffset[c] = 0;
  dt = step;
  for (auto &a : updateActions)
    a->perform(*this);
}

void FastPhysSystem::reset()
{
  for (auto &a : initActions)
    a->reset(*this);
  for (auto &a : updateActions)
    a->reset(*this);
}
