// A game-resource factory that logs what the system asks of it. Its data is an int32 length and that
// many bytes (followed by a check byte 0x5A, so a wrong stream position shows); its handles are
// pointers to its records or, for the integer kind, small numbers as texture ids are.
#pragma once
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_genIo.h>
#include <deque>
#include <functional>
#include <map>
#include <stdint.h>
#include <string>
#include <vector>

std::string res_name(int id);

class FakeFactory : public GameResourceFactory
{
public:
  struct Made
  {
    int resId, dataId, refCount;
    std::vector<int> refIds;
  };

  FakeFactory(uint32_t id, const char *name, bool integer_handles = false) :
    id(id), name(name), integerHandles(integer_handles)
  {}

  uint32_t classId() override { return id; }
  const char *className() override { return name; }
  GameResource *getResource(int resId) override;
  void addRef(GameResource *resource) override;
  void release(GameResource *resource) override;
  void releaseById(int resId) override;
  bool freeUnused() override;
  void loadData(int dataId, IGenLoad &crd) override;
  void createResource(int resId, int dataId, const int *refIds, int refCount) override;
  void reset() override;

  Made *find(int resId);
  GameResource *handleOf(const Made &m);
  int countOf(int resId) { return find(resId) ? find(resId)->refCount : -1; }

  uint32_t id;
  const char *name;
  bool integerHandles;
  std::vector<std::string> log;
  std::map<int, std::string> data; // dataId -> payload
  std::deque<Made> made;
  // Runs inside createResource, before the record is made (re-entrant requests).
  std::function<void(int resId)> onCreate;
  int firstHandle = 3;
};

// A payload record as FakeFactory reads it.
std::vector<uint8_t> fake_data(const std::string &payload);
