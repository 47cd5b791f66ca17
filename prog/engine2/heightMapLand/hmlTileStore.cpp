/*
 * Reads land texture tiles from a stream by an offset table and loads them into textures. Work
 * arrives in two lists: requests, which only bring a tile's data into memory, and upload jobs,
 * which also fill textures and raise the caller's flag. Both are drained either in one go or in
 * slices, requests first, so that jobs find their data already read. A read is kept until an
 * upload uses it up or the store is cleared. The table must be loaded first, since requests and
 * jobs are ignored without it.
 */
#include "hmlFile_local.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_hmlTileStore.h>
#include <ioSys/mvu_loadStall.h>
#include <memory/mvu_mem.h>
#include <climits>

// Relies on a variable named io in the calling function.
#define STALL_POINT() io.stall->markPoint(MVU_SOURCE_UNIT, __LINE__)

// Coordinates outside the grid take the nearest edge tile: with 4 columns, -2 becomes 0 and 7
// becomes 3. The grid must not be empty, which the callers check.
int HmlTileStore::clampedIndex(int tx, int tz) const
{
  tx = tx < 0 ? 0 : tx >= tilesX ? tilesX - 1 : tx;
  tz = tz < 0 ? 0 : tz >= tilesZ ? tilesZ - 1 : tz;
  return tx + tz * tilesX;
}

int HmlTileStore::findRead(int index) const
{
  for (int i = 0; i < reads.size(); i++)
    if (reads[i].index == index)
      return i;
  return -1;
}

void HmlTileStore::request(int tx, int tz)
{
  if (!tileOffsets || tilesX * tilesZ == 0)
    return;
  const int index = clampedIndex(tx, tz);
  // A tile already read or already waiting is not listed twice.
  if (findRead(index) >= 0)
    return;
  for (int p : pending)
    if (p == index)
      return;
  pending.append(index);
}

void HmlTileStore::queue(int tx, int tz, const Job &job)
{
  if (!tileOffsets || tilesX * tilesZ == 0)
    return;
  Job clamped = job;
  // Replaces the placeholder index of the job. Jobs are not merged, as two of them may fill
  // different textures from the same tile.
  clamped.index = clampedIndex(tx, tz);
  jobs.append(clamped);
}

void HmlTileStore::readBlob(HmlStream &io, Read &read, int which)
{
  uint32_t size = uint32_t(io.stream->readInt());
  // A negative length in the stream turns into a value above INT_MAX and is rejected here.
  if (size > INT_MAX)
    hml_bad_file(*io.stream, __LINE__);
  read.size[which] = int(size);
}

// Returns the tile's position in reads, which holds only until an entry is erased.
int HmlTileStore::loadTile(HmlStream &io, int index)
{
  int at = findRead(index);
  if (at >= 0)
    return at;
  HmlBusy busy(io.busy);
  IGenLoad &stream = *io.stream;
  io.seekData(hml_table_at(tileOffsets, index));
  // The tile is built up in a member, so clear can free the blobs of a load that did not finish.
  current = {};
  current.index = index;
  if (kind == COLOR)
  {
    readBlob(io, current, 0);
    readBlob(io, current, 1);
  }
  else
  {
    current.detailIndexes = uint32_t(stream.readInt());
    readBlob(io, current, 0);
  }
  // The lengths all stand before the data, so the blobs can be read only after both are known. A
  // length of 0 leaves the blob null.
  for (int i = 0; i < 2; i++)
    if (current.size[i] > 0 && !read_in_pieces(stream, current.size[i], main_allocator, current.blob[i]))
      hml_bad_file(stream, __LINE__);
  at = reads.append(current);
  // The entry in reads now owns the blobs; resetting current keeps clear from freeing them a
  // second time.
  current = {};
  return at;
}

void HmlTileStore::uploadTile(HmlStream &io, const Job &job)
{
  HmlBusy busy(io.busy);
  const int at = loadTile(io, job.index);
  Read read = reads[at];
  if (job.detailIndexesOut)
    *job.detailIndexesOut = read.detailIndexes;
  for (int i = 0; i < 2; i++)
  {
    Tex *tex = job.tex[i];
    if (tex && !tex->load_dds_tex(read.blob[i], read.size[i], tex->level_count(), 0))
    {
      set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
      fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
    }
  }
  // The loads may have paused; the read list may have grown but this entry kept its place or moved up.
  reads.erase(findRead(job.index));
  // The data is gone after one upload, so another job for the same tile reads it from the stream
  // again.
  freeRead(read);
}

void HmlTileStore::processNow(HmlStream &io)
{
  for (int p : pending)
    loadTile(io, p);
  for (int i = 0; i < jobs.size(); i++)
  {
    Job job = jobs[i];
    uploadTile(io, job);
    // Raised only after the textures are filled, since the owner may draw the tile once it is set.
    if (job.done)
      *job.done = true;
  }
  pending.clear();
  jobs.clear();
}

void HmlTileStore::processSliced(HmlStream &io)
{
  STALL_POINT();
  while (pending.size() > 0)
  {
    loadTile(io, pending[0]);
    // Erased after the load, so a repeated request for this tile still finds it listed.
    pending.erase(0);
    STALL_POINT();
  }
  while (jobs.size() > 0)
  {
    // Requests made between slices may grow the list under the job, so it is copied.
    Job job = jobs[0];
    uploadTile(io, job);
    if (job.done)
      *job.done = true;
    jobs.erase(0);
    STALL_POINT();
  }
}

int HmlTileStore::removeUploads(BaseTexture *const *textures, int count)
{
  int removed = 0;
  // Runs backwards so that erasing does not shift the jobs still to be checked.
  for (int i = jobs.size() - 1; i >= 0; i--)
    for (int k = 0; k < count; k++)
      if (textures[k] && (jobs[i].tex[0] == textures[k] || jobs[i].tex[1] == textures[k]))
      {
        jobs.erase(i);
        removed++;
        // A job whose two textures both match is removed and counted once.
        break;
      }
  return removed;
}

void HmlTileStore::freeRead(Read &read)
{
  for (uint8_t *&blob : read.blob)
  {
    main_allocator->free(blob);
    blob = nullptr;
  }
}

void HmlTileStore::clear()
{
  for (Read &read : reads)
    freeRead(read);
  // Covers a tile whose load was still under way.
  freeRead(current);
  reads.clear();
  pending.clear();
  // Dropped jobs never raise their done flag.
  jobs.clear();
  main_allocator->free(tileOffsets);
  tileOffsets = nullptr;
  tilesX = tilesZ = 0;
}

void HmlTileStore::loadOffsets(IGenLoad &stream)
{
  // The number of offsets comes from tilesX and tilesZ, so both must be read before this call.
  hml_read_table(stream, hml_grid_cells(stream, tilesX, tilesZ, __LINE__, true), tileOffsets, __LINE__);
}

void ColorTileStore::loadTable(IGenLoad &stream)
{
  // Has to come first, as it zeroes the grid size. The fields after it are read in stream order
  // and cannot be rearranged.
  clear();
  tilesX = stream.readInt();
  tilesZ = stream.readInt();
  colorTexSize = stream.readInt();
  lightTexSize = stream.readInt();
  colorTexSpan = stream.readInt();
  loadOffsets(stream);
}

void ColorTileStore::queueUpload(int tx, int tz, Tex *color, Tex *light, bool *done)
{
  queue(tx, tz, Job{{color, light}, nullptr, 0, done});
}

void DetailTileStore::loadTable(IGenLoad &stream)
{
  clear();
  tilesX = stream.readInt();
  tilesZ = stream.readInt();
  detMapTexSize = stream.readInt();
  detMapTexSpan = stream.readInt();
  loadOffsets(stream);
}

void DetailTileStore::queueUpload(int tx, int tz, Tex *detMap, uint32_t *detailIndexes, bool *done)
{
  // A detail tile has one texture; its index bytes are written through detailIndexes during the
  // upload, so that pointer must stay valid until then.
  queue(tx, tz, Job{{detMap, nullptr}, detailIndexes, 0, done});
}
