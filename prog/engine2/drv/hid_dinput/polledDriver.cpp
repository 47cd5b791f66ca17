// The polling thread every DirectInput driver runs, and its commands.
#include "hid_local.h"
#include <debug/mvu_exception.h>
#include <win32/w32_sync.h>
#include <pthread.h>

namespace hid
{
PolledDriver::PolledDriver(const char *thread_name) : control(CreateEventA(nullptr, TRUE, FALSE, nullptr)), threadName(thread_name) {}

PolledDriver::~PolledDriver()
{
  quitThread();
  CloseHandle(control);
}

// There is one command slot, so a newer word replaces one not yet taken. Waiting must be done from
// another thread, because run() is what writes CMD_ACK. It takes commands between device reads, so
// once a stop is acknowledged no read is in progress and the device can be deleted.
void PolledDriver::sendCommand(int command_word, bool wait)
{
  if (!thread)
    return;
  command = command_word;
  SetEvent(control);
  while (wait && command != CMD_ACK)
    Sleep(50);
}

void PolledDriver::stopThread() { sendCommand(CMD_STOP, true); }

void PolledDriver::startThread()
{
  if (!thread)
  {
    ResetEvent(control);
    thread = CreateThread(nullptr, 16384, threadMain, this, 0, nullptr);
  }
  sendCommand(CMD_START, false);
}

void PolledDriver::quitThread()
{
  if (!thread)
    return;
  // No acknowledgement is awaited; the loop below watches for the thread's end, after which the
  // handle can be closed.
  sendCommand(CMD_QUIT, false);
  DWORD code = STILL_ACTIVE;
  while (GetExitCodeThread(thread, &code) && code == STILL_ACTIVE)
    Sleep(50);
  CloseHandle(thread);
  thread = nullptr;
}

DWORD PolledDriver::threadMain(void *self)
{
  install_exception_filter();
  static_cast<PolledDriver *>(self)->run();
  return 0;
}

void PolledDriver::run()
{
  // Linux allows 15 characters in a thread name, which "keyboard_thread" fills exactly.
  pthread_setname_np(pthread_self(), threadName);
  bool running = false;
  HANDLE handles[MAXIMUM_WAIT_OBJECTS];
  for (;;)
  {
    // waitHandles() fills the slots from 1 up, leaving slot 0 for the control event. While stopped
    // or disabled, the thread waits on that event alone.
    int count = running && enabled ? waitHandles(handles, MAXIMUM_WAIT_OBJECTS) : 1;
    handles[0] = control;
    DWORD result = WaitForMultipleObjects(DWORD(count), handles, FALSE, 500);
    if (result == WAIT_OBJECT_0)
    {
      // Reset first, then take the word: a command written after this wakes the thread again.
      ResetEvent(control);
      int word = command.exchange(CMD_ACK);
      if (word == CMD_QUIT)
        return;
      if (word == CMD_STOP || word == CMD_START)
        running = word == CMD_START;
    }
    if (!running || !enabled)
      continue;
    // With two handles, result 1 means the device has data. A timeout after 500 ms, or a start
    // command just taken, goes to acquireQuiet() instead, which regains a device lost with the
    // focus.
    if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + DWORD(count))
      readDevices(int(result - WAIT_OBJECT_0));
    else
      acquireQuiet();
  }
}

bool read_buffered(IDirectInputDevice8A *device, DIDEVICEOBJECTDATA *records, DWORD room, DWORD &n)
{
  n = room;
  if (SUCCEEDED(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0)))
    return true;
  HRESULT hr;
  do
    hr = device->Acquire();
  while (hr == DIERR_INPUTLOST);
  if (FAILED(hr))
    return n = 0, false;
  // The count is both the room offered and the number returned, so it is set again before the
  // retry.
  n = room;
  if (SUCCEEDED(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0)))
    return true;
  return n = 0, false;
}
} // namespace hid
