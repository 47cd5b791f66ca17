// The "video" start-up module: makes the window and the 3-D device through the driver, shows a
// first frame and reads the graphics settings other subsystems consult. The device-selection
// rules it gives the driver live here too.
#pragma once

typedef struct HICON__ *HICON;

// Creates the module on first use, stores the parameters and registers it (flags 1, priority 100).
// windowed_override: -1 takes "windowed" of block "video", 0 full screen, other windowed. The
// rectangle (left, top, right, bottom) is copied; null lets the driver place the window.
void init_video_module(const char *window_class, int show_command, HICON icon, const char *title,
  int windowed_override, const int *window_rect);

// Graphics settings written by the module's init; texture_quality and texture_anisotropy are the
// texture manager's (mvu_texMgr.h).
extern bool range_fog;
extern int lightmap_quality; // 0 high .. 3 ultralow
extern float vis_range_mul;
extern int water_quality; // 0 high, 1 low
extern bool use_static_bump;
