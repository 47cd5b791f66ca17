/*
 * Checks the event that a device signals when its data changes, and that devices can be used from
 * several threads. Scripted keys are pushed from the test's thread, the keyboard device buffers
 * them and signals the event, and a reader wakes and drains the buffer. The event has to be set or
 * cleared while the device is unacquired.
 */
#include "di_fixture.h"

#include <atomic>
#include <thread>

// A polling thread as the input drivers run it: it sleeps on the device's event and reads the
// buffered data each time it wakes.
TEST_F(DiTest, NotificationWakesAPollingThread)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 8);
  NotifyEvent notify, read;
  ASSERT_EQ(d->SetEventNotification(notify.handle), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // The event cannot be replaced or removed during an acquisition, so a thread sleeping on it is
  // not left without its signal.
  EXPECT_EQ(d->SetEventNotification(nullptr), DIERR_ACQUIRED);

  std::atomic<bool> quit{false};
  std::atomic<int> keys{0};
  std::thread poller([&] {
    // The wait resets the event, so each wake stands for new input. Testing quit after the wait
    // lets the last signal end the loop without another read.
    while (WaitForSingleObject(notify.handle, INFINITE) == WAIT_OBJECT_0 && !quit)
    {
      DIDEVICEOBJECTDATA records[8];
      DWORD n = 8;
      if (d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0) == DI_OK)
        keys += int(n);
      SetEvent(read.handle);
    }
  });
  dinput8_fake_key(DIK_F1, true, 1);
  // Waiting for the read before the next key keeps the two signals apart. Merged, they would wake
  // the poller once and the second wait would hang.
  EXPECT_TRUE(read.taken(INFINITE));
  dinput8_fake_key(DIK_F1, false, 2);
  EXPECT_TRUE(read.taken(INFINITE));
  quit = true;
  // quit is set before the signal; the other way round the poller could wake, see false and sleep
  // for good.
  SetEvent(notify.handle);
  poller.join();
  EXPECT_EQ(keys.load(), 2);
}

TEST_F(DiTest, UnchangedInputSignalsNothing)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 8);
  NotifyEvent notify;
  ASSERT_EQ(d->SetEventNotification(notify.handle), DI_OK);
  // The device hears nothing while unacquired, but the key counts as held from here on. That is
  // why the second press below is no change.
  dinput8_fake_key(DIK_F2, true, 1);
  EXPECT_FALSE(notify.taken());  // not acquired: nothing arrives
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_key(DIK_F2, true, 2);  // already held
  EXPECT_FALSE(notify.taken());
  dinput8_fake_key(DIK_F2, false, 3);
  EXPECT_TRUE(notify.taken());
  ASSERT_EQ(d->Unacquire(), DI_OK);
  // With the device unacquired, a null handle is accepted and ends the notifications.
  ASSERT_EQ(d->SetEventNotification(nullptr), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_key(DIK_F2, true, 4);
  EXPECT_FALSE(notify.taken());
}

// The input drivers create and drop devices on their threads while the main thread feeds input.
TEST_F(DiTest, DevicesComeAndGoWhileInputFlows)
{
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread churn([&] {
    for (int i = 0; i < 200; i++)
    {
      // Created and released by hand: device() would add to the fixture's list, which has no lock
      // and would keep the device alive until teardown.
      IDirectInputDevice8A *d = nullptr;
      if (di->CreateDevice(GUID_SysKeyboard, &d, nullptr) != DI_OK)
        continue;
      d->SetDataFormat(&c_dfDIKeyboard);
      d->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
      set_dword(d, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 4);
      d->Acquire();
      BYTE state[256];
      if (d->GetDeviceState(sizeof(state), state) == DI_OK)
        reads++;
      DIDEVICEOBJECTDATA records[4];
      DWORD n = 4;
      d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0);
      d->Release();
    }
    done = true;
  });
  // Even values of t press and odd ones release, so each call is a real change that acquired
  // devices must take in.
  for (DWORD t = 0; !done; t++)
    dinput8_fake_key(DIK_J, t % 2 == 0, t);
  churn.join();
  // Every round must have created, acquired and read its device; a single failure under the
  // concurrent input lowers the count.
  EXPECT_EQ(reads.load(), 200);
}
