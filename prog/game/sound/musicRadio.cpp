/*
 * Keeps a list of song files and at most one open stream with its channel. Playing a song replaces
 * that pair, and a query either uses the current stream or opens a temporary one that the caller
 * releases. The frame step looks at the stream about once a second and tells the GUI scripts when
 * the song has ended or its tags have changed. Tag text is handed out through one shared string,
 * so a caller that needs it for longer has to copy it.
 */
#include "musicRadio.h"
#include "tagText.h"
#include <sound/mvu_fmodSound.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_findFile.h>
#include <osApiWrappers/mvu_path.h>
#include <sqplus/mvu_sqplus.h>
#include <fmod/fmod.hpp>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
const FMOD_MODE music_mode = FMOD_2D | FMOD_HARDWARE;
// FMOD_OPENONLY opens the file without filling the stream for playback, which is enough to read
// its length and tags.
const FMOD_MODE open_only_mode = FMOD_2D | FMOD_HARDWARE | FMOD_OPENONLY;

std::vector<std::string> song_list;
FMOD::Sound *music_sound = nullptr;
FMOD::Channel *music_channel = nullptr;
float radio_clock = 0;
std::string last_artist, last_title;
// Owns the text returned by getMusicTag(); the next call overwrites it.
std::string tag_result;

std::string join_path(const char *folder, const char *name)
{
  std::string path = folder;
  if (path.empty() || (path.back() != '/' && path.back() != '\\'))
    path += '/';
  return path + name;
}

// Walks subfolders depth first and adds to the same list. The mask takes every name, because
// folders have to be seen too; the extension is compared afterwards, ignoring case.
void scan_songs_folder(const char *folder, const char *extension, std::vector<std::string> &list)
{
  FindData find;
  std::string mask = join_path(folder, "*.*");
  for (bool found = find_first_file(mask.c_str(), FIND_FOLDERS, &find); found; found = find_next_file(&find))
  {
    std::string path = join_path(folder, find.name);
    if (find.attr == FILE_ATTR_FOLDER)
    {
      scan_songs_folder(path.c_str(), extension, list);
      continue;
    }
    const char *ext = get_extension(find.name);
    if (ext && strcasecmp(ext, extension) == 0)
      list.push_back(path);
  }
  find_close(&find);
}

// Songs are named as the search folders find them (setSongsFolder), while FMOD opens plain paths.
std::string found_path(const char *file)
{
  const char *found = find_file_in_base_paths(file);
  return found ? found : file;
}

bool is_current(const char *file)
{
  char name[1024];
  // The stream was opened under its found path, so the argument goes through found_path() before
  // the names are compared. Case is ignored.
  return music_sound && file && music_sound->getName(name, sizeof(name)) == FMOD_OK &&
         strcasecmp(name, found_path(file).c_str()) == 0;
}

// The text after the last '/' or '\' up to the last '.' after it.
std::string base_name(const char *file)
{
  const char *start = file;
  for (const char *p = file; *p; p++)
    if (*p == '/' || *p == '\\')
      start = p + 1;
  std::string name = start;
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Returns the first tag with this name, ignoring case, or "" when there is none.
std::string tag_of(FMOD::Sound *sound, const char *tag_name)
{
  int count = 0;
  sound->getNumTags(&count, nullptr);
  for (int i = 0; i < count; i++)
  {
    FMOD_TAG tag;
    if (sound->getTag(nullptr, i, &tag) != FMOD_OK || strcasecmp(tag.name, tag_name) != 0)
      continue;
    char text[256];
    // The tag's data need not end in a zero, so its length is passed along; the text is cut to fit
    // 256 bytes.
    int length = tag.datalen > 0 ? int(tag.datalen) : 0;
    tag_to_ansi(static_cast<const char *>(tag.data), length, text, sizeof(text));
    return text;
  }
  return "";
}

// A stream opened only to be asked, or the current one.
FMOD::Sound *open_for_query(const char *file, bool &temporary)
{
  // The caller must release the sound only when temporary comes back true; otherwise it is the
  // playing stream, or null.
  temporary = false;
  if (!file || is_current(file))
    return music_sound;
  FMOD::Sound *sound = nullptr;
  if (!fmod_system || fmod_system->createStream(found_path(file).c_str(), open_only_mode, nullptr, &sound) != FMOD_OK)
    return nullptr;
  temporary = true;
  return sound;
}

void popup(const std::string &artist, const std::string &title)
{
  SquirrelFunction<void>("guicb_radio_popup")(artist.c_str(), title.c_str());
}

float music_volume_setting()
{
  // The file is read again on each call, so a volume saved since the last song applies to the next
  // one.
  DataBlock settings("settings.blk");
  return settings.getBlockByNameEx("sound")->getReal("musicVolume", 100) * 0.01f;
}
} // namespace

void setSongsFolder(const char *folder, const char *extension)
{
  // Emptying the list ends the life of the pointers songFile() has given out.
  song_list.clear();
  scan_songs_folder(folder, extension, song_list);
}

int songsCount() { return int(song_list.size()); }

const char *songFile(int index) { return index < 0 || index >= songsCount() ? nullptr : song_list[index].c_str(); }

int songTime(const char *file)
{
  bool temporary = false;
  FMOD::Sound *sound = open_for_query(file, temporary);
  unsigned ms = 0;
  if (sound && sound->getLength(&ms, FMOD_TIMEUNIT_MS) != FMOD_OK)
    ms = 0;
  if (temporary)
    sound->release();
  return int(ms);
}

// Stops the channel before releasing the sound it plays, and clears both pointers, so a second
// call does nothing.
void stopMusic()
{
  if (music_channel)
  {
    music_channel->stop();
    music_channel = nullptr;
  }
  if (music_sound)
  {
    music_sound->release();
    music_sound = nullptr;
  }
}

bool playMusic(const char *file, int loop_count)
{
  if (!file)
  {
    stopMusic();
    return true;
  }
  // Asking for the song that is already loaded changes only its loop count; it does not start over
  // and there is no new popup.
  if (music_sound && music_channel && is_current(file))
  {
    music_channel->setLoopCount(loop_count);
    return true;
  }
  stopMusic();
  if (!fmod_system || fmod_system->createStream(found_path(file).c_str(), music_mode, nullptr, &music_sound) != FMOD_OK)
  {
    music_sound = nullptr;
    return false;
  }
  if (fmod_system->playSound(FMOD_CHANNEL_FREE, music_sound, false, &music_channel) != FMOD_OK)
  {
    music_channel = nullptr;
    // The sound stays open without a channel. update_music() ignores it, and the next stopMusic()
    // or playMusic() releases it.
    return false;
  }
  if (music_channel->setPriority(0) != FMOD_OK || music_channel->setLoopCount(loop_count) != FMOD_OK)
    return false;
  std::string artist = getMusicTag(nullptr, "ARTIST");
  std::string title = getMusicTag(nullptr, "TITLE");
  // Asked with a null file, getMusicTag() has no name to fall back on, so the file name is put in
  // here: "music/a.b.ogg" shows as "a.b".
  if (title.empty())
    title = base_name(file);
  popup(artist, title);
  // The saved setting replaces a volume given earlier through set_music_volume(), which acts only
  // on the channel of its time.
  music_channel->setVolume(music_volume_setting());
  return true;
}

const char *getMusicTag(const char *file, const char *tag_name)
{
  bool temporary = false;
  FMOD::Sound *sound = open_for_query(file, temporary);
  tag_result = sound ? tag_of(sound, tag_name) : "";
  if (!sound)
    return tag_result.c_str(); // a file that does not open has no title either
  // Releasing the stream is fine here because tag_result already holds its own copy of the text.
  if (temporary)
    sound->release();
  if (file && tag_result.empty() && strcasecmp(tag_name, "TITLE") == 0)
    tag_result = base_name(file);
  return tag_result.c_str();
}

bool set_music_volume(float volume) { return music_channel && music_channel->setVolume(volume) == FMOD_OK; }

FMOD::Channel *current_music_channel() { return music_channel; }

void update_music(float dt)
{
  if (!music_sound || !music_channel)
    return;
  radio_clock += dt;
  // The clock restarts from zero after passing one second, so at 0.4 s a frame the check runs on
  // every third frame.
  if (!(radio_clock > 1.0f))
    return;
  radio_clock = 0;
  bool playing = true;
  music_channel->isPlaying(&playing);
  if (!playing)
  {
    SquirrelFunction<void>("guicb_radio_final")();
    return;
  }
  FMOD_TAG tag;
  // FMOD sets updated only if the tag has changed since it was last read, as happens when a stream
  // announces a new title.
  if (music_sound->getTag("TITLE", 0, &tag) != FMOD_OK || !tag.updated)
    return;
  // Both are copied into strings, since the second call overwrites the text returned by the first.
  std::string artist = getMusicTag(nullptr, "ARTIST");
  std::string title = getMusicTag(nullptr, "TITLE");
  if (artist == last_artist && title == last_title)
    return;
  if (SqPlus::RootFunctionExists("guicb_radio_popup"))
    popup(artist, title);
  last_artist = artist;
  last_title = title;
}

namespace
{
SQInteger sq_song_file(HSQUIRRELVM v)
{
  SQInteger index = 0;
  // Slot 1 of a Squirrel call holds "this", so the first argument is in slot 2 and a valid call
  // has at least two slots.
  if (sq_gettop(v) < 2 || SQ_FAILED(sq_getinteger(v, 2, &index)))
    return sq_throwerror(v, "Incorrect function argument");
  const char *file = songFile(int(index));
  // A script gets null for an index out of range, so it can walk the list until null. The length
  // -1 makes Squirrel measure the string itself.
  file ? sq_pushstring(v, file, -1) : sq_pushnull(v);
  return 1;
}

SquirrelObject game_table()
{
  SquirrelObject root = SquirrelVM::GetRootTable();
  // An existing table is kept, along with whatever others have registered in it.
  if (!root.Exists("game"))
    root.SetValue("game", SquirrelVM::CreateTable());
  return root.GetValue("game");
}
} // namespace

void register_music_script_api()
{
  SquirrelObject game = game_table();
  SqPlus::Register(game, &setSongsFolder, "setSongsFolder");
  SqPlus::Register(game, &songsCount, "songsCount");
  SqPlus::RegisterVarArgs(game, &sq_song_file, "songFile");
  SqPlus::Register(game, &songTime, "songTime");
  SqPlus::Register(game, &playMusic, "playMusic");
  SqPlus::Register(game, &stopMusic, "stopMusic");
  SqPlus::Register(game, &getMusicTag, "getMusicTag");
}
