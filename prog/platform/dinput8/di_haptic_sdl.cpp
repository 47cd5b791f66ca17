/*
 * Drives a real motor by passing the Haptic calls on to an SDL haptic device. The factory opens
 * the device from a joystick and hands it to the wrapper, which closes it on destruction.
 */
#include "di_haptic.h"

#include <SDL.h>

namespace
{
class SdlHaptic final : public Haptic
{
public:
  // Takes ownership of the device. Its capabilities are queried once and kept.
  explicit SdlHaptic(SDL_Haptic *device) : device(device), bits(SDL_HapticQuery(device)) {}
  ~SdlHaptic() override { SDL_HapticClose(device); }

  unsigned supported() const override { return bits; }
  int create(const SDL_HapticEffect &effect) override
  {
    // SDL's signature takes a non-const pointer, hence the cast.
    return SDL_HapticNewEffect(device, const_cast<SDL_HapticEffect *>(&effect));
  }
  bool update(int id, const SDL_HapticEffect &effect) override
  {
    return SDL_HapticUpdateEffect(device, id, const_cast<SDL_HapticEffect *>(&effect)) == 0;
  }
  bool run(int id, uint32_t iterations) override { return SDL_HapticRunEffect(device, id, iterations) == 0; }
  bool stop(int id) override { return SDL_HapticStopEffect(device, id) == 0; }
  void destroy(int id) override { SDL_HapticDestroyEffect(device, id); }
  // Asks SDL just when the motor reports status support; otherwise the answer is -1, unknown.
  int status(int id) override { return bits & SDL_HAPTIC_STATUS ? SDL_HapticGetEffectStatus(device, id) : -1; }
  void stopAll() override { SDL_HapticStopAll(device); }
  void pause() override { SDL_HapticPause(device); }
  void unpause() override { SDL_HapticUnpause(device); }
  void setGain(int percent) override { SDL_HapticSetGain(device, percent); }
  void setAutocenter(int percent) override { SDL_HapticSetAutocenter(device, percent); }

private:
  SDL_Haptic *device;
  unsigned bits;
};
} // namespace

std::unique_ptr<Haptic> make_sdl_haptic(SDL_Joystick *joystick, int *actuators)
{
  *actuators = 0;
  // SDL_JoystickIsHaptic can also return -1 on error, so the result is compared with SDL_TRUE.
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 || SDL_JoystickIsHaptic(joystick) != SDL_TRUE)
    return nullptr;
  SDL_Haptic *device = SDL_HapticOpenFromJoystick(joystick);
  if (!device)
    return nullptr;
  *actuators = SDL_HapticNumAxes(device);
  return std::make_unique<SdlHaptic>(device);
}
