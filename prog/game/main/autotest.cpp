// The autotest script's table and its step.
#include "autotest.h"
#include "gameModules.h"

#include <bindSquirrel/mvu_sqBind.h>
#include <carPaint.h>
#include <collisionFxTable.h>
#include <dynPaint/mvu_dynPaint.h>
#include <debug/mvu_fatal.h>
#include <dinput8/mvu_dinput8_feed.h>
#include <fmod/fmod_inspect.hpp>
#include <gameMode.h>
#include <gamePhysWorld.h>
#include <gamePause.h>
#include <gamePhysObject.h>
#include <gameScene.h>
#include <guiBase/mvu_userInput.h>
#include <pedestrians.h>
#include <traffic.h>
#include <vehicleAttachments.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <3d/mvu_drv3dBuffers.h>
#include <shaders/mvu_globalVertexData.h>
#include <math/mvu_random.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <musicRadio.h>
#include <scene/mvu_visibility.h>
#include <screenShot/mvu_screenShot.h>
#include <sound/mvu_fmodSound.h>
#include <sparkTrails.h>
#include <sqplus/mvu_sqplus.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_workCycle.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <strings.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <win32/w32_window.h>

namespace
{
FILE *log_file = stdout;

void push_event(SDL_Event &e)
{
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

Uint32 window_id() { return SDL_GetWindowID(w32_sdl_window(get_main_window())); }

// Key and mouse button events pushed that the devices turn into a message each: a release of a key
// the pushes do not hold makes none.
int buttons_pushed = 0;
bool keys_held[256] = {};

// inputPending(): those the GUI has not read yet. A frame or a number of act steps since the push
// tells nothing of it: the events go through the device threads, and the GUI reads once a frame.
int input_pending() { return buttons_pushed - user_input_buttons_read(); }

bool push_key(int dik, bool down)
{
  const int code = dinput8_scancode_of_key(unsigned(dik));
  if (!code)
    return false;
  if (dik >= 0 && dik < 256 && (down || keys_held[dik]))
  {
    keys_held[dik] = down;
    buttons_pushed++;
  }
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window_id();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_Scancode(code);
  e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(code));
  push_event(e);
  return true;
}

// The mouse device adds up the motions of one millisecond's stamp (a move's X and Y come so): a move
// pushed in the millisecond of the one before would be merged with it, and the pointer's clamp at the
// screen's edges would see only their sum. Ten act steps may run within a millisecond.
Uint32 last_move_ms = 0;

void push_mouse_move(int dx, int dy)
{
  while (SDL_GetTicks() == last_move_ms)
    SDL_Delay(1);
  last_move_ms = SDL_GetTicks();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window_id();
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  e.motion.x = x + dx;
  e.motion.y = y + dy;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  push_event(e);
}

// Buttons as the game counts them: 0 left, 1 right, 2 middle.
bool push_mouse_button(int button, bool down)
{
  static const Uint8 sdl_buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (button < 0 || button > 2)
    return false;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window_id();
  e.button.button = sdl_buttons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  SDL_GetMouseState(&e.button.x, &e.button.y);
  push_event(e);
  buttons_pushed++;
  return true;
}

// 0xAARRGGBB of the captured frame's pixel (top row 0); 0 outside the frame.
unsigned pixel_at(const ScreenShot &shot, SQInteger x, SQInteger y)
{
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
    return 0;
  const uint8_t *p = shot.pixels + size_t(y) * shot.stride + size_t(x) * 4;
  return unsigned(p[3]) << 24 | unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
}

// The presented frame's pixel; 0 outside it or when it cannot be read.
int frame_color(int x, int y)
{
  ScreenShot shot;
  if (!shot.make())
    return 0;
  const unsigned color = pixel_at(shot, x, y);
  shot.release();
  return int(color);
}

// Pixels of the presented frame in the rectangle (right and bottom exclusive) whose red is at least
// minRed while green and blue stay at most maxOther.
int count_red_pixels(int x0, int y0, int x1, int y1, int minRed, int maxOther)
{
  ScreenShot shot;
  if (!shot.make())
    return -1;
  int n = 0;
  for (int y = y0 < 0 ? 0 : y0; y < y1 && y < shot.height; y++)
    for (int x = x0 < 0 ? 0 : x0; x < x1 && x < shot.width; x++)
    {
      const uint8_t *p = shot.pixels + size_t(y) * shot.stride + size_t(x) * 4;
      n += p[2] >= minRed && p[1] <= maxOther && p[0] <= maxOther;
    }
  shot.release();
  return n;
}

// Voices the sound output is playing now.
int sound_voices() { return fmod_inspect::voice_count(); }

// Active instances of the event (its group's path, its name); 0 without sound or that event.
int sound_event_instances(const char *group, const char *event)
{
  FMOD::EventGroup *g = nullptr;
  FMOD::Event *info = nullptr;
  FMOD_EVENT_INFO state{};
  if (!fmod_event_system || fmod_event_system->getGroup(group, true, &g) != FMOD_OK ||
      g->getEvent(event, FMOD_EVENT_INFOONLY, &info) != FMOD_OK || info->getInfo(nullptr, nullptr, &state) != FMOD_OK)
    return 0;
  return state.instancesactive;
}

// The volume of the event system's category of that name; -1 without sound or that category.
float sound_category_volume(const char *name)
{
  FMOD::EventCategory *c = nullptr;
  float volume = -1;
  if (fmod_event_system && fmod_event_system->getCategory(name, &c) == FMOD_OK)
    c->getVolume(&volume);
  return volume;
}

// Whether the event system's category of that name is muted; false without sound or that category.
bool sound_category_muted(const char *name)
{
  FMOD::EventCategory *c = nullptr;
  bool muted = false;
  if (fmod_event_system && fmod_event_system->getCategory(name, &c) == FMOD_OK)
    c->getMute(&muted);
  return muted;
}

bool scene_hidden() { return game_scene().hidden; }

// The gain the current song plays with; -1 without one.
float music_gain()
{
  fmod_inspect::Voice voice;
  FMOD::Channel *channel = current_music_channel();
  return channel && fmod_inspect::voice_of(channel, &voice) ? voice.gain : -1.f;
}

// The presented frame's width and height (0 when it cannot be read).
int frame_size(bool height)
{
  ScreenShot shot;
  const int size = shot.make() ? (height ? shot.height : shot.width) : 0;
  shot.release();
  return size;
}

// frameColors(x0, y0, step, columns, rows): frameColor of a grid, row by row, from one read-back (a
// read-back per pixel costs so much real time that the game catches up with steps and draws no frame).
SQInteger frame_colors(HSQUIRRELVM v)
{
  SQInteger a[5];
  for (int i = 0; i < 5; i++)
    if (SQ_FAILED(sq_getinteger(v, 2 + i, &a[i])))
      return sq_throwerror(v, "Incorrect function argument");
  ScreenShot shot;
  const bool made = shot.make();
  sq_newarray(v, 0);
  for (SQInteger r = 0; r < a[4]; r++)
    for (SQInteger c = 0; c < a[3]; c++)
    {
      const unsigned color = made ? pixel_at(shot, a[0] + c * a[2], a[1] + r * a[2]) : 0;
      sq_pushinteger(v, SQInteger(int(color)));
      sq_arrayappend(v, -2);
    }
  if (made)
    shot.release();
  return 1;
}

bool save_frame(const char *path)
{
  ScreenShot shot;
  const bool saved = shot.make() && shot.saveAs(path);
  shot.release();
  return saved;
}

void log_text(const char *text)
{
  fprintf(log_file, "%s\n", text);
  fflush(log_file);
}

void quit(int code) { PostQuitMessage(code); }

// What the window's close box sends.
void close_window()
{
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window_id();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  push_event(e);
}

// Holds the game's thread: the next pass acts the steps of that time before it draws one frame.
void stall(int ms) { SDL_Delay(Uint32(ms > 0 ? ms : 0)); }

// The frame's camera (camera to world), for placing things in view.
TMatrix camera_tm() { return current_camera_tm; }
// The camera the scene visibility last culled with (that of the last pass drawn), as cameraTm gives it;
// the game's camera while there is no visibility.
TMatrix visibility_camera_tm()
{
  const SceneVisibility *vis = get_scene_visibility();
  if (!vis)
    return current_camera_tm;
  const Frustum &f = vis->cameraFrustum();
  TMatrix tm;
  tm.col[0] = f.side1;
  tm.col[1] = f.side2;
  tm.col[2] = f.dir;
  tm.col[3] = f.origin;
  return tm;
}
// The horizontal field of view in degrees the last frame was drawn with.
float field_of_view() { return game_scene().frameFov; }
bool game_paused() { return is_game_paused(); }

// Whether the local car's body has a paint texture and it was baked (its paint image dropped).
bool local_car_paint_baked()
{
  IPhysCar *car = GameMode::getLocalCar();
  DynPaintResource *paint = car ? paintable_resource(car->getBodyModel(0)) : nullptr;
  return paint && paint->paintTextures.size() > 0 && !paint->paintTextures[0]->image;
}

// Sparks in flight or still fading.
int live_sparks()
{
  int n = 0;
  for (const SparkTrail &t : SparkTrails::trails())
    n += t.count != 0;
  return n;
}

// The local car's collision effects (crate dust and the like) with particles alive.
int live_collision_effects()
{
  VehicleAttachments *set = VehicleAttachments::of(GameMode::getLocalCar());
  if (!set || !set->collisionFx)
    return 0;
  int n = 0;
  for (const CollisionFxTable::Entry &e : set->collisionFx->entries)
  {
    uint8_t finished = 1;
    e.effect->getParam(HUID_FINISHED, &finished);
    n += !finished;
  }
  return n;
}

// trafficCars(): every traffic car as x, z, speed, bound (the pool's body index + 1, 0 for a virtual
// car), crashed (1 or 0), flat.
SQInteger traffic_cars(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  auto put = [&](const Point3 &p, const TrafficCar &c, int bound) {
    for (float f : {p.x, p.z, c.speed, float(bound), c.crashed ? 1.f : 0.f})
    {
      sq_pushfloat(v, f);
      sq_arrayappend(v, -2);
    }
  };
  if (TrafficManager *m = traffic_manager())
  {
    for (size_t i = 0; i < m->bodies.size(); i++)
      if (const TrafficCar *c = m->bodies[i]->car.get())
        put(m->bodies[i]->tm.col[3], *c, int(i) + 1);
    for (const auto &c : m->virtualCars)
      put(c->centrePoint(), *c, 0);
  }
  return 1;
}

// The places of the level's loose physical objects, in the world's order.
SQInteger phys_objects(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  if (game_phys_world)
    for (GamePhysObject *o : game_phys_world->objects)
    {
      SqPlus::Push(v, o->getTm().col[3]);
      sq_arrayappend(v, -2);
    }
  return 1;
}

// Whether the last frame's visibility found each of them, in the same order.
SQInteger phys_objects_seen(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  if (game_phys_world)
    for (GamePhysObject *o : game_phys_world->objects)
    {
      sq_pushbool(v, o->visible);
      sq_arrayappend(v, -2);
    }
  return 1;
}

// trafficBodies(): every body a car drives, as the centre x, y, z of its physical car's box, its
// colour r, g, b, the car's speed, its forward axis x, z and its half length, flat.
SQInteger traffic_bodies(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  if (TrafficManager *m = traffic_manager())
    for (const std::unique_ptr<TrafficBody> &b : m->bodies)
      if (const TrafficCar *c = b->car.get(); c && b->physCar)
      {
        const BBox3 box = b->physCar->getBoundBox();
        const Point3 centre = (box.lim[0] + box.lim[1]) * 0.5f, forward = b->physCar->getTm().col[2];
        for (float f : {centre.x, centre.y, centre.z, b->color.r, b->color.g, b->color.b, c->speed, forward.x, forward.z,
               b->type->length / 2})
        {
          sq_pushfloat(v, f);
          sq_arrayappend(v, -2);
        }
      }
  return 1;
}

// The phase the first cross road's lights show (its current one; the active one may still clear).
int traffic_light_phase()
{
  TrafficManager *m = traffic_manager();
  return m && !m->crossRoads.empty() ? m->crossRoads[0]->currentPhase : -1;
}

// How far cars are drawn one by one, as the console's "traffic" command sets it.
void traffic_render_mode(int mode) { game_traffic_render_mode = mode; }

// The active phase of the level's first cross road, -1 without one.
int traffic_phase()
{
  TrafficManager *m = traffic_manager();
  return m && !m->crossRoads.empty() ? m->crossRoads[0]->activePhase : -1;
}

// pedestrians(): slot, x, z of every pedestrian with a character slot, flat.
SQInteger pedestrian_positions(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  if (Pedestrians *p = pedestrians())
    for (size_t i = 0; i < p->characterSlots.size(); i++)
      if (const Pedestrian *o = p->characterSlots[i].owner)
        for (float f : {float(i), o->pos.x, o->pos.z})
        {
          sq_pushfloat(v, f);
          sq_arrayappend(v, -2);
        }
  return 1;
}

// pedestrianPaths(): of every pedestrian with a character slot its x, z, state, and the x, z and
// radius of its point and of the point it walks to (its own point again when it walks to none), flat.
SQInteger pedestrian_paths(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  if (Pedestrians *p = pedestrians())
    for (const PedCharacterSlot &slot : p->characterSlots)
      if (const Pedestrian *o = slot.owner; o && o->currentPoint)
      {
        const PedPoint &c = *o->currentPoint, &t = o->targetPoint ? *o->targetPoint : c;
        for (float f : {o->pos.x, o->pos.z, float(o->state), c.pos.x, c.pos.z, c.radius, t.pos.x, t.pos.z, t.radius})
        {
          sq_pushfloat(v, f);
          sq_arrayappend(v, -2);
        }
      }
  return 1;
}

// The finished tyre-track strips lying on the ground (a strip still growing may yet be dropped as too short).
int tire_track_strips()
{
  int n = 0;
  for (int i = 0; i < TireTracks::strip_count(); i++)
    n += TireTracks::strip(i)->inUse && !TireTracks::strip(i)->attached;
  return n;
}

// x, y, z of the middle of every cross-section of those strips laid at full opacity: where the
// ground must show the darkest marks.
SQInteger tire_track_marks(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  for (int i = 0; i < TireTracks::strip_count(); i++)
  {
    const TireTrackStrip *s = TireTracks::strip(i);
    for (int k = 0; s->inUse && k + 1 < s->vertices.size(); k += 2)
      if (s->vertices[k].color.a() == 255)
      {
        const Point3 mid = (s->vertices[k].pos + s->vertices[k + 1].pos) * 0.5f;
        for (float f : {mid.x, mid.y, mid.z})
        {
          sq_pushfloat(v, f);
          sq_arrayappend(v, -2);
        }
      }
  }
  return 1;
}

void push_floats(HSQUIRRELVM v, std::initializer_list<float> values)
{
  for (float f : values)
  {
    sq_pushfloat(v, f);
    sq_arrayappend(v, -2);
  }
}

// carLighting(car): the 27 lighting coefficients the car was last drawn with.
SQInteger car_lighting(HSQUIRRELVM v)
{
  if (!SqPlus::instance_has_tag(v, 2, SqPlus::ClassType<IPhysCar>::tag()))
    return sq_throwerror(v, "Incorrect function argument");
  IPhysCar *car = static_cast<IPhysCar *>(SqPlus::instance_up(v, 2, SqPlus::ClassType<IPhysCar>::tag()));
  sq_newarray(v, 0);
  if (const float *l = car ? car->getShadowCaster()->getLightingCoeffs() : nullptr)
    for (int i = 0; i < 27; i++)
      push_floats(v, {l[i]});
  return 1;
}

// trafficLighting(): for every body a car drives: its x, z, the first lighting coefficient its car
// was last drawn with (r, g, b) and that of the rail under its car's centre (r, g, b), flat.
SQInteger traffic_lighting(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  if (TrafficManager *m = traffic_manager())
    for (const std::unique_ptr<TrafficBody> &b : m->bodies)
      if (const TrafficCar *c = b->car.get(); c && c->frontRail && b->physCar)
      {
        const Point3 p = b->physCar->getPos();
        const float *drawn = b->physCar->getShadowCaster()->getLightingCoeffs(), *rail = c->centreLighting();
        push_floats(v, {p.x, p.z, drawn[0], drawn[1], drawn[2], rail[0], rail[1], rail[2]});
      }
  return 1;
}

// bodyVertices(car): the body the car's deformer draws, vertex by vertex over its meshes in order: the
// rest position in the car's space (x, y, z) and how far the drawn vertex lies from it (x, y, z), read
// back from the deformed copies; empty for a car without a deformer.
SQInteger body_vertices(HSQUIRRELVM v)
{
  if (!SqPlus::instance_has_tag(v, 2, SqPlus::ClassType<IPhysCar>::tag()))
    return sq_throwerror(v, "Incorrect function argument");
  IPhysCar *car = static_cast<IPhysCar *>(SqPlus::instance_up(v, 2, SqPlus::ClassType<IPhysCar>::tag()));
  sq_newarray(v, 0);
  ModelDeformer *deformer = car ? car->getDeformer() : nullptr;
  for (int k = 0; deformer && k < deformer->meshes.size(); k++)
  {
    const DeformMesh *m = deformer->meshes[k];
    Vbuffer *vb = m->vertexData->getVB();
    void *bytes = nullptr;
    if (!vb->lock(0, 0, &bytes, VBLOCK_READONLY) || !bytes)
      continue;
    const TMatrix toCar = inverse(m->toMesh);
    for (int i = 0; i < m->vertices.size(); i++)
    {
      Point3 drawn;
      memcpy(&drawn, static_cast<const uint8_t *>(bytes) + size_t(i) * size_t(m->stride), sizeof(drawn));
      const Point3 rest = m->vertices[i].pos, by = toCar * drawn - rest;
      for (float f : {rest.x, rest.y, rest.z, by.x, by.y, by.z})
      {
        sq_pushfloat(v, f);
        sq_arrayappend(v, -2);
      }
    }
    vb->unlock();
  }
  return 1;
}

// The car's window groups that its deformation (or its explosion) broke.
int broken_windows(IPhysCar *car)
{
  const VehicleAttachments *set = VehicleAttachments::of(car);
  return set ? int(std::count_if(set->windows.begin(), set->windows.end(), [](const auto &w) { return w.broken; })) : 0;
}

int64_t clock_usec()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The benchmarks' timings in microseconds, kept from the script's first take on: each act step's real
// time (the script's own step left out; the first of a pass holds the pass's window messages too) and
// the time between presented frames.
bool timing = false;
std::vector<int> act_usec, frame_usec;
int64_t act_start = 0, last_present = 0;
void (*inner_present_hook)() = nullptr;

void timed_present()
{
  if (inner_present_hook)
    inner_present_hook();
  const int64_t now = clock_usec();
  if (timing && last_present)
    frame_usec.push_back(int(now - last_present));
  last_present = act_start = now;
}

SQInteger take_times(HSQUIRRELVM v, std::vector<int> &times)
{
  timing = true;
  sq_newarray(v, 0);
  for (int t : times)
  {
    sq_pushinteger(v, SQInteger(t));
    sq_arrayappend(v, -2);
  }
  times.clear();
  return 1;
}
// takeActTimes(), takeFrameTimes(): the times since the last take, which empties the list.
SQInteger take_act_times(HSQUIRRELVM v) { return take_times(v, act_usec); }
SQInteger take_frame_times(HSQUIRRELVM v) { return take_times(v, frame_usec); }

// clockUs(), lastPresentUs(): the monotonic clock (the same in every process) of now and of the last
// presented frame ("0" before the first), as text: the script's integers have 32 bits.
SQInteger push_clock(HSQUIRRELVM v, int64_t usec)
{
  char text[24];
  snprintf(text, sizeof(text), "%lld", (long long)usec);
  sq_pushstring(v, text, -1);
  return 1;
}
SQInteger clock_now(HSQUIRRELVM v) { return push_clock(v, clock_usec()); }
SQInteger last_present_clock(HSQUIRRELVM v) { return push_clock(v, last_present); }

// loadingScreenUs(): the clock when the last loading screen began ("0" before the first), so that a
// level's load is told apart from the unload of the one before it.
int64_t loading_screen_began = 0;
void (*inner_begin_loading_screen)(const char *, int) = nullptr;
void timed_begin_loading_screen(const char *level_path, int default_steps)
{
  loading_screen_began = clock_usec();
  if (inner_begin_loading_screen)
    inner_begin_loading_screen(level_path, default_steps);
}
SQInteger loading_screen_clock(HSQUIRRELVM v) { return push_clock(v, loading_screen_began); }

// loadingScreenStates(): whether "master" was muted and the scene hidden as the last loading screen
// began and as it ended: [muted, hidden, muted, hidden] (all false before the first).
// engineLoadingSteps(): the steps the engine's loaders gave that screen through the progress callback.
bool loading_states[4] = {};
int engine_loading_steps = 0;
void (*inner_end_loading_screen)() = nullptr;
void (*screen_progress_cb)() = nullptr;
void counted_progress()
{
  engine_loading_steps++;
  if (screen_progress_cb)
    screen_progress_cb();
}
int engine_loading_step_count() { return engine_loading_steps; }
void note_loading_states(bool *at)
{
  at[0] = sound_category_muted("master");
  at[1] = scene_hidden();
}
void noted_begin_loading_screen(const char *level_path, int default_steps)
{
  note_loading_states(loading_states);
  timed_begin_loading_screen(level_path, default_steps);
  engine_loading_steps = 0;
  screen_progress_cb = load_progress_cb;
  load_progress_cb = counted_progress;
}
void noted_end_loading_screen()
{
  note_loading_states(loading_states + 2);
  if (inner_end_loading_screen)
    inner_end_loading_screen();
}
SQInteger loading_screen_states(HSQUIRRELVM v)
{
  sq_newarray(v, 0);
  for (bool b : loading_states)
  {
    sq_pushbool(v, b);
    sq_arrayappend(v, -2);
  }
  return 1;
}

// The process's resident memory in KiB; -1 when /proc does not tell.
int resident_kb()
{
  FILE *f = fopen("/proc/self/statm", "r");
  long size = 0, resident = -1;
  if (f)
  {
    if (fscanf(f, "%ld %ld", &size, &resident) != 2)
      resident = -1;
    fclose(f);
  }
  return resident < 0 ? -1 : int(resident * (sysconf(_SC_PAGESIZE) / 1024));
}

// The entries of a /proc folder of the process (its open files, its threads); -1 when it cannot be read.
int proc_entries(const char *folder)
{
  DIR *dir = opendir(folder);
  if (!dir)
    return -1;
  int count = 0;
  while (const dirent *e = readdir(dir))
    count += e->d_name[0] != '.';
  closedir(dir);
  return count;
}
// The listing itself holds one file open while it counts.
int open_files()
{
  const int entries = proc_entries("/proc/self/fd");
  return entries < 0 ? -1 : entries - 1;
}
int thread_count() { return proc_entries("/proc/self/task"); }

void step(float dt)
{
  if (timing && act_start)
    act_usec.push_back(int(clock_usec() - act_start));
  if (SqPlus::RootFunctionExists("autotest_step"))
    SquirrelFunction<void>("autotest_step")(dt);
  act_start = clock_usec();
}

const char *option_value(const CommandLine &cmd, const char *prefix)
{
  const size_t n = strlen(prefix);
  const char *value = nullptr;
  for (int i = 1; i < cmd.argc; i++)
    if ((cmd.argv[i][0] == '-' || cmd.argv[i][0] == '/') && !strncasecmp(cmd.argv[i] + 1, prefix, n))
      value = cmd.argv[i] + 1 + n;
  return value && *value ? value : nullptr;
}
} // namespace

void seed_autotest_random(const CommandLine &cmd)
{
  if (const char *seed = option_value(cmd, "autotest-seed:"))
    random_seed = uint32_t(strtoul(seed, nullptr, 10));
  if (has_option(cmd, "autotest-onestep"))
    work_cycle_max_steps_per_frame = 1;
  else if (const char *steps = option_value(cmd, "autotest-steps:"))
    work_cycle_max_steps_per_frame = unsigned(strtoul(steps, nullptr, 10));
}

void start_autotest(const CommandLine &cmd)
{
  const char *script = option_value(cmd, "autotest:");
  if (!script)
    return;
  if (const char *log = option_value(cmd, "autotest-log:"))
    if (!(log_file = fopen(log, "w")))
      MVU_FATAL("autotest: cannot write %s", log);
  SquirrelObject table = get_or_create_script_table("autotest");
  using SqPlus::Register;
  Register(table, &push_key, "pushKey");
  Register(table, &push_mouse_move, "pushMouseMove");
  Register(table, &push_mouse_button, "pushMouseButton");
  Register(table, &input_pending, "inputPending");
  Register(table, &frame_color, "frameColor");
  Register(table, &frame_size, "frameSize");
  Register(table, &save_frame, "saveFrame");
  Register(table, &count_red_pixels, "countRedPixels");
  Register(table, &sound_voices, "soundVoices");
  Register(table, &sound_event_instances, "soundEventInstances");
  Register(table, &sound_category_volume, "soundCategoryVolume");
  Register(table, &sound_category_muted, "soundCategoryMuted");
  Register(table, &scene_hidden, "sceneHidden");
  Register(table, &engine_loading_step_count, "engineLoadingSteps");
  SqPlus::RegisterVarArgs(table, &loading_screen_states, "loadingScreenStates");
  Register(table, &music_gain, "musicGain");
  Register(table, &log_text, "log");
  Register(table, &quit, "quit");
  Register(table, &close_window, "closeWindow");
  Register(table, &stall, "stall");
  Register(table, &camera_tm, "cameraTm");
  Register(table, &visibility_camera_tm, "visibilityCameraTm");
  SqPlus::RegisterVarArgs(table, &frame_colors, "frameColors");
  Register(table, &field_of_view, "fieldOfView");
  SqPlus::RegisterVarArgs(table, &traffic_cars, "trafficCars");
  Register(table, &traffic_phase, "trafficPhase");
  SqPlus::RegisterVarArgs(table, &phys_objects, "physObjects");
  SqPlus::RegisterVarArgs(table, &phys_objects_seen, "physObjectsSeen");
  SqPlus::RegisterVarArgs(table, &pedestrian_positions, "pedestrians");
  SqPlus::RegisterVarArgs(table, &traffic_bodies, "trafficBodies");
  Register(table, &traffic_render_mode, "trafficRenderMode");
  Register(table, &traffic_light_phase, "trafficLightPhase");
  SqPlus::RegisterVarArgs(table, &pedestrian_paths, "pedestrianPaths");
  Register(table, &game_paused, "gamePaused");
  Register(table, &live_sparks, "liveSparks");
  Register(table, &local_car_paint_baked, "localCarPaintBaked");
  Register(table, &live_collision_effects, "liveCollisionEffects");
  SqPlus::RegisterVarArgs(table, &take_act_times, "takeActTimes");
  SqPlus::RegisterVarArgs(table, &take_frame_times, "takeFrameTimes");
  SqPlus::RegisterVarArgs(table, &clock_now, "clockUs");
  SqPlus::RegisterVarArgs(table, &last_present_clock, "lastPresentUs");
  SqPlus::RegisterVarArgs(table, &loading_screen_clock, "loadingScreenUs");
  Register(table, &resident_kb, "residentKb");
  Register(table, &open_files, "openFiles");
  Register(table, &thread_count, "threadCount");
  Register(table, &tire_track_strips, "tireTrackStrips");
  SqPlus::RegisterVarArgs(table, &tire_track_marks, "tireTrackMarks");
  SqPlus::RegisterVarArgs(table, &body_vertices, "bodyVertices");
  Register(table, &broken_windows, "brokenWindows");
  SqPlus::RegisterVarArgs(table, &car_lighting, "carLighting");
  SqPlus::RegisterVarArgs(table, &traffic_lighting, "trafficLighting");
  if (!runScript(script))
    MVU_FATAL("autotest: cannot open %s", script);
  game_scene().afterAct = step;
  inner_present_hook = work_cycle_after_present_hook;
  work_cycle_after_present_hook = timed_present;
  inner_begin_loading_screen = game_module_hooks.beginLoadingScreen;
  game_module_hooks.beginLoadingScreen = noted_begin_loading_screen;
  inner_end_loading_screen = game_module_hooks.endLoadingScreen;
  game_module_hooks.endLoadingScreen = noted_end_loading_screen;
}
