// Opening files, the frame textures and what they show: every pixel of a frame against libtheora's
// own decode of the file converted pixel by pixel, with the picture offset applied.
#include "videoTestUtil.h"

#include <3d/mvu_texMgr.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <fstream>
#include <iterator>

namespace
{
// One frame cropped to its visible picture. Pixel (x, y) sits at bgr[y * width + x] with the
// fourth byte 0, the layout TexturePixels::at gives, so the two compare with plain !=.
struct ReferenceFrame
{
  int width, height;
  std::vector<uint32_t> bgr; // rows top first
};

// Gives an empty vector when the file cannot be opened, since the iterator of a failed stream is
// at its end from the start.
std::vector<uint8_t> file_bytes(const std::string &name)
{
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Every frame of the file's first Theora stream through the library's own decoder.
std::vector<ReferenceFrame> reference_frames(const std::string &name)
{
  const std::vector<uint8_t> bytes = file_bytes(name);
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // The whole file goes into the sync buffer in one piece, so the page loop below needs no
  // refilling. ogg_sync_wrote has to follow the copy, as it is what makes the bytes count as data.
  char *buffer = ogg_sync_buffer(&sync, long(bytes.size()));
  memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, long(bytes.size()));
  th_info info;
  th_comment comment;
  th_info_init(&info);
  th_comment_init(&comment);
  th_setup_info *setup = nullptr;
  th_dec_ctx *dec = nullptr;
  ogg_stream_state stream;
  bool found = false;
  std::vector<ReferenceFrame> frames;
  ogg_page page;
  ogg_packet packet;
  // 0 means no complete page is left and a negative value means bytes were skipped to find one.
  // Both end the loop, so a file is read only up to its first gap.
  while (ogg_sync_pageout(&sync, &page) > 0)
  {
    // Each logical stream opens with its own first page, whose packet tells whether it is Theora.
    // A Vorbis stream is refused here and its state cleared, so the next candidate can initialise
    // the same variable.
    if (!found && ogg_page_bos(&page))
    {
      ogg_stream_init(&stream, ogg_page_serialno(&page));
      ogg_stream_pagein(&stream, &page);
      if (ogg_stream_packetout(&stream, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
        found = true;
      else
        ogg_stream_clear(&stream);
      continue;
    }
    // With several streams interleaved, ogg_stream_pagein refuses a page with another serial
    // number, which is how the sound pages of vorbisAndTheora drop out.
    if (!found || ogg_stream_pagein(&stream, &page) != 0)
      continue;
    while (ogg_stream_packetout(&stream, &packet) == 1)
    {
      // Header packets give a positive result and are used up. The first picture packet gives 0
      // and must fall through to the decoder just allocated, or frame 0 would be lost and every
      // later index would be off by one.
      if (!dec)
      {
        if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
          continue;
        dec = th_decode_alloc(&info, setup);
      }
      th_decode_packetin(dec, &packet, nullptr);
      th_ycbcr_buffer yuv;
      th_decode_ycbcr_out(dec, yuv);
      ReferenceFrame f{int(info.pic_width), int(info.pic_height), {}};
      for (int y = 0; y < f.height; y++)
        for (int x = 0; x < f.width; x++)
        {
          // The planes hold the whole coded area, so the picture offset is added first and the sum
          // halved for chroma. With the offset (4, 2), picture pixel (5, 3) reads luma (9, 5) and
          // chroma (4, 2).
          const int py = int(info.pic_y) + y, px = int(info.pic_x) + x;
          f.bgr.push_back(bgr_of(yuv[0].data[py * yuv[0].stride + px], yuv[1].data[(py / 2) * yuv[1].stride + px / 2],
            yuv[2].data[(py / 2) * yuv[2].stride + px / 2]));
        }
      frames.push_back(std::move(f));
    }
  }
  if (dec)
    th_decode_free(dec);
  th_setup_free(setup);
  // The stream state is initialised only once a first page was met and stays so only when that
  // stream was accepted; a refused one was already cleared in the loop.
  if (found)
    ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_info_clear(&info);
  ogg_sync_clear(&sync);
  return frames;
}

// Clears the non-power-of-two capability while it lives.
struct NoNonPow2
{
  NoNonPow2() { Driver3d::get_driver_desc()->caps2 &= ~DDCAPS2_NONPOW2; }
  ~NoNonPow2() { Driver3d::get_driver_desc()->caps2 |= saved; }
  // Member initialisers run before the constructor's body, so this keeps the bit as it was before
  // the clearing. The destructor can then only put back what the driver really had.
  uint32_t saved = Driver3d::get_driver_desc()->caps2 & DDCAPS2_NONPOW2;
};
} // namespace

TEST_F(VideoTest, FilesWithoutAPlayableTheoraStreamGiveAPlayerThatIsFinishedAtOnce)
{
  // A run of one letter never contains the mark that begins an Ogg page, so not a single page
  // comes out of this file.
  ASSERT_TRUE(write_bytes_file("text.ogg", std::vector<uint8_t>(5000, 'x')));
  for (const char *name : {"missing", "vorbisOnly", "cutInHeaders", "text"})
  {
    SCOPED_TRACE(name);
    VideoPlayer *p = open(name);
    EXPECT_TRUE(p->isFinished());
    p->start(0);
    p->advance(8000);
    EXPECT_TRUE(p->isFinished());
    // The two start values check opposite rules: without a frame the id must be left as it was,
    // while the size must be written, as 0 by 0.
    TextureId id = -7;
    EXPECT_EQ(p->getCurrentFrame(&id), nullptr);
    EXPECT_EQ(id, -7);
    int size[2] = {-1, -1};
    p->getFrameSize(size);
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(size[1], 0);
  }
}

TEST_F(VideoTest, FramesShowTheDecodedPicturesPixelForPixelWithThePictureOffsetApplied)
{
  // The frame's picture starts at (4, 2) and (2, 2) of the coded planes in two of them; the coded
  // area around it is magenta, which a missing offset would show at the top left.
  for (const char *name : {"clip32x16", "clip40x30", "odd33x17", "vorbisAndTheora"})
  {
    SCOPED_TRACE(name);
    const std::vector<ReferenceFrame> ref = reference_frames(std::string(name) + ".ogg");
    // The loop below reads reference frames 0 to 2, so fewer than three must stop the test here.
    ASSERT_GE(ref.size(), 3u);
    VideoPlayer *p = open(name);
    EXPECT_TRUE(p->isFinished()) << "until started";
    p->start(1000); // three frames due from 1 s on, the clock standing still
    ASSERT_FALSE(p->isFinished());
    int size[2];
    p->getFrameSize(size);
    EXPECT_EQ(size[0], ref[0].width);
    EXPECT_EQ(size[1], ref[0].height);
    // Nothing calls advance here, so the three pictures are those start itself put in the queue.
    for (int k = 0; k < 3; k++)
    {
      if (k)
        fake_now_us += 10000000; // every frame is due: each call moves on by one
      const TexturePixels px = read_texture(p->getCurrentFrame(nullptr));
      ASSERT_EQ(px.width, size[0]);
      ASSERT_EQ(px.height, size[1]);
      int bad = 0;
      // The count goes up only on a mismatch, because the comparison comes first in the condition.
      // All wrong pixels are counted, but only the first three are printed.
      for (int y = 0; y < size[1]; y++)
        for (int x = 0; x < size[0]; x++)
          if (px.at(x, y) != ref[size_t(k)].bgr[size_t(y) * size[0] + x] && bad++ < 3)
            ADD_FAILURE() << "frame " << k << " pixel " << x << "," << y << std::hex << ": " << px.at(x, y);
      EXPECT_EQ(bad, 0);
      // The writer's pattern, seen through the lossy codec.
      const int w = size[0], h = size[1];
      // One sample near each corner, one per quadrant: red, green, blue, then the grey that tells
      // the frame. For (82, 90, 240) the formula gives blue -18 >> 6, clamped to 0, green 10 >> 6
      // = 0 and red 16308 >> 6 = 254.
      EXPECT_TRUE(near_bgr(px.at(1, 1), bgr_of(82, 90, 240), 12)) << std::hex << px.at(1, 1);
      EXPECT_TRUE(near_bgr(px.at(w - 2, 1), bgr_of(145, 54, 34), 12)) << std::hex << px.at(w - 2, 1);
      EXPECT_TRUE(near_bgr(px.at(1, h - 2), bgr_of(41, 240, 110), 12)) << std::hex << px.at(1, h - 2);
      // The grey has a narrower tolerance than the colours because neighbouring frames differ by
      // only about 7 in it; 12 would let the wrong frame pass.
      EXPECT_TRUE(near_bgr(px.at(w - 2, h - 2), bgr_of(frame_luma(k), 128, 128), 6)) << std::hex << px.at(w - 2, h - 2);
    }
  }
}

TEST_F(VideoTest, TexturesAreRaisedToPowersOfTwoOnlyWithoutNonPow2SupportAndRegisteredByName)
{
  const struct
  {
    bool nonPow2;
    int texW, texH;
  } cases[] = {{true, 320, 240}, {false, 512, 256}};
  std::vector<std::string> names;
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.nonPow2);
    // Lives to the end of the loop's body, so the capability is off through both open and start
    // and back on before the next case.
    std::unique_ptr<NoNonPow2> without(c.nonPow2 ? nullptr : new NoNonPow2);
    VideoPlayer *p = open("clip320x240");
    int size[2];
    p->getFrameSize(size);
    EXPECT_EQ(size[0], 320);
    EXPECT_EQ(size[1], 240);
    p->start(1000);
    TextureId id = BAD_TEXTUREID;
    const TexturePixels px = read_texture(p->getCurrentFrame(&id));
    EXPECT_EQ(px.width, c.texW);
    EXPECT_EQ(px.height, c.texH);
    // The last pixel of the picture is still at (319, 239) in the larger texture: the picture is
    // placed at the top left and not stretched.
    EXPECT_TRUE(near_bgr(px.at(319, 239), bgr_of(frame_luma(0), 128, 128), 6));
    if (!c.nonPow2)
    {
      // Read from px directly, because at() masks off the fourth byte and it has to be 0xFF here
      // too. The samples are the first column right of the picture and the first row below it.
      EXPECT_EQ(px.px[size_t(100) * px.width + 320], 0xFFFFFFFFu) << "outside the picture the texture stays white";
      EXPECT_EQ(px.px[size_t(240) * px.width + 10], 0xFFFFFFFFu);
    }
    ASSERT_NE(id, BAD_TEXTUREID);
    ASSERT_TRUE(texmgr_get_name(id));
    names.push_back(texmgr_get_name(id));
    // Closed here and not left to TearDown, so that the lookup after it can show the name gone.
    // The name was copied into a string beforehand for the same reason.
    close(p);
    EXPECT_EQ(texmgr_get_name(id), nullptr) << "destroy evicts the names";
  }
  // Four textures a player, numbered across the process.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].substr(0, 5), "oggv_");
  // The number follows the five characters of the prefix. Both ids belong to the first frame of
  // their player, so their distance is the count of names one player takes.
  EXPECT_EQ(atoi(names[1].c_str() + 5) - atoi(names[0].c_str() + 5), 4);
}

TEST_F(VideoTest, ATruncatedFilePlaysTheFramesItHoldsThenFinishes)
{
  VideoPlayer *p = open("cutInFrames");
  p->start(0);
  std::vector<int> seen;
  // The step limit ends the test after 4 s of clock time should the player never finish.
  for (int step = 0; step < 400 && !p->isFinished(); step++)
  {
    fake_now_us += 10000;
    p->advance(8000);
    const int f = shown_frame(p);
    if (seen.empty() || seen.back() != f)
      seen.push_back(f);
  }
  EXPECT_TRUE(p->isFinished());
  ASSERT_GE(seen.size(), 5u);
  for (size_t i = 1; i < seen.size(); i++)
    EXPECT_EQ(seen[i], seen[i - 1] + 1) << "in order, none dropped";
  // shown_frame matches against frames 0 to 29, so 29 is the highest index it could have given.
  EXPECT_LT(seen.back(), 29) << "the cut frames never show";
}

TEST_F(VideoTest, AClipOfInterFramesPlaysAndASoundTrackBesideItIsNoVideo)
{
  // As the demo's intro is written: a key frame, then frames that code what changed.
  TheoraClip clip;
  clip.width = 320, clip.height = 240, clip.frames = 75, clip.quality = 32, clip.keyframeEvery = 64;
  TheoraClip track = clip;
  track.video = false;
  ASSERT_TRUE(write_theora_clip("inter.ogg", clip));
  ASSERT_TRUE(write_theora_clip("inter.audio.ogg", track));
  VideoPlayer *video = open("inter");
  int size[2];
  video->getFrameSize(size);
  EXPECT_EQ(size[0], 320);
  EXPECT_EQ(size[1], 240);
  video->start(0);
  // Twenty steps of 40 ms reach 0.8 s, well inside the 75 frames, so the player must still be
  // running afterwards and the picture shown depends on frames that code changes only.
  for (int step = 0; step < 20; step++)
  {
    fake_now_us += 40000;
    video->advance(8000);
  }
  const TexturePixels px = read_texture(video->getCurrentFrame(nullptr));
  // The quadrants are 160 by 120, so (60, 40) and (100, 80) share the top left one, while (80, 60)
  // and (240, 60) lie on either side of the middle.
  EXPECT_TRUE(near_bgr(px.at(60, 40), px.at(100, 80), 8)) << "one quadrant";
  EXPECT_FALSE(near_bgr(px.at(80, 60), px.at(240, 60), 8)) << "quadrants differ across";
  EXPECT_FALSE(video->isFinished());
  EXPECT_TRUE(open("inter.audio")->isFinished());
}
