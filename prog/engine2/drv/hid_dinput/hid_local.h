// What the DirectInput drivers share: the process-wide state writers, the polled-driver base with
// its thread, and reads that re-acquire a device whose input was lost.
#pragma once
#include <hid/mvu_hid.h>
#include <dinput8/mvu_dinput8.h>
#include <memory/mvu_mem.h>
#include <atomic>
#include <new>

namespace hid
{
// Hands a device to another client, telling the old one it was let go and the new one it has it.
template <class Client, class Device>
void change_client(Client *&client, Client *next, Device *device)
{
  if (next == client)
    return;
  if (client)
    client->detached(device);
  client = next;
  if (client)
    client->attached(device);
}

void clear_mouse_state();
void clear_keyboard_state();
void add_mouse_motion(float dx, float dy);
void add_mouse_wheel(float amount);
void set_mouse_position(float x, float y);
void set_mouse_button(int button, bool down);
void set_key(int code, bool down);

// Buffered records; a read that fails re-acquires while acquiring reports lost input, then reads
// again. n is in (room) and out (records read); false when nothing could be read.
bool read_buffered(IDirectInputDevice8A *device, DIDEVICEOBJECTDATA *records, DWORD room, DWORD &n);

// Drivers, devices and modules live on global_allocator, force-feedback effects on data_allocator.
struct GlobalHeap
{
  static void *operator new(size_t size) { return global_allocator->alloc(size); }
  static void operator delete(void *p) { global_allocator->free(p); }
};
struct DataHeap
{
  static void *operator new(size_t size) { return data_allocator->alloc(size); }
  static void operator delete(void *p) { data_allocator->free(p); }
};

enum Command
{
  CMD_START = 1,
  CMD_STOP = 2,
  CMD_QUIT = 3,
  CMD_ACK = 4
};

// A driver with one polling thread that sleeps on its control event and its devices' events.
class PolledDriver : public IHidDriver, public GlobalHeap
{
public:
  void enable(bool on) override { enabled = on; }
  bool isEnabled() const { return enabled; }
  bool hasThread() const { return thread != nullptr; }

protected:
  explicit PolledDriver(const char *thread_name);
  virtual ~PolledDriver();

  // Stop waits for the thread's acknowledgement; start does not.
  void stopThread();
  void startThread();
  // Ends the thread and waits for it; before the driver's own parts go.
  void quitThread();

  // Thread side: the handles to wait on (the control event first), reading after a device event
  // (the index among the handles) and acquiring after a quiet 500 ms.
  virtual int waitHandles(HANDLE *handles, int room) = 0;
  virtual void readDevices(int signalled) = 0;
  virtual void acquireQuiet() = 0;

  HANDLE control;
  IHidClient *defaultClient = nullptr;

private:
  static DWORD threadMain(void *self);
  void run();
  void sendCommand(int command_word, bool wait);

  const char *threadName;
  std::atomic<bool> enabled{false};
  std::atomic<int> command{0};
  HANDLE thread = nullptr;
};
} // namespace hid
