// One pass of the main loop: deferred actions, messages, fixed act steps, one frame.
#include <workCycle/mvu_workCycle.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <debug/mvu_fatal.h>
#include <generic/mvu_dynArray.h>
#include <osApiWrappers/mvu_timer.h>
#include <osApiWrappers/mvu_watchdog.h>
#include <win32/w32_process.h>
#include <win32/w32_window.h>
#include <algorithm>

namespace
{
// The most time one pass makes up for, 25 steps of 10 000 us; after a long stall the rest is
// dropped, so acting cannot fall ever further behind.
constexpr unsigned max_catch_up_usec = 250000;

class DefaultRenderer final : public IWorkCycleRenderer
{
public:
  void renderScene(IWorkCycleScene *scene) override { scene->draw(); }
} default_renderer;

IWorkCycleScene *current_scene = nullptr;
// Not null at any time: set_scene_renderer swaps null for the default, so drawing needs no check.
IWorkCycleRenderer *renderer = &default_renderer;
IWorkCycleHook *hook = nullptr;
// Ticks of the current clock. The first marks the time up to which act steps have run, the second
// the last pass that was not skipped, the third the last fps sample.
uint64_t act_reference = 0, draw_reference = 0, frame_reference = 0;
bool last_present_ok = true;
float min_fps = 1000.f, max_fps = 0.f, average_fps = 0.f;
int frame_count = 0;
unsigned accumulated_act_usec = 0;
Tab<DelayedAction *, 100> delayed_actions(main_allocator);

uint64_t (*clock_ticks)() = cpu_ticks;
int clock_rate = 0; // 0: the calibrated rate

int ticks_per_usec() { return clock_rate > 0 ? clock_rate : cpu_ticks_per_usec(); }
// The division drops any part of a microsecond.
int64_t usec_since_tick(uint64_t start) { return int64_t(clock_ticks() - start) / ticks_per_usec(); }

// Each second of act time the fps statistics start again.
void count_act_time()
{
  accumulated_act_usec += work_cycle_act_step;
  if (accumulated_act_usec < 1000000)
    return;
  // Frames per second of act time, not real time: 60 frames over 100 steps of 10 000 us give 60.
  // Time dropped by a limit does not enter.
  average_fps = accumulated_act_usec ? frame_count * 1000000.f / accumulated_act_usec : 0.f;
  max_fps = 0.f;
  min_fps = 1000.f;
  accumulated_act_usec = 0;
  frame_count = 0;
}

// Runs the whole act steps of elapsed; answers the game time they covered in microseconds.
float act_steps(unsigned elapsed, uint64_t now)
{
  float game_usec = 0.f;
  elapsed = std::min(elapsed, max_catch_up_usec);
  // Moving the reference to now gives up the time above the limit; the last line of the function
  // then takes it back by the unfinished part. With 35 000 us three steps run and the reference
  // ends 5 000 us before now.
  act_reference = now;
  for (unsigned steps = 0; elapsed >= work_cycle_act_step; steps++)
  {
    // A limit of 0 means none.
    if (work_cycle_max_steps_per_frame && steps == work_cycle_max_steps_per_frame)
    {
      elapsed %= work_cycle_act_step; // the steps left are dropped, not owed to later frames
      break;
    }
    count_act_time();
    if (hook)
      hook->act();
    // Read afresh at each step, so a scene selected by an act takes over from the next step.
    if (current_scene && (!hook || hook->canActScene()))
      current_scene->act();
    game_usec += work_cycle_act_step * work_cycle_game_speed;
    elapsed -= work_cycle_act_step;
  }
  act_reference -= uint64_t(elapsed) * ticks_per_usec(); // the part of a step is carried over
  return game_usec;
}

void clear_to_black()
{
  int width = 0, height = 0;
  driver3d().getTargetSize(width, height);
  driver3d().setView(0, 0, width, height, 0.f, 1.f);
  driver3d().clearView(Driver3d::CLEAR_TARGET, 0, 1.f, 0);
}

void sample_fps()
{
  // The first sample has no earlier one to measure from, so it starts at the present time.
  if (frame_reference == 0)
    frame_reference = clock_ticks();
  int64_t t = usec_since_tick(frame_reference);
  // Avoids a division by zero when the clock has not moved.
  if (t == 0)
    t = 1;
  float fps = std::min(1000000.f / float(t), 4000.f);
  min_fps = std::min(min_fps, fps);
  frame_count++;
  max_fps = std::max(max_fps, fps);
  if (hook)
    hook->reportFps(min_fps, max_fps, average_fps);
  frame_reference = clock_ticks();
}
} // namespace

// In microseconds; 10 000 makes 100 steps a second.
unsigned work_cycle_act_step = 10000;
float work_cycle_game_speed = 1.f;
bool work_cycle_limit_fps = false;
unsigned work_cycle_max_steps_per_frame = 0;
bool work_cycle_draw_fps = false;
bool debug_wireframe = false;
void (*work_cycle_before_draw_hook)() = nullptr;
void (*work_cycle_after_present_hook)() = nullptr;

// Runs one pass. Actions and messages come first, so what they change already counts for this
// pass's steps and frame. Then come the act steps, the retry of a failed present, the drawing and
// the new present.
void do_work_cycle()
{
  watchdog_beat();
  static bool end_posted = false;
  // The flag keeps later passes from posting the quit again. Signal 15, for example, gives exit
  // code 143.
  if (int sig = watchdog_end_signal(); sig && !end_posted)
  {
    end_posted = true; // ended through the message pump, as by any quit, with the shell's code for it
    PostQuitMessage(128 + sig);
  }
  perform_delayed_actions();
  process_window_messages();

  uint64_t now = clock_ticks();
  unsigned elapsed = unsigned((now - act_reference) / ticks_per_usec());
  // Taken before the draw reference moves, so it covers the passes skipped since the last drawn
  // one.
  int real_usec = int(usec_since_tick(draw_reference));
  // Leaves both references as they are, so the waiting time adds up until a whole step is due.
  if (elapsed < work_cycle_act_step && work_cycle_limit_fps)
    return;

  draw_reference = clock_ticks();
  float game_usec = elapsed >= work_cycle_act_step ? act_steps(elapsed, now) : 0.f;

  if (work_cycle_before_draw_hook)
    work_cycle_before_draw_hook();
  // A lost device gets its chance to be reset before the retry below, whose failure is fatal.
  driver3d_reset_if_lost();
  if (!last_present_ok && !driver3d().updateScreen(true))
  {
    set_fatal_location("workCycle/workCycle", 130);
    fatal_error("Driver3d error:\n%s", driver3d().getLastError());
  }
  work_cycle_draw(real_usec, game_usec * 0.000001f);
  driver3d_reset_if_lost();
  last_present_ok = driver3d().updateScreen(false);
  if (work_cycle_after_present_hook)
    work_cycle_after_present_hook();
}

void work_cycle_draw(int real_usec, float game_sec)
{
  // The defaults clear only when there is no scene; the hook may change both values.
  bool draw_scene = current_scene != nullptr, clear_screen = !draw_scene;
  if (hook)
    hook->getDrawMode(draw_scene, clear_screen);
  // This and beforeRender run before beginScene, so they are called even when the device turns out
  // to be lost.
  if (draw_scene && current_scene)
    current_scene->beforeDraw(real_usec, game_sec);
  if (hook)
    hook->beforeRender(real_usec);
  if (!driver3d().beginScene())
    return; // a lost device; the next reset brings it back

  if (draw_scene)
  {
    if (debug_wireframe)
      driver3d().setWireframe(true);
    if (current_scene)
      renderer->renderScene(current_scene);
    if (debug_wireframe)
      driver3d().setWireframe(false);
  }
  else if (clear_screen)
    clear_to_black();

  // Still between beginScene and endScene, so the hook can draw over the scene.
  if (hook)
    hook->afterRender(real_usec);
  if (work_cycle_draw_fps)
    sample_fps();
  driver3d().endScene();
}

// The queue takes ownership: the action must come from new, as it is deleted after its perform.
// Null is ignored.
void add_delayed_action(DelayedAction *action)
{
  if (action)
    delayed_actions.append(action);
}

void perform_delayed_actions()
{
  // Taken out before it runs: a perform may queue more, which run in this call after the others.
  while (delayed_actions.size())
  {
    DelayedAction *action = delayed_actions[0];
    delayed_actions.erase(0);
    action->perform();
    delete action;
  }
}

void set_current_scene(IWorkCycleScene *scene)
{
  IWorkCycleScene *old = current_scene;
  // Told before the switch, so get_current_scene still answers the old scene here and the new one
  // during selected. Scenes are not owned, so one must be deselected before it is destroyed.
  if (old)
    old->deselected(scene);
  current_scene = scene;
  if (scene)
    scene->selected(old);
}

IWorkCycleScene *get_current_scene() { return current_scene; }
void set_scene_renderer(IWorkCycleRenderer *r) { renderer = r ? r : &default_renderer; }
IWorkCycleRenderer *get_scene_renderer() { return renderer; }
void set_work_cycle_hook(IWorkCycleHook *h) { hook = h; }
IWorkCycleHook *get_work_cycle_hook() { return hook; }

// Time gone by until now yields no act steps and does not count as frame time, which suits the end
// of a long load.
void reset_work_cycle_timer() { act_reference = draw_reference = clock_ticks(); }

void process_window_messages()
{
  MSG msg;
  // Peeking first keeps GetMessageA, which waits for a message, from blocking on an empty queue.
  // It returns 0 for WM_QUIT, whose wParam is the exit code.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
  {
    if (!GetMessageA(&msg, nullptr, 0, 0))
      exit_program(int(msg.wParam));
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void set_process_priority(bool active)
{
  SetPriorityClass(GetCurrentProcess(), active ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
}

// The rate is in ticks per microsecond, and 0 takes the calibrated one. Null ticks bring back the
// CPU clock and ignore the rate given.
void set_work_cycle_clock(uint64_t (*ticks)(), int rate)
{
  clock_ticks = ticks ? ticks : cpu_ticks;
  clock_rate = ticks ? rate : 0;
}

WorkCycleFps get_work_cycle_fps() { return {min_fps, max_fps, average_fps}; }
