// DirectInput 8 over SDL2: the DirectInput object, keyboard, mouse and joystick devices with
// immediate and buffered data, cooperative levels, properties and force-feedback effects. SDL
// events reach the devices through dinput8_feed_event on the main thread (mvu_dinput8_feed.h);
// action mapping, device images and the control panel are not offered.
#pragma once

#include <dinput8/mvu_dinput8_keys.h>
#include <dinput8/mvu_dinput8_types.h>

#define DIRECTINPUT_VERSION 0x0800

// Results.
#define DI_OK S_OK
// This and the next three share one value, so only the method that returned it tells which is
// meant. All the DI_ results count as success for SUCCEEDED; code that cares must compare the
// value itself.
#define DI_NOTATTACHED S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DI_NOEFFECT S_FALSE
#define DI_POLLEDDEVICE ((HRESULT)0x00000002)
#define DI_DOWNLOADSKIPPED ((HRESULT)0x00000003)
#define DI_EFFECTRESTARTED ((HRESULT)0x00000004)
#define DI_TRUNCATED ((HRESULT)0x00000008)
#define DI_SETTINGSNOTSAVED ((HRESULT)0x0000000B)
// The sum of DI_TRUNCATED, 8, and DI_EFFECTRESTARTED, 4: both happened.
#define DI_TRUNCATEDANDRESTARTED ((HRESULT)0x0000000C)
#define DI_WRITEPROTECT ((HRESULT)0x00000013)
// Codes beginning 0x8007 carry a Win32 error in the low word, such as 0x1E in DIERR_INPUTLOST.
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047E)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481)
#define DIERR_BADDRIVERVER ((HRESULT)0x80070077)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154)
#define DIERR_NOTFOUND ((HRESULT)0x80070002)
// Equal to DIERR_NOTFOUND, so the two cannot both be cases of one switch. The same goes for the
// three names of E_ACCESSDENIED below.
#define DIERR_OBJECTNOTFOUND ((HRESULT)0x80070002)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015)
#define DIERR_ALREADYINITIALIZED ((HRESULT)0x800704DF)
#define DIERR_NOAGGREGATION ((HRESULT)0x80040110)
#define DIERR_OTHERAPPHASPRIO E_ACCESSDENIED
#define DIERR_INPUTLOST ((HRESULT)0x8007001E)
#define DIERR_ACQUIRED ((HRESULT)0x800700AA)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000C)
#define DIERR_READONLY E_ACCESSDENIED
#define DIERR_HANDLEEXISTS E_ACCESSDENIED
// From here on the codes belong to DirectInput itself and have no Win32 error in them.
#define DIERR_INSUFFICIENTPRIVS ((HRESULT)0x80040200)
#define DIERR_DEVICEFULL ((HRESULT)0x80040201)
#define DIERR_MOREDATA ((HRESULT)0x80040202)
#define DIERR_NOTDOWNLOADED ((HRESULT)0x80040203)
#define DIERR_HASEFFECTS ((HRESULT)0x80040204)
#define DIERR_NOTEXCLUSIVEACQUIRED ((HRESULT)0x80040205)
#define DIERR_INCOMPLETEEFFECT ((HRESULT)0x80040206)
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207)
#define DIERR_EFFECTPLAYING ((HRESULT)0x80040208)
#define DIERR_UNPLUGGED ((HRESULT)0x80040209)
#define DIERR_REPORTFULL ((HRESULT)0x8004020A)

// Interface, device, object-type and effect identifiers.
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInputDevice8A;
extern const GUID IID_IDirectInputEffect;
// The keyboard and the mouse use these as both instance and product GUID, so an application can
// open either without enumerating.
extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_XAxis, GUID_YAxis, GUID_ZAxis, GUID_RxAxis, GUID_RyAxis, GUID_RzAxis;
// GUID_Unknown is also the type that the axis lookup falls back on.
extern const GUID GUID_Slider, GUID_Button, GUID_Key, GUID_POV, GUID_Unknown;
extern const GUID GUID_ConstantForce, GUID_RampForce, GUID_Square, GUID_Sine, GUID_Triangle;
extern const GUID GUID_SawtoothUp, GUID_SawtoothDown, GUID_Spring, GUID_Damper, GUID_Inertia;
extern const GUID GUID_Friction, GUID_CustomForce;

// Device classes, types and enumeration flags.
inline constexpr DWORD
  DI8DEVCLASS_ALL = 0, DI8DEVCLASS_DEVICE = 1, DI8DEVCLASS_POINTER = 2, DI8DEVCLASS_KEYBOARD = 3,
  DI8DEVCLASS_GAMECTRL = 4,
  DI8DEVTYPE_DEVICE = 0x11, DI8DEVTYPE_MOUSE = 0x12, DI8DEVTYPE_KEYBOARD = 0x13,
  DI8DEVTYPE_JOYSTICK = 0x14, DI8DEVTYPE_GAMEPAD = 0x15, DI8DEVTYPE_DRIVING = 0x16,
  DI8DEVTYPE_FLIGHT = 0x17,
  DI8DEVTYPEMOUSE_UNKNOWN = 1, DI8DEVTYPEKEYBOARD_PCENH = 4, DI8DEVTYPEJOYSTICK_STANDARD = 2,
  DIEDFL_ALLDEVICES = 0, DIEDFL_ATTACHEDONLY = 1, DIEDFL_FORCEFEEDBACK = 0x100,
  DIENUM_STOP = 0, DIENUM_CONTINUE = 1;
// The cast drops all but the low byte: 0x0214 gives 0x14, a joystick.
#define GET_DIDEVICE_TYPE(t) ((BYTE)(t))
// Takes the second byte: 0x0214 gives 2, the standard joystick subtype.
#define GET_DIDEVICE_SUBTYPE(t) ((BYTE)((t) >> 8))

// Cooperative levels.
inline constexpr DWORD
  DISCL_EXCLUSIVE = 0x01, DISCL_NONEXCLUSIVE = 0x02, DISCL_FOREGROUND = 0x04,
  DISCL_BACKGROUND = 0x08, DISCL_NOWINKEY = 0x10;

// Object types (dwType) and object flags (dwFlags).
inline constexpr DWORD
  DIDFT_ALL = 0, DIDFT_RELAXIS = 0x01, DIDFT_ABSAXIS = 0x02, DIDFT_AXIS = 0x03,
  DIDFT_PSHBUTTON = 0x04, DIDFT_TGLBUTTON = 0x08, DIDFT_BUTTON = 0x0C, DIDFT_POV = 0x10,
  DIDFT_COLLECTION = 0x40, DIDFT_NODATA = 0x80, DIDFT_ANYINSTANCE = 0x00FFFF00,
  DIDFT_INSTANCEMASK = DIDFT_ANYINSTANCE, DIDFT_FFACTUATOR = 0x01000000,
  DIDFT_FFEFFECTTRIGGER = 0x02000000, DIDFT_OUTPUT = 0x10000000, DIDFT_VENDORDEFINED = 0x04000000,
  DIDFT_ALIAS = 0x08000000, DIDFT_OPTIONAL = 0x80000000,
  DIDOI_FFACTUATOR = 0x01, DIDOI_FFEFFECTTRIGGER = 0x02, DIDOI_POLLED = 0x8000,
  DIDOI_ASPECTPOSITION = 0x100, DIDOI_ASPECTVELOCITY = 0x200, DIDOI_ASPECTACCEL = 0x300,
  DIDOI_ASPECTFORCE = 0x400, DIDOI_ASPECTMASK = 0xF00,
  DIDF_ABSAXIS = 1, DIDF_RELAXIS = 2;
// Puts the instance above the type byte: button 5 is DIDFT_PSHBUTTON | 0x500, or 0x504.
#define DIDFT_MAKEINSTANCE(n) ((DWORD)(n) << 8)
// The cast to WORD also drops the flags in the top byte: 0x01000502, an actuator axis, gives 5.
#define DIDFT_GETINSTANCE(t) ((WORD)((t) >> 8))
#define DIDFT_GETTYPE(t) ((BYTE)(t))

// Capability flags.
inline constexpr DWORD
  DIDC_ATTACHED = 0x1, DIDC_POLLEDDEVICE = 0x2, DIDC_EMULATED = 0x4, DIDC_POLLEDDATAFORMAT = 0x8,
  DIDC_FORCEFEEDBACK = 0x100, DIDC_FFATTACK = 0x200, DIDC_FFFADE = 0x400, DIDC_SATURATION = 0x800,
  DIDC_POSNEGCOEFFICIENTS = 0x1000, DIDC_POSNEGSATURATION = 0x2000, DIDC_DEADBAND = 0x4000,
  DIDC_STARTDELAY = 0x8000;

// Data reading.
inline constexpr DWORD
  DIGDD_PEEK = 1;

// Properties. DirectInput passes small numbers in the place of a GUID; here each is a GUID object
// whose first field is that number, so a property stays a reference to a real object.
extern const GUID DIPROP_BUFFERSIZE, DIPROP_AXISMODE, DIPROP_GRANULARITY, DIPROP_RANGE;
extern const GUID DIPROP_DEADZONE, DIPROP_SATURATION, DIPROP_FFGAIN, DIPROP_FFLOAD;
extern const GUID DIPROP_AUTOCENTER, DIPROP_CALIBRATIONMODE, DIPROP_INSTANCENAME;
extern const GUID DIPROP_PRODUCTNAME, DIPROP_KEYNAME, DIPROP_SCANCODE, DIPROP_VIDPID;
// The DIPH_ values go in dwHow and say how dwObj is to be read. The two range limits are unsigned
// here but stand for the lowest and highest LONG, so DIPROPRANGE_NOMIN in lMin is -2147483648.
inline constexpr DWORD
  DIPH_DEVICE = 0, DIPH_BYOFFSET = 1, DIPH_BYID = 2, DIPH_BYUSAGE = 3,
  DIPROPAXISMODE_ABS = 0, DIPROPAXISMODE_REL = 1,
  DIPROPAUTOCENTER_OFF = 0, DIPROPAUTOCENTER_ON = 1,
  DIPROPRANGE_NOMIN = 0x80000000, DIPROPRANGE_NOMAX = 0x7FFFFFFF;

// Force feedback.
inline constexpr DWORD
  DI_FFNOMINALMAX = 10000, DI_DEGREES = 100, DI_SECONDS = 1000000,
  DIEFF_OBJECTIDS = 0x01, DIEFF_OBJECTOFFSETS = 0x02, DIEFF_CARTESIAN = 0x10, DIEFF_POLAR = 0x20,
  DIEFF_SPHERICAL = 0x40,
  DIEP_DURATION = 0x1, DIEP_SAMPLEPERIOD = 0x2, DIEP_GAIN = 0x4, DIEP_TRIGGERBUTTON = 0x8,
  DIEP_TRIGGERREPEATINTERVAL = 0x10, DIEP_AXES = 0x20, DIEP_DIRECTION = 0x40,
  DIEP_ENVELOPE = 0x80, DIEP_TYPESPECIFICPARAMS = 0x100, DIEP_STARTDELAY = 0x200,
  DIEP_ALLPARAMS_DX5 = 0x1FF, DIEP_ALLPARAMS = 0x3FF, DIEP_START = 0x20000000,
  DIEP_NORESTART = 0x40000000, DIEP_NODOWNLOAD = 0x80000000,
  DIEB_NOTRIGGER = 0xFFFFFFFF,
  DIES_SOLO = 0x1, DIES_NODOWNLOAD = 0x80000000,
  DIEGES_PLAYING = 0x1, DIEGES_EMULATED = 0x2,
  DIEFT_ALL = 0, DIEFT_CONSTANTFORCE = 1, DIEFT_RAMPFORCE = 2, DIEFT_PERIODIC = 3,
  DIEFT_CONDITION = 4, DIEFT_CUSTOMFORCE = 5, DIEFT_HARDWARE = 0xFF, DIEFT_FFATTACK = 0x200,
  DIEFT_FFFADE = 0x400, DIEFT_SATURATION = 0x800, DIEFT_POSNEGCOEFFICIENTS = 0x1000,
  DIEFT_POSNEGSATURATION = 0x2000, DIEFT_DEADBAND = 0x4000, DIEFT_STARTDELAY = 0x8000,
  DISFFC_RESET = 0x1, DISFFC_STOPALL = 0x2, DISFFC_PAUSE = 0x4, DISFFC_CONTINUE = 0x8,
  DISFFC_SETACTUATORSON = 0x10, DISFFC_SETACTUATORSOFF = 0x20,
  DIGFFS_EMPTY = 0x1, DIGFFS_STOPPED = 0x2, DIGFFS_PAUSED = 0x4, DIGFFS_ACTUATORSON = 0x10,
  DIGFFS_ACTUATORSOFF = 0x20, DIGFFS_POWERON = 0x40, DIGFFS_DEVICELOST = 0x80000000;
// Leaves the kind of effect and drops the capability flags: 0x601 gives 1, a constant force with
// attack and fade.
#define DIEFT_GETTYPE(n) ((BYTE)(n))

// Offsets in the standard data formats.
inline constexpr DWORD
  DIMOFS_X = 0, DIMOFS_Y = 4, DIMOFS_Z = 8, DIMOFS_BUTTON0 = 12, DIMOFS_BUTTON1 = 13,
  DIMOFS_BUTTON2 = 14, DIMOFS_BUTTON3 = 15, DIMOFS_BUTTON4 = 16, DIMOFS_BUTTON5 = 17,
  DIMOFS_BUTTON6 = 18, DIMOFS_BUTTON7 = 19,
  DIJOFS_X = 0, DIJOFS_Y = 4, DIJOFS_Z = 8, DIJOFS_RX = 12, DIJOFS_RY = 16, DIJOFS_RZ = 20;
// For n of 0 and 1, offsets 24 and 28, right after the six axes.
#define DIJOFS_SLIDER(n) (24 + (n) * 4)
// For n from 0 to 3; 4 would give 48, which is the first button.
#define DIJOFS_POV(n) (32 + (n) * 4)
// One byte for each button. 32 of them end at 80, the size of DIJOYSTATE; 128 end at 176, where
// the velocities of DIJOYSTATE2 start.
#define DIJOFS_BUTTON(n) (48 + (n))

// Ties one place in the application's data packet to a device object, chosen by type GUID, by kind
// and instance, or both.
struct DIOBJECTDATAFORMAT
{
  // In DirectInput null accepts any object type, leaving the choice to dwType.
  const GUID *pguid;
  DWORD dwOfs;
  // Kind and instance as in DIDFT_MAKEINSTANCE; DIDFT_ANYINSTANCE takes any object of the kind,
  // and DIDFT_OPTIONAL lets the device lack it.
  DWORD dwType;
  DWORD dwFlags;
};

// Describes the whole packet that GetDeviceState fills. The two leading sizes are those of this
// structure and of one rgodf entry, not of the packet.
struct DIDATAFORMAT
{
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  // The packet's size in bytes, which the size passed to GetDeviceState has to agree with.
  DWORD dwDataSize;
  DWORD dwNumObjs;
  // An array of dwNumObjs entries; the structure only points to it.
  const DIOBJECTDATAFORMAT *rgodf;
};
typedef const DIDATAFORMAT *LPCDIDATAFORMAT;

// Its packet is 256 bytes, indexed by DIK code.
extern const DIDATAFORMAT c_dfDIKeyboard;
// Goes with DIMOUSESTATE, 16 bytes, and c_dfDIMouse2 with DIMOUSESTATE2, 20 bytes. Pairing a
// format with the other structure gives the wrong size.
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick;
extern const DIDATAFORMAT c_dfDIJoystick2;

// The DIMOFS_ offsets point into this layout: three LONGs take 12 bytes, so DIMOFS_BUTTON0 is
// rgbButtons[0].
struct DIMOUSESTATE
{
  LONG lX, lY, lZ;
  // A held button has the high bit set, so test with 0x80.
  BYTE rgbButtons[4];
};
struct DIMOUSESTATE2
{
  LONG lX, lY, lZ;
  BYTE rgbButtons[8];
};
// The DIJOFS_ offsets index this layout; moving a field means changing them as well.
struct DIJOYSTATE
{
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  // Hundredths of a degree clockwise from up, so right is 9000. The field is unsigned: the -1 of a
  // centred hat reads as 0xFFFFFFFF.
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
// Starts exactly as DIJOYSTATE does, up to and including the first 32 buttons, so the same offsets
// serve both.
struct DIJOYSTATE2
{
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[128];
  // From here to the end come velocity, acceleration and force, eight LONGs each: 176 + 3 * 32 =
  // 272 bytes. The joysticks this layer builds have position axes only.
  LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
  LONG rglVSlider[2];
  LONG lAX, lAY, lAZ, lARx, lARy, lARz;
  LONG rglASlider[2];
  LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
  LONG rglFSlider[2];
};
// The offsets above are plain numbers, so padding or a LONG of another width would silently shift
// the data; this stops the build instead.
static_assert(sizeof(DIMOUSESTATE) == 16 && sizeof(DIMOUSESTATE2) == 20);
static_assert(sizeof(DIJOYSTATE) == 80 && sizeof(DIJOYSTATE2) == 272);

// One buffered change. With 64-bit pointers it takes 24 bytes against 16 for the DirectX 3 record,
// so stepping through an array needs the right one of the two.
struct DIDEVICEOBJECTDATA
{
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  // Changes reported together share a number, which shows for instance that an X and a Y movement
  // belong to one motion. The counter can wrap, so compare by the signed difference: 1 comes 2
  // after 0xFFFFFFFF.
  DWORD dwSequence;
  UINT_PTR uAppData;
};
// The record without the application data, as DirectX 3 defined it.
struct DIDEVICEOBJECTDATA_DX3
{
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
};

struct DIDEVCAPS
{
  // The caller sets the size before the call, as DirectInput asks of the structures that it fills.
  DWORD dwSize;
  DWORD dwFlags;
  // Type and subtype packed as in DIDEVICEINSTANCEA; take them apart with the GET_DIDEVICE_
  // macros.
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};

struct DIDEVICEINSTANCEA
{
  DWORD dwSize;
  // The value to pass to CreateDevice. A joystick's comes from a counter, so it tells devices
  // apart within a run but is nothing to store in settings.
  GUID guidInstance;
  // Built from vendor and product id for joysticks, so two of the same model share it.
  GUID guidProduct;
  DWORD dwDevType;
  // Longer names are cut to MAX_PATH - 1 characters by EnumDevices, leaving room for the
  // terminator.
  CHAR tszInstanceName[MAX_PATH];
  CHAR tszProductName[MAX_PATH];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
typedef const DIDEVICEINSTANCEA *LPCDIDEVICEINSTANCEA;

struct DIDEVICEOBJECTINSTANCEA
{
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  // Kind, instance and flags in one value, the form that DIPH_BYID expects in dwObj.
  DWORD dwType;
  DWORD dwFlags;
  CHAR tszName[MAX_PATH];
  DWORD dwFFMaxForce;
  DWORD dwFFForceResolution;
  WORD wCollectionNumber;
  WORD wDesignatorIndex;
  WORD wUsagePage;
  WORD wUsage;
  DWORD dwDimension;
  WORD wExponent;
  WORD wReportId;
};
typedef const DIDEVICEOBJECTINSTANCEA *LPCDIDEVICEOBJECTINSTANCEA;

// The first member of each property structure, so that GetProperty and SetProperty can take a
// pointer to it and reach the data behind.
struct DIPROPHEADER
{
  // The size of the whole structure, while dwHeaderSize is that of the header alone: 20 and 16 for
  // a DIPROPDWORD.
  DWORD dwSize;
  DWORD dwHeaderSize;
  // An offset, an object id or a usage, according to dwHow; 0 with DIPH_DEVICE.
  DWORD dwObj;
  DWORD dwHow;
};
struct DIPROPDWORD
{
  DIPROPHEADER diph;
  DWORD dwData;
};
struct DIPROPRANGE
{
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};
struct DIPROPSTRING
{
  DIPROPHEADER diph;
  // Wide characters, although the interfaces here are the narrow ones.
  WCHAR wsz[MAX_PATH];
};

// Levels run up to DI_FFNOMINALMAX and times are in microseconds, so a fade of half a second is
// 500000.
struct DIENVELOPE
{
  DWORD dwSize;
  DWORD dwAttackLevel;
  DWORD dwAttackTime;
  DWORD dwFadeLevel;
  DWORD dwFadeTime;
};
struct DICONSTANTFORCE
{
  // Signed, from -10000 to 10000; a negative value turns the force against the effect's direction.
  LONG lMagnitude;
};
struct DIRAMPFORCE
{
  LONG lStart;
  LONG lEnd;
};
struct DIPERIODIC
{
  DWORD dwMagnitude;
  LONG lOffset;
  // Hundredths of a degree into the wave: 9000 starts a quarter of the way through.
  DWORD dwPhase;
  DWORD dwPeriod;
};
// An effect may carry one of these for each axis. At 24 bytes apiece, two axes make
// cbTypeSpecificParams 48.
struct DICONDITION
{
  LONG lOffset;
  LONG lPositiveCoefficient;
  LONG lNegativeCoefficient;
  DWORD dwPositiveSaturation;
  DWORD dwNegativeSaturation;
  LONG lDeadBand;
};
// The pointers refer to the caller's memory. Which members a call reads or fills is chosen by the
// DIEP_ flags passed with it.
struct DIEFFECT
{
  DWORD dwSize;
  // Says whether rgdwAxes holds object ids or offsets, and in which coordinates rglDirection is
  // given.
  DWORD dwFlags;
  DWORD dwDuration;
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  DWORD cAxes;
  // Both this and rglDirection hold cAxes entries.
  DWORD *rgdwAxes;
  LONG *rglDirection;
  DIENVELOPE *lpEnvelope;
  DWORD cbTypeSpecificParams;
  LPVOID lpvTypeSpecificParams;
  // Not covered by DIEP_ALLPARAMS_DX5, 0x1FF; it has its own bit, 0x200, in DIEP_ALLPARAMS.
  DWORD dwStartDelay;
};
typedef const DIEFFECT *LPCDIEFFECT;

struct DIEFFECTINFOA
{
  DWORD dwSize;
  GUID guid;
  DWORD dwEffType;
  DWORD dwStaticParams;
  DWORD dwDynamicParams;
  CHAR tszName[MAX_PATH];
};
typedef const DIEFFECTINFOA *LPCDIEFFECTINFOA;

// Declared ahead because the callback type for created effects names it before its definition.
struct IDirectInputEffect;
struct IDirectInputDevice8A;

// Returning 0 is DIENUM_STOP and ends the listing. EnumDevices passes a record from its own
// temporary list, so copy what is needed after the callback returns.
typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA instance, LPVOID ref);
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKA)(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref);
typedef BOOL (*LPDIENUMEFFECTSCALLBACKA)(LPCDIEFFECTINFOA info, LPVOID ref);
typedef BOOL (*LPDIENUMCREATEDEFFECTOBJECTSCALLBACK)(IDirectInputEffect *effect, LPVOID ref);

struct IDirectInputEffect : IUnknown
{
  virtual HRESULT GetEffectGuid(GUID *guid) = 0;
  virtual HRESULT GetParameters(DIEFFECT *effect, DWORD flags) = 0;
  virtual HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) = 0;
  virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetEffectStatus(DWORD *flags) = 0;
  virtual HRESULT Download() = 0;
  virtual HRESULT Unload() = 0;

protected:
  // Protected, so that nobody deletes through the interface; objects go away by Release.
  ~IDirectInputEffect() = default;
};
typedef IDirectInputEffect *LPDIRECTINPUTEFFECT;

struct IDirectInputDevice8A : IUnknown
{
  virtual HRESULT GetCapabilities(DIDEVCAPS *caps) = 0;
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) = 0;
  virtual HRESULT GetProperty(REFGUID property, DIPROPHEADER *header) = 0;
  virtual HRESULT SetProperty(REFGUID property, const DIPROPHEADER *header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // Fills the packet laid out by SetDataFormat, so a format has to be set first.
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  // objectSize tells which record layout the caller uses. inOut goes in as the room in records and
  // comes out as the number delivered. DI_BUFFEROVERFLOW is a success code, so lost records show
  // only when it is compared for.
  virtual HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA *records, DWORD *inOut,
                                DWORD flags) = 0;
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  // The event (a win32 event handle) is set whenever the device's data changes or its
  // acquisition is lost.
  virtual HRESULT SetEventNotification(HANDLE event) = 0;
  // Takes one flag of each pair, exclusive or not and foreground or background: DISCL_NONEXCLUSIVE
  // | DISCL_FOREGROUND is 6.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // obj and how work like dwObj and dwHow in DIPROPHEADER.
  virtual HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA *object, DWORD obj, DWORD how) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA *instance) = 0;
  virtual HRESULT CreateEffect(REFGUID guid, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT *out,
                               LPUNKNOWN outer) = 0;
  virtual HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA callback, LPVOID ref, DWORD type) = 0;
  virtual HRESULT GetEffectInfo(DIEFFECTINFOA *info, REFGUID guid) = 0;
  virtual HRESULT GetForceFeedbackState(DWORD *state) = 0;
  virtual HRESULT SendForceFeedbackCommand(DWORD command) = 0;
  virtual HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback,
                                           LPVOID ref, DWORD flags) = 0;
  virtual HRESULT Poll() = 0;

protected:
  ~IDirectInputDevice8A() = default;
};
typedef IDirectInputDevice8A *LPDIRECTINPUTDEVICE8A;
typedef IDirectInputDevice8A *LPDIRECTINPUTDEVICE8;

struct IDirectInput8A : IUnknown
{
  // outer must be null, as aggregation is refused. On that error or an unknown GUID *device is
  // left null.
  virtual HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A *device, LPUNKNOWN outer) = 0;
  // devType takes a DI8DEVCLASS_ or a DI8DEVTYPE_ value; the two ranges do not overlap.
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                              DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(REFGUID guid) = 0;

protected:
  ~IDirectInput8A() = default;
};
typedef IDirectInput8A *LPDIRECTINPUT8A;
typedef IDirectInput8A *LPDIRECTINPUT8;

// Creates the DirectInput object; version must be DIRECTINPUT_VERSION, iid IID_IDirectInput8A.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID *out,
                           LPUNKNOWN outer);
