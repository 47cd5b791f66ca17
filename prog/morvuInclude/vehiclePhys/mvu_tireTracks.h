// Tyre tracks: the skid marks sliding wheels leave. Each wheel owns an emitter that grows a flat
// textured ribbon (a strip) from the points the car feeds it; strips come from one program-wide
// pool with a fixed vertex budget and are drawn in one batch with the "tires_default" shader.
// Main thread only.
#pragma once
#include <fx/mvu_gameView.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

struct TireTrackVertex
{
  Point3 pos;
  E3DCOLOR color;
  float u, v;
};
static_assert(sizeof(TireTrackVertex) == 24);

struct TireTrackStrip
{
  bool attached = false, visible = false, inUse = false;
  BBox3 box;
  Point3 center;
  float radius = 0;
  Tab<TireTrackVertex, 8> vertices;
  Tab<int32_t, 48> indices; // keeps its contents across reuse: every strip has the same quad pattern
  int usedIndices = 0;
};

class TireTrack
{
public:
  TireTrack() = default;
  TireTrack(const TireTrack &) = delete;
  TireTrack &operator=(const TireTrack &) = delete;
  virtual ~TireTrack(); // finishes the strip

  // One contact point of a sliding wheel; false when nothing was laid.
  virtual bool addPoint(const Point3 &normal, const Point3 &pos, const Point3 &dir, const Point3 &unused,
    const Color3 &color, float sideSpeed, int frame);
  // Finishes the strip being grown: a transparent tail, or the strip recycled when too short.
  virtual void finalize();

  TireTrackStrip *strip = nullptr;
  Point3 last, anchor, normal;
  int frame = 0;
  float texV = 0, idleTime = 0;
  float colour[3] = {255.f, 255.f, 255.f};

private:
  void makeSection(const Point3 &p, const Point3 &d, float v, uint8_t alpha, TireTrackVertex out[2]) const;
};

namespace TireTracks
{
// Reads the settings (a "vertexCount" of 32 or less is fatal) and makes the buffer and material.
void init(const char *blkFileName);
void release();
// Null before init.
TireTrack *create();
void remove(TireTrack *track);
void update(float dt);
void updateVisibility();
void render();

// Read-only views for diagnostics and tests.
int strip_count();
const TireTrackStrip *strip(int i);
int vertices_in_use();
} // namespace TireTracks

