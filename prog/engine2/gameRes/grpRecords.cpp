#include "grpRecords.h"
#include "gameResSystem_local.h"
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

void grp_read_error()
{
  set_fatal_location(GAMERES_UNIT, __LINE__);
  fatal_error("exception: LoadException(\"read error\", tell())");
}

void GrpReader::expectLabel(int line, const char *text)
{
  if (fileSize < 4 || crd.readInt() != GRP0_LABEL)
  {
    set_fatal_location(GAMERES_UNIT, line);
    fatal_error("%s", text);
  }
}

int GrpReader::readCount(int minRecordBytes)
{
  int count = crd.readInt();
  int rest = fileSize - crd.tell();
  if (count < 0 || rest < 0 || count > rest / minRecordBytes)
    grp_read_error();
  return count;
}

int GrpReader::readNameId()
{
  char name[256];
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
    grp_read_error();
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
    grp_read_error();
  int refCount = crd.readInt();
  if (refCount < 0 || refCount > crd.blockRemaining())
    grp_read_error();
  return refCount;
}

int GrpReader::readReferenceId()
{
  char name[256];
  int len = crd.readUInt8();
  if (len > crd.blockRemaining())
    grp_read_error();
  crd.read(name, len);
  name[len] = '\0';
  return get_game_resource_id(name);
}

void GrpReader::skipReferences()
{
  beginReferences();
  crd.endBlock();
}

void GrpReader::endReferences() { crd.endBlock(); }
