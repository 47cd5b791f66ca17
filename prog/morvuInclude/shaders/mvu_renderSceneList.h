// RenderSceneList: the render scenes of every loaded level dump, each with the dump id it came from,
// drawn in slot order (scenes with water after the others) with an optional reveal sphere. The list
// owns its scenes. Nothing here loads; the level's client adds the scenes the dump loader hands it.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <stdint.h>

class RenderScene;

class RenderSceneList
{
public:
  RenderSceneList() = default;
  ~RenderSceneList();
  RenderSceneList(const RenderSceneList &) = delete;
  RenderSceneList &operator=(const RenderSceneList &) = delete;

  // The first free slot, else a new one at the end.
  int add(RenderScene *scene, int dumpId);
  // Destroys the scene of the lowest slot with this id (one per call) and trims free slots off the end.
  void removeById(int dumpId);
  void clear();

  void renderOpaque();
  void renderTrans();

  Tab<RenderScene *> scenes; // null for a free slot
  Tab<int32_t> dumpIds;      // -1 for a free slot
  // Set by the owner; with revealEnabled each scene gets the sphere before its opaque part.
  BSphere3 revealSphere;
  bool revealEnabled = false;

private:
  void renderOpaquePass(bool late);
};
