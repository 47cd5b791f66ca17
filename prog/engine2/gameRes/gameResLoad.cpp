// Serving requests: a pack file is read whole (all its data, then all its game resources), and its
// creation list runs from a position that moves before each factory call, so a factory that asks
// for more resources while it creates one continues the same list instead of running an entry twice.
#include "gameResSystem_local.h"
#include "grpRecords.h"
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>

namespace
{
struct DataRecord
{
  uint32_t classId;
  int dataNameId;
  int dataOffset;
};

void load_pack_data(GrpReader &grp, IGenLoad &crd)
{
  Tab<DataRecord, 100> records(main_allocator);
  int dataCount = grp.readDataCount();
  for (int i = 0; i < dataCount; i++)
  {
    DataRecord r;
    grp.readDataRecord(r.classId, r.dataNameId, r.dataOffset);
    records.append(r);
  }
  int behind = crd.tell();
  for (const DataRecord &r : records)
  {
    if (r.dataOffset == 0)
      continue;
    crd.seekAbsolute(r.dataOffset);
    if (GameResourceFactory *factory = find_game_resource_factory(r.classId))
      factory->loadData(r.dataNameId, crd);
    else if (gameres_tables().fatalWithoutFactory)
    {
      DynString className;
      get_game_resource_class_name(r.classId, className);
      set_fatal_location(GAMERES_UNIT, 512);
      fatal_error("No factory for game resource %s:%s", className.str(), gameres_name_text(r.dataNameId));
    }
  }
  crd.seekAbsolute(behind);
}

void read_creation_list(GrpReader &grp, GameResPack &pack)
{
  int resCount = grp.readResCount();
  pack.creationList.clear();
  for (int i = 0; i < resCount; i++)
  {
    uint32_t classId;
    int resId, dataNameId;
    grp.readResRecord(resId, classId, dataNameId);
    pack.creationList.append(resId);
    grp.readReferences(pack.creationList);
  }
}

// True when the pack's list was there to run (the pack is loaded in this request).
bool create_pending_game_resources(int p)
{
  GameResPack *pack = gameres_tables().packs[p];
  if (pack->position >= pack->creationList.size())
    return false;
  while (pack->position < pack->creationList.size())
  {
    // The list is read once per request and freed only when the outermost one ends, so the entry
    // stays in place while nested requests run.
    const int *entry = &pack->creationList[pack->position];
    int resId = entry[0], refCount = entry[1];
    const int *refIds = entry + 2;
    pack->position += 2 + refCount;

    const GameResDesc *desc = find_game_res_desc(resId);
    if (!desc)
      continue;
    const ResDataDesc data = gameres_tables().dataDescs[desc->dataDescIndex];
    if (GameResourceFactory *factory = find_game_resource_factory(data.classId))
      factory->createResource(resId, data.dataNameId, refIds, refCount);
    else if (gameres_tables().fatalWithoutFactory)
    {
      DynString className;
      get_game_resource_class_name(data.classId, className);
      set_fatal_location(GAMERES_UNIT, 423);
      fatal_error("No factory for resource %s -> %s:%s", gameres_name_text(resId), className.str(),
        gameres_name_text(data.dataNameId));
    }
  }
  return true;
}

void load_game_resource_pack(int p)
{
  GameResPack *pack = gameres_tables().packs[p];
  NamedFileLoadStream crd(pack->fileName.str());
  if (!crd.fileHandle())
  {
    report_file_problem(pack->fileName.str(), 0, "cannot be opened: its resources are not made");
    return;
  }
  GrpReader grp(crd, file_length(crd.fileHandle()), pack->fileName.str());
  grp.expectLabel(475, "exception: IGenLoad::LoadException(\"no GRP0 label\",cb.tell())");
  load_pack_data(grp, crd);
  read_creation_list(grp, *pack);
  pack->position = 0;
  create_pending_game_resources(p);
}

bool pack_loaded(int p)
{
  for (int q : gameres_tables().loadedPacks)
    if (q == p)
      return true;
  return false;
}

void serve_pack(int p)
{
  if (p < 0 || create_pending_game_resources(p) || pack_loaded(p))
    return;
  gameres_tables().loadedPacks.append(p);
  load_game_resource_pack(p);
}
} // namespace

void load_game_resource_packs(int resId)
{
  const GameResDesc *desc = find_game_res_desc(resId);
  if (!desc)
    return;
  GameResTables &t = gameres_tables();
  bool outermost = !t.nesting;
  t.nesting = true;
  int dataPack = t.dataDescs[desc->dataDescIndex].packIndex;
  int entryPack = desc->packIndex;
  serve_pack(dataPack);
  serve_pack(entryPack);
  if (!outermost)
    return;
  t.nesting = false;
  for (int p : t.loadedPacks)
  {
    dyn_array_free(&t.packs[p]->creationList);
    t.packs[p]->position = 0;
  }
  t.loadedPacks.clear();
}
