// The land file: header, tables and detail textures; the queries that forward to the tile stores.
#include "hmlFile_local.h"
#include <3d/mvu_baseTexture.h>
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <ioSys/mvu_asyncIo.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <texPack/mvu_texPack.h>
#include <climits>
#include <cstdio>
#include <initializer_list>

// Loads a land file and owns what comes from it: the stream, the level tables, the holes and the
// detail textures. loadFile opens the stream and hands it to loadHeader, which drops the old data,
// reads the fixed fields and then follows four section offsets to the tables. Tile requests and
// uploads are passed on to the two tile stores. Whatever frees data or takes textures back must
// first quiet the loader fiber, which may be paused halfway through a read or an upload.
static constexpr uint32_t LND1_MAGIC = 0x31646E6C;
// A patch of chunkSize squared cells has (n + 1)^2 + n^2 vertices, indexed in 16 bits.
static constexpr int MAX_CHUNK_SIZE = 180;
// 1 << 30 is the largest power of two a signed int holds, and getHoles shifts 1 by holeShift.
static constexpr int MAX_SHIFT = 30;

HeightmapLand::HeightmapLand() : preloadRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}
{
  io.stall = this;
  detailTexIds.append(BAD_TEXTUREID);
}

// The loader fiber is ended first, so unload frees tables that no paused pass still walks.
HeightmapLand::~HeightmapLand()
{
  stopLoading();
  unload();
}

// The position is the byte offset of the land within the file. The previous land is dropped before
// anything is tried, so a false return leaves the land empty, not as it was.
bool HeightmapLand::loadFile(const char *name, int position)
{
  unload();
  if (!startLoaderFiber())
    return false;
  const char *path = find_file_in_base_paths(name);
  if (!path)
    return false;
  AsyncFileLoadStream *stream = new AsyncFileLoadStream(path, this);
  if (!stream->isOpen())
  {
    delete stream;
    return false;
  }
  // From here io owns the stream and unload deletes it; loadHeader finds the same pointer and
  // keeps it.
  io.stream = stream;
  stream->seekAbsolute(position);
  loadHeader(stream);
  return true;
}

// One statement per field fixes the reading order; as arguments of a single constructor call the
// three reads could run in any order.
static Point3 read_point3(IGenLoad &stream)
{
  Point3 p;
  p.x = stream.readReal();
  p.y = stream.readReal();
  p.z = stream.readReal();
  return p;
}

// The order of the reads is the file's layout, so a field can't be moved here without changing the
// format.
void HeightmapLand::readHeaderFields(IGenLoad &stream)
{
  if (uint32_t(stream.readInt()) != LND1_MAGIC)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("exception: IGenLoad::LoadException(\"Invalid file format\", loadCb->tell())");
  }
  version = stream.readInt();
  if (version != 7 && version != 8)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("exception: IGenLoad::LoadException(\"Unsupported file version\", loadCb->tell())");
  }
  // Version 8 has one extra float at this place; version 7 goes straight on to cellSize.
  diffuseTile = version == 8 ? stream.readReal() : 1.0f;
  cellSize = stream.readReal();
  chunkSize = stream.readInt();
  maxLevel = stream.readInt();
  detailLevel = stream.readInt();
  holeShift = stream.readInt();
  width = stream.readInt();
  depth = stream.readInt();
  for (int &v : preloadRect)
    v = stream.readInt();
  // isHole divides by chunkSize and shifts by holeShift, so both are checked before any table is
  // read.
  if (chunkSize < 1 || chunkSize > MAX_CHUNK_SIZE || detailLevel < 0 || detailLevel > MAX_SHIFT || holeShift < 0 ||
      holeShift > MAX_SHIFT)
    hml_bad_file(stream, __LINE__);
  detTexSize = stream.readReal();
  sideTexSizeXZ = stream.readReal();
  sideTexSizeY = stream.readReal();
  sideCosHigh = stream.readReal();
  sideCosLow = stream.readReal();
  for (LandLighting &set : lighting)
  {
    set.sunColor = read_point3(stream);
    set.skyColor = read_point3(stream);
    set.specularColor = read_point3(stream);
    set.specularPower = stream.readReal();
  }
  sunLightDir = read_point3(stream);
  origin = read_point3(stream);
}

// Takes ownership of the stream. The old data goes before the old stream is deleted, because a
// paused loader may have to finish a read from it first.
void HeightmapLand::loadHeader(IGenLoad *stream)
{
  freeData();
  if (io.stream != stream)
  {
    delete io.stream;
    io.stream = stream;
  }
  readHeaderFields(*stream);
  // Must be set before the first seekData, which takes the section offsets read next.
  dataBase = io.dataBase = stream->tell();
  int32_t sections[4];
  for (int32_t &s : sections)
    s = stream->readInt();
  io.seekData(sections[0]);
  readLevels(*stream);
  io.seekData(sections[1]);
  colorTileStore.loadTable(*stream);
  io.seekData(sections[2]);
  readDetailBlock(*stream);
  // This table has no offset of its own: it follows the detail block, so readDetailBlock must
  // leave the stream at the block's end.
  detailTileStore.loadTable(*stream);
  io.seekData(sections[3]);
  readHoles(*stream);
  // The preload comes last because it needs the level tables. A rectangle with a minimum above its
  // maximum means no preload.
  if (preloadRect[0] <= preloadRect[2] && preloadRect[1] <= preloadRect[3])
    readRectNow(0, preloadRect[0], preloadRect[1], preloadRect[2], preloadRect[3]);
}

// A detail texture or normal map blob; a size of 0 is an empty slot.
static void read_texture_slots(IGenLoad &stream, int count, const char *nameFormat, Tab<TextureId, 20> &ids,
  Tab<BaseTexture *, 20> &textures)
{
  for (int i = 0; i < count; i++)
  {
    // A negative size turns into a huge unsigned one and is caught by the same test.
    const uint32_t size = uint32_t(stream.readInt());
    // The block's length comes from the file too: the slot must also end inside the stream's range.
    if (size > uint32_t(stream.blockRemaining()) || int64_t(stream.tell()) + size > INT_MAX)
      hml_bad_file(stream, __LINE__);
    BaseTexture *texture = nullptr;
    if (size)
    {
      const int end = stream.tell() + int(size);
      texture = ddstexture::load_from_stream(stream, int(size), -1, 1024, 0, false, nullptr, nullptr);
      // The next slot starts at the stated end, however much of the blob the texture loader
      // consumed.
      stream.seekAbsolute(end);
    }
    TextureId id = BAD_TEXTUREID;
    if (texture)
    {
      char name[64];
      // The address in the name keeps the names of live textures distinct.
      snprintf(name, sizeof(name), nameFormat, static_cast<void *>(texture));
      id = texmgr_add_texture(name, texture);
    }
    // Empty slots and failed loads are appended too, so both tables stay parallel and a slot's
    // index matches its place in the file.
    ids.append(id);
    textures.append(texture);
  }
}

// With 40 bytes left in the block, a count above 10 is refused before any slot is read.
static int read_slot_count(IGenLoad &stream)
{
  const int count = stream.readInt();
  // Every slot takes at least its size field.
  if (count < 0 || count > stream.blockRemaining() / 4)
    hml_bad_file(stream, __LINE__);
  return count;
}

void HeightmapLand::readDetailBlock(IGenLoad &stream)
{
  // Also drops the empty slot the constructor put in detailTexIds, which would otherwise shift
  // each texture index by one.
  releaseDetailTextures();
  detailTiles.clear();
  stream.beginBlock();
  const int detailCount = read_slot_count(stream);
  read_texture_slots(stream, detailCount, "landDetail#%p", detailTexIds, detailTextures);
  // Normal maps and tile factors are optional tails of the block, present only if bytes remain.
  // The normal maps carry their own count, the factors use the count of detail textures.
  if (stream.blockRemaining() > 0)
    read_texture_slots(stream, read_slot_count(stream), "landNmap#%p", nmapTexIds, nmapTextures);
  if (stream.blockRemaining() > 0)
  {
    if (detailCount > stream.blockRemaining() / 4)
      hml_bad_file(stream, __LINE__);
    for (int i = 0; i < detailCount; i++)
      detailTiles.append(stream.readReal());
  }
  stream.endBlock();
}

// Evicts the ids before destroying their textures, so the manager is not left with ids of
// destroyed objects. The tables end up empty, which makes a second call harmless.
void HeightmapLand::releaseDetailTextures()
{
  for (Tab<TextureId, 20> *ids : {&nmapTexIds, &detailTexIds})
    for (TextureId id : *ids)
      if (id != BAD_TEXTUREID)
        texmgr_evict(id);
  for (Tab<BaseTexture *, 20> *textures : {&nmapTextures, &detailTextures})
    for (BaseTexture *texture : *textures)
      if (texture)
        texture->destroy();
  detailTexIds.clear();
  nmapTexIds.clear();
  detailTextures.clear();
  nmapTextures.clear();
}

// Also runs on a land that holds nothing, as at the start of loadFile. The loader fiber stays
// alive for the next file.
void HeightmapLand::unload()
{
  // Tables and queues without their stream could only be served by reading nothing.
  freeData();
  delete io.stream;
  io.stream = nullptr;
  releaseDetailTextures();
  dataBase = io.dataBase = 0;
}

void HeightmapLand::freeData()
{
  // A loader paused in its pass finishes what is under way and leaves the emptied pass before the
  // tables it walks go.
  quietLoader();
  // Queues are emptied only once no read or upload is under way, and before the second rush, which
  // then has no queued work left to do.
  for (int l = 0; l < numLevels; l++)
    levels[l].pending.clear();
  colorTileStore.dropQueued();
  detailTileStore.dropQueued();
  quietLoader(RUSH_TO_PASS_END);
  for (int l = 0; l < numLevels; l++)
  {
    HeightLevel &level = levels[l];
    // The chunk array exists only once the level's dimensions were found sound.
    for (int i = 0; level.chunks && i < level.chunksX * level.chunksZ; i++)
      main_allocator->free(level.chunks[i]);
    main_allocator->free(level.chunks);
    main_allocator->free(level.chunkOffsets);
  }
  delete[] levels;
  levels = nullptr;
  main_allocator->free(chunkInRead);
  chunkInRead = nullptr;
  // With no levels and a null array, a repeated call skips both level loops.
  numLevels = 0;
  main_allocator->free(holes.buffer);
  holes = HoleMap();
  colorTileStore.clear();
  detailTileStore.clear();
}

void HeightmapLand::requestColorTile(int tx, int tz) { colorTileStore.request(tx, tz); }

void HeightmapLand::uploadColorTile(int tx, int tz, Tex *color, Tex *light, bool *done)
{
  colorTileStore.queueUpload(tx, tz, color, light, done);
}

void HeightmapLand::requestDetailTile(int tx, int tz) { detailTileStore.request(tx, tz); }

void HeightmapLand::uploadDetailTile(int tx, int tz, Tex *detMap, uint32_t *detailIndexes, bool *done)
{
  detailTileStore.queueUpload(tx, tz, detMap, detailIndexes, done);
}

// True only when no chunk, colour tile or detail tile is queued. The renderer holds back its
// second pass until then, and the loader uses it to end its slice.
bool HeightmapLand::isIdle()
{
  for (int l = 0; l < numLevels; l++)
    if (levels[l].pending.size() > 0)
      return false;
  return colorTileStore.isIdle() && detailTileStore.isIdle();
}

// The loader is first run past any upload under way, as that may be using one of these textures.
// Both stores get the whole list, and the result is the sum of what they removed.
int HeightmapLand::removeUploads(BaseTexture *const *textures, int count)
{
  quietLoader();
  return colorTileStore.removeUploads(textures, count) + detailTileStore.removeUploads(textures, count);
}
