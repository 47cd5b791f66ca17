/*
 * Turns a sound file into a SoundImpl and answers the Sound queries. open_sound_file reads the
 * whole file, picks the reader by the first four bytes and ends in one of three states: header
 * only, an OpenAL buffer, or the compressed bytes kept for streaming. setLink then publishes the
 * tags of one link, which getNumTags and getTag serve. releaseSound takes the sound out of the
 * voices and the system's list before deleting it.
 */
#include "fmod_local.h"
#include <debug/mvu_fileProblem.h>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <win32/w32_file.h>

namespace fmodsi
{
namespace
{
// 256 MB; a larger file is refused before memory is taken for it.
const long max_sound_file = 256 << 20;

FMOD_RESULT read_file(const char *path, std::vector<uint8_t> &bytes)
{
  FILE *f = w32_fopen(path, "rb"); // a FIFO in a sound file's place is refused, not waited on
  if (!f)
    return FMOD_ERR_FILE_NOTFOUND;
  FMOD_RESULT r = FMOD_OK;
  if (fseek(f, 0, SEEK_END) != 0)
    r = FMOD_ERR_FILE_BAD;
  long size = r == FMOD_OK ? ftell(f) : -1;
  // A size of -1 stands for a failed seek as well as a failed ftell, so one test covers both.
  if (size < 0 || size > max_sound_file || fseek(f, 0, SEEK_SET) != 0)
    r = FMOD_ERR_FILE_BAD;
  if (r == FMOD_OK)
  {
    bytes.resize(size_t(size));
    // An empty file passes here with no bytes and is turned down later as an unknown format.
    if (size && fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
      r = FMOD_ERR_FILE_BAD;
  }
  fclose(f);
  return r;
}

FMOD_RESULT make_buffer(SoundImpl &sound)
{
  if (sound.pcm.empty())
    return FMOD_ERR_FORMAT;
  // Drops an older error that would otherwise be taken for a failure of this upload.
  alGetError();
  alGenBuffers(1, &sound.buffer);
  ALenum format = sound.info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size is in bytes, two for each 16-bit sample.
  alBufferData(sound.buffer, format, sound.pcm.data(), ALsizei(sound.pcm.size() * 2), sound.info.rate);
  if (alGetError() != AL_NO_ERROR)
  {
    alDeleteBuffers(1, &sound.buffer);
    sound.buffer = 0;
    return FMOD_ERR_MEMORY;
  }
  // OpenAL keeps its own copy.
  Pcm().swap(sound.pcm);
  return FMOD_OK;
}
} // namespace

FMOD_RESULT open_sound_file(const char *path, FMOD_MODE mode, SoundImpl &sound)
{
  std::vector<uint8_t> bytes;
  if (FMOD_RESULT r = read_file(path, bytes))
  {
    if (r != FMOD_ERR_FILE_NOTFOUND)
      report_file_problem(path, 0, "cannot be read: too large or unreadable");
    return r;
  }
  bool openOnly = (mode & FMOD_OPENONLY) != 0;
  bool ogg = bytes.size() >= 4 && memcmp(bytes.data(), "OggS", 4) == 0;
  // Ogg streams decode while they play; WAV files are small enough to hold.
  sound.streamed = ogg && (mode & FMOD_CREATESTREAM) && !openOnly;
  // No pcm means that the reader fills in only the sound's info, which is all that an open-only or
  // streamed sound needs.
  Pcm *pcm = openOnly || sound.streamed ? nullptr : &sound.pcm;
  FMOD_RESULT r = FMOD_ERR_FORMAT;
  if (bytes.size() >= 4 && memcmp(bytes.data(), "RIFF", 4) == 0)
    r = read_wav(bytes.data(), bytes.size(), sound.info, pcm);
  else if (ogg)
    r = read_ogg(bytes.data(), bytes.size(), sound.info, pcm);
  if (r != FMOD_OK)
  {
    // The callers play nothing in its place and say nothing.
    report_file_problem(path, 0, "cannot be played: %s", ogg ? "a damaged Ogg Vorbis file" : "neither a WAV nor an Ogg Vorbis file");
    return r;
  }
  if (sound.streamed)
  {
    // The stream decoder reads straight from these bytes, so they have to live as long as the
    // sound does.
    sound.bytes = std::move(bytes);
    sound.setLink(0);
    return FMOD_OK;
  }
  // OpenAL does not place stereo buffers in space, so a 3-D sound is mixed down to mono. Streamed
  // sounds have returned above and keep their channels.
  if (pcm && (mode & FMOD_3D) && sound.info.channels == 2)
  {
    mix_to_mono(sound.pcm, 2);
    sound.info.channels = 1;
  }
  sound.setLink(0);
  return pcm ? make_buffer(sound) : FMOD_OK;
}

// The views point into the strings of info.links and own nothing, so those strings must stay
// unchanged while the views are in use. Switching links marks the new link's tags as unread.
void SoundImpl::setLink(int link)
{
  currentLink = link;
  tagViews.clear();
  if (link >= int(info.links.size()))
    return;
  for (TagText &t : info.links[link].tags)
  {
    // The length counts the closing zero: a value of "abc" has length 4.
    FMOD_TAG view = {FMOD_TAGTYPE_VORBISCOMMENT, FMOD_TAGDATATYPE_STRING_UTF8, t.name.data(), t.value.data(),
      unsigned(t.value.size() + 1), 1};
    tagViews.push_back(view);
  }
  tagRead.assign(tagViews.size(), false);
}

void SystemImpl::releaseSound(SoundImpl *sound)
{
  // Voices are finished first, since OpenAL will not delete a buffer that a source still holds,
  // and no voice may keep a pointer to the deleted sound.
  for (Voice &v : voices)
    if (v.sound == sound)
      finishVoice(v);
  if (sound->buffer)
    alDeleteBuffers(1, &sound->buffer);
  for (size_t i = 0; i < sounds.size(); i++)
    if (sounds[i] == sound)
    {
      sounds.erase(sounds.begin() + i);
      break;
    }
  delete sound;
}
} // namespace fmodsi

using fmodsi::SoundImpl;

FMOD_RESULT FMOD::Sound::release()
{
  // Without a live system there are no voices or list to clear, so the object is simply deleted.
  if (fmodsi::SystemImpl *s = fmodsi::SystemImpl::live)
    s->releaseSound(static_cast<SoundImpl *>(this));
  else
    delete static_cast<SoundImpl *>(this);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getName(char *name, int namelen)
{
  if (!name || namelen < 1)
    return FMOD_ERR_INVALID_PARAM;
  const std::string &own = static_cast<SoundImpl *>(this)->name;
  // One byte is kept for the closing zero: "music" with a namelen of 4 becomes "mus".
  size_t n = own.size() < size_t(namelen - 1) ? own.size() : size_t(namelen - 1);
  memcpy(name, own.data(), n);
  name[n] = 0;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLength(unsigned int *length, FMOD_TIMEUNIT lengthtype)
{
  const fmodsi::StreamInfo &info = static_cast<SoundImpl *>(this)->info;
  if (!length)
    return FMOD_ERR_INVALID_PARAM;
  // Worked out in 64 bits and capped at the largest unsigned value. 66150 frames at 44100 Hz give
  // 1500 ms; as PCM bytes in stereo they give 264600.
  uint64_t value;
  if (lengthtype == FMOD_TIMEUNIT_MS)
    value = info.rate ? info.frames * 1000 / unsigned(info.rate) : 0;
  else if (lengthtype == FMOD_TIMEUNIT_PCM)
    value = info.frames;
  else if (lengthtype == FMOD_TIMEUNIT_PCMBYTES)
    value = info.frames * unsigned(info.channels) * 2;
  else
    return FMOD_ERR_INVALID_PARAM;
  *length = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(value);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMode(FMOD_MODE *mode)
{
  if (!mode)
    return FMOD_ERR_INVALID_PARAM;
  *mode = static_cast<SoundImpl *>(this)->mode;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumTags(int *numtags, int *numtagsupdated)
{
  SoundImpl &s = *static_cast<SoundImpl *>(this);
  int updated = 0;
  // Counts the tags that getTag has not handed out yet.
  for (bool read : s.tagRead)
    updated += read ? 0 : 1;
  if (numtags)
    *numtags = int(s.tagViews.size());
  if (numtagsupdated)
    *numtagsupdated = updated;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getTag(const char *name, int index, FMOD_TAG *tag)
{
  SoundImpl &s = *static_cast<SoundImpl *>(this);
  if (!tag || index < 0)
    return FMOD_ERR_INVALID_PARAM;
  for (size_t i = 0; i < s.tagViews.size(); i++)
  {
    if (name && strcasecmp(name, s.tagViews[i].name) != 0)
      continue;
    // The index counts only tags that match the name. With ARTIST, TITLE, ARTIST, asking for
    // "artist" at index 1 passes the first, skips TITLE and returns the third. Without a name each
    // tag counts.
    if (index-- > 0)
      continue;
    *tag = s.tagViews[i];
    // The flag is reported before it is cleared, so a tag shows as updated only the first time it
    // is fetched.
    tag->updated = s.tagRead[i] ? 0 : 1;
    s.tagRead[i] = true;
    return FMOD_OK;
  }
  return FMOD_ERR_TAGNOTFOUND;
}
