/*
 * Encodes painted frames and a generated tone into one Ogg file held in memory. Each stream class
 * queues its packets in its own libogg stream, and the pages made from them are appended to one
 * shared byte buffer, so the order of flushes is the order in the file. Headers go first, then
 * each frame's video page or pages, followed by whatever sound pages have filled up. The fixtures
 * at the end are settings for this path, some cut short afterwards to give broken files.
 */
#include "theoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// In the order of the quadrants; the last entry's luma is not painted, as paint_test_pattern puts
// frame_luma there.
const YuvColor test_pattern_colors[4] = {{82, 90, 240}, {145, 54, 34}, {41, 240, 110}, {180, 128, 128}};

// The end coordinates are exclusive and nothing is clipped, so the box must lie inside the
// picture. Chroma is rounded outwards: x from 1 to 3 sets chroma columns 0 and 1, which also tints
// luma columns 0 and 3.
void YuvPicture::fill(int x0, int y0, int x1, int y1, uint8_t luma, uint8_t cb, uint8_t cr)
{
  for (int yy = y0; yy < y1; yy++)
    memset(&y[size_t(yy) * width + x0], luma, size_t(x1 - x0));
  for (int yy = y0 / 2; yy < (y1 + 1) / 2; yy++)
    for (int xx = x0 / 2; xx < (x1 + 1) / 2; xx++)
    {
      u[size_t(yy) * chromaWidth() + xx] = cb;
      v[size_t(yy) * chromaWidth() + xx] = cr;
    }
}

// Runs from 40 at frame 0 to 214 at frame 29, then repeats from frame 30.
uint8_t frame_luma(int frame) { return uint8_t(40 + (frame % 30) * 6); }

void paint_test_pattern(int frame, YuvPicture &p)
{
  const int mx = (p.width / 2) & ~1, my = (p.height / 2) & ~1; // even, so no chroma sample is shared
  // A 33 x 17 picture splits at 16 and 8, and the right and bottom boxes take the odd pixel.
  const int box[4][4] = {{0, 0, mx, my}, {mx, 0, p.width, my}, {0, my, mx, p.height}, {mx, my, p.width, p.height}};
  for (int q = 0; q < 4; q++)
  {
    const YuvColor &c = test_pattern_colors[q];
    p.fill(box[q][0], box[q][1], box[q][2], box[q][3], q == 3 ? frame_luma(frame) : c.y, c.cb, c.cr);
  }
}

namespace
{
class OggBytes
{
public:
  std::vector<uint8_t> bytes;

  // Forces out everything queued, even as a short page; pageout writes only the pages libogg
  // considers full enough.
  void flush(ogg_stream_state &s)
  {
    ogg_page page;
    while (ogg_stream_flush(&s, &page))
      add(page);
  }
  void pageout(ogg_stream_state &s)
  {
    ogg_page page;
    while (ogg_stream_pageout(&s, &page))
      add(page);
  }

private:
  // The page points into the stream's own memory, so it is copied before the next call on that
  // stream.
  void add(const ogg_page &page)
  {
    bytes.insert(bytes.end(), page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
  }
};

// Keeps a reference to the clip, which must outlive it. Call firstHeader, then otherHeaders, then
// frame for 0, 1, 2 and so on, and only if ok() holds.
class VideoStream
{
public:
  explicit VideoStream(const TheoraClip &clip) : clip(clip)
  {
    th_info info;
    th_info_init(&info);
    // Rounded up to a multiple of 16: offset 4 and width 40 give 59 & ~15 = 48.
    info.frame_width = uint32_t(clip.picX + clip.width + 15) & ~15u;
    info.frame_height = uint32_t(clip.picY + clip.height + 15) & ~15u;
    info.pic_width = uint32_t(clip.width);
    info.pic_height = uint32_t(clip.height);
    info.pic_x = uint32_t(clip.picX);
    info.pic_y = uint32_t(clip.picY);
    info.fps_numerator = clip.fpsNum;
    info.fps_denominator = clip.fpsDen;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // With no target bitrate the encoder goes by quality.
    info.target_bitrate = 0;
    info.quality = clip.quality;
    info.keyframe_granule_shift = 6;
    frameW = int(info.frame_width);
    frameH = int(info.frame_height);
    enc = th_encode_alloc(&info);
    th_info_clear(&info);
    if (enc)
    {
      int keyframes = clip.keyframeEvery;
      th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyframes, sizeof(keyframes));
    }
    // Set up even when the encoder was refused, because the destructor clears both regardless. The
    // serial number must differ from the sound stream's, since it tells their pages apart.
    ogg_stream_init(&stream, 0x7E0);
    th_comment_init(&comment);
  }
  ~VideoStream()
  {
    if (enc)
      th_encode_free(enc);
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
  }
  bool ok() const { return enc != nullptr; }

  // The first header alone on its page, then the rest.
  bool firstHeader(OggBytes &out) { return header(out); }
  bool otherHeaders()
  {
    // The library returns a positive value per header packet, 0 when none is left and a negative
    // value on error. The packets are only queued; the caller flushes them.
    while (int r = headerPacket())
      if (r < 0)
        return false;
    return true;
  }

  bool frame(int index, OggBytes &out)
  {
    YuvPicture pic;
    pic.width = clip.width;
    pic.height = clip.height;
    // Starts as black with neutral chroma, so a painter may leave areas untouched.
    pic.y.assign(size_t(pic.width) * pic.height, 0);
    pic.u.assign(size_t(pic.chromaWidth()) * pic.chromaHeight(), 128);
    pic.v = pic.u;
    if (clip.paint)
      clip.paint(index, pic);
    else
      paint_test_pattern(index, pic);

    const int cw = frameW / 2, ch = frameH / 2;
    std::vector<uint8_t> y(size_t(frameW) * frameH, clip.pad.y), u(size_t(cw) * ch, clip.pad.cb), v(size_t(cw) * ch, clip.pad.cr);
    for (int r = 0; r < pic.height; r++)
      memcpy(&y[size_t(clip.picY + r) * frameW + clip.picX], &pic.y[size_t(r) * pic.width], size_t(pic.width));
    // Chroma offsets are half the luma ones, so even picture offsets keep the colours aligned with
    // the luma.
    for (int r = 0; r < pic.chromaHeight(); r++)
    {
      memcpy(&u[size_t(clip.picY / 2 + r) * cw + clip.picX / 2], &pic.u[size_t(r) * pic.chromaWidth()], size_t(pic.chromaWidth()));
      memcpy(&v[size_t(clip.picY / 2 + r) * cw + clip.picX / 2], &pic.v[size_t(r) * pic.chromaWidth()], size_t(pic.chromaWidth()));
    }
    th_ycbcr_buffer planes = {{frameW, frameH, frameW, y.data()}, {cw, ch, cw, u.data()}, {cw, ch, cw, v.data()}};
    if (th_encode_ycbcr_in(enc, planes) != 0)
      return false;
    ogg_packet op;
    // The flag on the last frame makes its packet end the stream, so frames must come in order up
    // to clip.frames - 1.
    while (int r = th_encode_packetout(enc, index == clip.frames - 1, &op))
    {
      if (r < 0)
        return false;
      ogg_stream_packetin(&stream, &op);
    }
    out.flush(stream); // a page per frame, as players expect of video
    return true;
  }

  ogg_stream_state stream;

private:
  int headerPacket()
  {
    ogg_packet op;
    int r = th_encode_flushheader(enc, &comment, &op);
    if (r > 0)
      ogg_stream_packetin(&stream, &op);
    return r;
  }
  bool header(OggBytes &out)
  {
    if (headerPacket() <= 0)
      return false;
    out.flush(stream);
    return true;
  }

  const TheoraClip &clip;
  th_enc_ctx *enc = nullptr;
  th_comment comment;
  int frameW = 0, frameH = 0;
};

class SoundStream
{
public:
  static constexpr int RATE = 22050;
  SoundStream()
  {
    vorbis_info_init(&info);
    // The later objects exist only if this succeeds, so the destructor tests the same flag; it
    // clears them before the info they refer to.
    good = vorbis_encode_init_vbr(&info, 1, RATE, 0.1f) == 0;
    vorbis_comment_init(&comment);
    if (good)
    {
      vorbis_analysis_init(&dsp, &info);
      vorbis_block_init(&dsp, &block);
    }
    ogg_stream_init(&stream, 0xA0D);
  }
  ~SoundStream()
  {
    if (good)
    {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_stream_clear(&stream);
  }
  bool ok() const { return good; }

  void firstHeader(OggBytes &out)
  {
    // Makes all three headers at once; the last two wait in the member array until otherHeaders
    // queues them.
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    ogg_stream_packetin(&stream, &headers[0]);
    out.flush(stream);
  }
  void otherHeaders()
  {
    ogg_stream_packetin(&stream, &headers[1]);
    ogg_stream_packetin(&stream, &headers[2]);
  }

  // A 440 Hz tone; count 0 ends the stream.
  void samples(int count, OggBytes &out)
  {
    // Since 0 means the end to the encoder, a frame must cover at least one sample, which holds up
    // to 22050 frames a second.
    if (count > 0)
    {
      float **buffer = vorbis_analysis_buffer(&dsp, count);
      // The running count carries over between calls, so the tone has no jump at frame borders.
      for (int i = 0; i < count; i++, written++)
        buffer[0][i] = 0.25f * sinf(float(written) * 6.2831853f * 440.f / float(RATE));
    }
    vorbis_analysis_wrote(&dsp, count);
    ogg_packet op;
    // The encoder buffers its input, so one call may give no block or several.
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &op))
        ogg_stream_packetin(&stream, &op);
    }
    out.pageout(stream);
  }

  ogg_stream_state stream;

private:
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_packet headers[3];
  bool good = false;
  long written = 0;
};
} // namespace

std::vector<uint8_t> theora_clip_bytes(const TheoraClip &clip, size_t *headerBytes)
{
  OggBytes out;
  // A clip with neither stream switched on still gets sound.
  const bool withSound = clip.audio || !clip.video;
  VideoStream video(clip);
  SoundStream sound;
  // A zero rate is refused here because the sample times below divide by it.
  if ((clip.video && !video.ok()) || (withSound && !sound.ok()) || clip.fpsNum == 0)
    return {};
  // Ogg wants the opening page of every stream before any other page, so both first headers
  // precede the remaining ones.
  if (withSound)
    sound.firstHeader(out);
  if (clip.video && !video.firstHeader(out))
    return {};
  if (withSound)
  {
    sound.otherHeaders();
    out.flush(sound.stream);
  }
  if (clip.video)
  {
    if (!video.otherHeaders())
      return {};
    out.flush(video.stream);
  }
  // All headers are flushed by now, so this is a page boundary.
  if (headerBytes)
    *headerBytes = out.bytes.size();
  for (int i = 0; i < clip.frames; i++)
  {
    if (clip.video && !video.frame(i, out))
      return {};
    if (withSound)
    {
      // Both ends are computed from the clip's start, so rounding does not add up: at 30000/1001
      // the first frames get 735, 736 and 736 samples.
      const int64_t from = int64_t(i) * SoundStream::RATE * clip.fpsDen / clip.fpsNum;
      const int64_t to = int64_t(i + 1) * SoundStream::RATE * clip.fpsDen / clip.fpsNum;
      sound.samples(int(to - from), out);
    }
  }
  if (withSound)
  {
    // Ends the sound stream; the flush then writes the pages that pageout was still holding back.
    sound.samples(0, out);
    out.flush(sound.stream);
  }
  if (clip.video)
    out.flush(video.stream);
  return out.bytes;
}

bool write_theora_clip(const char *path, const TheoraClip &clip)
{
  std::vector<uint8_t> bytes = theora_clip_bytes(clip);
  return !bytes.empty() && write_bytes_file(path, bytes);
}

std::vector<NamedClip> video_fixtures()
{
  TheoraClip small;
  TheoraClip ntsc;
  ntsc.width = 40, ntsc.height = 30, ntsc.picX = 4, ntsc.picY = 2;
  ntsc.fpsNum = 30000, ntsc.fpsDen = 1001, ntsc.frames = 8;
  TheoraClip odd;
  // Odd sizes give 17 x 9 chroma planes inside a 48 x 32 coded frame.
  odd.width = 33, odd.height = 17, odd.picX = 2, odd.picY = 2, odd.frames = 4;
  TheoraClip sound;
  sound.video = false;
  TheoraClip both;
  both.audio = true;
  TheoraClip longer;
  longer.frames = 30;
  // 100 seconds a frame: 25 frames run past 2^31 microseconds.
  TheoraClip slow;
  slow.width = slow.height = 16, slow.fpsNum = 1, slow.fpsDen = 100, slow.frames = 25;
  TheoraClip vga;
  vga.width = 320, vga.height = 240, vga.frames = 2, vga.quality = 20;
  return {{"clip32x16", small, ClipCut::None}, {"clip40x30", ntsc, ClipCut::None}, {"odd33x17", odd, ClipCut::None},
    {"vorbisOnly", sound, ClipCut::None}, {"vorbisAndTheora", both, ClipCut::None},
    {"cutInHeaders", small, ClipCut::InHeaders}, {"cutInFrames", longer, ClipCut::InFrames},
    {"slow16x16", slow, ClipCut::None}, {"clip320x240", vga, ClipCut::None}};
}

std::vector<uint8_t> fixture_bytes(const NamedClip &fixture)
{
  size_t headers = 0;
  std::vector<uint8_t> bytes = theora_clip_bytes(fixture.clip, &headers);
  // With 3000 header bytes of 9000, this keeps 1500 and the other cut keeps 6000. A clip that
  // failed to encode stays empty.
  if (fixture.cut == ClipCut::InHeaders)
    bytes.resize(headers / 2);
  else if (fixture.cut == ClipCut::InFrames)
    bytes.resize(headers + (bytes.size() - headers) / 2);
  return bytes;
}

int write_video_corpus(const std::string &folder)
{
  int count = 0;
  // A failed write is left out of the count and the rest still go on, so callers compare the count
  // with the number of fixtures.
  for (const NamedClip &f : video_fixtures())
    count += write_bytes_file((folder + "/" + f.name + ".ogg").c_str(), fixture_bytes(f)) ? 1 : 0;
  return count;
}
