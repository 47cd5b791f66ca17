// The "video" start-up module and the graphics settings it reads.
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <3d/mvu_settingsTree.h>
#include <3d/mvu_texMgr.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <new>
#include <string.h>

// Brings up the 3-D driver and the main window as a start-up module, then copies the graphics
// settings into process-wide variables. init_video_module only stores the window parameters and
// registers the module; the work happens when a later start-up pass calls init. That method starts
// the driver, makes the window, presents a first frame, handles waiting window messages and only
// then reads gamma and the quality levels. The order matters because the settings code queries the
// running driver. A missing settings tree or block is replaced by an empty one, so the defaults
// apply.
bool range_fog = false;
int lightmap_quality = 0;
float vis_range_mul = 1.f;
int water_quality = 0;
bool use_static_bump = true;

namespace
{
// Capability bits a device needs one of: Gouraud alpha blending, clamp or wrap texture addressing.
constexpr uint32_t acceptable_caps = 0x10 | 0x100 | 0x20000000;

// The index is the stored level, so the order matters: "high" is 0 and "ultralow" is 3. The loop
// bound in quality_level must match the length.
const char *const quality_words[] = {"high", "medium", "low", "ultralow"};

// The level of a quality word, or the current level for any other text.
int quality_level(const char *text, int current)
{
  for (int i = 0; i < 4; i++)
    if (compare_strings_nocase(text, quality_words[i]) == 0)
      return i;
  return current;
}

// Prefers the smallest stencil of at least 8 bits, more stencil below 8, then more depth.
class VideoInitCallback final : public Driver3dInitCallback
{
public:
  // One matching bit is enough: a device with just 0x10 passes.
  bool isDeviceAcceptable(const DriverDesc *desc) override { return desc->caps & acceptable_caps; }
  int compareDevices(const DriverDesc *candidate, const DriverDesc *best) override
  {
    // Only hardware transform and lighting ranks devices; two that both have it, or both lack it,
    // compare as 0.
    bool c = candidate->caps & DDCAPS_HW_TNL, b = best->caps & DDCAPS_HW_TNL;
    return c && !b ? -1 : (b && !c ? 1 : 0);
  }
  // From zero, the first offer with any stencil or depth is taken.
  void resetZFormatChoice() override { bestDepth = bestStencil = 0; }
  bool offerZFormat(int depth, int stencil) override
  {
    // Stencil is weighed before depth. Offered 32/0, 16/8, 24/8 and 32/16 as depth/stencil, the
    // first three are taken in turn: 8 stencil bits beat none, then 24 depth bits beat 16. The
    // last is refused because 16 is not below 8.
    bool take = (bestStencil > 7 && stencil > 7 && stencil < bestStencil) || (bestStencil <= 7 && stencil > bestStencil) ||
                (stencil == bestStencil && depth > bestDepth);
    if (take)
      bestDepth = depth, bestStencil = stencil;
    return take;
  }

private:
  int bestDepth = 0, bestStencil = 0;
};

class VideoModule final : public StartupModule
{
public:
  VideoModule() : StartupModule(100, 1) {}
  const char *getModuleName() override { return "video"; }
  void init() override;
  void term() override { driver3d().releaseDriver(); }

  // Only the pointers are kept, so both strings must stay valid until init has run.
  const char *windowClass = nullptr, *title = nullptr;
  // A negative override leaves the choice to the settings; 0 forces full screen and a positive
  // value forces a window.
  int showCommand = 0, windowedOverride = -1;
  HICON icon = nullptr;
  int rect[4] = {};
  bool hasRect = false;
  VideoInitCallback callback;
};
VideoModule *video_module = nullptr;

const DataBlock &settings()
{
  // Static, because callers keep a reference to the returned block.
  static DataBlock empty;
  DataBlock *tree = get_settings_tree ? get_settings_tree() : nullptr;
  return tree ? *tree : empty;
}

const DataBlock &block_or_empty(const char *name)
{
  static DataBlock empty;
  const DataBlock *b = settings().getBlockByNameEx(name);
  return b ? *b : empty;
}

void draw_first_frame()
{
  if (IWorkCycleScene *scene = get_current_scene())
    scene->beforeDraw(0, 0.f);
  // Runs before the scene is opened, so a lost device that can be reset is restored before
  // drawing.
  driver3d_reset_if_lost();
  if (driver3d().beginScene())
  {
    // Fetched again, so a scene change made by beforeDraw takes effect in this frame.
    if (IWorkCycleScene *scene = get_current_scene())
      scene->draw();
    else
      driver3d().clearView(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, 0x00404040u, 1.f, 0);
    driver3d().endScene();
  }
  driver3d().updateScreen(true);
}

void read_graphics_settings(const DataBlock &video, const DataBlock &graphics)
{
  driver3d().setGamma(video.getReal("gamma", 1.f));
  texture_anisotropy = graphics.getReal("anisotropy", 1.f);
  if (const char *tex = graphics.getStr("texquality", nullptr))
  {
    // With at most two simultaneous textures "high" is lowered to "medium", which gives level 1
    // instead of 0; the other words pass unchanged.
    if (driver3d().getDesc().maxSimulTextures <= 2 && compare_strings_nocase(tex, "high") == 0)
      tex = "medium";
    texture_quality = quality_level(tex, texture_quality);
  }
  if (const char *lm = graphics.getStr("lightmap_quality", nullptr))
    lightmap_quality = quality_level(lm, lightmap_quality);
  vis_range_mul = graphics.getReal("vis_range_mul", vis_range_mul);
  // Only these two words set the level; other text leaves it as it was.
  if (const char *water = graphics.getStr("waterQuality", nullptr))
  {
    if (compare_strings_nocase(water, "high") == 0)
      water_quality = 0;
    else if (compare_strings_nocase(water, "low") == 0)
      water_quality = 1;
  }
  use_static_bump = graphics.getBool("useStaticBump", true);
}

void VideoModule::init()
{
  const DataBlock &video = block_or_empty("video"), &graphics = block_or_empty("graphics");
  work_cycle_limit_fps = graphics.getBool("limitfps", false);
  windowed = windowedOverride >= 0 ? windowedOverride != 0 : video.getBool("windowed", false);

  if (!driver3d().initDriver())
  {
    set_fatal_location("workCycle/initVideo", 79);
    fatal_error("Error initializing 3D driver:\n%s", driver3d().getLastError());
  }
  Driver3dVideoParams params{get_app_instance(), main_window_proc, windowClass, showCommand, icon, title, &callback,
    hasRect ? rect : nullptr};
  HWND window = nullptr;
  // The windowed flag goes in as a request and may be changed by the driver to the mode it made.
  if (!driver3d().initVideo(params, windowed, window))
  {
    set_fatal_location("workCycle/initVideo", 86);
    fatal_error("Error initializing video (%s):\n%s", driver3d().getDriverName(), driver3d().getLastError());
  }
  set_main_window(window);
  range_fog = driver3d().getDesc().caps & DDCAPS_RANGE_FOG;
  draw_first_frame();
  process_window_messages();
  read_graphics_settings(video, graphics);
}
} // namespace

void init_video_module(const char *window_class, int show_command, HICON icon, const char *title,
  int windowed_override, const int *window_rect)
{
  // One object serves every call: later calls overwrite its fields, and registering it again does
  // not duplicate it in the list.
  if (!video_module)
    video_module = new (global_allocator->alloc(sizeof(VideoModule))) VideoModule;
  video_module->windowClass = window_class;
  video_module->showCommand = show_command;
  video_module->icon = icon;
  video_module->title = title;
  video_module->windowedOverride = windowed_override;
  video_module->hasRect = window_rect != nullptr;
  // The four numbers are copied, so the caller's array need not outlive this call.
  if (window_rect)
    memcpy(video_module->rect, window_rect, sizeof(video_module->rect));
  register_startup_module(video_module);
}
