/*
 * Logs loads, creations, add-refs, releases and sweeps so that tests can compare them. getResource
 * loads packs when it has no record; loadData must then store a payload before createResource can
 * build a record from it. Handles are derived from a record's place in one deque.
 */
#include "fakeFactory.h"
#include <util/mvu_string.h>

std::string res_name(int id)
{
  DynString s;
  get_game_resource_name(id, s);
  return s.str();
}

// Little-endian length, payload, check byte: "x" becomes 01 00 00 00 78 5A.
std::vector<uint8_t> fake_data(const std::string &payload)
{
  uint32_t n = uint32_t(payload.size());
  std::vector<uint8_t> bytes(4 + n + 1);
  for (int i = 0; i < 4; i++)
    bytes[i] = uint8_t(n >> (8 * i));
  for (uint32_t i = 0; i < n; i++)
    bytes[4 + i] = uint8_t(payload[i]);
  bytes[4 + n] = 0x5A;
  return bytes;
}

FakeFactory::Made *FakeFactory::find(int resId)
{
  for (Made &m : made)
    if (m.resId == resId)
      return &m;
  return nullptr;
}

GameResource *FakeFactory::handleOf(const Made &m)
{
  // A deque does not move its elements when others are added or removed at the end, so these
  // pointers stay valid.
  if (!integerHandles)
    return reinterpret_cast<GameResource *>(const_cast<Made *>(&m));
  intptr_t index = 0;
  while (&made[size_t(index)] != &m)
    index++;
  // With firstHandle 3, the third record gets handle 5.
  return reinterpret_cast<GameResource *>(firstHandle + index);
}

GameResource *FakeFactory::getResource(int resId)
{
  if (!find(resId))
    load_game_resource_packs(resId);
  // Searched again because loading the packs may have created the record through createResource.
  Made *m = find(resId);
  if (!m)
    return nullptr;
  m->refCount++;
  return handleOf(*m);
}

void FakeFactory::addRef(GameResource *resource)
{
  for (Made &m : made)
    if (handleOf(m) == resource)
    {
      m.refCount++;
      log.push_back("addRef " + res_name(m.resId));
    }
}

void FakeFactory::release(GameResource *resource)
{
  for (Made &m : made)
    if (handleOf(m) == resource)
    {
      m.refCount--;
      log.push_back("release " + res_name(m.resId));
    }
}

void FakeFactory::releaseById(int resId)
{
  if (Made *m = find(resId))
    m->refCount--;
}

bool FakeFactory::freeUnused()
{
  log.push_back("freeUnused");
  bool freed = false;
  // Removing from the back alone keeps the indexes, and so the integer handles, of the remaining
  // records. An unused record in front of a used one therefore stays.
  while (!made.empty() && made.back().refCount <= 0)
  {
    made.pop_back();
    freed = true;
  }
  return freed;
}

void FakeFactory::loadData(int dataId, IGenLoad &crd)
{
  if (data.count(dataId))
    return;
  int n = crd.readInt();
  std::string payload(n, '\0');
  crd.read(payload.data(), n);
  if (crd.readUInt8() != 0x5A)
    payload += "<misplaced>";
  data[dataId] = payload;
  log.push_back("data " + res_name(dataId) + "=" + payload);
}

void FakeFactory::createResource(int resId, int dataId, const int *refIds, int refCount)
{
  if (find(resId) || !data.count(dataId))
    return;
  std::string entry = "create " + res_name(resId) + " from " + res_name(dataId);
  for (int i = 0; i < refCount; i++)
    entry += " " + res_name(refIds[i]);
  log.push_back(entry);
  // Runs before the record is stored, so a nested request for resId does not find it yet.
  if (onCreate)
    onCreate(resId);
  made.push_back({resId, dataId, 0, std::vector<int>(refIds, refIds + refCount)});
}

void FakeFactory::reset()
{
  data.clear();
  made.clear();
}
