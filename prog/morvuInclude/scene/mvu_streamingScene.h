// Streamed parts of a large level: StreamingScene reads the level's spheres with load and unload
// radii and asks for or drops parts as the viewer moves; StreamingSceneLoader owns the parts, serves
// requests nearest first and loads one part at a time on a fiber of the main thread, in slices of
// 15 ms per act step. The parts are ordinary level dumps handed to the game's client.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <nameMap/mvu_nameMap.h>

#include <stdint.h>
#include <string>
#include <vector>

class DataBlock;
class IBinDumpLoadClient;
class TexPackFactoryOwner;
struct BinaryDump;
class StreamLoadJob;

class StreamingSceneLoader
{
public:
  // Calibrates the engine's timer once.
  static StreamingSceneLoader *create();
  // Finishes a load under way, then unloads every part.
  ~StreamingSceneLoader();
  StreamingSceneLoader(const StreamingSceneLoader &) = delete;
  StreamingSceneLoader &operator=(const StreamingSceneLoader &) = delete;

  void setClient(IBinDumpLoadClient *c) { client = c; }
  // Once per act step: gives the part at the front of the queue at most one slice.
  void update();
  // The part's index; a part not known yet is loaded at once.
  int loadNow(const char *name);
  // The part's index; a part not known yet is queued.
  int request(const char *name);
  // A part whose load is under way is unloaded as soon as its load has finished (unless it is
  // requested again first); its name and slot stay until then.
  void unload(const char *name);
  // Finishes a load under way first.
  void unloadAll();
  bool isKnown(int index) const;
  bool isLoaded(int index) const;
  bool isLoading() const { return job != nullptr; }
  // The texture ids of the master dump's pack (null: none); the parts' sTXP sections index them.
  void setSharedTextures(const TexPackFactoryOwner *pack);
  Tab<TextureId> &getSharedTextures() { return sharedTextures; }

  // Microseconds on a monotonic clock; tests give a clock of their own.
  using Clock = int64_t (*)();
  void setClock(Clock c) { clock = c; }
  Clock getClock() const { return clock; }
  // Microseconds the last slice ran, less what has been paid back since; 0 without a job.
  int debtUs() const;
  int queueSize() const { return queue.size(); }
  int queued(int i) const { return queue[i]; }
  int partCount() const { return int(parts.size()); }
  const char *partName(int index) const { return parts[index].name.empty() ? nullptr : parts[index].name.c_str(); }

  static constexpr int SLICE_BUDGET_US = 15000;
  static constexpr int MAX_DEBT_US = 80000;
  static constexpr int DEBT_PAYBACK_US = 6000;

private:
  friend class StreamLoadJob;
  struct Part
  {
    std::string name; // empty: a free slot
    BinaryDump *dump = nullptr;
    bool unloadWhenLoaded = false;
  };
  std::vector<Part> parts;
  Tab<int32_t> queue; // queue[0] is the part being loaded while a job exists
  Tab<TextureId> sharedTextures;
  IBinDumpLoadClient *client = nullptr;
  StreamLoadJob *job = nullptr;
  Clock clock;

  StreamingSceneLoader();
  int find(const char *name) const;
  int takeSlot(const char *name);
  void loadPart(int index);
  void dropPart(int index);
  void startJob();
  void runJob();
  void endJob();
  void finishJob();
};

struct StreamRegion
{
  Point3 center;
  float radius;
  float loadRadiusSq, unloadRadiusSq;
  int32_t nameId; // in StreamingScene::names
  int32_t part;   // loader index, -1: not requested
};

class StreamingScene
{
public:
  // desc: the level's streaming description; part files are "%s/%s.strlev.bin" (folder, part).
  StreamingScene(StreamingSceneLoader &loader, const TexPackFactoryOwner *masterTexturePack, const DataBlock &desc,
    const char *folder);
  // Leaves the parts loaded.
  ~StreamingScene();
  StreamingScene(const StreamingScene &) = delete;
  StreamingScene &operator=(const StreamingScene &) = delete;

  void update(const Point3 &viewer);
  // Loads at once every region not requested whose sphere, shrunk by margin, holds p.
  void loadAround(const Point3 &p, float margin);
  // The smallest squared distance to a region of that part that wants it; 3.4028235e38 for none.
  float getDistance(int partIndex) const;
  bool isNoZClip(const char *name) const;
  void debugRender() const;

  int regionCount() const { return int(regions.size()); }
  const StreamRegion &region(int i) const { return regions[i]; }
  const char *regionName(int i) const { return names.getName(regions[i].nameId); }

private:
  StreamingSceneLoader &loader;
  Point3 viewer;
  NameMap names;
  std::vector<std::string> noZClip;
  std::vector<StreamRegion> regions;

  void storeViewer(const Point3 &p) { viewer = Point3(p.x, 0, p.z); }
  float distSq(const StreamRegion &r) const;
};
