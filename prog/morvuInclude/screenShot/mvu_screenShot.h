// Screen shots: the picture on screen, or the scene drawn again in tiles into one image several times
// the screen's size, written to the first free "shot%04d.<ext>" of the working folder as TGA or JPEG.
// Failures are reported in the message string, never fatally. Main thread, after a frame is drawn.
#pragma once
#include <stdint.h>

// Kept by the caller for one request: made, saved, released.
struct ScreenShot
{
  int width, height;
  int stride;       // bytes a row
  uint8_t *pixels;  // B, G, R, A, top row first
  bool huge;        // the pixels are an own allocation of a huge shot
  bool fast;        // the pixels are the driver's back-buffer capture, not its front-buffer one

  ScreenShot();
  // The back buffer becomes the target, then the picture is captured.
  bool make();
  // factor x factor tiles of the current perspective, each rendered and captured.
  bool makeHuge(int factor);
  // Saves under the first free name; the counter then moves past it.
  bool save();
  bool saveAs(const char *path);
  void release();
};

// (path, pixels, width, height, stride) -> true when written.
typedef bool (*ScreenShotWriter)(const char *path, const uint8_t *pixels, int width, int height, int stride);

// The text of the last success or failure; "" before the first.
const char *get_screenshot_message();
void set_screenshot_message(const char *text);
// A null writer restores the TGA writer and "tga"; a null ext is an empty one.
void set_screenshot_writer(ScreenShotWriter writer, const char *ext);

// Uncompressed 32-bit TGA, bottom row first.
bool save_screenshot_tga(const char *path, const uint8_t *pixels, int width, int height, int stride);
// Baseline JFIF at quality 80.
bool save_screenshot_jpeg(const char *path, const uint8_t *pixels, int width, int height, int stride);

// The back buffer when the driver can capture it in a usable format (fast), else the front buffer:
// the last presented frame. Null on failure.
uint8_t *capture_screen_pixels(int &width, int &height, int &stride, bool &fast);
void release_screen_capture(bool fast);
