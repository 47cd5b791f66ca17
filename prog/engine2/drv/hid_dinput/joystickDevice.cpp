// A DirectInput game controller: its objects, its full state and its client.
#include "joystick_local.h"
#include "joyEffect.h"
#include <workCycle/mvu_mainWindow.h>
#include <win32/w32_sync.h>
#include <string.h>

namespace hid
{
namespace
{
constexpr int max_buttons = 32, max_hats = 4, axis_range = 32000;

int axis_kind(const DIDEVICEOBJECTINSTANCEA &o)
{
  const GUID *types[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
  for (int k = 0; k < 6; k++)
    if (o.guidType == *types[k])
      return k;
  if (o.guidType == GUID_Slider)
    return o.dwOfs == 28 ? 7 : 6;
  return o.dwOfs % 4 == 0 && o.dwOfs <= 28 ? int(o.dwOfs / 4) : -1;
}

int find_name(const Tab<char *> &names, const char *name)
{
  for (int i = 0; i < names.size(); i++)
    if (name && names[i] && strcmp(names[i], name) == 0)
      return i;
  return -1;
}

bool lost(HRESULT hr) { return hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED; }
} // namespace

JoystickDevice *JoystickDevice::create(IDirectInput8A *di, const DIDEVICEINSTANCEA &instance, int index)
{
  JoystickDevice *j = new JoystickDevice;
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  bool ok = SUCCEEDED(di->CreateDevice(instance.guidInstance, &j->device, nullptr)) &&
            SUCCEEDED(j->device->SetDataFormat(&c_dfDIJoystick2)) &&
            SUCCEEDED(j->device->SetCooperativeLevel(get_main_window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND)) &&
            SUCCEEDED(j->device->GetCapabilities(&caps)) &&
            SUCCEEDED(j->device->EnumObjects(objectFound, j, DIDFT_ALL));
  if (ok)
  {
    j->polled = caps.dwFlags & (DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT);
    j->notify = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ok = SUCCEEDED(j->device->SetEventNotification(j->notify));
  }
  if (!ok)
  {
    delete j;
    return nullptr;
  }
  j->name = clone_string(instance.tszProductName, string_allocator);
  j->index = index;
  return j;
}

JoystickDevice::~JoystickDevice()
{
  for (int i = effects.size() - 1; i >= 0; i--)
    delete effects[i]; // each leaves the list itself
  if (device)
  {
    device->Unacquire();
    device->SetEventNotification(nullptr);
    device->Release();
  }
  if (notify)
    CloseHandle(notify);
  for (char *s : buttons)
    string_allocator->free(s);
  for (char *s : hats)
    string_allocator->free(s);
  for (JoyAxis &a : axes)
    string_allocator->free(a.name);
  string_allocator->free(name);
}

BOOL JoystickDevice::objectFound(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID self)
{
  return static_cast<JoystickDevice *>(self)->addObject(*object) ? DIENUM_CONTINUE : DIENUM_STOP;
}

bool JoystickDevice::addObject(const DIDEVICEOBJECTINSTANCEA &o)
{
  if (o.dwType & DIDFT_AXIS)
  {
    int kind = axis_kind(o);
    if (kind < 0)
      return true;
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), o.dwType, DIPH_BYID}, -axis_range, axis_range};
    if (FAILED(device->SetProperty(DIPROP_RANGE, &range.diph)))
      return false;
    axes.append({kind, kind * 4, 0.5f, 1.f / 64000.f, clone_string(o.tszName, string_allocator)});
  }
  else if ((o.dwType & DIDFT_BUTTON) && buttons.size() < max_buttons)
    buttons.append(clone_string(o.tszName, string_allocator));
  else if ((o.dwType & DIDFT_POV) && hats.size() < max_hats)
    hats.append(clone_string(o.tszName, string_allocator));
  return true;
}

void JoystickDevice::readState()
{
  DIJOYSTATE2 state;
  HRESULT hr = device->GetDeviceState(sizeof(state), &state);
  if (lost(hr))
  {
    acquire();
    hr = device->GetDeviceState(sizeof(state), &state);
  }
  if (FAILED(hr))
    return;
  const LONG *axis_values[] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz,
    &state.rglSlider[0], &state.rglSlider[1]};
  for (int k = 0; k < 8; k++)
    raw.axes[k] = *axis_values[k];
  raw.previousButtons = raw.buttons;
  raw.buttons = 0;
  for (int i = 0; i < 32; i++)
    if (state.rgbButtons[i] & 0x80)
      raw.buttons |= 1u << i;
  for (int i = 0; i < 4; i++)
  {
    raw.previousPov[i] = raw.pov[i];
    raw.pov[i] = (state.rgdwPOV[i] & 0xFFFF) == 0xFFFF ? -1 : int(state.rgdwPOV[i]);
  }
  if (client)
    client->stateChanged(this, index);
}

void JoystickDevice::acquire()
{
  if (device->Acquire() == DI_OK)
    restoreEffects();
}

void JoystickDevice::poll()
{
  if (!polled)
    return;
  if (lost(device->Poll()))
  {
    acquire();
    device->Poll();
  }
}

void JoystickDevice::restoreEffects()
{
  std::lock_guard<std::recursive_mutex> guard(ffLock);
  for (int i = effects.size() - 1; i >= 0; i--)
    if (effects[i])
      effects[i]->restore();
}

void JoystickDevice::addEffect(JoyEffect *effect)
{
  std::lock_guard<std::recursive_mutex> guard(ffLock);
  for (int i = effects.size() - 1; i >= 0; i--)
    if (!effects[i])
    {
      effects[i] = effect;
      return;
    }
  effects.append(effect);
}

void JoystickDevice::removeEffect(JoyEffect *effect)
{
  std::lock_guard<std::recursive_mutex> guard(ffLock);
  for (JoyEffect *&e : effects)
    if (e == effect)
      e = nullptr;
}

void JoystickDevice::setClient(IJoystickClient *c) { change_client(client, c, this); }

int JoystickDevice::getButtonIndex(const char *n) { return find_name(buttons, n); }
int JoystickDevice::getPovHatIndex(const char *n) { return find_name(hats, n); }
int JoystickDevice::getAxisIndex(const char *n)
{
  for (int i = 0; i < axes.size(); i++)
    if (n && axes[i].name && strcmp(axes[i].name, n) == 0)
      return i;
  return -1;
}

void JoystickDevice::setAxisLimits(int i, float min, float max)
{
  if (i < 0 || i >= axes.size())
    return;
  axes[i].scale = (max - min) / (2.f * axis_range);
  axes[i].offset = min + axis_range * axes[i].scale;
}

float JoystickDevice::getAxisPos(int i)
{
  return i >= 0 && i < axes.size() ? raw.axes[axes[i].kind] * axes[i].scale + axes[i].offset : 0.f;
}

bool JoystickDevice::validDescription(const JoyFfDescription &d) const
{
  if (d.axisCount < 1 || d.axisCount > 3 || d.coordinates < 1 || d.coordinates > 3)
    return false;
  for (int i = 0; i < d.axisCount; i++)
    if (d.axes[i] < 0 || d.axes[i] >= axes.size())
      return false;
  return true;
}
} // namespace hid
