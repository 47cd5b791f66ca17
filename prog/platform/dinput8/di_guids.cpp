/*
 * Defines the GUIDs that name DirectInput's interfaces, devices, object types, effects and
 * properties. Small constexpr helpers supply the bytes a group has in common, so an entry gives
 * just the part that differs. The constants are initialised at compile time and don't depend on
 * the order in which other files' statics are set up.
 */
#include <dinput8/mvu_dinput8.h>

namespace
{
// DirectInput's object-type identifiers share their last eight bytes.
constexpr GUID object_type(uint32_t first, uint16_t second, uint16_t third)
{
  return {first, second, third, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
}
// So do its effect identifiers.
constexpr GUID effect_type(uint32_t first)
{
  return {first, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
}
// The Windows SDK makes a property identifier by casting a small integer to a GUID pointer. Here
// it is a real GUID with the number in its first field, so it can be read and compared like the
// others.
constexpr GUID property(uint32_t number)
{
  return {number, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
}
} // namespace

// Applications ask for interfaces by these published values, so they must stay identical bit for
// bit.
const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID IID_IDirectInputEffect = {0xE7E1F7C0, 0x88D2, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};

const GUID GUID_SysMouse = object_type(0x6F1D2B60, 0xD5A0, 0x11CF);
const GUID GUID_SysKeyboard = object_type(0x6F1D2B61, 0xD5A0, 0x11CF);
const GUID GUID_XAxis = object_type(0xA36D02E0, 0xC9F3, 0x11CF);
const GUID GUID_YAxis = object_type(0xA36D02E1, 0xC9F3, 0x11CF);
const GUID GUID_ZAxis = object_type(0xA36D02E2, 0xC9F3, 0x11CF);
const GUID GUID_RxAxis = object_type(0xA36D02F4, 0xC9F3, 0x11CF);
const GUID GUID_RyAxis = object_type(0xA36D02F5, 0xC9F3, 0x11CF);
// The rotation axes aren't numbered in a row: this value follows the Z axis, apart from the other
// two.
const GUID GUID_RzAxis = object_type(0xA36D02E3, 0xC9F3, 0x11CF);
const GUID GUID_Slider = object_type(0xA36D02E4, 0xC9F3, 0x11CF);
const GUID GUID_Button = object_type(0xA36D02F0, 0xC9F3, 0x11CF);
const GUID GUID_Key = object_type(0x55728220, 0xD33C, 0x11CF);
const GUID GUID_POV = object_type(0xA36D02F2, 0xC9F3, 0x11CF);
const GUID GUID_Unknown = object_type(0xA36D02F3, 0xC9F3, 0x11CF);

const GUID GUID_ConstantForce = effect_type(0x13541C20);
const GUID GUID_RampForce = effect_type(0x13541C21);
const GUID GUID_Square = effect_type(0x13541C22);
const GUID GUID_Sine = effect_type(0x13541C23);
const GUID GUID_Triangle = effect_type(0x13541C24);
const GUID GUID_SawtoothUp = effect_type(0x13541C25);
const GUID GUID_SawtoothDown = effect_type(0x13541C26);
const GUID GUID_Spring = effect_type(0x13541C27);
const GUID GUID_Damper = effect_type(0x13541C28);
const GUID GUID_Inertia = effect_type(0x13541C29);
const GUID GUID_Friction = effect_type(0x13541C2A);
// The effect kind table has no entry for this one, so effect_kind() returns null for it.
const GUID GUID_CustomForce = effect_type(0x13541C2B);

// The numbers are the SDK's own and have gaps, so they can't be replaced by a running count.
const GUID DIPROP_BUFFERSIZE = property(1);
const GUID DIPROP_AXISMODE = property(2);
const GUID DIPROP_GRANULARITY = property(3);
const GUID DIPROP_RANGE = property(4);
const GUID DIPROP_DEADZONE = property(5);
const GUID DIPROP_SATURATION = property(6);
const GUID DIPROP_FFGAIN = property(7);
const GUID DIPROP_FFLOAD = property(8);
const GUID DIPROP_AUTOCENTER = property(9);
const GUID DIPROP_CALIBRATIONMODE = property(10);
const GUID DIPROP_INSTANCENAME = property(13);
const GUID DIPROP_PRODUCTNAME = property(14);
const GUID DIPROP_KEYNAME = property(20);
const GUID DIPROP_SCANCODE = property(23);
const GUID DIPROP_VIDPID = property(24);
