/*
 * Decodes Ogg Vorbis from a file held in memory, feeding libvorbisfile through read, seek and tell
 * callbacks over a MemoryFile. read_ogg checks the layout, collects the links with their tags and,
 * given a pcm, decodes everything at once. The ogg_stream functions decode piece by piece instead,
 * and take the channel count from the caller. They do not compare the links themselves, so
 * read_ogg should have accepted the same bytes first.
 */
#include "pcm.h"
#include <vorbis/vorbisfile.h>
#include <cstring>

namespace fmodsi
{
namespace
{
struct MemoryFile
{
  const uint8_t *data;
  size_t size, at;
};

// Like fread, it cuts the request to what is left and returns whole items; 0 tells libvorbisfile
// that the data has ended.
size_t mem_read(void *out, size_t size, size_t count, void *source)
{
  MemoryFile &f = *static_cast<MemoryFile *>(source);
  size_t want = size * count, left = f.size - f.at;
  if (want > left)
    want = left;
  memcpy(out, f.data + f.at, want);
  f.at += want;
  return size ? want / size : 0;
}

int mem_seek(void *source, ogg_int64_t offset, int whence)
{
  MemoryFile &f = *static_cast<MemoryFile *>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(f.at) : ogg_int64_t(f.size);
  ogg_int64_t to = base + offset;
  // The end itself is a valid position: libvorbisfile seeks there to learn the size.
  if (to < 0 || to > ogg_int64_t(f.size))
    return -1;
  f.at = size_t(to);
  return 0;
}

long mem_tell(void *source) { return long(static_cast<MemoryFile *>(source)->at); }

std::vector<TagText> link_tags(OggVorbis_File &vf, int link)
{
  std::vector<TagText> tags;
  vorbis_comment *vc = ov_comment(&vf, link);
  for (int i = 0; vc && i < vc->comments; i++)
  {
    std::string text(vc->user_comments[i], vc->comment_lengths[i]);
    // The first '=' divides name from value, so "TITLE=a=b" gives TITLE and "a=b". An entry
    // without '=' or with an empty name is dropped.
    size_t eq = text.find('=');
    if (eq != std::string::npos && eq > 0)
      tags.push_back({text.substr(0, eq), text.substr(eq + 1)});
  }
  return tags;
}
} // namespace

FMOD_RESULT read_ogg(const uint8_t *data, size_t size, StreamInfo &info, Pcm *pcm)
{
  MemoryFile file = {data, size, 0};
  // With no close callback, ov_clear frees only the decoder's state and leaves the bytes to their
  // owner.
  ov_callbacks io = {mem_read, mem_seek, nullptr, mem_tell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, io) != 0)
    return FMOD_ERR_FORMAT;
  FMOD_RESULT result = FMOD_OK;
  vorbis_info *vi = ov_info(&vf, 0);
  info.rate = int(vi->rate);
  info.channels = vi->channels;
  info.links.clear();
  if (info.channels < 1 || info.channels > 2 || info.rate < 1000 || info.rate > 192000)
    result = FMOD_ERR_FORMAT;
  uint64_t start = 0;
  for (int link = 0; result == FMOD_OK && link < ov_streams(&vf); link++)
  {
    vorbis_info *li = ov_info(&vf, link);
    if (!li || li->channels != info.channels || li->rate != info.rate)
    {
      result = FMOD_ERR_FORMAT; // links of another layout cannot share one buffer
      break;
    }
    ogg_int64_t frames = ov_pcm_total(&vf, link);
    if (frames < 0)
      frames = 0;
    // Links lie end to end on one time line: links of 44100 and 22050 frames start at 0 and 44100,
    // and the total is 66150.
    info.links.push_back({start, link_tags(vf, link)});
    start += uint64_t(frames);
  }
  info.frames = start;
  if (result == FMOD_OK && pcm)
  {
    pcm->clear();
    pcm->reserve(size_t(info.frames) * info.channels);
    ov_pcm_seek(&vf, 0);
    char chunk[8192];
    for (;;)
    {
      int section = 0;
      long got = ov_read(&vf, chunk, sizeof(chunk), 0, 2, 1, &section);
      // A hole is a gap in the data, not the end; decoding goes on behind it.
      if (got == OV_HOLE)
        continue;
      if (got < 0)
      {
        result = FMOD_ERR_FILE_BAD;
        break;
      }
      if (got == 0)
        break;
      size_t have = pcm->size();
      // got counts bytes and pcm counts 16-bit samples: 4096 bytes add 2048 samples, which is 1024
      // stereo frames.
      pcm->resize(have + size_t(got) / 2);
      memcpy(pcm->data() + have, chunk, size_t(got) / 2 * 2);
    }
    // Unseekable or damaged files can disagree with their own totals: the samples count.
    if (result == FMOD_OK)
      info.frames = pcm->size() / info.channels;
  }
  ov_clear(&vf);
  return result;
}
} // namespace fmodsi

namespace fmodsi
{
struct OggStream
{
  MemoryFile file;
  OggVorbis_File vf;
};

OggStream *ogg_stream_open(const uint8_t *data, size_t size)
{
  // The decoder keeps a pointer to the MemoryFile, so both live in one heap object that does not
  // move.
  auto *s = new OggStream{{data, size, 0}, {}};
  ov_callbacks io = {mem_read, mem_seek, nullptr, mem_tell};
  if (ov_open_callbacks(&s->file, &s->vf, nullptr, 0, io) != 0)
  {
    delete s;
    return nullptr;
  }
  ov_pcm_seek(&s->vf, 0);
  return s;
}

int ogg_stream_read(OggStream *s, int16_t *out, int frames, int channels, int &link)
{
  int filled = 0;
  link = -1;
  while (filled < frames)
  {
    int section = 0;
    // One ov_read may return less than asked, so the loop goes on until out is full or the data
    // ends. It can run across a link boundary within one call.
    long got = ov_read(&s->vf, reinterpret_cast<char *>(out + size_t(filled) * channels),
      (frames - filled) * channels * 2, 0, 2, 1, &section);
    if (got == OV_HOLE)
      continue;
    if (got <= 0)
      break;
    // Only the first piece names the link; it stays -1 when nothing was read.
    if (link < 0)
      link = section;
    filled += int(got / (2 * channels));
  }
  return filled;
}

void ogg_stream_rewind(OggStream *s) { ov_pcm_seek(&s->vf, 0); }

void ogg_stream_close(OggStream *s)
{
  if (!s)
    return;
  ov_clear(&s->vf);
  delete s;
}
} // namespace fmodsi
