// OggVideoPlayer: the reader's packets turned into frames of the ring on the player's own timeline.
#include "oggTheoraReader.h"
#include "ringbuf.h"
#include "videoPlayers_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_timer.h>
#include <videoPlayer/mvu_videoPlayer.h>
#include <videoPlayer/mvu_yuv420.h>

#include <stdio.h>
#include <vector>

namespace
{
constexpr int64_t LATE_DROP_US = 4000;  // a frame this late is dropped
constexpr int64_t LATE_SKIP_US = 40000; // until frames are less late than this, none is decoded
constexpr uint32_t FRAME_TEX_FLAGS = TEXCF_BITS32;
constexpr int ADDRESS_CLAMP = 3;

int texture_counter = 0;

int pow2_at_least(int v)
{
  int p = 1;
  while (p < v)
    p <<= 1;
  return p;
}
} // namespace

class OggVideoPlayer final : public VideoPlayer
{
public:
  explicit OggVideoPlayer(const char *fileName)
  {
    init_cpu_timer();
    const DriverDesc *desc = Driver3d::get_driver_desc();
    const int maxSide = desc->maxTexWidth < desc->maxTexHeight ? desc->maxTexWidth : desc->maxTexHeight;
    if (reader.open(file_open(fileName, FILE_OPEN_READ), maxSide) && !makeTextures())
      reader.close();
    add_video_player(this);
  }

  ~OggVideoPlayer()
  {
    for (VideoFrameSlot &s : ring.slot)
      if (s.tex)
      {
        texmgr_release(s.id);
        texmgr_evict(s.id);
        s.tex->destroy();
      }
    remove_video_player(this);
  }

  void start(int delayMs) override
  {
    if (started)
      return;
    started = true;
    const int64_t delayUs = int64_t(delayMs) * 1000;
    startUs = video_clock_us();
    nextStamp = delayUs;
    if (!ring.used)
      fillFirstFrame();
    // The waiting frames are due from the delay on, however long the first decoding took.
    nextStamp = delayUs;
    for (int i = 0; i < ring.used; i++, nextStamp += frameUs)
      ring.queued(i).stamp = nextStamp;
    startUs = video_clock_us();
  }

  void stop(bool resetFrames) override
  {
    started = false;
    if (resetFrames)
      ring.clear();
  }

  void destroy() override { delete this; }
  void setAutoRewind(bool on) override { autoRewind = on; }

  void rewind() override
  {
    if (!reader.isOpen())
      return;
    framePending = false;
    ended = false;
    reader.rewind();
    restartTimeline();
    rewinds++;
  }

  // The end of the stream is the end of the video only once the last frame decoded has had its
  // time on screen.
  bool isFinished() override { return !(reader.isOpen() && started) || (ended && playedOut()); }

  void advance(int budgetUs) override
  {
    if (!started || !reader.isOpen())
      return;
    ring.moveOn(elapsed());
    if (ended)
      return;
    const int64_t deadline = elapsed() + budgetUs;
    while (elapsed() < deadline)
    {
      if (!framePending && reader.takePacket(!skipping))
      {
        framePending = true;
        if (elapsed() >= deadline)
          return;
      }
      if (elapsed() >= deadline)
        return;
      if (!framePending && reader.endOfFile())
      {
        if (autoRewind)
          rewind();
        else
          ended = true;
        return;
      }
      if (!framePending)
      {
        reader.readMore();
        continue;
      }
      if (ring.freeSlots() < 2)
        return;
      placePendingFrame();
    }
  }

  BaseTexture *getCurrentFrame(TextureId *out) override
  {
    if (!ring.used)
      return nullptr;
    ring.moveOn(elapsed());
    if (out)
      *out = ring.current().id;
    return ring.current().tex;
  }

  void getFrameSize(int out[2]) override
  {
    out[0] = frameW;
    out[1] = frameH;
  }

private:
  // The last frame has had its time on screen (or nothing is left to show).
  bool playedOut()
  {
    ring.moveOn(elapsed());
    return ring.used <= 1 && (!ring.used || elapsed() >= ring.current().stamp + frameUs);
  }

  int64_t elapsed() const { return video_clock_us() - startUs; }

  bool makeTextures()
  {
    const theora_info &ti = reader.info();
    frameUs = int64_t(1000000) * ti.fps_denominator / ti.fps_numerator;
    frameW = int(ti.frame_width);
    frameH = int(ti.frame_height);
    const bool anySize = (Driver3d::get_driver_desc()->caps2 & DDCAPS2_NONPOW2) != 0;
    const int texW = anySize ? frameW : pow2_at_least(frameW), texH = anySize ? frameH : pow2_at_least(frameH);
    const uint32_t flags = FRAME_TEX_FLAGS | (anySize ? uint32_t(TEXCF_NONPOW2) : 0u);
    for (VideoFrameSlot &s : ring.slot)
    {
      char name[32];
      snprintf(name, sizeof(name), "oggv_%04d", texture_counter++);
      s.tex = Driver3d::create_tex(nullptr, texW, texH, flags, 1, name);
      if (!s.tex)
        return false;
      s.tex->setAddress(ADDRESS_CLAMP);
      s.id = texmgr_add_texture(name, s.tex);
      texmgr_acquire(s.id);
      TextureInfo info;
      if (!tex(s)->getinfo(&info, 0))
        MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
      if (info.width < frameW || info.height < frameH)
        return false;
      const std::vector<uint8_t> white(size_t(info.width) * info.height * 4, 0xFF);
      tex(s)->updateTex32(white.data(), info.width * 4, 0, 0);
    }
    return true;
  }

  static Tex *tex(VideoFrameSlot &s) { return static_cast<Tex *>(s.tex); }

  // A file with Theora headers but no picture that can be shown in time must not hold start forever.
  void fillFirstFrame()
  {
    const int before = rewinds;
    while (!ring.used && !ended && !isFinished() && rewinds - before < 2)
      advance(5000);
  }

  void placePendingFrame()
  {
    const int64_t t = nextStamp + frameUs;
    const int64_t now = elapsed();
    if (!skipping && t <= now - LATE_DROP_US)
      skipping = true;
    else if (!skipping)
      showPicture(t);
    nextStamp = t;
    if (t > now - LATE_SKIP_US)
      skipping = false;
    framePending = false;
  }

  void showPicture(int64_t stamp)
  {
    VideoFrameSlot &s = ring.slot[ring.writeIndex];
    OggTheoraReader::Picture pic;
    void *bits = nullptr;
    int pitch = 0;
    if (!reader.picture(pic) || !tex(s)->lockimg(&bits, &pitch, 0))
      return;
    const yuv_buffer &yuv = pic.yuv;
    yuv420_to_bgrx(static_cast<uint8_t *>(bits), pitch, yuv.y, yuv.u, yuv.v, yuv.y_stride, yuv.uv_stride, pic.width,
      pic.height, false, pic.x, pic.y);
    tex(s)->unlockimg();
    s.stamp = stamp;
    ring.commit();
  }

  // Back at the stream's start the timeline starts again, the waiting frames keeping their places.
  void restartTimeline()
  {
    for (int i = 0; i < ring.used; i++)
      ring.queued(i).stamp -= nextStamp;
    startUs += nextStamp;
    nextStamp = 0;
  }

  OggTheoraReader reader;
  VideoFrameRing ring;
  bool framePending = false;
  int64_t frameUs = 0;
  int64_t nextStamp = 0;
  int frameW = 0, frameH = 0;
  bool started = false, skipping = false, autoRewind = false;
  bool ended = false; // the stream is read to its end, the ring still plays out
  int64_t startUs = 0;
  int rewinds = 0;
};

VideoPlayer *create_ogg_video_player(const char *fileName) { return new OggVideoPlayer(fileName); }
