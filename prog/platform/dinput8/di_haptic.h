// A joystick's force-feedback motor as the effects drive it: SDL's haptic device, or a scripted one
// that records the calls for tests. Effects are SDL haptic effects by the time they get here.
#pragma once

#include <SDL_haptic.h>
#include <SDL_joystick.h>

#include <cstdint>
#include <memory>

class Haptic
{
public:
  virtual ~Haptic() = default;
  // SDL_HAPTIC_* bits of what the motor plays and supports.
  virtual unsigned supported() const = 0;
  // The effect's id, -1 when the device cannot take it.
  virtual int create(const SDL_HapticEffect &effect) = 0;
  virtual bool update(int id, const SDL_HapticEffect &effect) = 0;
  virtual bool run(int id, uint32_t iterations) = 0;
  virtual bool stop(int id) = 0;
  virtual void destroy(int id) = 0;
  // 1 playing, 0 not, -1 the device cannot tell.
  virtual int status(int id) = 0;
  virtual void stopAll() = 0;
  virtual void pause() = 0;
  virtual void unpause() = 0;
  virtual void setGain(int percent) = 0;
  virtual void setAutocenter(int percent) = 0;
};

// The motor of an opened SDL joystick, null when it has none.
std::unique_ptr<Haptic> make_sdl_haptic(SDL_Joystick *joystick, int *actuators);
std::unique_ptr<Haptic> make_fake_haptic(unsigned kinds);
