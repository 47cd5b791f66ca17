// The work cycle, the engine's main loop: deferred actions, the window messages, game time in
// fixed act steps (at most 250 000 us caught up per pass), then one frame drawn and presented.
// The scene, its renderer and the GUI's hook plug into it. Main thread only.
#pragma once
#include <stdint.h>

class IWorkCycleScene
{
public:
  virtual void act() = 0;
  virtual void draw() = 0;
  virtual void beforeDraw(int real_usec, float game_sec) = 0;
  virtual void selected(IWorkCycleScene *previous) = 0;
  virtual void deselected(IWorkCycleScene *next) = 0;

protected:
  ~IWorkCycleScene() = default;
};

class IWorkCycleRenderer
{
public:
  virtual void renderScene(IWorkCycleScene *scene) = 0;

protected:
  ~IWorkCycleRenderer() = default;
};

class IWorkCycleHook
{
public:
  virtual void act() = 0;
  virtual void beforeRender(int real_usec) = 0;
  virtual void afterRender(int real_usec) = 0;
  virtual void getDrawMode(bool &draw_scene, bool &clear_screen) = 0;
  virtual bool canClose() = 0;
  virtual bool canActScene() = 0;
  virtual void reportFps(float min_fps, float max_fps, float average_fps) = 0;

protected:
  ~IWorkCycleHook() = default;
};

class DelayedAction
{
public:
  virtual ~DelayedAction() = default;
  virtual void perform() = 0;
};

void do_work_cycle();
void work_cycle_draw(int real_usec, float game_sec);
// The queue owns the action: it runs at the start of the next pass and is deleted. Null is ignored.
void add_delayed_action(DelayedAction *action);
void perform_delayed_actions();

void set_current_scene(IWorkCycleScene *scene);
IWorkCycleScene *get_current_scene();
// Null restores the default renderer (which calls the scene's draw).
void set_scene_renderer(IWorkCycleRenderer *renderer);
IWorkCycleRenderer *get_scene_renderer();
void set_work_cycle_hook(IWorkCycleHook *hook);
IWorkCycleHook *get_work_cycle_hook();

// Time before the call is not caught up.
void reset_work_cycle_timer();
// Dispatches every waiting message; a quit message ends the process with its code.
void process_window_messages();
// Normal priority class when active, idle when not.
void set_process_priority(bool active);

// The clock the cycle measures with: cpu_ticks and the calibrated rate unless replaced (tests).
// A null ticks function restores the default.
void set_work_cycle_clock(uint64_t (*ticks)(), int ticks_per_usec);

struct WorkCycleFps
{
  float minFps, maxFps, averageFps;
};
WorkCycleFps get_work_cycle_fps();

extern unsigned work_cycle_act_step; // microseconds per act step
extern float work_cycle_game_speed;
extern bool work_cycle_limit_fps;
// At most this many act steps before each frame, 0 for as many as the time since the last one asks
// (catch-up). Tests that check what a frame shows of a moment set 1: the game then runs slower than
// the clock when frames are slow, but no step goes undrawn.
extern unsigned work_cycle_max_steps_per_frame;
extern bool work_cycle_draw_fps;
extern bool debug_wireframe; // the engine's debug switch (a GUI hot key): scene and post passes draw wireframe
extern void (*work_cycle_before_draw_hook)();
extern void (*work_cycle_after_present_hook)();
