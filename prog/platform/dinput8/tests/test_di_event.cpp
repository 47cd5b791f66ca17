#include "di_fixture.h"

#include <atomic>
#include <thread>

TEST(DiEventTest, AutoAndManualReset)
{
  DiEvent autoReset;
  EXPECT_FALSE(autoReset.wait(0));
  autoReset.set();
  EXPECT_TRUE(autoReset.wait(0));
  EXPECT_FALSE(autoReset.wait(0));

  DiEvent manual(true, true);
  EXPECT_TRUE(manual.wait(0));
  EXPECT_TRUE(manual.wait(0));
  manual.reset();
  EXPECT_FALSE(manual.wait(0));
}

TEST(DiEventTest, WaitAnyGivesTheFirstSetEvent)
{
  DiEvent control(true), first, second;
  DiEvent *events[] = {&control, &first, &second};
  EXPECT_EQ(DiEvent::waitAny(events, 3, 0), -1);
  second.set();
  EXPECT_EQ(DiEvent::waitAny(events, 3, 0), 2);
  EXPECT_EQ(DiEvent::waitAny(events, 3, 0), -1);  // taken by the wait
  first.set();
  control.set();
  EXPECT_EQ(DiEvent::waitAny(events, 3, 0), 0);
  EXPECT_EQ(DiEvent::waitAny(events, 3, 0), 0);  // manual reset stays set
}

// A polling thread as the input drivers run it: it sleeps on the device's event and reads the
// buffered data when woken.
TEST_F(DiTest, NotificationWakesAPollingThread)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 8);
  DiEvent notify, quit(true);
  ASSERT_EQ(d->SetEventNotification(&notify), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_EQ(d->SetEventNotification(nullptr), DIERR_ACQUIRED);

  std::atomic<int> keys{0};
  DiEvent read;
  std::thread poller([&] {
    DiEvent *events[] = {&quit, &notify};
    for (;;)
    {
      int fired = DiEvent::waitAny(events, 2, INFINITE);
      if (fired == 0)
        return;
      DIDEVICEOBJECTDATA records[8];
      DWORD n = 8;
      if (d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0) == DI_OK)
        keys += int(n);
      read.set();
    }
  });
  dinput8_fake_key(DIK_F1, true, 1);
  EXPECT_TRUE(read.wait(10000));
  dinput8_fake_key(DIK_F1, false, 2);
  EXPECT_TRUE(read.wait(10000));
  quit.set();
  poller.join();
  EXPECT_EQ(keys.load(), 2);
}
