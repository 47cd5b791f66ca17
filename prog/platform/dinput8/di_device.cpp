/*
 * Implements the input device object through which a program reads a physical keyboard, mouse or
 * controller. SetDataFormat maps physical objects to offsets in the program's state block, and
 * Acquire starts the flow of input. Changes then arrive through deliver, which applies them at
 * once or, for a polled device, queues them until Poll; apply updates the state block and appends
 * records to the buffer. GetDeviceState and GetDeviceData read those two. The vectors axisProps
 * and userOffset run parallel to phys->objects, and the hub's mutex guards the shared state.
 */
#include "di_device.h"
#include "di_effect.h"

#include <win32/w32_sync.h>

#include <algorithm>
#include <cmath>

namespace
{
// Together with rawHalf this centres the signed 16-bit range, so that both ends reach full scale
// exactly: -32768 gives -1 and 32767 gives 1.
constexpr double rawCentre = -0.5;
// Input a polled device keeps for its next Poll; beyond it the oldest goes, as from a full buffer.
constexpr size_t maxPending = 4096;
constexpr double rawHalf = 32767.5;

// The mutex is recursive, so a method that holds it can call another that locks it again.
std::unique_lock<std::recursive_mutex> hub_lock()
{
  return std::unique_lock<std::recursive_mutex>(Hub::get().mutex);
}

DWORD object_size(ObjKind kind)
{
  return kind == ObjKind::Button ? 1 : 4;
}

// Which object kinds a format entry's type bits accept.
bool type_accepts(DWORD type, ObjKind kind)
{
  DWORD bits = DIDFT_GETTYPE(type);
  if (bits == 0)
    return true;
  switch (kind)
  {
  case ObjKind::AbsAxis: return bits & DIDFT_ABSAXIS;
  case ObjKind::RelAxis: return bits & DIDFT_RELAXIS;
  case ObjKind::Button: return bits & DIDFT_BUTTON;
  case ObjKind::Pov: return bits & DIDFT_POV;
  }
  return false;
}

// Buttons are described as push buttons only, though type_accepts matches either button bit in a
// format entry.
DWORD kind_bits(ObjKind kind)
{
  switch (kind)
  {
  case ObjKind::AbsAxis: return DIDFT_ABSAXIS;
  case ObjKind::RelAxis: return DIDFT_RELAXIS;
  case ObjKind::Button: return DIDFT_PSHBUTTON;
  case ObjKind::Pov: return DIDFT_POV;
  }
  return 0;
}

DWORD object_id(const PhysObject &o)
{
  DWORD id = kind_bits(o.kind) | DIDFT_MAKEINSTANCE(o.instance);
  if (o.flags & DIDOI_FFACTUATOR)
    id |= DIDFT_FFACTUATOR;
  if (o.flags & DIDOI_FFEFFECTTRIGGER)
    id |= DIDFT_FFEFFECTTRIGGER;
  return id;
}
} // namespace

// Scales a raw value into the axis range, with dead zone and saturation in ten-thousandths of the
// travel from the centre. Raw 16383 is about half of that travel; with a dead zone of 1000, a
// saturation of 9000 and a range of -1000 to 1000 it becomes (0.5 - 0.1) / 0.8 = 0.5, so the
// result is 500.
LONG map_axis(int32_t raw, const AxisProps &props)
{
  double x = std::clamp((raw - rawCentre) / rawHalf, -1.0, 1.0);
  double a = std::fabs(x);
  double dead = props.deadZone / 10000.0;
  double sat = props.saturation / 10000.0;
  // The order of the tests keeps the division from meeting a zero divisor: when dead and sat are
  // equal, one of the first two cases is taken.
  double v = a <= dead ? 0.0 : a >= sat ? 1.0 : (a - dead) / (sat - dead);
  double mid = (double(props.min) + double(props.max)) / 2;
  double half = (double(props.max) - double(props.min)) / 2;
  return LONG(std::lround(mid + std::copysign(v, x) * half));
}

// The device puts a raw pointer to itself in phys->devices, which the destructor takes out again;
// the shared pointer keeps phys alive for that long. An offset of -1 marks an object the data
// format does not use.
Device::Device(std::shared_ptr<PhysDevice> device) : phys(std::move(device))
{
  axisProps.resize(phys->objects.size());
  userOffset.assign(phys->objects.size(), -1);
  axisMode = phys->isMouse() ? DIPROPAXISMODE_REL : DIPROPAXISMODE_ABS;
  auto lock = hub_lock();
  phys->devices.push_back(this);
}

Device::~Device()
{
  auto lock = hub_lock();
  auto &list = phys->devices;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

HRESULT Device::QueryInterface(REFIID iid, void **object)
{
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (!(iid == IID_IDirectInputDevice8A))
    return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDirectInputDevice8A *>(this);
  return S_OK;
}

uint32_t Device::AddRef()
{
  return ++refs;
}

uint32_t Device::Release()
{
  uint32_t left = --refs;
  if (left == 0)
  {
    // Downloaded effects are forgotten here, while the object is still whole.
    Unacquire();
    delete this;
  }
  return left;
}

// Works out where each physical object goes in the state block. It writes only to the two output
// vectors, so SetDataFormat can refuse a bad format and keep the one in force.
HRESULT Device::mapFormat(const DIDATAFORMAT &format, std::vector<int> &offsets, std::vector<BYTE> &blank) const
{
  if (format.dwSize != sizeof(DIDATAFORMAT) || format.dwObjSize != sizeof(DIOBJECTDATAFORMAT) ||
      format.dwDataSize == 0 || format.dwDataSize % 4 != 0 || (format.dwNumObjs && !format.rgodf))
    return DIERR_INVALIDPARAM;
  offsets.assign(phys->objects.size(), -1);
  blank.assign(format.dwDataSize, 0);
  for (DWORD i = 0; i < format.dwNumObjs; i++)
  {
    const DIOBJECTDATAFORMAT &entry = format.rgodf[i];
    bool anyInstance = (entry.dwType & DIDFT_ANYINSTANCE) == DIDFT_ANYINSTANCE;
    DWORD aspect = entry.dwFlags & DIDOI_ASPECTMASK;
    int found = -1;
    for (size_t k = 0; k < phys->objects.size() && found < 0; k++)
    {
      const PhysObject &o = phys->objects[k];
      // An object serves one entry at most. Entries that accept any instance therefore take
      // successive objects: the first such button entry gets the first free button, the next entry
      // the one after.
      if (offsets[k] >= 0 || !type_accepts(entry.dwType, o.kind) || (entry.pguid && !(*entry.pguid == o.guidType)))
        continue;
      if (!anyInstance && DIDFT_GETINSTANCE(entry.dwType) != o.instance)
        continue;
      if (aspect && aspect != (o.flags & DIDOI_ASPECTMASK))
        continue;
      if ((entry.dwType & DIDFT_FFACTUATOR) && !(o.flags & DIDOI_FFACTUATOR))
        continue;
      found = int(k);
    }
    bool pov = DIDFT_GETTYPE(entry.dwType) == DIDFT_POV;
    DWORD size = found >= 0 ? object_size(phys->objects[found].kind) : pov ? 4 : 1;
    // dwDataSize is at least 4 by now, so the subtraction cannot wrap. In a block of 80 bytes, a
    // four-byte object can start at 76 at the latest.
    if (entry.dwOfs > format.dwDataSize - size || (size == 4 && entry.dwOfs % 4 != 0))
      return DIERR_INVALIDPARAM;
    if (found >= 0)
      offsets[found] = int(entry.dwOfs);
    else if (!(entry.dwType & DIDFT_OPTIONAL))
      return DIERR_INVALIDPARAM;
    else if (pov)
      std::memset(&blank[entry.dwOfs], 0xFF, 4);  // hats the device lacks read as centred
  }
  return DI_OK;
}

HRESULT Device::SetDataFormat(LPCDIDATAFORMAT format)
{
  auto lock = hub_lock();
  if (!format)
    return DIERR_INVALIDPARAM;
  if (acquired)
    return DIERR_ACQUIRED;
  std::vector<int> offsets;
  std::vector<BYTE> blank;
  HRESULT hr = mapFormat(*format, offsets, blank);
  if (FAILED(hr))
    return hr;
  userOffset = std::move(offsets);
  blankState = std::move(blank);
  state = blankState;
  hasFormat = true;
  // With neither flag given, the axis mode stays as it was.
  if (format->dwFlags & DIDF_RELAXIS)
    axisMode = DIPROPAXISMODE_REL;
  else if (format->dwFlags & DIDF_ABSAXIS)
    axisMode = DIPROPAXISMODE_ABS;
  return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND wnd, DWORD flags)
{
  auto lock = hub_lock();
  bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
  bool fore = flags & DISCL_FOREGROUND, back = flags & DISCL_BACKGROUND;
  // Exactly one flag of each pair has to be given: both or none makes the two bools equal.
  if (exclusive == nonExclusive || fore == back || (flags & ~DWORD(0x1F)))
    return DIERR_INVALIDPARAM;
  if ((flags & DISCL_NOWINKEY) && back)
    return DIERR_INVALIDPARAM;
  if (!wnd && (fore || exclusive))
    return E_HANDLE;
  if (phys->isKeyboard() && exclusive && back)
    return DIERR_UNSUPPORTED;
  if (acquired)
    return DIERR_ACQUIRED;
  coopFlags = flags;
  window = wnd;
  return DI_OK;
}

HRESULT Device::SetEventNotification(HANDLE notify)
{
  auto lock = hub_lock();
  if (acquired)
    return DIERR_ACQUIRED;
  event = notify;
  return DI_OK;
}

HRESULT Device::Acquire()
{
  auto lock = hub_lock();
  if (!hasFormat)
    return DIERR_INVALIDPARAM;
  if (acquired)
    return DI_NOEFFECT;
  if (!phys->attached)
    return DIERR_UNPLUGGED;
  if ((coopFlags & DISCL_FOREGROUND) && !Hub::get().foreground)
    return DIERR_OTHERAPPHASPRIO;
  // Only exclusive holders shut each other out; a non-exclusive acquisition goes through beside an
  // exclusive one.
  if (coopFlags & DISCL_EXCLUSIVE)
    for (Device *other : phys->devices)
      if (other != this && other->isExclusiveAcquired())
        return DIERR_OTHERAPPHASPRIO;
  acquired = true;
  lost = false;
  // Records and queued changes from an earlier acquisition are dropped, and the state is taken
  // afresh. A button already held down thus shows in the state but has no record.
  buffer.clear();
  overflowed = false;
  pending.clear();
  pendingDropped = false;
  refreshState();
  return DI_OK;
}

HRESULT Device::Unacquire()
{
  auto lock = hub_lock();
  if (!acquired)
    return DI_NOEFFECT;
  acquired = false;
  unloadEffects();
  return DI_OK;
}

// Ends the acquisition without a call to Unacquire. It takes no lock itself, so the caller must
// hold the hub's mutex. Setting lost lets the next read report what happened, and the signal wakes
// a program that waits on its event.
void Device::loseAcquisition()
{
  if (!acquired)
    return;
  acquired = false;
  lost = true;
  unloadEffects();
  signal();
}

void Device::unloadEffects()
{
  for (Effect *e : effects)
    if (e)
      e->forgetDownload();
  paused = false;
}

// Reports a loss once: the first call after it returns DIERR_INPUTLOST and clears the flag, later
// ones return DIERR_NOTACQUIRED.
HRESULT Device::lostOrNotAcquired()
{
  if (lost)
  {
    lost = false;
    return DIERR_INPUTLOST;
  }
  return DIERR_NOTACQUIRED;
}

LONG Device::stateLong(DWORD offset) const
{
  LONG v;
  std::memcpy(&v, &state[offset], sizeof v);
  return v;
}

void Device::setStateLong(DWORD offset, LONG value)
{
  std::memcpy(&state[offset], &value, sizeof value);
}

// The immediate state as the current values give it; relative axes start from nothing.
void Device::refreshState()
{
  // Starting from blankState keeps the centred value of optional hats the device lacks, which the
  // loop does not write.
  state = blankState;
  for (size_t i = 0; i < phys->objects.size(); i++)
  {
    int ofs = userOffset[i];
    if (ofs < 0)
      continue;
    int32_t v = phys->values[i];
    switch (phys->objects[i].kind)
    {
    case ObjKind::AbsAxis: setStateLong(ofs, map_axis(v, axisProps[i])); break;
    case ObjKind::RelAxis: setStateLong(ofs, 0); break;
    case ObjKind::Button: state[ofs] = v ? 0x80 : 0; break;
    case ObjKind::Pov: setStateLong(ofs, v); break;
    }
  }
}

// A buffer size of zero means the program wants no records. The overflow mark set here is cleared
// by Acquire and by GetDeviceData without the peek flag.
void Device::record(DWORD offset, DWORD data, DWORD timeMs, DWORD sequence)
{
  if (bufferSize == 0)
    return;
  if (buffer.size() >= bufferSize)
  {
    overflowed = true;  // the newest records are the ones lost
    return;
  }
  buffer.push_back({offset, data, timeMs, sequence, 0});
}

// Returns true if an object in the format changed, so that the caller signals once for a whole
// batch. The continue statements pass over values equal to the state, such as axis movement inside
// the dead zone, before changed is set.
bool Device::apply(const Change *changes, int count, DWORD timeMs, DWORD sequence)
{
  bool changed = false;
  for (int i = 0; i < count; i++)
  {
    const Change &c = changes[i];
    int ofs = userOffset[c.object];
    if (ofs < 0)
      continue;
    switch (phys->objects[c.object].kind)
    {
    case ObjKind::AbsAxis: {
      LONG v = map_axis(c.value, axisProps[c.object]);
      if (stateLong(ofs) == v)
        continue;
      setStateLong(ofs, v);
      record(ofs, DWORD(v), timeMs, sequence);
      break;
    }
    case ObjKind::RelAxis:
      // The state adds up movement in both modes; only the record differs. From zero, moves of 3
      // and then 2 are recorded as 3 and 2 in relative mode, but as 3 and 5 in absolute mode.
      setStateLong(ofs, stateLong(ofs) + c.value);
      record(ofs, DWORD(axisMode == DIPROPAXISMODE_REL ? c.value : stateLong(ofs)), timeMs, sequence);
      break;
    case ObjKind::Button: {
      BYTE v = c.value ? 0x80 : 0;
      if (state[ofs] == v)
        continue;
      state[ofs] = v;
      record(ofs, v, timeMs, sequence);
      break;
    }
    case ObjKind::Pov:
      if (stateLong(ofs) == c.value)
        continue;
      setStateLong(ofs, c.value);
      record(ofs, DWORD(c.value), timeMs, sequence);
      break;
    }
    changed = true;
  }
  return changed;
}

// Like loseAcquisition, this relies on the caller for the lock. The changes of a polled device are
// copied into the queue, so the caller's array need not outlive the call.
void Device::deliver(const Change *changes, int count, DWORD timeMs, DWORD sequence)
{
  if (!acquired)
    return;
  if (phys->polled)
  {
    if (pending.size() >= maxPending)
    {
      // A whole batch is dropped at a time; the mark tells Poll that the queue alone no longer
      // leads to the current state.
      pending.pop_front();
      pendingDropped = true;
    }
    pending.push_back({std::vector<Change>(changes, changes + count), timeMs, sequence});
    return;
  }
  if (apply(changes, count, timeMs, sequence))
    signal();
}

void Device::signal()
{
  if (event)
    SetEvent(event);
}

HRESULT Device::Poll()
{
  auto lock = hub_lock();
  if (!acquired)
    return lostOrNotAcquired();
  // For a device that is not polled, deliver has applied the changes already.
  if (!phys->polled)
    return DI_NOEFFECT;
  bool changed = false;
  for (const Pending &p : pending)
    changed |= apply(p.changes.data(), int(p.changes.size()), p.timeMs, p.sequence);
  pending.clear();
  if (pendingDropped)
  {
    // What was dropped still counts for the state: take the current values.
    refreshState();
    overflowed = bufferSize > 0;
    pendingDropped = false;
  }
  if (changed)
    signal();
  return DI_OK;
}

HRESULT Device::GetDeviceState(DWORD size, LPVOID data)
{
  auto lock = hub_lock();
  // The size must equal that of the block laid out by SetDataFormat, since the copy below takes
  // the whole of it.
  if (!data || !hasFormat || size != state.size())
    return DIERR_INVALIDPARAM;
  if (!acquired)
    return lostOrNotAcquired();
  std::memcpy(data, state.data(), size);
  // Relative axes report the movement since the last look.
  if (axisMode == DIPROPAXISMODE_REL)
    for (size_t i = 0; i < phys->objects.size(); i++)
      if (phys->objects[i].kind == ObjKind::RelAxis && userOffset[i] >= 0)
        setStateLong(userOffset[i], 0);
  return DI_OK;
}

HRESULT Device::GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA *records, DWORD *inOut, DWORD flags)
{
  auto lock = hub_lock();
  if (!inOut || (objectSize != sizeof(DIDEVICEOBJECTDATA) && objectSize != sizeof(DIDEVICEOBJECTDATA_DX3)) ||
      (flags & ~DWORD(DIGDD_PEEK)))
    return DIERR_INVALIDPARAM;
  if (!acquired)
  {
    *inOut = 0;
    return lostOrNotAcquired();
  }
  if (bufferSize == 0)
    return DIERR_NOTBUFFERED;
  bool peek = flags & DIGDD_PEEK;
  // With records given, up to *inOut of the oldest entries are copied, and removed unless peeking.
  // With null records nothing is copied: peeking counts all that wait, while a plain call discards
  // up to *inOut entries.
  DWORD n = std::min<DWORD>(*inOut, DWORD(buffer.size()));
  if (records)
  {
    auto *out = reinterpret_cast<BYTE *>(records);
    // The older record type is the leading part of the current one, so copying objectSize bytes
    // suits both, and the same size is the stride in the caller's array.
    for (DWORD i = 0; i < n; i++)
      std::memcpy(out + size_t(i) * objectSize, &buffer[i], objectSize);
  }
  else if (peek)
    n = DWORD(buffer.size());  // a count of what waits
  if (!peek)
    buffer.erase(buffer.begin(), buffer.begin() + std::min<size_t>(n, buffer.size()));
  *inOut = n;
  HRESULT hr = overflowed ? DI_BUFFEROVERFLOW : DI_OK;
  // A peek leaves the overflow mark set, so the next real read still reports it.
  if (!peek)
    overflowed = false;
  return hr;
}

HRESULT Device::GetCapabilities(DIDEVCAPS *caps)
{
  auto lock = hub_lock();
  if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
    return DIERR_INVALIDPARAM;
  DIDEVCAPS c{};
  c.dwSize = sizeof(DIDEVCAPS);
  c.dwFlags = (phys->attached ? DIDC_ATTACHED : 0) | (phys->polled ? DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT : 0);
  if (phys->haptic)
    c.dwFlags |= DIDC_FORCEFEEDBACK | DIDC_FFATTACK | DIDC_FFFADE | DIDC_SATURATION | DIDC_POSNEGCOEFFICIENTS |
                 DIDC_POSNEGSATURATION | DIDC_DEADBAND | DIDC_STARTDELAY;
  c.dwDevType = phys->devType;
  for (const PhysObject &o : phys->objects)
  {
    c.dwAxes += o.kind == ObjKind::AbsAxis || o.kind == ObjKind::RelAxis;
    c.dwButtons += o.kind == ObjKind::Button;
    c.dwPOVs += o.kind == ObjKind::Pov;
  }
  if (phys->haptic)
  {
    c.dwFFSamplePeriod = 1000;
    c.dwFFMinTimeResolution = 1000;
  }
  *caps = c;
  return DI_OK;
}

void Device::fillObjectInfo(int index, DIDEVICEOBJECTINSTANCEA &info) const
{
  const PhysObject &o = phys->objects[index];
  info = {};
  info.dwSize = sizeof(DIDEVICEOBJECTINSTANCEA);
  info.guidType = o.guidType;
  // An object outside the data format has no offset in the state block, so its native offset is
  // given instead.
  info.dwOfs = userOffset[index] >= 0 ? DWORD(userOffset[index]) : o.nativeOffset;
  info.dwType = object_id(o);
  info.dwFlags = o.flags | (phys->polled ? DIDOI_POLLED : 0);
  copy_name(info.tszName, o.name);
  if (o.flags & DIDOI_FFACTUATOR)
  {
    info.dwFFMaxForce = 10000;
    info.dwFFForceResolution = 1;
  }
  info.wUsagePage = o.usagePage;
  info.wUsage = o.usage;
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags)
{
  if (!callback)
    return DIERR_INVALIDPARAM;
  // The list is built under the lock and the callback runs after its release, so a slow callback
  // does not hold up other threads that need the hub.
  std::vector<DIDEVICEOBJECTINSTANCEA> list;
  {
    auto lock = hub_lock();
    for (size_t i = 0; i < phys->objects.size(); i++)
    {
      const PhysObject &o = phys->objects[i];
      DWORD want = DIDFT_GETTYPE(flags) & ~DWORD(DIDFT_COLLECTION | DIDFT_NODATA);
      // Zero type bits mean no filter on kind; the two force-feedback flags below narrow the
      // choice further.
      if (want && !(kind_bits(o.kind) & want))
        continue;
      if ((flags & DIDFT_FFACTUATOR) && !(o.flags & DIDOI_FFACTUATOR))
        continue;
      if ((flags & DIDFT_FFEFFECTTRIGGER) && !(o.flags & DIDOI_FFEFFECTTRIGGER))
        continue;
      list.emplace_back();
      fillObjectInfo(int(i), list.back());
    }
  }
  for (const DIDEVICEOBJECTINSTANCEA &info : list)
    if (callback(&info, ref) == DIENUM_STOP)
      break;
  return DI_OK;
}

// Returns the index of the first match, or -1. A search by offset finds only objects in the
// current data format, so a native offset reported by fillObjectInfo is not found by it.
int Device::findObject(DWORD obj, DWORD how) const
{
  for (size_t i = 0; i < phys->objects.size(); i++)
  {
    const PhysObject &o = phys->objects[i];
    if (how == DIPH_BYOFFSET && userOffset[i] >= 0 && DWORD(userOffset[i]) == obj)
      return int(i);
    // Compares only kind and instance, so an id matches with or without the force-feedback bits
    // object_id adds.
    if (how == DIPH_BYID && (kind_bits(o.kind) & DIDFT_GETTYPE(obj)) && DIDFT_GETINSTANCE(obj) == o.instance)
      return int(i);
    // The usage page is in the upper 16 bits: page 1 with usage 0x30 is looked up as 0x00010030.
    if (how == DIPH_BYUSAGE && (DWORD(o.usagePage) << 16 | o.usage) == obj)
      return int(i);
  }
  return -1;
}

DWORD Device::objectKey(int index, bool byId) const
{
  const PhysObject &o = phys->objects[index];
  if (byId)
    return object_id(o);
  return userOffset[index] >= 0 ? DWORD(userOffset[index]) : o.nativeOffset;
}

HRESULT Device::GetObjectInfo(DIDEVICEOBJECTINSTANCEA *object, DWORD obj, DWORD how)
{
  auto lock = hub_lock();
  // DIPH_DEVICE means the device as a whole, so it cannot select an object here.
  if (!object || object->dwSize != sizeof(DIDEVICEOBJECTINSTANCEA) || how == DIPH_DEVICE || how > DIPH_BYUSAGE)
    return DIERR_INVALIDPARAM;
  int index = findObject(obj, how);
  if (index < 0)
    return DIERR_OBJECTNOTFOUND;
  fillObjectInfo(index, *object);
  return DI_OK;
}

HRESULT Device::GetDeviceInfo(DIDEVICEINSTANCEA *instance)
{
  auto lock = hub_lock();
  // The caller sets dwSize beforehand; it is checked before the structure is cleared and filled.
  if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA))
    return DIERR_INVALIDPARAM;
  *instance = {};
  instance->dwSize = sizeof(DIDEVICEINSTANCEA);
  instance->guidInstance = phys->guidInstance;
  instance->guidProduct = phys->guidProduct;
  instance->dwDevType = phys->devType;
  copy_name(instance->tszInstanceName, phys->name);
  copy_name(instance->tszProductName, phys->name);
  instance->wUsagePage = 0x01;
  instance->wUsage = phys->isKeyboard() ? 0x06 : phys->isMouse() ? 0x02 : 0x04;
  return DI_OK;
}
