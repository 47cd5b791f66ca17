// The loading screen and the load timings.
#include "loadingScreen.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_texMgr.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <localization/mvu_localization.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <osApiWrappers/mvu_timer.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>

namespace
{
// Draws load progress weighted by how long each step took the last time. begin_loading_screen
// reads the stored times and installs loading_progress as the callback; each call measures the
// step just finished, stores it and redraws if enough has changed; end_loading_screen writes the
// new times for the next load. A non-empty timings_file is what marks the screen as active, so
// outside that span the callback returns at once.
std::string timings_file;
// Slots below step_index hold this load's times, the ones from it onwards still hold the last
// load's.
std::vector<int32_t> timings;
int32_t total = 1, step_estimate = 100, step_index = 0, expected = 0, elapsed = 0, last_time = 0, last_drawn_time = 0;
TextureId splash = BAD_TEXTUREID;
BaseTexture *splash_texture = nullptr;
// Negative until something is drawn, which lets the first step through without waiting for the
// redraw interval.
float last_drawn = -1.f;
std::string caption;
int draw_count = 0;
int64_t (*clock_ms)() = getCurTime;

int32_t now() { return int32_t(clock_ms()); }

void read_timings(const char *name)
{
  timings.clear();
  FILE *f = file_open(name, FILE_OPEN_READ);
  if (!f)
    return;
  const int length = file_length(f);
  std::vector<uint8_t> bytes(length > 0 ? length : 0);
  // A short read counts as no timings, and the load then falls back to counting steps.
  const bool whole = length > 0 && file_read(f, bytes.data(), length) == length;
  file_close(f);
  if (whole)
    parse_load_timings(bytes.data(), length, timings);
}

// Whole or not at all: a load running meanwhile (another instance) never reads half a file. Not
// flushed to disk: a lost estimate costs one load by step count, a flush costs every load its wait.
void write_timings()
{
  std::vector<int32_t> bytes(timings.size() + 1);
  // The count leads the values, as parse_load_timings expects: three steps make four integers, 16
  // bytes.
  bytes[0] = int32_t(timings.size());
  std::copy(timings.begin(), timings.end(), bytes.begin() + 1);
  write_file_replacing(timings_file.c_str(), bytes.data(), int(bytes.size() * 4), false);
}

void draw_screen(float p)
{
  if (timings_file.empty())
    return;
  draw_count++;
  bool can_reset = false;
  if (Driver3d::is_device_lost(&can_reset) && can_reset)
    Driver3d::reset_device();
  if (!Driver3d::beginscene())
  {
    Driver3d::update_screen(true);
    return;
  }
  // When a GUI frame is already open, its owner has to close it, so this only draws into it.
  const bool own_frame = !StdGuiRender::is_render_started();
  if (own_frame)
    StdGuiRender::start_render(0, 0);
  const BBox2 vp = *StdGuiRender::get_viewport();
  const float x0 = vp.lim[0].x, y0 = vp.lim[0].y, x1 = vp.lim[1].x, y1 = vp.lim[1].y;
  if (splash_texture) // a missing picture draws nothing
  {
    StdGuiRender::set_color(0xFFFFFFFFu);
    StdGuiRender::set_texture(splash);
    StdGuiRender::render_rect_tc(x0, y0, x1, y1, Point2(0, 0), Point2(1, 1));
    StdGuiRender::set_texture(BAD_TEXTUREID);
  }
  // With a viewport of 1280 by 720, the bar starts at 720 - 50.4, rounded to 670, and at p = 0.25
  // it ends at x = 320.
  const float yb = roundf(y1 - 0.07f * (y1 - y0)), xp = x0 + (x1 - x0) * p;
  StdGuiRender::set_color(0xFF000000u);
  StdGuiRender::render_rect(x0, yb, xp, yb + 5);
  StdGuiRender::set_color(0xFFA00000u);
  // One unit shorter at the top and bottom, so the black shows as an edge.
  StdGuiRender::render_rect(x0, yb + 1, xp, yb + 4);
  if (!caption.empty())
  {
    StdGuiRender::set_font(0, 0);
    StdGuiRender::set_color(0xFFFFFFFFu);
    const BBox2 box = StdGuiRender::get_str_bbox(caption.c_str());
    const float width = box.isEmpty() ? 0.f : box.lim[1].x - box.lim[0].x;
    StdGuiRender::goto_xy(Point2(roundf((x0 + x1) * 0.5f - width / 2), roundf(yb - 30)));
    StdGuiRender::draw_str(caption.c_str());
  }
  if (own_frame)
    StdGuiRender::end_render();
  Driver3d::endscene();
  Driver3d::update_screen(true);
}
} // namespace

bool parse_load_timings(const uint8_t *bytes, int length, std::vector<int32_t> &out)
{
  out.clear();
  if (length < 4)
    return false;
  int32_t count;
  memcpy(&count, bytes, 4);
  // Checked in 64 bits: 4 x count overflows for counts the file cannot hold anyway.
  if (count < 0 || int64_t(count) * 4 > int64_t(length) - 4)
    return false;
  out.resize(count);
  if (count)
    memcpy(out.data(), bytes + 4, size_t(count) * 4);
  return true;
}

void load_timings_file_name(const char *path, char *out, int out_size)
{
  const char *name = path;
  for (const char *c = path; *c; c++)
    if (*c == '/' || *c == '\\')
      name = c + 1;
  // Searched in the last path component only, so a dot in a folder name does not count:
  // "levels/a.bin" gives "levels/a.stat.bin", and "v1.2/a" gives "v1.2/a.stat.bin".
  const char *dot = strrchr(name, '.');
  const int keep = dot ? int(dot - path) : int(strlen(path));
  snprintf(out, out_size, "%.*s.stat.bin", keep, path);
}

void set_loading_screen_clock(int64_t (*now_ms)()) { clock_ms = now_ms ? now_ms : getCurTime; }

void begin_loading_screen(const char *path, int estimate)
{
  step_estimate = estimate;
  char name[600];
  load_timings_file_name(path ? path : "", name, sizeof(name));
  timings_file = name;
  read_timings(name);
  if (!timings.empty())
    step_estimate = -1;
  int64_t sum = 0;
  for (int32_t t : timings)
    sum += t;
  // Summed in 64 bits; a sum that is zero, negative or too large becomes 1, so the division in
  // loading_progress never meets a zero.
  total = sum > 0 && sum <= INT32_MAX ? int32_t(sum) : 1;
  step_index = elapsed = expected = 0;
  last_time = now();
  load_progress_cb = loading_progress;
  splash = texmgr_add("tex/splash/main.dds");
  splash_texture = texmgr_acquire(splash);
  last_drawn = -1.f;
  caption = localization_entry_text(find_localization_entry("demo_version"));
}

void loading_progress()
{
  if (timings_file.empty())
    return;
  // Must read the old time before the slot is overwritten below. With stored times of 200, 300 and
  // 500, p is 0.5 after the second step. Steps beyond the stored ones add nothing to expected.
  if (step_index < int(timings.size()))
    expected += timings[step_index];
  else
    timings.push_back(0);
  const int32_t t = now(), d = t - last_time;
  last_time = t;
  elapsed += d;
  timings[step_index++] = d;
  float p;
  if (step_estimate > 0 && expected == 0)
    p = fminf(float(timings.size()) / float(step_estimate), 1.f);
  else
    p = float(expected) / float(total);
  // Drawing costs load time itself, so it waits for both visible progress and the redraw interval.
  if (p - last_drawn > 0.001f && (last_drawn < 0 || t - last_drawn_time >= LOADING_SCREEN_REDRAW_MS))
  {
    draw_screen(p);
    last_drawn = p;
    last_drawn_time = t;
  }
}

void end_loading_screen()
{
  if (splash != BAD_TEXTUREID && splash_texture)
    texmgr_release(splash);
  splash = BAD_TEXTUREID;
  splash_texture = nullptr;
  if (timings_file.empty())
    return;
  // A load with fewer steps than the last one leaves old times at the end, which must not be
  // written back.
  if (step_index < int(timings.size()))
    timings.resize(step_index);
  write_timings();
  timings.clear();
  // Makes the screen inactive, so it has to come after write_timings, which needs the name.
  timings_file.clear();
  load_progress_cb = nullptr;
  loading_progress();
}

bool is_loading_screen_active() { return !timings_file.empty(); }
float loading_screen_drawn_progress() { return last_drawn; }
int loading_screen_draw_count() { return draw_count; }
