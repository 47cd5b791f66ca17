// Scene visibility: for the current camera, culls objects by their visibility range or projected size, by the
// view frustum and by the software occlusion map, and keeps per-object hardware occlusion queries (a ring of
// three, polled without waiting). One instance for the run, reached through get_scene_visibility.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <mathExt/mvu_intersect.h>

#include <stdint.h>

class DataBlock;
class ShaderMaterial;
class ShaderElement;
class Vbuffer;
class Ibuffer;
class SceneVisibility;
class IDirect3DQuery9;

class IVisObject
{
public:
  virtual void getBoundingBox(BBox3 &out) = 0;
  virtual void getBoundingSphere(BSphere3 &out) = 0;
  // 0 or less: no range of its own (size culling applies).
  virtual float getVisibilityRange() = 0;

protected:
  ~IVisObject() = default;
};

class OcclusionQuery
{
public:
  static constexpr int RING = 3;

  OcclusionQuery(IVisObject *object, SceneVisibility &owner) : object(object), owner(owner) {}
  OcclusionQuery(const OcclusionQuery &) = delete;
  OcclusionQuery &operator=(const OcclusionQuery &) = delete;

  virtual void addRef() { refCount++; }
  // Destroys the holder when the last reference goes.
  virtual void release();
  // Around the object's own drawing; nothing while no query is scheduled.
  virtual void beginQuery();
  virtual void endQuery();
  // Gives the driver queries back (device reset); the holder starts over.
  virtual void releaseQueries();

  // For an object that passed the culling tests: decides from the results ready so far, schedules queries.
  bool isVisible();
  // Forgets the results and abandons the queries in flight (only while hardware occlusion is on).
  void reset();

  int getScheduled() const { return scheduled; }
  uint32_t getReadCount() const { return readCount; }
  uint32_t getWriteCount() const { return writeCount; }
  bool isDrawVisible() const { return drawVisible; }
  bool isBoxVisible() const { return boxVisible; }
  bool hasDriverQuery(int slot) const { return queries[slot] != nullptr; }

protected:
  virtual ~OcclusionQuery();

private:
  friend class SceneVisibility;
  IVisObject *object;
  int32_t refCount = 1;
  SceneVisibility &owner;
  int32_t scheduled = 0;
  IDirect3DQuery9 *queries[RING] = {};
  uint8_t drawKind[RING] = {};
  uint32_t readCount = 0, writeCount = 0;
  uint8_t drawVisible = 1, boxVisible = 1;

  void collectResults();
  void issueBoxQuery();
};

class SceneVisibility
{
public:
  // Blocks "hardwareOcclusion" (enabled, scene) and "occlusionMap" (enabled, size); a missing block or key
  // takes its default.
  explicit SceneVisibility(const DataBlock &settings);
  ~SceneVisibility();
  SceneVisibility(const SceneVisibility &) = delete;
  SceneVisibility &operator=(const SceneVisibility &) = delete;

  void setVisRange(float minSize, float sizeGrowth, float rangeMul);
  void getVisRange(float &minSize, float &sizeGrowth, float &rangeMul) const;

  // Once a frame before the passes: prepares the occlusion map for the camera, starts a new box-query list.
  void beforeRender();
  // At the start of every pass that culls: takes the driver's current transforms.
  void updateCamera(bool suppressQueries);

  // Null while hardware occlusion is off; the caller owns the holder.
  OcclusionQuery *createQuery(IVisObject *object);
  bool isVisible(IVisObject *object) const;
  bool isVisibleQueried(IVisObject *object, OcclusionQuery *query);
  // Before the device is reset: every live holder gives its driver queries back.
  void releaseQueries();
  // After the scene is drawn: a box query for each holder collected this pass (the list is emptied).
  void renderBoxQueries();

  bool hardwareOcclusion() const { return hwOcclusion; }
  bool sceneQueriesOn() const { return sceneQueries; }
  bool occlusionMapValid() const { return occlusionValid; }
  bool perspectiveKnown() const { return hasPerspective; }
  bool queriesSuppressedNow() const { return queriesSuppressed != 0; }
  const Frustum &cameraFrustum() const { return frustum; }
  float sizeCoefA() const { return sizeA; }
  float sizeCoefB() const { return sizeB; }
  int boxQueryCount() const { return boxQueryList.size(); }
  int liveQueryCount() const { return liveQueries.size(); }
  ShaderElement *getBoxElement() const { return boxElement; }

private:
  friend class OcclusionQuery;

  Matrix44 occlusionView = Matrix44::IDENT;
  bool occlusionValid = false;
  float minSize = 0, sizeGrowth = 0, rangeMul = 1;
  Matrix44 viewProj = Matrix44::IDENT;
  Point4 clipExtent = {0, 0, 0, 0};
  Frustum frustum = {};
  bool hasPerspective = false;
  float sizeA = 0, sizeB = 0;
  ShaderMaterial *boxMaterial = nullptr;
  ShaderElement *boxElement = nullptr;
  Ibuffer *boxIb = nullptr;
  Vbuffer *boxVb = nullptr;
  int boxVdecl = -1;
  int boxStride = 0;
  int32_t queriesSuppressed = 0;
  Tab<OcclusionQuery *> boxQueryList;
  Tab<OcclusionQuery *> liveQueries;
  bool hwOcclusion = false;
  bool sceneQueries = true;
  int boxVarLine[4] = {-1, -1, -1, -1};

  void buildBox();
  void forget(OcclusionQuery *query);
};

// The one instance (null when absent; every caller tests it).
SceneVisibility *get_scene_visibility();
void set_scene_visibility(SceneVisibility *visibility);
