// The event object DirectInput devices signal when their data changes: auto- or manual-reset,
// waitable with a timeout, alone or together with others. It stands in for the window layer's event
// until that layer exists; nothing else in the input layer depends on its inner workings.
#pragma once

#include <cstdint>

class DiEvent
{
public:
  explicit DiEvent(bool manualReset = false, bool initiallySet = false);
  DiEvent(const DiEvent &) = delete;
  DiEvent &operator=(const DiEvent &) = delete;

  void set();
  void reset();
  // True when the event was set within the timeout (INFINITE waits for ever); an auto-reset event
  // is reset by the wait that sees it.
  bool wait(uint32_t timeoutMs);
  // Waits for the first of the events to be set: its index, or -1 after the timeout.
  static int waitAny(DiEvent *const *events, int count, uint32_t timeoutMs);

private:
  bool take();

  bool manualReset;
  bool signalled;
};
