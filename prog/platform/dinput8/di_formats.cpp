/*
 * Builds the standard DirectInput data formats that tell a device where each key, axis, hat and
 * button lands in the application's state structure. Constexpr functions fill the object tables,
 * and each exported format points at one of them with the size of its structure and its axis mode.
 * Table offsets and structure layouts must agree.
 */
#include <dinput8/mvu_dinput8.h>

#include <array>
#include <cstddef>

namespace
{
constexpr DWORD anyAxis = DIDFT_AXIS | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL;
constexpr DWORD anyButton = DIDFT_BUTTON | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL;
constexpr DWORD anyPov = DIDFT_POV | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL;

// Key code, object instance and byte offset are the same number: key 30 is instance 30 and is
// stored in byte 30.
constexpr std::array<DIOBJECTDATAFORMAT, 256> keyboard_objects()
{
  std::array<DIOBJECTDATAFORMAT, 256> objects{};
  for (DWORD i = 0; i < 256; i++)
    objects[i] = {&GUID_Key, i, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i) | DIDFT_OPTIONAL, 0};
  return objects;
}

// X and Y lack the optional flag, so a device must have them; the wheel and buttons may be absent.
template <size_t Buttons>
constexpr std::array<DIOBJECTDATAFORMAT, 3 + Buttons> mouse_objects()
{
  std::array<DIOBJECTDATAFORMAT, 3 + Buttons> objects{};
  objects[0] = {&GUID_XAxis, DIMOFS_X, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0};
  objects[1] = {&GUID_YAxis, DIMOFS_Y, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0};
  objects[2] = {&GUID_ZAxis, DIMOFS_Z, anyAxis, 0};
  for (DWORD i = 0; i < Buttons; i++)
    objects[3 + i] = {nullptr, DIMOFS_BUTTON0 + i, anyButton, 0};
  return objects;
}

// The position axes, hats and buttons; the velocity, acceleration and force axes of the extended
// state have no objects on these devices and stay zero.
template <size_t Buttons>
constexpr std::array<DIOBJECTDATAFORMAT, 12 + Buttons> joystick_objects()
{
  constexpr const GUID *axes[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                   &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
  std::array<DIOBJECTDATAFORMAT, 12 + Buttons> objects{};
  // The axes are consecutive 32-bit values at the start of the state, so the two sliders land at
  // offsets 24 and 28.
  for (DWORD i = 0; i < 8; i++)
    objects[i] = {axes[i], i * 4, anyAxis, DIDOI_ASPECTPOSITION};
  for (DWORD i = 0; i < 4; i++)
    objects[8 + i] = {&GUID_POV, DWORD(DIJOFS_POV(i)), anyPov, 0};
  for (DWORD i = 0; i < Buttons; i++)
    objects[12 + i] = {nullptr, DWORD(DIJOFS_BUTTON(i)), anyButton, 0};
  return objects;
}

// These need static storage, because the formats below keep pointers into them.
constexpr auto keyboardObjects = keyboard_objects();
constexpr auto mouseObjects = mouse_objects<4>();
constexpr auto mouse2Objects = mouse_objects<8>();
constexpr auto joystickObjects = joystick_objects<32>();
// Eight axes, four hats and 128 buttons make 140 objects.
constexpr auto joystick2Objects = joystick_objects<128>();

template <typename Objects>
constexpr DIDATAFORMAT format(DWORD flags, DWORD dataSize, const Objects &objects)
{
  return {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), flags, dataSize, DWORD(objects.size()),
          objects.data()};
}
} // namespace

const DIDATAFORMAT c_dfDIKeyboard = format(DIDF_RELAXIS, 256, keyboardObjects);
const DIDATAFORMAT c_dfDIMouse = format(DIDF_RELAXIS, sizeof(DIMOUSESTATE), mouseObjects);
const DIDATAFORMAT c_dfDIMouse2 = format(DIDF_RELAXIS, sizeof(DIMOUSESTATE2), mouse2Objects);
const DIDATAFORMAT c_dfDIJoystick = format(DIDF_ABSAXIS, sizeof(DIJOYSTATE), joystickObjects);
const DIDATAFORMAT c_dfDIJoystick2 = format(DIDF_ABSAXIS, sizeof(DIJOYSTATE2), joystick2Objects);
