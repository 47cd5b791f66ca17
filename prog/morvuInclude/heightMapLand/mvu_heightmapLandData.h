// What the land renderer asks of the heightmap land: heights and holes of a sample grid, and the
// colour and detail tiles it wants read and uploaded into its textures. Requests only queue work; the
// land's background loader serves them.
#pragma once
#include <stdint.h>

class Tex;
class BaseTexture;

class IHeightmapLandData
{
public:
  virtual void requestHeights(int x, int z, int step, int nx, int nz) = 0;
  // nx by nz heights, nx along X per row; out advances by strideBytes after every value.
  virtual void getHeights(int x, int z, int step, int nx, int nz, float *out, int strideBytes) = 0;
  virtual void requestColorTile(int tx, int tz) = 0;
  virtual void uploadColorTile(int tx, int tz, Tex *color, Tex *light, bool *done) = 0;
  virtual void requestDetailTile(int tx, int tz) = 0;
  virtual void uploadDetailTile(int tx, int tz, Tex *detMap, uint32_t *detailIndexes, bool *done) = 0;
  // n by n bytes, 1 (or 255 for a whole row outside the land) where there is a hole; returns the holes.
  virtual int getHoles(int x, int z, int step, int n, uint8_t *out) = 0;
  virtual bool isIdle() = 0;
  // Drops every queued upload into one of the textures, finishing one that is under way; the owner of
  // the textures calls it before it destroys them. Returns the jobs dropped.
  virtual int removeUploads(BaseTexture *const *textures, int count) = 0;

protected:
  ~IHeightmapLandData() = default;
};
