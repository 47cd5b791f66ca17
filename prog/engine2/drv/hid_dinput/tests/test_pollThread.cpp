// The polling thread's commands and waits, on a driver whose device is a bare event.
#include "../hid_local.h"
#include "hidFixture.h"
#include <win32/w32_sync.h>
#include <atomic>
#include <thread>

namespace
{
// The smallest driver the polling thread can run: an event takes the place of a device, and
// counters record the calls. They are atomic because the test reads them while the thread writes.
class BareDriver final : public hid::PolledDriver
{
public:
  BareDriver() : PolledDriver("bare_thread") {}
  ~BareDriver() override { CloseHandle(deviceEvent); }
  void acquireDevices() override {}
  void unacquireDevices() override {}
  void destroy() override
  {
    // The thread calls virtual functions of this object and waits on its event, so it must end
    // before the delete.
    quitThread();
    delete this;
  }
  void refreshDeviceList() override
  {
    // Stopping first lets a refresh be repeated without leaving two threads running.
    stopThread();
    startThread();
  }
  int getDeviceCount() override { return 1; }
  void updateDevices() override {}
  IHidDevice *getDevice(int) override { return nullptr; }
  void setDefaultClient(IHidClient *) override {}

  using PolledDriver::stopThread;

  // Auto-reset and initially unset: one SetEvent ends one wait, so a test can expect exactly one
  // read.
  HANDLE deviceEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> reads{0}, acquires{0};
  std::atomic<bool> blockRead{false}, inRead{false};

private:
  int waitHandles(HANDLE *handles, int) override
  {
    // Slot 0 is left alone; the result 2 counts it too. A signalled device event therefore reaches
    // readDevices as index 1.
    handles[1] = deviceEvent;
    return 2;
  }
  void readDevices(int signalled) override
  {
    EXPECT_EQ(signalled, 1);
    inRead = true;
    while (blockRead)
      Sleep(1);
    inRead = false;
    reads++;
  }
  void acquireQuiet() override { acquires++; }
};

void wait_until(const std::atomic<int> &value, int at_least)
{
  // The bounded wait lets a stuck thread fail the test instead of hanging it; callers must still
  // check the value.
  for (int i = 0; i < 5000 && value < at_least; i++)
    Sleep(1);
}
} // namespace

TEST(PollThread, ReadsOnDeviceEventsAndAcquiresWhenQuiet)
{
  auto *d = new BareDriver;
  d->enable(true);
  d->refreshDeviceList();
  SetEvent(d->deviceEvent);
  wait_until(d->reads, 1);
  EXPECT_EQ(d->reads, 1);
  wait_until(d->acquires, 1); // 500 ms without an event
  // At least one, since further quiet periods may pass before the check.
  EXPECT_GE(d->acquires, 1);
  d->destroy();
}

TEST(PollThread, RefreshTwiceKeepsOneThreadAndDeletingWaitsForItsEnd)
{
  auto *d = new BareDriver;
  d->refreshDeviceList();
  d->refreshDeviceList();
  EXPECT_EQ(threads_named("bare_thread", 1), 1);
  d->destroy();
  EXPECT_EQ(threads_named("bare_thread", 0), 0);
}

TEST(PollThread, StopReturnsOnlyAfterTheThreadAcknowledged)
{
  auto *d = new BareDriver;
  d->enable(true);
  d->refreshDeviceList();
  d->blockRead = true;
  SetEvent(d->deviceEvent);
  // The stop must be requested during a read; otherwise the thread could acknowledge at once and
  // the check below would fail.
  while (!d->inRead)
    Sleep(1);
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    d->stopThread();
    stopped = true;
  });
  Sleep(150);
  EXPECT_FALSE(stopped); // the thread is still busy reading: no acknowledgement yet
  d->blockRead = false;
  stopper.join();
  EXPECT_TRUE(stopped);
  // Stopped: device events are no longer read.
  int reads = d->reads;
  SetEvent(d->deviceEvent);
  Sleep(100);
  EXPECT_EQ(d->reads, reads);
  d->destroy();
}

TEST(PollThread, DisabledDriverNeverReadsOrAcquires)
{
  auto *d = new BareDriver;
  d->refreshDeviceList(); // running, but not enabled
  SetEvent(d->deviceEvent);
  // Longer than two quiet periods of 500 ms, so an enabled driver would have read the event and
  // acquired by now.
  Sleep(1200);
  EXPECT_EQ(d->reads, 0);
  EXPECT_EQ(d->acquires, 0);
  d->destroy();
}
