/*
 * Reads and writes device properties, driven by a table that says which structure a property uses,
 * whether it may name a single object and whether it can be set. Both entry points look the
 * property up, validate the header against its row and only then cast the header to the full
 * structure. Axis settings live per object in axisProps, with deviceAxis remembering the last
 * whole-device values; gain and autocenter are also passed to the haptic where it supports them.
 */
#include "di_device.h"

namespace
{
enum class Shape { Dword, Range, String };

struct PropertyKind
{
  const GUID *guid;
  Shape shape;
  bool perObject;  // may name one object
  bool readOnly;
};

// A new property needs a row here as well as a branch in GetProperty, and in SetProperty unless it
// is read-only. Without a row, check_header answers DIERR_UNSUPPORTED.
const PropertyKind properties[] = {
  {&DIPROP_BUFFERSIZE, Shape::Dword, false, false},  {&DIPROP_AXISMODE, Shape::Dword, false, false},
  {&DIPROP_GRANULARITY, Shape::Dword, true, true},   {&DIPROP_RANGE, Shape::Range, true, false},
  {&DIPROP_DEADZONE, Shape::Dword, true, false},     {&DIPROP_SATURATION, Shape::Dword, true, false},
  {&DIPROP_FFGAIN, Shape::Dword, false, false},      {&DIPROP_AUTOCENTER, Shape::Dword, false, false},
  {&DIPROP_INSTANCENAME, Shape::String, false, true}, {&DIPROP_PRODUCTNAME, Shape::String, false, true},
  {&DIPROP_KEYNAME, Shape::String, true, true},      {&DIPROP_SCANCODE, Shape::Dword, true, true},
  {&DIPROP_VIDPID, Shape::Dword, false, true},
};

const PropertyKind *find_property(const GUID &guid)
{
  for (const PropertyKind &p : properties)
    if (*p.guid == guid)
      return &p;
  return nullptr;
}

DWORD shape_size(Shape shape)
{
  switch (shape)
  {
  case Shape::Dword: return sizeof(DIPROPDWORD);
  case Shape::Range: return sizeof(DIPROPRANGE);
  case Shape::String: return sizeof(DIPROPSTRING);
  }
  return 0;
}

// After DI_OK both pointers are non-null and dwSize matches the property's structure exactly,
// which is what the casts in put_string, dword_of and the range branches rely on.
HRESULT check_header(const PropertyKind *kind, const DIPROPHEADER *header)
{
  if (!kind)
    return DIERR_UNSUPPORTED;
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwSize != shape_size(kind->shape))
    return DIERR_INVALIDPARAM;
  // A whole-device header must carry 0 in dwObj; the other ways of naming an object are accepted
  // only for rows marked perObject.
  if (header->dwHow > DIPH_BYUSAGE || (header->dwHow == DIPH_DEVICE && header->dwObj != 0))
    return DIERR_INVALIDPARAM;
  if (header->dwHow != DIPH_DEVICE && !kind->perObject)
    return DIERR_INVALIDPARAM;
  return DI_OK;
}

void put_string(DIPROPHEADER *header, const std::string &text)
{
  auto *s = reinterpret_cast<DIPROPSTRING *>(header);
  // At most MAX_PATH - 1 characters are copied, 259 with the usual 260, which leaves room for the
  // terminator.
  size_t n = text.size() < MAX_PATH - 1 ? text.size() : MAX_PATH - 1;
  // Each byte becomes one wide character. Going through unsigned char stops sign extension: byte
  // 0xE9 gives 0x00E9 and not 0xFFE9.
  for (size_t i = 0; i < n; i++)
    s->wsz[i] = WCHAR(static_cast<unsigned char>(text[i]));
  s->wsz[n] = 0;
}

DWORD &dword_of(DIPROPHEADER *header)
{
  return reinterpret_cast<DIPROPDWORD *>(header)->dwData;
}
DWORD dword_of(const DIPROPHEADER *header)
{
  return reinterpret_cast<const DIPROPDWORD *>(header)->dwData;
}
} // namespace

// The objects a header names: one object, or for the whole device every absolute axis.
HRESULT Device::propertyTargets(const DIPROPHEADER &header, std::vector<int> &targets) const
{
  targets.clear();
  if (header.dwHow == DIPH_DEVICE)
  {
    for (size_t i = 0; i < phys->objects.size(); i++)
      if (phys->objects[i].kind == ObjKind::AbsAxis)
        targets.push_back(int(i));
    // A device without absolute axes gives an empty list and still succeeds, so setting a
    // whole-device dead zone there changes only deviceAxis.
    return DI_OK;
  }
  int index = findObject(header.dwObj, header.dwHow);
  if (index < 0)
    return DIERR_OBJECTNOTFOUND;
  targets.push_back(index);
  return DI_OK;
}

HRESULT Device::GetProperty(REFGUID property, DIPROPHEADER *header)
{
  auto lock = std::lock_guard<std::recursive_mutex>(Hub::get().mutex);
  const PropertyKind *kind = find_property(property);
  HRESULT hr = check_header(kind, header);
  if (FAILED(hr))
    return hr;
  std::vector<int> targets;
  if (kind->perObject && header->dwHow != DIPH_DEVICE)
  {
    hr = propertyTargets(*header, targets);
    if (FAILED(hr))
      return hr;
  }
  // Null pointers here mean that the header names the whole device. One index serves phys->objects
  // and axisProps alike, so both must keep the same order.
  const PhysObject *object = targets.empty() ? nullptr : &phys->objects[targets[0]];
  const AxisProps *axis = targets.empty() ? nullptr : &axisProps[targets[0]];
  bool absAxis = object && object->kind == ObjKind::AbsAxis;

  if (property == DIPROP_BUFFERSIZE)
    dword_of(header) = bufferSize;
  else if (property == DIPROP_AXISMODE)
    dword_of(header) = axisMode;
  else if (property == DIPROP_GRANULARITY)
    dword_of(header) = object && object->kind == ObjKind::RelAxis && object->instance == 2 ? 120 : 1;
  else if (property == DIPROP_RANGE)
  {
    // The whole-device test comes first because object is null in that case. A relative axis has
    // no limits and reports the NOMIN and NOMAX markers.
    if (header->dwHow == DIPH_DEVICE || !(absAxis || object->kind == ObjKind::RelAxis))
      return DIERR_UNSUPPORTED;
    auto *range = reinterpret_cast<DIPROPRANGE *>(header);
    range->lMin = absAxis ? axis->min : LONG(DIPROPRANGE_NOMIN);
    range->lMax = absAxis ? axis->max : LONG(DIPROPRANGE_NOMAX);
  }
  else if (property == DIPROP_DEADZONE || property == DIPROP_SATURATION)
  {
    if (object && !absAxis)
      return DIERR_UNSUPPORTED;
    // Setting a single axis does not touch deviceAxis. After 1000 for the device and 2000 for one
    // axis, a whole-device query still returns 1000 and that axis returns 2000.
    const AxisProps &p = axis ? *axis : deviceAxis;
    dword_of(header) = property == DIPROP_DEADZONE ? p.deadZone : p.saturation;
  }
  else if (property == DIPROP_FFGAIN || property == DIPROP_AUTOCENTER)
  {
    if (!phys->haptic)
      return DIERR_UNSUPPORTED;
    dword_of(header) = property == DIPROP_FFGAIN ? ffGain : DWORD(autocenter);
  }
  else if (property == DIPROP_INSTANCENAME || property == DIPROP_PRODUCTNAME)
    put_string(header, phys->name);
  else if (property == DIPROP_KEYNAME || property == DIPROP_SCANCODE)
  {
    if (!phys->isKeyboard() || !object)
      return DIERR_UNSUPPORTED;
    if (property == DIPROP_KEYNAME)
      put_string(header, object->name);
    else
      dword_of(header) = object->instance;
  }
  else if (property == DIPROP_VIDPID)
  {
    if (phys->joystickId < 0)
      return DIERR_UNSUPPORTED;
    // The product goes in the high word and the vendor in the low one: vendor 0x1234 with product
    // 0x5678 gives 0x56781234. The cast comes before the shift to keep it unsigned.
    dword_of(header) = DWORD(phys->product) << 16 | phys->vendor;
  }
  return DI_OK;
}

HRESULT Device::SetProperty(REFGUID property, const DIPROPHEADER *header)
{
  auto lock = std::lock_guard<std::recursive_mutex>(Hub::get().mutex);
  const PropertyKind *kind = find_property(property);
  HRESULT hr = check_header(kind, header);
  if (FAILED(hr))
    return hr;
  if (kind->readOnly)
    return DIERR_READONLY;

  if (property == DIPROP_BUFFERSIZE || property == DIPROP_AXISMODE)
  {
    // Only the buffer size and the axis mode are locked while the device is acquired; the
    // properties further down can change at any time.
    if (acquired)
      return DIERR_ACQUIRED;
    DWORD value = dword_of(header);
    if (property == DIPROP_AXISMODE)
    {
      if (value > DIPROPAXISMODE_REL)
        return DIERR_INVALIDPARAM;
      axisMode = value;
      return DI_OK;
    }
    bufferSize = value;
    return DI_OK;
  }
  if (property == DIPROP_FFGAIN || property == DIPROP_AUTOCENTER)
  {
    if (!phys->haptic)
      return DIERR_UNSUPPORTED;
    DWORD value = dword_of(header);
    if ((property == DIPROP_FFGAIN && value > 10000) || (property == DIPROP_AUTOCENTER && value > 1))
      return DIERR_INVALIDPARAM;
    if (property == DIPROP_FFGAIN)
    {
      ffGain = value;
      // With the actuators off the new gain is only stored, since sending it would undo the gain
      // of 0 that keeps them silent. DISFFC_SETACTUATORSON sends it later. The division maps
      // 0..10000 to SDL's 0..100.
      if (actuatorsOn && (phys->haptic->supported() & SDL_HAPTIC_GAIN))
        phys->haptic->setGain(int(value / 100));
    }
    else
    {
      autocenter = value;
      if (phys->haptic->supported() & SDL_HAPTIC_AUTOCENTER)
        phys->haptic->setAutocenter(autocenter ? 100 : 0);
    }
    return DI_OK;
  }

  // Range, dead zone and saturation of absolute axes.
  std::vector<int> targets;
  hr = propertyTargets(*header, targets);
  if (FAILED(hr))
    return hr;
  // All targets are checked before the first write, so a refused call leaves the axis settings
  // untouched.
  for (int t : targets)
    if (phys->objects[t].kind != ObjKind::AbsAxis)
      return DIERR_UNSUPPORTED;
  if (property == DIPROP_RANGE)
  {
    const auto *range = reinterpret_cast<const DIPROPRANGE *>(header);
    // An empty or reversed range is refused, so map_axis gets a maximum above the minimum from
    // here.
    if (range->lMin >= range->lMax)
      return DIERR_INVALIDPARAM;
    for (int t : targets)
    {
      axisProps[t].min = range->lMin;
      axisProps[t].max = range->lMax;
    }
    if (header->dwHow == DIPH_DEVICE)
    {
      deviceAxis.min = range->lMin;
      deviceAxis.max = range->lMax;
    }
  }
  else
  {
    DWORD value = dword_of(header);
    if (value > 10000)
      return DIERR_INVALIDPARAM;
    for (int t : targets)
      (property == DIPROP_DEADZONE ? axisProps[t].deadZone : axisProps[t].saturation) = value;
    if (header->dwHow == DIPH_DEVICE)
      (property == DIPROP_DEADZONE ? deviceAxis.deadZone : deviceAxis.saturation) = value;
  }
  // The stored state was mapped with the old settings, so it is mapped again from the raw values.
  // Objects the data format leaves out have offset -1 and no place in the state.
  if (acquired)
    for (int t : targets)
      if (userOffset[t] >= 0)
        setStateLong(userOffset[t], map_axis(phys->values[t], axisProps[t]));
  return DI_OK;
}
