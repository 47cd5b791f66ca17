// A headless driver, the writer's fixtures as files in the test's folder, a clock the test sets, and
// reading a frame texture back.
#pragma once
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <osApiWrappers/mvu_basePath.h>
#include <theoraWriter.h>
#include <videoPlayer/mvu_videoPlayer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <testing/mvu_headlessDriver.h>

// In microseconds. Tests move it by hand, and the players read it through the function SetUp
// installs.
inline int64_t fake_now_us = 0;

// B, G, R of one Y'CbCr colour by the fixed-point formula.
inline uint32_t bgr_of(int y, int cb, int cr)
{
  auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  // Factors are scaled by 64, hence the shifts. Studio white, luma 235 with neutral chroma, gives
  // 74 * 219 = 16206, and 16206 >> 6 = 253, so white is 0xFDFDFD and not 0xFFFFFF.
  const int l = 74 * (y - 16), u = cb - 128, v = cr - 128;
  return clamp((l + 129 * u) >> 6) | clamp((l - 25 * u - 52 * v) >> 6) << 8 | clamp((l + 102 * v) >> 6) << 16;
}

inline bool near_bgr(uint32_t a, uint32_t b, int tolerance)
{
  // Compares the three low bytes one by one; the fourth is ignored.
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Level 0 of a frame texture, as 32-bit words.
struct TexturePixels
{
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  // Rows are as wide as the texture, which may be wider than the picture. The fourth byte is
  // masked off so that results compare with bgr_of.
  uint32_t at(int x, int y) const { return px[size_t(y) * width + x] & 0xFFFFFF; }
};

inline TexturePixels read_texture(BaseTexture *t)
{
  TexturePixels out;
  Tex *tex = static_cast<Tex *>(t);
  TextureInfo info;
  EXPECT_TRUE(tex->getinfo(&info, 0));
  void *bits = nullptr;
  int pitch = 0;
  // A failed lock gives back an empty 0 by 0 result, so check the size before calling at().
  if (!tex->lockimg(&bits, &pitch, 0))
    return out;
  out.width = info.width, out.height = info.height;
  out.px.resize(size_t(out.width) * out.height);
  // Copied row by row, since the pitch of a locked texture may be larger than width * 4.
  for (int y = 0; y < out.height; y++)
    memcpy(&out.px[size_t(y) * out.width], static_cast<uint8_t *>(bits) + ptrdiff_t(y) * pitch, size_t(out.width) * 4);
  tex->unlockimg();
  return out;
}

class VideoTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("video"))
      << Driver3d::get_last_error();
    fake_now_us = 1000000;
    set_video_clock([] { return fake_now_us; });
    for (const NamedClip &f : video_fixtures())
      ASSERT_TRUE(write_bytes_file((std::string(f.name) + ".ogg").c_str(), fixture_bytes(f))) << f.name;
  }
  void TearDown() override
  {
    // Players go before the driver, while the textures they hold can still be released. The null
    // clock puts the real counter back for whatever runs next.
    for (VideoPlayer *p : players)
      p->destroy();
    set_video_clock(nullptr);
    Driver3d::release_driver();
  }

  VideoPlayer *open(const char *fixture)
  {
    // The fixture owns the player and destroys it in TearDown. To end one earlier a test uses
    // close(), which also takes it off the list, or it would be destroyed twice.
    players.push_back(create_ogg_video_player((std::string(fixture) + ".ogg").c_str()));
    return players.back();
  }
  void close(VideoPlayer *p)
  {
    players.erase(std::find(players.begin(), players.end(), p));
    p->destroy();
  }

  // The frame whose grey quadrant the current texture shows; -1 without a frame.
  static int shown_frame(VideoPlayer *p, int frames = 30)
  {
    BaseTexture *t = p->getCurrentFrame(nullptr);
    if (!t)
      return -1;
    int size[2];
    p->getFrameSize(size);
    const TexturePixels px = read_texture(t);
    // The middle of the bottom right quadrant, (24, 12) in a 32 by 16 picture, far from the edges
    // the codec blurs.
    const uint32_t grey = px.at(size[0] * 3 / 4, size[1] * 3 / 4);
    int best = -1, bestDiff = 1000;
    for (int k = 0; k < frames; k++)
    {
      const int mean = int((grey & 0xFF) + (grey >> 8 & 0xFF) + (grey >> 16 & 0xFF)) / 3;
      // With neutral chroma the three channels are equal, so blue alone stands for the reference
      // grey.
      const int diff = std::abs(mean - int(bgr_of(frame_luma(k), 128, 128) & 0xFF));
      if (diff < bestDiff)
        best = k, bestDiff = diff;
    }
    EXPECT_LE(bestDiff, 3) << std::hex << grey; // neighbours are 7 apart
    return best;
  }

  std::vector<VideoPlayer *> players;
};
