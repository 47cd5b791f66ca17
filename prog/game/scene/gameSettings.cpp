// The global settings trees and the guarded save of settings.blk.
#include "gameSettings.h"

#include <3d/mvu_settingsTree.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_files.h>
#include <stdio.h>

namespace
{
const char *const settings_file = "settings.blk";
bool damaged = false;

DataBlock &settings_tree()
{
  static DataBlock *tree = new DataBlock; // never freed: read by every module until the process ends
  return *tree;
}

DataBlock &game_params_tree()
{
  static DataBlock *tree = new DataBlock;
  return *tree;
}

// True when test holds for a form of the file's name that the tree's reader looks for.
bool any_settings_form(bool (*test)(const char *name))
{
  static const char *const forms[] = {"%s", "%s.blk", "%s.bin", "%s.blk.bin"};
  for (const char *form : forms)
  {
    char name[64];
    snprintf(name, sizeof(name), form, settings_file);
    if (test(name))
      return true;
  }
  return false;
}

const char *const damage_text = "settings.blk could not be read: the defaults are used and the file is left untouched";

void report_damage()
{
  if (damaged)
    return;
  damaged = true;
  print_settings_damage();
  fprintf(stderr, "%s\n", damage_text);
}
} // namespace

DataBlock *get_settings_blk() { return &settings_tree(); }
DataBlock *get_game_params_blk() { return &game_params_tree(); }

bool read_settings_blk(DataBlock &blk)
{
  // One that is there but cannot be read is not missing: another folder's copy is not the player's.
  if (!any_settings_form(names_unreadable_file) && (blk.load(settings_file) || !any_settings_form(file_exists)))
    return true;
  report_damage();
  return false;
}

bool settings_blk_damaged() { return damaged; }

void print_settings_damage()
{
  if (damaged)
    console::print("\n%s", damage_text);
}

void load_game_settings()
{
  get_settings_tree = get_settings_blk;
  read_settings_blk(settings_tree());
  get_game_params_tree = get_game_params_blk;
  game_params_tree().load("config/GameParams.blk");
}

bool save_settings_blk(const DataBlock &blk)
{
  if (damaged)
    return false;
  MemorySaveStream text;
  blk.saveText(text);
  return write_file_replacing(settings_file, text.bytes().data(), int(text.bytes().size()));
}

bool float_exceptions_wanted() { return get_game_params_blk()->getBlockByNameEx("debug")->getBool("floatExceptions", true); }
