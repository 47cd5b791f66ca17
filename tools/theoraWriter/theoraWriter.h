// Writer of Ogg files with a Theora video stream, a Vorbis sound stream or both, for tests, the video
// fuzz corpus and the demo's intro film. Frames are painted as 4:2:0 planes of the picture size; the
// coded frame is the picture plus its offset, raised to multiples of 16, and padded with one colour.
#pragma once
#include <byteWriter.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Planes of one picture: Y at width x height, U and V at ((width + 1) / 2) x ((height + 1) / 2).
struct YuvPicture
{
  int width = 0, height = 0;
  std::vector<uint8_t> y, u, v;

  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return (height + 1) / 2; }
  void fill(int x0, int y0, int x1, int y1, uint8_t luma, uint8_t cb, uint8_t cr);
};

struct YuvColor
{
  uint8_t y, cb, cr;
};

struct TheoraClip
{
  int width = 32, height = 16;
  int picX = 0, picY = 0; // picture offset inside the coded frame
  uint32_t fpsNum = 25, fpsDen = 1;
  int frames = 10;
  bool video = true;   // false: a Vorbis-only file
  bool audio = false;  // a Vorbis stream beside the video, its header pages first
  int quality = 63;    // 0-63
  int keyframeEvery = 1; // 1: every frame stands alone, so dropped packets spoil nothing
  YuvColor pad = {106, 202, 222}; // the coded area outside the picture (magenta)
  std::function<void(int frame, YuvPicture &picture)> paint; // empty: test_pattern
};

// Four quadrants (top-left red, top-right green, bottom-left blue, bottom-right grey); the grey
// quadrant's luma tells the frame: frame_luma(frame), 6 apart for 30 frames in a row.
void paint_test_pattern(int frame, YuvPicture &picture);
uint8_t frame_luma(int frame);
extern const YuvColor test_pattern_colors[4];

// The whole file; empty when the libraries refuse the settings. headerBytes: where the first page
// after the stream headers begins.
std::vector<uint8_t> theora_clip_bytes(const TheoraClip &clip, size_t *headerBytes = nullptr);
bool write_theora_clip(const char *path, const TheoraClip &clip);

// The fixtures the video tests and the fuzz corpus share, by name.
enum class ClipCut
{
  None,
  InHeaders, // the file ends halfway through the stream headers
  InFrames,  // the file ends halfway through the frame pages
};
struct NamedClip
{
  const char *name;
  TheoraClip clip;
  ClipCut cut;
};
std::vector<NamedClip> video_fixtures();
std::vector<uint8_t> fixture_bytes(const NamedClip &fixture);
// Writes every fixture as <folder>/<name>.ogg; the count written.
int write_video_corpus(const std::string &folder);
