// The scripted motor of a scripted joystick: it takes every effect within its kinds and records
// each call, so tests can see what the effects asked of the motor.
#pragma once

#include "di_haptic.h"

#include <dinput8/mvu_dinput8_fake.h>

#include <map>
#include <vector>

class FakeHaptic final : public Haptic
{
public:
  explicit FakeHaptic(unsigned kinds) : kinds(kinds) {}

  unsigned supported() const override { return kinds; }
  int create(const SDL_HapticEffect &effect) override;
  bool update(int id, const SDL_HapticEffect &effect) override;
  bool run(int id, uint32_t iterations) override;
  bool stop(int id) override;
  void destroy(int id) override;
  int status(int id) override;
  void stopAll() override;
  void pause() override { log(DiFakeHapticCall::Pause, -1, 0); }
  void unpause() override { log(DiFakeHapticCall::Unpause, -1, 0); }
  void setGain(int percent) override { log(DiFakeHapticCall::Gain, -1, uint32_t(percent)); }
  void setAutocenter(int percent) override { log(DiFakeHapticCall::Autocenter, -1, uint32_t(percent)); }

  void finishAll();

  std::vector<DiFakeHapticCall> calls;

private:
  void log(DiFakeHapticCall::Op op, int id, uint32_t value, const SDL_HapticEffect *effect = nullptr);

  unsigned kinds;
  int nextId = 0;
  std::map<int, bool> playing;
};
