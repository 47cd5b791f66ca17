/*
 * Builds the descriptions of the keyboard, the mouse and joysticks that the rest of the layer
 * works from. Each maker fills in a PhysDevice's identity and then adds its objects one by one,
 * giving each its kind, instance number, native offset and starting value. An object's position in
 * the list is its index everywhere else, so objects and values must stay the same length and
 * order.
 */
#include "di_keys.h"
#include "di_local.h"

namespace
{
// HID usages (page, usage) of the object types, for the object records.
constexpr WORD desktopPage = 0x01, keyPage = 0x07, buttonPage = 0x09;

struct AxisType
{
  const GUID *guid;
  const char *name;
  WORD usage;
};

const AxisType axisTypes[] = {
  {&GUID_XAxis, "X Axis", 0x30},        {&GUID_YAxis, "Y Axis", 0x31},
  {&GUID_ZAxis, "Z Axis", 0x32},        {&GUID_RxAxis, "X Rotation", 0x33},
  {&GUID_RyAxis, "Y Rotation", 0x34},   {&GUID_RzAxis, "Z Rotation", 0x35},
  {&GUID_Slider, "Slider", 0x36},
};

// Gives a type missing from the table a generic name and usage 0, so the axis is still added.
AxisType axis_type(const GUID &guid)
{
  for (const AxisType &t : axisTypes)
    if (*t.guid == guid)
      return t;
  return {&GUID_Unknown, "Axis", 0};
}

// Appends to both lists together, which keeps values[i] belonging to objects[i]. A hat starts at
// -1, centred, since 0 would mean pushed up.
void add_object(PhysDevice &d, const GUID &type, ObjKind kind, DWORD instance, DWORD offset, DWORD flags,
                std::string name, WORD page, WORD usage)
{
  d.objects.push_back({type, kind, instance, offset, flags, std::move(name), page, usage});
  d.values.push_back(kind == ObjKind::Pov ? -1 : 0);
}

// Instance identifiers only need to differ between devices of one run.
GUID instance_guid(uint32_t number)
{
  return {0x4B563200u + number, 0x6D76, 0x11E0, {'K', 'E', 'S', 'T', 'R', 'O', 'V', 'N'}};
}
} // namespace

// Instances are counted separately for each kind, so axis 0 and button 0 differ only by kind.
// Callers must handle -1, the answer for an object the device does not have.
int PhysDevice::findObject(ObjKind kind, DWORD instance) const
{
  for (size_t i = 0; i < objects.size(); i++)
    if (objects[i].kind == kind && objects[i].instance == instance)
      return int(i);
  return -1;
}

std::shared_ptr<PhysDevice> make_keyboard_device()
{
  auto d = std::make_shared<PhysDevice>();
  d->guidInstance = GUID_SysKeyboard;
  d->guidProduct = GUID_SysKeyboard;
  // The type sits in the low byte and the subtype in the next: 0x13 and 4 give 0x0413.
  d->devType = DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8);
  d->name = "Keyboard";
  // Codes without a name are skipped, so an object's index is not its DIK code; the code is kept
  // as instance and offset.
  for (DWORD dik = 0; dik < 256; dik++)
    if (const char *name = di_key_name(dik))
      add_object(*d, GUID_Key, ObjKind::Button, dik, dik, 0, name, keyPage, WORD(dik));
  return d;
}

std::shared_ptr<PhysDevice> make_mouse_device()
{
  auto d = std::make_shared<PhysDevice>();
  d->guidInstance = GUID_SysMouse;
  d->guidProduct = GUID_SysMouse;
  d->devType = DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_UNKNOWN << 8);
  d->name = "Mouse";
  add_object(*d, GUID_XAxis, ObjKind::RelAxis, 0, DIMOFS_X, DIDOI_ASPECTPOSITION, "X Axis", desktopPage, 0x30);
  add_object(*d, GUID_YAxis, ObjKind::RelAxis, 1, DIMOFS_Y, DIDOI_ASPECTPOSITION, "Y Axis", desktopPage, 0x31);
  add_object(*d, GUID_ZAxis, ObjKind::RelAxis, 2, DIMOFS_Z, DIDOI_ASPECTPOSITION, "Wheel", desktopPage, 0x38);
  for (DWORD i = 0; i < 8; i++)
    add_object(*d, GUID_Button, ObjKind::Button, i, DIMOFS_BUTTON0 + i, 0, "Button " + std::to_string(i),
               buttonPage, WORD(i + 1));
  return d;
}

std::shared_ptr<PhysDevice> make_joystick_device(const JoystickDesc &desc)
{
  // The counter has no lock of its own; the callers hold the hub's.
  static uint32_t made = 0;
  auto d = std::make_shared<PhysDevice>();
  d->guidInstance = instance_guid(++made);
  // The first field packs both ids: product 0x1234 and vendor 0xABCD give 0x1234ABCD.
  d->guidProduct = {uint32_t(desc.product) << 16 | desc.vendor, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
  d->devType = DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8);
  d->name = desc.name;
  d->polled = desc.polled;
  d->joystickId = desc.joystickId;
  d->vendor = desc.vendor;
  d->product = desc.product;
  DWORD axes = 0;
  for (const GUID *guid : desc.axes)
  {
    // Eight axes fill offsets 0 to 28; a ninth would land on 32, the first hat's place.
    if (axes == 8)
      break;
    AxisType type = axis_type(*guid);
    // The first axes are taken as the actuators: with two, axes 0 and 1 get the flag.
    DWORD flags = DIDOI_ASPECTPOSITION | (int(axes) < desc.actuators ? DIDOI_FFACTUATOR : 0);
    const bool named = axes < desc.axisNames.size() && !desc.axisNames[axes].empty();
    add_object(*d, *guid, ObjKind::AbsAxis, axes, axes * 4, flags, named ? desc.axisNames[axes] : type.name, desktopPage,
               type.usage);
    axes++;
  }
  for (int i = 0; i < desc.povs && i < 4; i++)
    add_object(*d, GUID_POV, ObjKind::Pov, DWORD(i), DWORD(DIJOFS_POV(i)), 0, "Hat Switch " + std::to_string(i),
               desktopPage, 0x39);
  DWORD trigger = desc.actuators > 0 ? DIDOI_FFEFFECTTRIGGER : 0;
  for (int i = 0; i < desc.buttons && i < 128; i++)
    add_object(*d, GUID_Button, ObjKind::Button, DWORD(i), DWORD(DIJOFS_BUTTON(i)), trigger,
               "Button " + std::to_string(i), buttonPage, WORD(i + 1));
  return d;
}
