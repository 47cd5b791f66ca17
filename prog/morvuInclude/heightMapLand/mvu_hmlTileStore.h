// The land file's two grids of texture tiles: colour tiles (colour and light map) and detail tiles
// (detail map and four detail-texture indexes). A tile is read only when asked for, held only until it
// is loaded into a texture, and served at once or item by item inside the loader's time slices.
#pragma once
#include <generic/mvu_dynArray.h>
#include <stdint.h>

class IGenLoad;
class LoadStallCallback;
class Tex;
class BaseTexture;

// The land's open file as the stores and levels read it. busy counts the reads and uploads under way,
// so that the game's fiber knows when the stream is in the middle of something.
struct HmlStream
{
  IGenLoad *stream = nullptr;
  int dataBase = 0;
  LoadStallCallback *stall = nullptr;
  int busy = 0;

  // Seeks to dataBase + offset; an offset that leaves the stream's range is a bad file.
  void seekData(int32_t offset);
};

class HmlTileStore
{
public:
  enum Kind
  {
    COLOR,
    DETAIL,
  };
  explicit HmlTileStore(Kind kind) : kind(kind) {}
  ~HmlTileStore() { clear(); }
  HmlTileStore(const HmlTileStore &) = delete;
  HmlTileStore &operator=(const HmlTileStore &) = delete;

  // Out-of-grid coordinates are clamped to the nearest tile.
  void request(int tx, int tz);
  void processNow(HmlStream &io);
  void processSliced(HmlStream &io);
  bool isIdle() const { return pending.size() == 0 && jobs.size() == 0; }
  int removeUploads(BaseTexture *const *textures, int count);
  void dropQueued()
  {
    pending.clear();
    jobs.clear();
  }
  // Frees the table, the read tiles and both lists.
  void clear();

  int tilesX = 0, tilesZ = 0;
  int pendingCount() const { return pending.size(); }
  int readCount() const { return reads.size(); }
  int jobCount() const { return jobs.size(); }

protected:
  struct Read
  {
    int index;
    uint32_t detailIndexes;
    uint8_t *blob[2];
    int size[2];
  };
  struct Job
  {
    Tex *tex[2];
    uint32_t *detailIndexesOut;
    int index;
    bool *done;
  };

  void loadOffsets(IGenLoad &stream);
  void queue(int tx, int tz, const Job &job);

private:
  Kind kind;
  uint8_t *tileOffsets = nullptr; // int32 each
  Read current = {}; // the tile being read
  Tab<Read, 20> reads;
  Tab<int, 20> pending;
  Tab<Job, 20> jobs;

  int clampedIndex(int tx, int tz) const;
  int findRead(int index) const;
  int loadTile(HmlStream &io, int index);
  void uploadTile(HmlStream &io, const Job &job);
  void readBlob(HmlStream &io, Read &read, int which);
  static void freeRead(Read &read);
};

class ColorTileStore : public HmlTileStore
{
public:
  ColorTileStore() : HmlTileStore(COLOR) {}
  void loadTable(IGenLoad &stream);
  void queueUpload(int tx, int tz, Tex *color, Tex *light, bool *done);

  int colorTexSize = 0, lightTexSize = 0, colorTexSpan = 0;
};

class DetailTileStore : public HmlTileStore
{
public:
  DetailTileStore() : HmlTileStore(DETAIL) {}
  void loadTable(IGenLoad &stream);
  void queueUpload(int tx, int tz, Tex *detMap, uint32_t *detailIndexes, bool *done);

  int detMapTexSize = 0, detMapTexSpan = 0;
};
