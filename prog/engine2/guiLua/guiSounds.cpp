// The GUI-sound table.
#include <guiLua/mvu_guiSounds.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include <sound/mvu_fmodSound.h>
#include <cstring>

namespace
{
// Holds the GUI sounds created from a DataBlock file and plays them by name id. Loading first
// empties the table, so a new file replaces the old set. Each entry owns one reference in the name
// map and one sound of simple_sound_api, and clear_gui_sounds gives both back.
struct GuiSound
{
  int nameId; // GuiSounds, one reference
  float volume;
  void *sound;
};
Tab<GuiSound *> &gui_sounds()
{
  static Tab<GuiSound *> *table = new Tab<GuiSound *>;
  return *table;
}
} // namespace

GlobalNameMap &gui_sounds_name_map()
{
  static GlobalNameMap *map = new GlobalNameMap("GuiSounds");
  return *map;
}

int gui_sounds_count() { return gui_sounds().size(); }

void clear_gui_sounds()
{
  Tab<GuiSound *> &table = gui_sounds();
  for (GuiSound *s : table)
  {
    simple_sound_api->releaseSound(s->sound);
    gui_sounds_name_map().delRef(s->nameId);
    delete s;
  }
  table.clear();
}

void load_gui_sounds(const char *file_name)
{
  clear_gui_sounds();
  DataBlock blk(file_name);
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const DataBlock *b = blk.getBlock(i);
    const char *file = b->getStr("file", nullptr), *name = b->getBlockName();
    if (!file || !name || !*name)
      continue;
    void *sound = simple_sound_api->createSound(file);
    if (!sound)
      continue;
    // The name reference is taken only once the sound exists, so a skipped block leaves nothing to
    // release. A block without "vol" plays at 1.0.
    gui_sounds().append(new GuiSound{gui_sounds_name_map().addNameId(name), b->getReal("vol", 1.0f), sound});
  }
}

void play_gui_sound(int name_id)
{
  const char *name = gui_sounds_name_map().getName(name_id);
  // Names are compared as text and the first match ends the search, so of two blocks with one name
  // the earlier is played.
  for (GuiSound *s : gui_sounds())
    if (strcmp(gui_sounds_name_map().getName(s->nameId), name) == 0)
    {
      simple_sound_api->playSound(s->sound, 1, s->volume);
      return;
    }
}
