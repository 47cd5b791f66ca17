// Checked reading of GRP0 pack records, shared by the index scan and the pack load. Every count,
// length and offset is held against the rest of the file before it is used; data that cannot be
// there ends in the stream's own read error, as a short read would.
#pragma once
#include <stdint.h>

class IGenLoad;

class GrpReader
{
public:
  // fileName: the pack's, named on standard error before a fatal error.
  GrpReader(IGenLoad &crd, int fileSize, const char *fileName) : crd(crd), fileSize(fileSize), fileName(fileName) {}

  // Anything but "GRP0" is the fatal error text at line of the system's unit.
  void expectLabel(int line, const char *text);
  int readDataCount() { return readCount(DATA_RECORD_MIN); }
  int readResCount() { return readCount(RES_RECORD_MIN); }
  // dataOffset 0: the pack carries no data for the record.
  void readDataRecord(uint32_t &classId, int &dataNameId, int &dataOffset);
  void readResRecord(int &resId, uint32_t &classId, int &dataNameId);
  void skipReferences();
  // Appends refCount, then one id per reference (-1 for an empty name), to the int array.
  template <class IntTab>
  void readReferences(IntTab &out);

private:
  enum
  {
    DATA_RECORD_MIN = 9, // class id, name length, offset
    RES_RECORD_MIN = 14, // name length, class id, data name length, block length, reference count
  };
  IGenLoad &crd;
  int fileSize;
  const char *fileName;

  int readCount(int minRecordBytes);
  int readNameId();
  int beginReferences();
  int readReferenceId();
  void endReferences();
  [[noreturn]] void readError() const;
};

template <class IntTab>
void GrpReader::readReferences(IntTab &out)
{
  int refCount = beginReferences();
  out.append(refCount);
  for (int i = 0; i < refCount; i++)
    out.append(readReferenceId());
  endReferences();
}
