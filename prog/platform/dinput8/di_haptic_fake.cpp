/*
 * Plays the part of a motor by recording calls and tracking which effects are running. An id is
 * valid while it has an entry in the playing map, whose value says whether it runs.
 */
#include "di_haptic_fake.h"

void FakeHaptic::log(DiFakeHapticCall::Op op, int id, uint32_t value, const SDL_HapticEffect *effect)
{
  DiFakeHapticCall call{op, id, {}, value};
  if (effect)
    call.params = *effect;
  calls.push_back(call);
}

int FakeHaptic::create(const SDL_HapticEffect &effect)
{
  // A refused effect uses up no id and leaves no record.
  if (!(kinds & effect.type))
    return -1;
  int id = nextId++;
  playing[id] = false;
  log(DiFakeHapticCall::Create, id, 0, &effect);
  return id;
}

bool FakeHaptic::update(int id, const SDL_HapticEffect &effect)
{
  if (!playing.count(id))
    return false;
  log(DiFakeHapticCall::Update, id, 0, &effect);
  return true;
}

bool FakeHaptic::run(int id, uint32_t iterations)
{
  if (!playing.count(id))
    return false;
  playing[id] = true;
  log(DiFakeHapticCall::Run, id, iterations);
  return true;
}

bool FakeHaptic::stop(int id)
{
  if (!playing.count(id))
    return false;
  playing[id] = false;
  log(DiFakeHapticCall::Stop, id, 0);
  return true;
}

// Logged even when the id is unknown, unlike update, run and stop.
void FakeHaptic::destroy(int id)
{
  playing.erase(id);
  log(DiFakeHapticCall::Destroy, id, 0);
}

int FakeHaptic::status(int id)
{
  auto it = playing.find(id);
  return it != playing.end() && it->second ? 1 : 0;
}

void FakeHaptic::stopAll()
{
  for (auto &p : playing)
    p.second = false;
  log(DiFakeHapticCall::StopAll, -1, 0);
}

// Ends all effects as if they had run out: unlike stopAll(), it records no call.
void FakeHaptic::finishAll()
{
  for (auto &p : playing)
    p.second = false;
}

std::unique_ptr<Haptic> make_fake_haptic(unsigned kinds)
{
  return std::make_unique<FakeHaptic>(kinds);
}
