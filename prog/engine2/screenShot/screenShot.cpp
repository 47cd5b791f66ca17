// The record's life, the file names and the module's writer, extension and message.
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_files.h>
#include <screenShot/mvu_screenShot.h>
#include <3d/mvu_drv3d.h>

#include <stdio.h>
#include <string>

namespace
{
ScreenShotWriter writer = save_screenshot_tga;
std::string extension = "tga";
std::string message;
int counter = 1;
} // namespace

// The pointer is valid until the next set_screenshot_message; copy the text to keep it longer.
const char *get_screenshot_message() { return message.c_str(); }
void set_screenshot_message(const char *text) { message = text ? text : ""; }

void set_screenshot_writer(ScreenShotWriter w, const char *ext)
{
  // A null writer restores TGA and ignores ext. A writer with a null ext gets an empty extension,
  // so names end in a dot, as in "shot0001.".
  writer = w ? w : save_screenshot_tga;
  extension = w ? (ext ? ext : "") : "tga";
}

bool save_screenshot_tga(const char *path, const uint8_t *pixels, int width, int height, int stride)
{
  return save_tga32_rows(path, pixels, ImageRows{width, height, stride});
}

bool save_screenshot_jpeg(const char *path, const uint8_t *pixels, int width, int height, int stride)
{
  return save_jpeg32(pixels, width, height, stride, 80, path);
}

ScreenShot::ScreenShot() : width(0), height(0), stride(0), pixels(nullptr), huge(false), fast(false) {}

bool ScreenShot::make()
{
  Driver3d::set_backbuf_render_target();
  // The pixels stay the driver's until release hands them back. Release an earlier picture first,
  // as its pointer is overwritten here.
  pixels = capture_screen_pixels(width, height, stride, fast);
  if (pixels)
    return true;
  set_screenshot_message(("Can't make ScreenShot: " + std::string(Driver3d::get_last_error())).c_str());
  return false;
}

bool ScreenShot::saveAs(const char *path)
{
  if (!pixels)
    return false;
  char text[600];
  if (!writer(path, pixels, width, height, stride))
  {
    snprintf(text, sizeof(text), "screen shot \"%s\" wasn't saved (IO error)", path);
    set_screenshot_message(text);
    return false;
  }
  snprintf(text, sizeof(text), "%s%sScreen shot \"%s\"saved", huge ? "Huge " : "", fast ? " fast " : "", path);
  set_screenshot_message(text);
  return true;
}

bool ScreenShot::save()
{
  char name[300];
  auto make_name = [&] { snprintf(name, sizeof(name), "shot%04d.%s", counter, extension.c_str()); };
  // Skips names already taken: with shot0001 and shot0002 on disk the counter stops at 3. It moves
  // on after a successful save, so a failed one leaves its number free.
  for (make_name(); file_exists(name); make_name())
    counter++;
  if (!saveAs(name))
    return false;
  counter++;
  return true;
}

void ScreenShot::release()
{
  // A huge image came from main_allocator, a plain one from the driver, and each must go back to
  // its source. Clearing pixels makes a second call harmless.
  if (pixels && huge)
    main_allocator->free(pixels);
  else if (pixels)
    release_screen_capture(fast);
  pixels = nullptr;
  huge = false;
}
