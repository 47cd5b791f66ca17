/*
 * Reads GRP0 records from a stream and turns their names straight into ids of the shared name
 * table. The stream position is the one piece of state that moves, so callers must take label,
 * counts and records in file order. A failed check first reports the pack's name, then raises a
 * fatal error.
 */
#include "grpRecords.h"
#include "gameResSystem_local.h"
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <ioSys/mvu_genIo.h>

void GrpReader::readError() const
{
  report_file_problem(fileName, 0, "cannot be read: a count, length or offset runs past the file's end");
  set_fatal_location(GAMERES_UNIT, __LINE__);
  fatal_error("exception: LoadException(\"read error\", tell())");
}

void GrpReader::expectLabel(int line, const char *text)
{
  if (fileSize < 4 || crd.readInt() != GRP0_LABEL)
  {
    report_file_problem(fileName, 0, "cannot be read: not a resource pack (no \"GRP0\" label)");
    set_fatal_location(GAMERES_UNIT, line);
    fatal_error("%s", text);
  }
}

int GrpReader::readCount(int minRecordBytes)
{
  int count = crd.readInt();
  int rest = fileSize - crd.tell();
  // Dividing avoids the overflow that count * minRecordBytes could have. With 38 bytes left and
  // 9-byte records, at most 4 are accepted.
  if (count < 0 || rest < 0 || count > rest / minRecordBytes)
    readError();
  return count;
}

int GrpReader::readNameId()
{
  char name[256];
  // A length byte is at most 255, so the name and its terminator fit in 256 bytes.
  int len = crd.readUInt8();
  crd.read(name, len);
  name[len] = '\0';
  return get_game_resource_id(name);
}

void GrpReader::readDataRecord(uint32_t &classId, int &dataNameId, int &dataOffset)
{
  classId = uint32_t(crd.readInt());
  dataNameId = readNameId();
  dataOffset = crd.readInt();
  if (dataOffset < 0 || dataOffset >= fileSize)
    readError();
}

void GrpReader::readResRecord(int &resId, uint32_t &classId, int &dataNameId)
{
  resId = readNameId();
  classId = uint32_t(crd.readInt());
  dataNameId = readNameId();
}

int GrpReader::beginReferences()
{
  int length = crd.beginBlock();
  if (length < 4 || length > fileSize - crd.tell())
    readError();
  int refCount = crd.readInt();
  // Each reference takes at least its length byte, so a count above the bytes left in the block
  // cannot be true.
  if (refCount < 0 || refCount > crd.blockRemaining())
    readError();
  return refCount;
}

int GrpReader::readReferenceId()
{
  char name[256];
  int len = crd.readUInt8();
  if (len > crd.blockRemaining())
    readError();
  crd.read(name, len);
  name[len] = '\0';
  return get_game_resource_id(name);
}

void GrpReader::skipReferences()
{
  beginReferences();
  // Closing the block passes over the unread names, leaving the stream at the next record.
  crd.endBlock();
}

void GrpReader::endReferences() { crd.endBlock(); }
