// Indexing packs at start-up: only the records of each pack's index are read and merged.
#include "gameResSystem_local.h"
#include "grpRecords.h"
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_findFile.h>
#include <stdio.h>

namespace
{
// Pack p serves a record held by pack q only with fewer data records; on a tie the first read keeps it.
bool pack_preferred(int p, int q)
{
  // A negative q means that no pack has supplied the data yet, so any pack is accepted. Otherwise
  // a pack with 12 data records replaces one with 40.
  const Tab<GameResPack *, 100> &packs = gameres_tables().packs;
  return q < 0 || packs[p]->dataCount < packs[q]->dataCount;
}

// Keeps one description for each pair of class and data name, however many packs contain it.
void add_res_data_desc(uint32_t classId, int dataNameId, int p)
{
  GameResTables &t = gameres_tables();
  int i = find_res_data_desc(classId, dataNameId);
  if (i < 0)
    append_res_data_desc(ResDataDesc{classId, dataNameId, p});
  else if (pack_preferred(p, t.dataDescs[i].packIndex))
    t.dataDescs[i].packIndex = p;
}

[[noreturn]] void conflicting_records(const GameResDesc &old, uint32_t classId, int dataNameId, int p)
{
  GameResTables &t = gameres_tables();
  const ResDataDesc &oldData = t.dataDescs[old.dataDescIndex];
  DynString resName, oldClass, newClass;
  get_game_resource_name(old.nameId, resName);
  get_game_resource_class_name(oldData.classId, oldClass);
  get_game_resource_class_name(classId, newClass);
  set_fatal_location(GAMERES_UNIT, 265);
  fatal_error("Invalid game resource packs:\nresource %s from %s is %s:%s\nbut the same resource from %s is %s:%s",
    resName.str(), t.packs[old.packIndex]->fileName.str(), oldClass.str(), gameres_name_text(oldData.dataNameId),
    t.packs[p]->fileName.str(), newClass.str(), gameres_name_text(dataNameId));
}

// A resource id must refer to the same class and data name in each pack that lists it; a mismatch
// is fatal. Pack preference is considered after that check.
void add_game_resource_desc(int resId, uint32_t classId, int dataNameId, int p)
{
  GameResTables &t = gameres_tables();
  if (const GameResDesc *found = find_game_res_desc(resId))
  {
    GameResDesc &d = t.resDescs[int(found - t.resDescs.begin())];
    const ResDataDesc &data = t.dataDescs[d.dataDescIndex];
    if (data.classId != classId || data.dataNameId != dataNameId)
      conflicting_records(d, classId, dataNameId, p);
    // This is the pack that holds the resource's creation entry. It is chosen separately from the
    // pack of its data, and loading serves both.
    if (pack_preferred(p, d.packIndex))
      d.packIndex = p;
    return;
  }
  int dataIndex = find_res_data_desc(classId, dataNameId);
  // The data may be in a pack that is read later. The -1 holds the place until add_res_data_desc
  // fills it in, and serve_pack ignores a negative index.
  if (dataIndex < 0)
    dataIndex = append_res_data_desc(ResDataDesc{classId, dataNameId, -1});
  append_game_res_desc(GameResDesc{resId, dataIndex, p});
}
} // namespace

void read_game_resource_pack_index(const char *path)
{
  NamedFileLoadStream crd(path);
  if (!crd.fileHandle())
  {
    // Returns before anything is added, so an unreadable pack leaves the tables as they were.
    report_file_problem(path, 0, "cannot be opened: its resources are not indexed");
    return;
  }
  GrpReader grp(crd, file_length(crd.fileHandle()), path);
  grp.expectLabel(329, "exception: IGenLoad::LoadException(\"no GRP0 lable\",cb.tell())");

  GameResTables &t = gameres_tables();
  int p = t.packs.append(new GameResPack(path));
  int dataCount = grp.readDataCount();
  // Must be set before the records are merged, because pack_preferred compares this count while
  // they are being added.
  t.packs[p]->dataCount = dataCount;
  for (int i = 0; i < dataCount; i++)
  {
    uint32_t classId;
    int dataNameId, dataOffset;
    // The offset is read to move past the field and is not stored; loading the pack reads it
    // again.
    grp.readDataRecord(classId, dataNameId, dataOffset);
    add_res_data_desc(classId, dataNameId, p);
  }
  int resCount = grp.readResCount();
  for (int i = 0; i < resCount; i++)
  {
    uint32_t classId;
    int resId, dataNameId;
    grp.readResRecord(resId, classId, dataNameId);
    // The references have to be passed over to reach the next record. They are collected when the
    // pack is loaded.
    grp.skipReferences();
    add_game_resource_desc(resId, classId, dataNameId, p);
  }
}

void scan_game_resource_packs(const char *folder, bool recursive)
{
  char path[512];
  FindData find;
  snprintf(path, sizeof(path), "%s*.grp", folder);
  for (bool ok = find_first_file(path, 0, &find); ok; ok = find_next_file(&find))
  {
    snprintf(path, sizeof(path), "%s%s", folder, find.name);
    read_game_resource_pack_index(path);
  }
  // Ends the first search before the same FindData is used for the second.
  find_close(&find);
  if (!recursive)
    return;
  snprintf(path, sizeof(path), "%s*.*", folder);
  // Packs in this folder are read before those in its subfolders, so on equal data counts they
  // keep the resources.
  for (bool ok = find_first_file(path, FIND_FOLDERS, &find); ok; ok = find_next_file(&find))
    if (find.attr & FILE_ATTR_FOLDER)
    {
      // The added slash meets the rule for the folder argument. The nested call has its own path
      // and find, so this search can continue after it.
      snprintf(path, sizeof(path), "%s%s/", folder, find.name);
      scan_game_resource_packs(path, true);
    }
  find_close(&find);
}
