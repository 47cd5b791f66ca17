// The in-game radio: scripts point it at a folder of music files and play, stop and query one song
// at a time through FMOD Ex streams; it tells the GUI scripts what plays ("guicb_radio_popup") and,
// once a song has ended, calls "guicb_radio_final" every second until something else happens.
#pragma once

namespace FMOD
{
class Channel;
}

void setSongsFolder(const char *folder, const char *extension); // the extension with its dot: ".ogg"
int songsCount();
const char *songFile(int index); // null out of range
int songTime(const char *file);  // milliseconds; null: the current song
bool playMusic(const char *file, int loop_count);
void stopMusic();
// The tag's text in the engine's 8-bit text; "" when absent. Null file: the current song.
const char *getMusicTag(const char *file, const char *tag_name);
bool set_music_volume(float volume);
// The channel of the current song; null when none.
FMOD::Channel *current_music_channel();
void update_music(float dt);
// The seven functions into the script table "game".
void register_music_script_api();
