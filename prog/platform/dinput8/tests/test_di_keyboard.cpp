/*
 * Exercises the keyboard side of the DirectInput 8 device, with keys coming from scripted calls or
 * from SDL events. A test sets a device up, acquires it, pushes keys in and compares the two ways
 * out: the snapshot that GetDeviceState gives and the record queue that drain empties. The two are
 * independent, so a key can be up in the snapshot while its press still waits in the queue.
 * Format, cooperative level and buffer size are fixed while a device is acquired, and input can be
 * read only then. The foreground state belongs to no single device, so the focus tests set it
 * through calls that name none.
 */
#include "di_fixture.h"

#include <SDL_events.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr DWORD keyboardCoop = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;

// The event is zeroed first, so the key symbol stays 0 and only the scan code says which key it
// is. A repeat other than 0 marks the press as typematic.
SDL_Event key_event(SDL_Scancode code, bool down, Uint32 time, Uint8 repeat = 0)
{
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = time;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  return e;
}

// One byte for each DIK code, 0x80 while the key is down. A failed read is reported here but does
// not stop the calling test, which goes on with the array.
std::array<BYTE, 256> keys(IDirectInputDevice8A *d)
{
  std::array<BYTE, 256> state{};
  EXPECT_EQ(d->GetDeviceState(256, state.data()), DI_OK);
  return state;
}
} // namespace

TEST_F(DiTest, CooperativeLevelsAreChecked)
{
  IDirectInputDevice8A *d = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &d, nullptr), DI_OK);
  owned.push_back(d);
  struct Case
  {
    DWORD flags;
    bool withWindow;
    HRESULT expected;
  };
  // A level needs exactly one of EXCLUSIVE and NONEXCLUSIVE and exactly one of FOREGROUND and
  // BACKGROUND: the first row has both of a pair, the second has neither of one. Only the
  // nonexclusive background level does without a window. The rows share one device and the last is
  // accepted, so the Acquire below fails for want of a format and not of a level.
  const Case cases[] = {
    {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, true, DIERR_INVALIDPARAM},
    {DISCL_NONEXCLUSIVE, true, DIERR_INVALIDPARAM},
    {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, true, DIERR_INVALIDPARAM},
    {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND | DISCL_NOWINKEY, true, DIERR_INVALIDPARAM},
    {DISCL_EXCLUSIVE | DISCL_BACKGROUND, true, DIERR_UNSUPPORTED},
    {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, false, E_HANDLE},
    {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, false, DI_OK},
    {keyboardCoop, true, DI_OK},
    {DISCL_EXCLUSIVE | DISCL_FOREGROUND, true, DI_OK},
  };
  for (const Case &c : cases)
    EXPECT_EQ(d->SetCooperativeLevel(c.withWindow ? window() : nullptr, c.flags), c.expected) << c.flags;
  EXPECT_EQ(d->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  ASSERT_EQ(d->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  EXPECT_EQ(d->Acquire(), DI_OK);
  // DI_NOEFFECT is a success code, so only an exact comparison tells it from DI_OK.
  EXPECT_EQ(d->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(d->SetCooperativeLevel(window(), keyboardCoop), DIERR_ACQUIRED);
  EXPECT_EQ(d->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  // Acquire does not count: one Unacquire undoes the two calls above, and the next one finds
  // nothing to do.
  EXPECT_EQ(d->Unacquire(), DI_OK);
  EXPECT_EQ(d->Unacquire(), DI_NOEFFECT);
}

TEST_F(DiTest, KeysReachStateAndBufferInOrder)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 8);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_key(DIK_A, true, 100);
  dinput8_fake_key(DIK_LSHIFT, true, 110);
  dinput8_fake_key(DIK_A, false, 120);
  // Reading the state takes nothing from the buffer: the three records are still there afterwards.
  // A is up again by now, so its press shows only in the records.
  auto state = keys(d);
  EXPECT_EQ(state[DIK_A], 0);
  EXPECT_EQ(state[DIK_LSHIFT], 0x80);

  auto records = drain(d);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].dwOfs, DIK_A);
  EXPECT_EQ(records[0].dwData, 0x80u);
  EXPECT_EQ(records[0].dwTimeStamp, 100u);
  EXPECT_EQ(records[1].dwOfs, DIK_LSHIFT);
  EXPECT_EQ(records[2].dwOfs, DIK_A);
  EXPECT_EQ(records[2].dwData, 0u);
  // Each key event gets a higher sequence number than the one before, which orders records even
  // where their times are equal.
  EXPECT_LT(records[0].dwSequence, records[1].dwSequence);
  EXPECT_LT(records[1].dwSequence, records[2].dwSequence);
  EXPECT_TRUE(drain(d).empty());

  dinput8_fake_key(DIK_A, false, 130);  // a release of a key that is up changes nothing
  EXPECT_TRUE(drain(d).empty());
}

TEST_F(DiTest, SdlScanCodesBecomeDirectInputCodes)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 32);
  ASSERT_EQ(d->Acquire(), DI_OK);
  struct Case
  {
    SDL_Scancode sdl;
    DWORD dik;
  };
  // The two numberings are unrelated: A is 4 for SDL and 0x1E for DirectInput, so a code passed
  // through untranslated fails here.
  const Case cases[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_A, DIK_A},        {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_0, DIK_0},           {SDL_SCANCODE_RETURN, DIK_RETURN}, {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_LALT, DIK_LMENU},    {SDL_SCANCODE_RALT, DIK_RMENU},   {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_UP, DIK_UP},         {SDL_SCANCODE_DELETE, DIK_DELETE}, {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE}, {SDL_SCANCODE_F11, DIK_F11},   {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},   {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE}, {SDL_SCANCODE_LGUI, DIK_LWIN},
  };
  for (const Case &c : cases)
  {
    dinput8_feed_event(key_event(c.sdl, true, 5));
    auto records = drain(d);
    ASSERT_EQ(records.size(), 1u) << c.sdl;
    EXPECT_EQ(records[0].dwOfs, c.dik) << c.sdl;
    EXPECT_EQ(keys(d)[c.dik], 0x80) << c.sdl;
    dinput8_feed_event(key_event(c.sdl, false, 6));
    // Takes the release record away, or the next key would find two records instead of one.
    drain(d);
  }
  // The typematic repeat and keys without a code are not DirectInput input.
  dinput8_feed_event(key_event(SDL_SCANCODE_B, true, 7));
  dinput8_feed_event(key_event(SDL_SCANCODE_B, true, 8, 1));
  dinput8_feed_event(key_event(SDL_SCANCODE_AGAIN, true, 9));
  // Three events went in: the first press of B counts, its repeat and the key without a code do
  // not.
  EXPECT_EQ(drain(d).size(), 1u);
}

TEST_F(DiTest, FullBufferKeepsTheOldestAndReportsOverflowOnce)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 8);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // The codes from DIK_Q on are consecutive, so this presses ten different keys. With room for 8
  // records, DIK_Q to DIK_Q + 7 stay and the last two are dropped.
  for (DWORD i = 0; i < 10; i++)
    dinput8_fake_key(DIK_Q + i, true, 10 + i);
  HRESULT hr = DI_OK;
  auto records = drain(d, &hr);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records.front().dwOfs, DIK_Q);
  EXPECT_EQ(records.back().dwOfs, DIK_Q + 7);
  // hr still holds DI_BUFFEROVERFLOW here, so the check below also proves that this read reports a
  // result of its own.
  drain(d, &hr);
  EXPECT_EQ(hr, DI_OK);
  EXPECT_EQ(keys(d)[DIK_Q + 9], 0x80);  // the state still has what the buffer lost
}

TEST_F(DiTest, PeekCountAndFlush)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 8);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_key(DIK_W, true, 1);
  dinput8_fake_key(DIK_S, true, 2);
  // The count goes in as the most records to take and comes back as the number found. With a null
  // array INFINITE asks for all of them, and DIGDD_PEEK leaves them in place.
  DWORD n = INFINITE;
  EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, DIGDD_PEEK), DI_OK);
  EXPECT_EQ(n, 2u);
  // The older record lacks the last field of the current one. The size passed in tells the device
  // which layout to write, which is why the cast works.
  DIDEVICEOBJECTDATA_DX3 old[2] = {};
  n = 1;
  EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA_DX3), reinterpret_cast<DIDEVICEOBJECTDATA *>(old), &n,
                             DIGDD_PEEK),
            DI_OK);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(old[0].dwOfs, DIK_W);
  // The call above left n at 1, which would flush only one of the two records.
  n = INFINITE;
  EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, 0), DI_OK);  // flush
  EXPECT_EQ(n, 2u);
  EXPECT_TRUE(drain(d).empty());
  n = 1;
  // 12 bytes is the size of neither record layout.
  EXPECT_EQ(d->GetDeviceData(12, nullptr, &n, 0), DIERR_INVALIDPARAM);
}

TEST_F(DiTest, UnbufferedAndUnacquiredReads)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop);
  std::array<BYTE, 256> state{};
  EXPECT_EQ(d->GetDeviceState(256, state.data()), DIERR_NOTACQUIRED);
  DWORD n = 4;
  DIDEVICEOBJECTDATA records[4];
  // This device has no buffer either, but not being acquired is reported first; DIERR_NOTBUFFERED
  // appears only after Acquire.
  EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0), DIERR_NOTACQUIRED);
  ASSERT_EQ(d->Acquire(), DI_OK);
  n = 4;
  EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &n, 0), DIERR_NOTBUFFERED);
  // The size has to match the data format exactly; one byte short is refused, not filled in part.
  EXPECT_EQ(d->GetDeviceState(255, state.data()), DIERR_INVALIDPARAM);
  EXPECT_EQ(set_dword(d, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 8), DIERR_ACQUIRED);
}

TEST_F(DiTest, LettingGoIsNotLosing)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 8);
  NotifyEvent notify;
  ASSERT_EQ(d->SetEventNotification(notify.handle), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_key(DIK_X, true, 1);
  // The signal of the key press is used up here, so that the check after Unacquire sees only what
  // Unacquire itself does.
  ASSERT_TRUE(notify.taken());
  ASSERT_EQ(d->Unacquire(), DI_OK);
  EXPECT_FALSE(notify.taken());
  std::array<BYTE, 256> state{};
  // A device given up on purpose says DIERR_NOTACQUIRED at once; DIERR_INPUTLOST is for one that
  // was taken away.
  EXPECT_EQ(d->GetDeviceState(256, state.data()), DIERR_NOTACQUIRED);
  HRESULT hr = DI_OK;
  drain(d, &hr);
  EXPECT_EQ(hr, DIERR_NOTACQUIRED);
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_TRUE(drain(d).empty());  // records from before do not come back
  // X was never released, so the new acquisition sees it held although its press record is gone.
  EXPECT_EQ(keys(d)[DIK_X], 0x80);
}

TEST_F(DiTest, LosingTheFocusLosesForegroundDevicesOnly)
{
  IDirectInputDevice8A *fore = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 8);
  IDirectInputDevice8A *back = device(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 8);
  NotifyEvent notify;
  ASSERT_EQ(fore->SetEventNotification(notify.handle), DI_OK);
  ASSERT_EQ(fore->Acquire(), DI_OK);
  ASSERT_EQ(back->Acquire(), DI_OK);

  dinput8_set_foreground(false);
  EXPECT_TRUE(notify.taken());  // the loss is signalled
  std::array<BYTE, 256> state{};
  // The loss is told once: the first read gives DIERR_INPUTLOST, later ones the plain
  // DIERR_NOTACQUIRED.
  EXPECT_EQ(fore->GetDeviceState(256, state.data()), DIERR_INPUTLOST);
  EXPECT_EQ(fore->GetDeviceState(256, state.data()), DIERR_NOTACQUIRED);
  EXPECT_EQ(fore->Acquire(), DIERR_OTHERAPPHASPRIO);
  dinput8_fake_key(DIK_Z, true, 3);
  EXPECT_EQ(drain(back).size(), 1u);

  dinput8_set_foreground(true);
  // DI_OK and not DI_NOEFFECT: getting the foreground back does not acquire the device again, the
  // caller has to.
  EXPECT_EQ(fore->Acquire(), DI_OK);
  EXPECT_EQ(keys(fore)[DIK_Z], 0x80);  // a fresh acquisition starts from the keys held now
  EXPECT_TRUE(drain(fore).empty());
}

TEST_F(DiTest, FocusEventsFromSdlDriveTheForeground)
{
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  dinput8_feed_event(e);
  EXPECT_FALSE(dinput8_is_foreground());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  dinput8_feed_event(e);
  EXPECT_TRUE(dinput8_is_foreground());
}

TEST_F(DiTest, KeyNamesThroughObjectInfoAndProperties)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop);
  struct Case
  {
    DWORD dik;
    const char *name;
  };
  const Case cases[] = {{DIK_ESCAPE, "Esc"}, {DIK_A, "A"}, {DIK_RSHIFT, "Right Shift"},
                        {DIK_NUMPADENTER, "Num Enter"}, {DIK_PLAYPAUSE, "Play/Pause"}, {DIK_MEDIASELECT, "Media Select"}};
  // In the keyboard format a key's offset is its DIK code, so the same number finds the object,
  // its name and its scan code.
  for (const Case &c : cases)
  {
    DIDEVICEOBJECTINSTANCEA info{};
    info.dwSize = sizeof(info);
    ASSERT_EQ(d->GetObjectInfo(&info, c.dik, DIPH_BYOFFSET), DI_OK) << c.dik;
    EXPECT_STREQ(info.tszName, c.name);
    EXPECT_TRUE(info.guidType == GUID_Key);
    EXPECT_EQ(DIDFT_GETINSTANCE(info.dwType), c.dik);

    DIPROPSTRING s{{sizeof(DIPROPSTRING), sizeof(DIPROPHEADER), c.dik, DIPH_BYOFFSET}, {}};
    ASSERT_EQ(d->GetProperty(DIPROP_KEYNAME, &s.diph), DI_OK);
    std::string name;
    // The property is a wide string. Narrowing it one character at a time works because the names
    // compared here are plain ASCII.
    for (int i = 0; s.wsz[i]; i++)
      name += char(s.wsz[i]);
    EXPECT_EQ(name, c.name);
    DIPROPDWORD code{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), c.dik, DIPH_BYOFFSET}, 0};
    ASSERT_EQ(d->GetProperty(DIPROP_SCANCODE, &code.diph), DI_OK);
    EXPECT_EQ(code.dwData, c.dik);
  }
  DIDEVICEOBJECTINSTANCEA info{};
  info.dwSize = sizeof(info);
  EXPECT_EQ(d->GetObjectInfo(&info, 0, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);
  EXPECT_EQ(d->GetObjectInfo(&info, 0x54, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);  // no key has that code
  DIPROPSTRING s{{sizeof(DIPROPSTRING), sizeof(DIPROPHEADER), DIK_A, DIPH_BYOFFSET}, {}};
  EXPECT_EQ(d->SetProperty(DIPROP_KEYNAME, &s.diph), DIERR_READONLY);
}

TEST_F(DiTest, KeyboardCapabilitiesCountItsKeys)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  // A change in the number of keys shows here even for keys that the tables above leave out.
  EXPECT_EQ(caps.dwButtons, 144u);
  EXPECT_EQ(caps.dwAxes, 0u);
  EXPECT_TRUE(caps.dwFlags & DIDC_ATTACHED);
  EXPECT_FALSE(caps.dwFlags & DIDC_POLLEDDEVICE);
}

// A frame's keys come from SDL at once: a reader waiting on the device's event takes them all, in order,
// whatever its buffer holds; with nobody reading the newest are lost as before.
TEST_F(DiTest, AFramesBurstOfKeysReachesAWaitingReader)
{
  IDirectInputDevice8A *d = device(GUID_SysKeyboard, c_dfDIKeyboard, keyboardCoop, 8);
  NotifyEvent notify;
  ASSERT_EQ(d->SetEventNotification(notify.handle), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  const SDL_Scancode typed[] = {SDL_SCANCODE_C, SDL_SCANCODE_M, SDL_SCANCODE_D, SDL_SCANCODE_L, SDL_SCANCODE_I,
                                SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_RETURN};
  // The vector has no lock: only the reader touches it until join, and only this thread
  // afterwards.
  std::vector<DIDEVICEOBJECTDATA> read;
  std::atomic<bool> done{false};
  // Waits are short so that the loop gets to see done, and a signal still pending at that point
  // keeps it going.
  std::thread reader([&] {
    while (!done || notify.taken(0))
      if (notify.taken(5))
        for (const DIDEVICEOBJECTDATA &r : drain(d))
          read.push_back(r);
  });
  Uint32 time = 100;
  // Eight keys, down and up, make 16 records for a buffer of 8, so all of them arrive only if the
  // reader empties it in between.
  for (SDL_Scancode key : typed)
  {
    dinput8_feed_event(key_event(key, true, time++));
    dinput8_feed_event(key_event(key, false, time++));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  done = true;
  reader.join();
  // Collects what the reader may have left behind when it stopped.
  for (const DIDEVICEOBJECTDATA &r : drain(d))
    read.push_back(r);
  ASSERT_EQ(read.size(), 16u);
  const DWORD codes[] = {DIK_C, DIK_M, DIK_D, DIK_L, DIK_I, DIK_S, DIK_T, DIK_RETURN};
  // Two records to a key: i = 5 is codes[2], DIK_D, and being odd it is the release.
  for (size_t i = 0; i < read.size(); i++)
  {
    EXPECT_EQ(read[i].dwOfs, codes[i / 2]) << i;
    EXPECT_EQ(read[i].dwData, i % 2 ? 0u : 0x80u) << i;
  }

  // Nobody reads: after a moment the newest go.
  for (int i = 0; i < 10; i++)
    dinput8_feed_event(key_event(SDL_SCANCODE_A, i % 2 == 0, time++));
  // Each of the ten events flips A, so each would give a record; 8 fit and two are lost.
  HRESULT hr = DI_OK;
  EXPECT_EQ(drain(d, &hr).size(), 8u);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
}
