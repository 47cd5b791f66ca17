/*
 * Starts the sound system from the settings, then feeds it once a frame. The frame step derives
 * the listener's velocity from successive camera positions, passes position and velocity on to the
 * impact, skid, occlusion and reverb sounds, and lets the event system act on it all at the end.
 * The objects made at start-up are shared through file-level pointers, and a missing event system
 * turns the frame step into a no-op.
 */
#include "gameSound.h"
#include "occlusionSound.h"
#include "physSounds.h"
#include "soundReverb.h"
#include "soundRing.h"
#include "soundWorld.h"
#include <sound/mvu_fmodSound.h>
#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fmod/fmod_event.hpp>
#include <memory>

namespace
{
std::unique_ptr<SoundRing<Point3, 50>> velocity_ring;
Point3 previous_position;
// False until the first frame has stored a position; that frame counts as standing still instead
// of as a jump from an old position.
bool previous_known = false;
std::unique_ptr<OcclusionSound> occlusion_left, occlusion_right;
std::unique_ptr<SoundReverb> reverb;

// Falls back to an empty block when there is no settings tree or no "sound" block, so callers get
// their own defaults.
const DataBlock &sound_settings()
{
  static DataBlock empty;
  DataBlock *settings = get_settings_tree ? get_settings_tree() : nullptr;
  const DataBlock *block = settings ? settings->getBlockByName("sound") : nullptr;
  return block ? *block : empty;
}

FMOD_VECTOR fmod_vector(const Point3 &p) { return {p.x, p.y, p.z}; }
} // namespace

void set_sound_category_mute(const char *category, bool mute)
{
  FMOD::EventCategory *c = nullptr;
  if (fmod_event_system && fmod_event_system->getCategory(category, &c) == FMOD_OK)
    c->setMute(mute);
}

void set_sound_category_volume(const char *category, float volume)
{
  FMOD::EventCategory *c = nullptr;
  if (fmod_event_system && fmod_event_system->getCategory(category, &c) == FMOD_OK)
    c->setVolume(volume);
}

void init_sound()
{
  const DataBlock &settings = sound_settings();
  if (!settings.getBool("fmod_sound_enable", true))
    return;
  velocity_ring = std::make_unique<SoundRing<Point3, 50>>();
  int channels = settings.getInt("max_channels", 64);
  // A setting under 16 is raised to 16: 8 gives 16, 64 stays 64.
  init_fmod(channels < 16 ? 16 : channels, 0, true);
  if (fmod_event_system)
  {
    fmod_event_system->setMediaPath("Sounds");
    fmod_event_system->load("sounds.fev", nullptr, nullptr);
    set_sound_category_volume("master", 1.0f);
    occlusion_left = std::make_unique<OcclusionSound>("sounds/fx", "occlusion", -1.0f);
    occlusion_right = std::make_unique<OcclusionSound>("sounds/fx", "occlusion", 1.0f);
  }
  if (settings.getBool("enable_reverb", true))
  {
    reverb = std::make_unique<SoundReverb>();
    // A reverb that fails to start is dropped, and the null pointer then keeps update_sound() from
    // calling it.
    if (!reverb->init())
      reverb.reset();
  }
  // Volumes are stored as percentages: 80 becomes 0.8, and a missing one means full volume.
  set_sound_category_volume("sfx", settings.getReal("fxVolume", 100) * 0.01f);
  set_sound_category_volume("engines", settings.getReal("enginesVolume", 100) * 0.01f);
  set_sound_category_volume("gui", settings.getReal("guiVolume", 100) * 0.01f);
  // Everything under "master" starts muted and stays so until set_sound_category_mute("master",
  // false) is called.
  if (fmod_event_system)
    set_sound_category_mute("master", true);
  previous_known = false;
}

void shutdown_sound()
{
  // The sounds hold FMOD objects, so they go before FMOD itself.
  occlusion_left.reset();
  occlusion_right.reset();
  reverb.reset();
  velocity_ring.reset();
  shutdown_fmod();
}

void update_sound(float dt)
{
  if (!fmod_event_system)
    return;
  SoundWorld &world = sound_world();
  TMatrix camera = world.getCameraItm();
  Point3 position = camera.col[3], forward = camera.col[2], up = camera.col[1];
  // A frame of no time has no velocity: it stays out of the average.
  if (dt > 0)
    velocity_ring->add(previous_known ? (position - previous_position) * (1.0f / dt) : Point3());
  // The average smooths uneven frames. A move of 0.5 units in 0.02 s enters the ring as 25 units a
  // second.
  Point3 velocity = velocity_ring->average();
  previous_position = position;
  previous_known = true;
  FMOD_VECTOR pos = fmod_vector(position), vel = fmod_vector(velocity), fwd = fmod_vector(forward), top = fmod_vector(up);
  fmod_event_system->set3DListenerAttributes(0, &pos, &vel, &fwd, &top);

  update_phys_sounds(dt);
  update_wheel_skid_sounds(dt);
  if (occlusion_left)
  {
    // With no local car, the side probes start from the listener and use its velocity.
    Point3 source = position, sourceVel = velocity;
    if (IPhysCar *car = world.getLocalCar())
    {
      source = car->getTm().col[3];
      sourceVel = car->getSpeed();
    }
    occlusion_left->update(source, -camera.col[0], sourceVel);
    occlusion_right->update(source, camera.col[0], sourceVel);
  }
  if (reverb)
    reverb->update(dt, camera);
  // Runs last so that the positions and parameters set above take effect in this frame.
  fmod_event_system->update();
}
